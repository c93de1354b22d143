#!/usr/bin/env python3
"""fidelity.py: random GDI cases, drawn by the reference renderer and by our GDI.

  fidelity.py make DIR [--count N] [--seed S] [--classes C,C...]
      writes N random scripts of every class into DIR (DIR/CLASS-NNNN.gdi)
  fidelity.py streams DIR --bin BUILD [--count N] [--seed S] [--text]
      writes N random qvn streams (DIR/streams/), plays each with qvnexport --gdi-scripts
      and keeps every frame's script as DIR/stream-SNNNNFNN.gdi (stream-text-... with
      text casts) beside the frame qvnexport wrote, DIR/NAME.ours.png; BUILD is the build
      folder holding apps/qvnpack/qvnpack and apps/qvnexport/qvnexport
  fidelity.py render DIR [--chunk K]
      draws every script of DIR twice with the reference renderer, the second time in the
      opposite order (tests/data/gdi-reference/render.sh; set GDIREF_WORK to a folder of
      your own), several scripts to a start of the renderer, and
      keeps DIR/NAME.png only where both renders are identical (the others are listed in
      DIR/unstable.txt, scripts that make the renderer fail in DIR/failed.txt)
  fidelity.py compare DIR --gdiscript PATH [--list]
      runs the scripts through our GDI (tools/gdiscript) and prints, per class, how many
      are pixel-identical to the reference, of all cases, of those without a very narrow
      curve, and of those without a very narrow curve nor what the reference draws wrongly
      (whole-ellipse arcs, italic bitmap faces; see tags_of), and the largest share of
      differing pixels among the last; --list names every differing case.
      For frames of streams it also checks that each script draws with our GDI what
      qvnexport showed (the recording is sound)

A class is the part of the name before the last '-'. Classes:
  arc-pen0 arc-pen1 arc-solid-2..6 arc-inside-2..6: one arc, tiny, thin and ordinary boxes,
      start and end from random points or from a shape cast's angles
  figure-inside-wide: rectangles, ellipses and rounded rectangles whose inside-frame pen is
      wider than the box is high or wide
  figure-narrow: ellipses and rounded-rectangle corners 3 pixels or less across, much
      longer than wide
  figure-curves: ellipses and rounded rectangles of every pen, ordinary sizes
  text-underline-cut: underlined text whose last line the rectangle cuts
  scene: a few figures of every kind drawn as shape casts draw them
  stream, stream-text (from the streams command): whole frames of random streams, shape
      casts only or with text casts in the faces the reference renderer has
"""
import argparse
import filecmp
import json
import math
import os
import random
import re
import shutil
import signal
import subprocess
import sys
from collections import defaultdict

HERE = os.path.dirname(os.path.abspath(__file__))
RENDER = os.path.join(HERE, "..", "..", "tests", "data", "gdi-reference", "render.sh")
MARGIN = 10


def colour(rng):
    return rng.choice(["0 0 0", "204 0 0", "0 0 128", "0 128 0"])


def box_size(rng, kind):
    if kind == "tiny":
        return rng.randint(1, 10), rng.randint(1, 10)
    if kind == "thin":
        thin, long = rng.randint(1, 6), rng.randint(8, 48)
        return (thin, long) if rng.random() < 0.5 else (long, thin)
    return rng.randint(8, 48), rng.randint(8, 48)


def trunc16(value):
    value = int(value)  # toward zero
    return (value + 32768) % 65536 - 32768


def arc_point_for_angle(left, top, right, bottom, angle):
    """The point a shape cast gives Arc for an angle from 12 o'clock, clockwise."""
    half_w = int((right - left) / 2)
    half_h = int((bottom - top) / 2)
    cx, cy = left + half_w, top + half_h
    if angle == 0:
        return cx, top
    if angle == 90:
        return right, cy
    if angle == 180:
        return cx, bottom
    if angle == 270:
        return left, cy
    if angle < 180:
        return right, trunc16(cy - half_w * math.tan(math.radians(90 - angle)))
    return left, trunc16(cy + half_w * math.tan(math.radians(270 - angle)))


def arc_points(rng, left, top, right, bottom):
    if rng.random() < 0.5:
        start = rng.randint(0, 359)
        extent = rng.choice([0, rng.randint(1, 359), rng.randint(1, 45)])
        end = (start + extent) % 360
        # A shape cast gives the end angle's point as Arc's start.
        sx, sy = arc_point_for_angle(left, top, right, bottom, end)
        ex, ey = arc_point_for_angle(left, top, right, bottom, start)
        return sx, sy, ex, ey
    reach = 20
    return tuple(rng.randint(lo - reach, hi + reach)
                 for lo, hi in ((left, right), (top, bottom), (left, right), (top, bottom)))


def make_arc(rng, pen):
    kind = rng.choice(["tiny", "thin", "ordinary", "ordinary"])
    w, h = box_size(rng, kind)
    left = top = MARGIN
    right, bottom = left + w, top + h
    lines = [f"size {w + 2 * MARGIN} {h + 2 * MARGIN}", f"# {kind} box", pen]
    lines.append("arc %d %d %d %d %d %d %d %d" % ((left, top, right, bottom) +
                                                  arc_points(rng, left, top, right, bottom)))
    return lines


def brush(rng):
    return rng.choice(["brush null", "brush solid 204 204 204", "brush solid 0 128 128"])


def figure_call(rng, name, left, top, right, bottom):
    if name == "rect":
        return f"rect {left} {top} {right} {bottom}"
    if name == "ellipse":
        return f"ellipse {left} {top} {right} {bottom}"
    cw, ch = rng.randint(0, right - left + 4), rng.randint(0, bottom - top + 4)
    return f"roundrect {left} {top} {right} {bottom} {cw} {ch}"


def make_inside_wide(rng):
    pen = rng.randint(2, 9)
    small = rng.randint(1, pen - 1)
    other = rng.randint(1, 30)
    w, h = (small, other) if rng.random() < 0.5 else (other, small)
    left = top = MARGIN
    name = rng.choice(["rect", "ellipse", "roundrect"])
    return [f"size {w + 2 * MARGIN} {h + 2 * MARGIN}", f"pen insideframe {pen} {colour(rng)}",
            brush(rng), figure_call(rng, name, left, top, left + w, top + h)]


def make_narrow(rng):
    thin = rng.randint(1, 3)
    long = rng.randint(4 * thin + 2, 48)
    left = top = MARGIN
    pen = rng.choice(["pen solid 1 0 0 0", "pen null", f"pen solid {rng.randint(2, 4)} 0 0 0",
                      f"pen insideframe {rng.randint(2, 4)} 0 0 0"])
    if rng.random() < 0.5:
        w, h = (thin, long) if rng.random() < 0.5 else (long, thin)
        call = f"ellipse {left} {top} {left + w} {top + h}"
    else:
        w, h = rng.randint(16, 48), rng.randint(16, 48)
        cw, ch = (thin, rng.randint(4 * thin + 2, h + 2)) if rng.random() < 0.5 else \
                 (rng.randint(4 * thin + 2, w + 2), thin)
        call = f"roundrect {left} {top} {left + w} {top + h} {cw} {ch}"
    return [f"size {w + 2 * MARGIN} {h + 2 * MARGIN}", pen, brush(rng), call]


def make_curves(rng):
    w, h = rng.randint(4, 48), rng.randint(4, 48)
    left = top = MARGIN
    width = rng.randint(0, 6)
    pen = rng.choice([f"pen solid {width} 0 0 0", f"pen insideframe {width} 0 0 0", "pen null"])
    name = rng.choice(["ellipse", "roundrect"])
    call = figure_call(rng, name, left, top, left + w, top + h)
    if name == "roundrect":
        # Keep clear of the narrow corners measured in figure-narrow.
        cw, ch = rng.randint(4, w + 2), rng.randint(4, h + 2)
        call = f"roundrect {left} {top} {left + w} {top + h} {cw} {ch}"
    return [f"size {w + 2 * MARGIN} {h + 2 * MARGIN}", pen, brush(rng), call]


# The faces the reference renderer has as bitmap fonts only.
BITMAP_FACES = ["MS Sans Serif", "System"]
FACES = ["Arial", "Times New Roman", "Courier New", "MS Sans Serif", "System"]
WORDS = "the quick brown fox jumps over a lazy dog while seven small birds sing".split()


def make_underline_cut(rng):
    face = rng.choice(FACES)
    height = rng.choice([-8, -10, -11, -13, -16, -20, 12, 16])
    weight = rng.choice([400, 700])
    lines = [" ".join(rng.choice(WORDS) for _ in range(rng.randint(1, 3)))
             for _ in range(rng.randint(1, 3))]
    width = rng.randint(60, 140)
    line_height = abs(height) + 3
    cut = rng.randint(line_height // 3, line_height - 1)
    bottom = 4 + line_height * (len(lines) - 1) + cut
    align = rng.choice(["left", "center", "right"])
    return [f"size {width + 8} {bottom + 2 * line_height}",
            f"font {height} {weight} 0 1 {face}",
            f"text 4 4 {width + 4} {bottom} {align} 0 0 0 " + "\\r".join(lines)]


def make_scene(rng):
    w, h = 96, 72
    lines = [f"size {w} {h}"]
    for _ in range(rng.randint(3, 6)):
        left, top = rng.randint(0, w - 8), rng.randint(0, h - 8)
        right, bottom = left + rng.randint(4, 40), top + rng.randint(4, 30)
        size = rng.randint(0, 6)
        name = rng.choice(["rect", "ellipse", "roundrect", "arc", "line", "polygon"])
        if rng.random() < 0.7 or name in ("arc", "line"):
            lines.append(f"pen insideframe {size} {colour(rng)}" if name != "line"
                         else f"pen solid {size} {colour(rng)}")
            lines.append(brush(rng))
        else:
            # A patterned outline: the figure in the pen's brush, the inner figure filled.
            if name == "polygon":
                name = "rect"
            lines.append("pen null")
            lines.append("brush pattern AA 55 AA 55 AA 55 AA 55 0 0 0 255 255 255")
            lines.append(figure_call(rng, name, left, top, right, bottom))
            lines.append(brush(rng))
            left, top, right, bottom = left + size, top + size, right - size, bottom - size
            if right <= left or bottom <= top:
                continue
        if name == "arc":
            start = rng.randint(0, 359)
            end = (start + rng.randint(0, 359)) % 360
            sx, sy = arc_point_for_angle(left, top, right, bottom, end)
            ex, ey = arc_point_for_angle(left, top, right, bottom, start)
            lines.append(f"arc {left} {top} {right} {bottom} {sx} {sy} {ex} {ey}")
        elif name == "line":
            lines.append(f"line {left} {top} {right} {bottom}")
        elif name == "polygon":
            points = " ".join(f"{rng.randint(left, right)} {rng.randint(top, bottom)}"
                              for _ in range(rng.randint(3, 6)))
            lines.append(f"polygon {points}")
        elif name == "roundrect":
            lines.append(f"roundrect {left} {top} {right} {bottom} "
                         f"{rng.randint(4, 24)} {rng.randint(4, 24)}")
        else:
            lines.append(figure_call(rng, name, left, top, right, bottom))
    return lines


# Stream font names whose faces the reference renderer has (Monaco's Terminal and Symbol
# it lacks), and one that is no name the player knows, which draws in System.
STREAM_FONTS = ["Courier", "Geneva", "Heltvetica", "New York", "Times", "Chicago"]


def stream_span(rng, limit):
    """A run of a box along one axis inside 0..limit: now and then 5 pixels or less."""
    length = rng.randint(0, 5) if rng.random() < 0.05 else rng.randint(10, max(10, limit))
    start = rng.randint(0, max(0, limit - length))
    return start, start + length


def stream_object(rng, width, height, text):
    kinds = ["rect", "oval", "roundRect", "arc", "arc", "polygon", "line"]
    kind = "text" if text else rng.choice(kinds)
    left, right = stream_span(rng, width - 1)
    top, bottom = stream_span(rng, height - 1)
    if kind == "line" or rng.random() < 0.05:
        # Lines run either way; other boxes are now and then given corners swapped.
        if rng.random() < 0.5:
            left, right = right, left
        if rng.random() < 0.5:
            top, bottom = bottom, top
    def pattern(none_weight):
        return rng.choice([12] * 4 + [0] + [255] * none_weight + [rng.randint(1, 64)] * 2)
    record = {"kind": kind, "bounds": [left, top, right, bottom],
              "fillFore": rng.randint(0, 255), "fillBack": rng.randint(0, 255),
              "penFore": rng.randint(0, 255), "penBack": rng.randint(0, 255),
              "fillPattern": pattern(2), "penPattern": pattern(1),
              "penSize": rng.randint(0, 6)}
    if rng.random() < 0.1:
        record["fillBack"] = record["fillFore"]
    if kind == "roundRect":
        record["cornerWidth"] = rng.randint(0, 40) if rng.random() < 0.1 else rng.randint(4, 40)
        record["cornerHeight"] = rng.randint(0, 40) if rng.random() < 0.1 else rng.randint(4, 40)
    elif kind == "arc":
        record["startAngle"] = rng.choice([rng.randint(0, 359), rng.randint(-360, 720),
                                           90 * rng.randint(0, 3)])
        record["arcAngle"] = rng.choice([rng.randint(1, 359), rng.randint(-360, 360),
                                         rng.randint(1, 45), 90 * rng.randint(1, 3)])
    elif kind == "polygon":
        points = [[rng.randint(min(left, right), max(left, right)),
                   rng.randint(min(top, bottom), max(top, bottom))]
                  for _ in range(rng.randint(2, 8))]
        if rng.random() < 0.5:
            points.append(list(points[0]))
        record["points"] = points
    elif kind == "text":
        if rng.random() < 0.7:
            record["penPattern"] = record["fillPattern"] = 255
        lines = [" ".join(rng.choice(WORDS) for _ in range(rng.randint(1, 4)))
                 for _ in range(rng.randint(1, 3))]
        record.update({"textColour": rng.randint(0, 255), "style": rng.randint(0, 7),
                       "pointSize": rng.choice([9, 10, 12, 14, 18, 24]),
                       "alignment": rng.choice([-1, 0, 1]), "font": rng.choice(STREAM_FONTS),
                       "text": "\r".join(lines)})
    return record


def make_stream(rng, text):
    """A random stream in the packer's JSON form: shape casts of every kind, with text
    casts when text is set, placed in several frames."""
    width, height = rng.randint(64, 160), rng.randint(48, 120)
    cast = []
    for number in range(1, rng.randint(4, 8) + 1):
        w, h = rng.randint(12, 80), rng.randint(12, 80)
        objects = [stream_object(rng, w, h, text and rng.random() < 0.4)
                   for _ in range(rng.randint(1, 5))]
        cast.append({"number": number, "width": w, "height": h, "objects": objects})
    frames = []
    for number in range(1, rng.randint(3, 6) + 1):
        placements = []
        for i in range(rng.randint(2, 6)):
            if number > 1 and rng.random() < 0.2:
                placements.append({"repeat": True})
                continue
            member = rng.choice(cast)
            placements.append({"cast": member["number"],
                               "x": rng.randint(-member["width"] // 2, width - 4),
                               "y": rng.randint(-member["height"] // 2, height - 4)})
        frames.append({"number": number, "placements": placements})
    return {"width": width, "height": height, "background": rng.randint(0, 255),
            "frameRate": 10, "frames": frames, "cast": cast}


def cmd_streams(args):
    qvnpack = os.path.join(args.bin, "apps", "qvnpack", "qvnpack")
    qvnexport = os.path.join(args.bin, "apps", "qvnexport", "qvnexport")
    cls = "stream-text" if args.text else "stream"
    rng = random.Random(f"{args.seed}/{cls}")
    work = os.path.join(args.dir, "streams")
    os.makedirs(work, exist_ok=True)
    faults = defaultdict(int)
    for n in range(1, args.count + 1):
        base = os.path.join(work, f"{cls}-{n:04d}")
        with open(base + ".json", "w") as out:
            json.dump(make_stream(rng, args.text), out, indent=1)
        shutil.rmtree(base, ignore_errors=True)
        subprocess.run([qvnpack, base + ".json", "-o", base + ".qvn"], check=True)
        subprocess.run([qvnexport, base + ".qvn", "-o", base, "--gdi-scripts"], check=True,
                       stderr=subprocess.DEVNULL)
        with open(os.path.join(base, "frames.json")) as listing:
            shown = json.load(listing)
        for entry in shown:
            if "gdiFault" in entry:
                faults[entry["gdiFault"]] += 1
                continue
            name = os.path.join(args.dir, f"{cls}-S{n:04d}F{entry['shown']:02d}")
            script = os.path.join(base, f"{entry['shown']:05d}.gdi")
            # The reference renderer reads lines of up to 8191 characters.
            if max(len(line) for line in open(script)) > 8000:
                faults["a line too long for the reference renderer"] += 1
                continue
            shutil.copyfile(script, name + ".gdi")
            shutil.copyfile(os.path.join(base, f"{entry['shown']:05d}.png"), name + ".ours.png")
    for fault, count in sorted(faults.items()):
        print(f"{count} frames without a script: {fault}", file=sys.stderr)


def generators():
    table = {
        "arc-pen0": lambda rng: make_arc(rng, "pen solid 0 0 0 0"),
        "arc-pen1": lambda rng: make_arc(rng, "pen solid 1 0 0 0"),
    }
    for width in range(2, 7):
        table[f"arc-solid{width}"] = lambda rng, w=width: make_arc(rng, f"pen solid {w} 0 0 0")
        table[f"arc-inside{width}"] = lambda rng, w=width: make_arc(rng, f"pen insideframe {w} 0 0 0")
    table["figure-inside-wide"] = make_inside_wide
    table["figure-narrow"] = make_narrow
    table["figure-curves"] = make_curves
    table["text-underline-cut"] = make_underline_cut
    table["scene"] = make_scene
    return table


def class_of(name):
    return name.rsplit("-", 1)[0]


def cmd_make(args):
    table = generators()
    classes = args.classes.split(",") if args.classes else list(table)
    os.makedirs(args.dir, exist_ok=True)
    for cls in classes:
        rng = random.Random(f"{args.seed}/{cls}")
        for i in range(args.count):
            lines = table[cls](rng)
            with open(os.path.join(args.dir, f"{cls}-{i:04d}.gdi"), "w") as out:
                out.write("\n".join(lines) + "\n")


def render(pairs, failed):
    """Renders (script, png) pairs; a batch the renderer fails on is split until the
    failing scripts are found, which go to failed."""
    if not pairs:
        return
    # The renderer can loop for ever on some figures: the whole process group goes.
    process = subprocess.Popen(["sh", RENDER] + [p for pair in pairs for p in pair],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True)
    try:
        ok = process.wait(timeout=20 + len(pairs)) == 0
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()
        ok = False
    if ok:
        return
    if len(pairs) == 1:
        failed.append(pairs[0][0])
        return
    middle = len(pairs) // 2
    render(pairs[:middle], failed)
    render(pairs[middle:], failed)


def cmd_render(args):
    scripts = sorted(f for f in os.listdir(args.dir) if f.endswith(".gdi"))
    runs = [os.path.join(args.dir, "run1"), os.path.join(args.dir, "run2")]
    failed = []
    for number, run in enumerate(runs):
        os.makedirs(run, exist_ok=True)
        todo = [f for f in scripts if not os.path.exists(os.path.join(run, f[:-4] + ".png"))]
        # Some figures come out differently depending on what the renderer drew before in
        # the same process: the second run draws the scripts in the opposite order, so
        # that each follows other scripts than in the first.
        if number == 1:
            todo.reverse()
        for i in range(0, len(todo), args.chunk):
            chunk = todo[i:i + args.chunk]
            render([(os.path.join(args.dir, f), os.path.join(run, f[:-4] + ".png"))
                    for f in chunk], failed)
            print(f"{run}: {min(i + args.chunk, len(todo))}/{len(todo)}", file=sys.stderr)
    unstable = []
    for f in scripts:
        png = f[:-4] + ".png"
        a, b = (os.path.join(run, png) for run in runs)
        if not (os.path.exists(a) and os.path.exists(b)):
            continue
        if filecmp.cmp(a, b, shallow=False):
            shutil.copyfile(a, os.path.join(args.dir, png))
        else:
            unstable.append(f)
            if os.path.exists(os.path.join(args.dir, png)):
                os.remove(os.path.join(args.dir, png))
    with open(os.path.join(args.dir, "unstable.txt"), "w") as out:
        out.write("".join(f + "\n" for f in unstable))
    with open(os.path.join(args.dir, "failed.txt"), "w") as out:
        out.write("".join(os.path.basename(f) + "\n" for f in sorted(set(failed))))
    print(f"{len(unstable)} unstable, {len(set(failed))} failed", file=sys.stderr)


def differing_pixels(gdiscript, pairs):
    """Runs (script, picture) pairs through gdiscript --compare: name -> pixels that differ."""
    counts = {}
    for i in range(0, len(pairs), 200):
        words = [path for pair in pairs[i:i + 200] for path in pair]
        out = subprocess.run([gdiscript, "--compare"] + words, capture_output=True,
                             text=True).stdout
        for line in out.splitlines():
            match = re.match(r"(.*)\.gdi: (-?\d+) pixels differ", line)
            if match:
                counts[os.path.basename(match.group(1))] = int(match.group(2))
    return counts


def surface_pixels(path):
    with open(path) as script:
        for line in script:
            words = line.split()
            if words[:1] == ["size"]:
                return int(words[1]) * int(words[2])
    return 1


def cmd_compare(args):
    cases = sorted(f[:-4] for f in os.listdir(args.dir)
                   if f.endswith(".gdi") and os.path.exists(os.path.join(args.dir, f[:-4] + ".png")))
    path = lambda name, end: os.path.join(args.dir, name + end)
    counts = differing_pixels(args.gdiscript, [(path(n, ".gdi"), path(n, ".png")) for n in cases])
    # Frames of streams: the script must draw what qvnexport showed.
    recorded = [n for n in cases if os.path.exists(path(n, ".ours.png"))]
    unsound = {n for n, c in differing_pixels(
        args.gdiscript, [(path(n, ".gdi"), path(n, ".ours.png")) for n in recorded]).items() if c}
    # Per class: all cases, those without a very narrow curve, and those without a very
    # narrow curve or what the reference draws wrongly (whole-ellipse arcs, italic bitmap
    # faces); the largest share of differing pixels.
    per_class = defaultdict(lambda: [0, 0, 0, 0, 0, 0, 0.0])
    for name in cases:
        tally = per_class[class_of(name)]
        same = counts.get(name, -1) == 0
        tags = tags_of(path(name, ".gdi"))
        for column, counted in enumerate([True, "narrow" not in tags, not tags]):
            if counted:
                tally[2 * column] += same
                tally[2 * column + 1] += 1
        if not same and not tags:
            differing = counts.get(name, -1)
            share_of = 1.0 if differing < 0 else differing / surface_pixels(path(name, ".gdi"))
            tally[6] = max(tally[6], share_of)
        if args.list and not same:
            print(f"  {name}: {counts.get(name, 'no result')} {' '.join(sorted(tags))}")
    total = [0] * 6
    print(f"{'class':22} {'identical / all':>17}   {'without narrow':>17}   "
          f"{'nor reference faults':>23}   worst")
    for cls in sorted(per_class):
        tally = per_class[cls]
        total = [a + b for a, b in zip(total, tally[:6])]
        print(f"{cls:22} {share(tally[0], tally[1])}   {share(tally[2], tally[3])}   "
              f"{share(tally[4], tally[5]):>23}   {100 * tally[6]:.2f}%")
    print(f"{'all':22} {share(total[0], total[1])}   {share(total[2], total[3])}   "
          f"{share(total[4], total[5]):>23}")
    if recorded:
        print(f"frames of streams whose script draws what qvnexport showed: "
              f"{len(recorded) - len(unsound)} / {len(recorded)}")
        for name in sorted(unsound):
            print(f"  not drawn as shown: {name}")


def share(same, count):
    if count == 0:
        return f"{'-':>17}"
    return f"{same:4} / {count:4} {100.0 * same / count:5.1f}%"


def tags_of(path):
    """'narrow' for an ellipse or arc 3 pixels or less across or a rounded rectangle with
    a corner that narrow (and longer than wide), measured on the figure the pen strokes;
    'whole' for an arc whose start and end points are the same (the whole ellipse);
    'italic-bitmap' for text in a bitmap face made italic (the reference draws it upright)."""
    tags = set()
    inset = 0
    italic_bitmap = False
    for line in open(path):
        words = line.split()
        if words[:1] == ["font"]:
            italic_bitmap = words[3] != "0" and " ".join(words[5:]) in BITMAP_FACES
        elif words[:1] == ["text"] and italic_bitmap:
            tags.add("italic-bitmap")
        if words[:2] == ["pen", "insideframe"]:
            # The figure an inside-frame pen strokes is that much smaller.
            inset = max(0, int(words[2]) - 1)
        elif words[:1] == ["pen"]:
            inset = 0
        if not words or words[0] not in ("arc", "ellipse", "roundrect"):
            continue
        numbers = [int(w) for w in words[1:]]
        # A pen wider than the box leaves nothing across.
        width = max(0, abs(numbers[2] - numbers[0]) - inset)
        height = max(0, abs(numbers[3] - numbers[1]) - inset)
        if words[0] == "roundrect":
            width, height = min(width, abs(numbers[4])), min(height, abs(numbers[5]))
            if min(width, height) <= 3 and max(width, height) > 3:
                tags.add("narrow")
        elif min(width, height) <= 3:
            tags.add("narrow")
        if words[0] == "arc" and numbers[4:6] == numbers[6:8]:
            tags.add("whole")
    return tags


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    sub = parser.add_subparsers(dest="command", required=True)
    make = sub.add_parser("make", help="write random scripts")
    make.add_argument("dir")
    make.add_argument("--count", type=int, default=50)
    make.add_argument("--seed", default="1")
    make.add_argument("--classes")
    rend = sub.add_parser("render", help="draw the scripts twice with the reference renderer")
    rend.add_argument("dir")
    rend.add_argument("--chunk", type=int, default=100)
    strm = sub.add_parser("streams", help="write random streams and their frames' scripts")
    strm.add_argument("dir")
    strm.add_argument("--bin", required=True)
    strm.add_argument("--count", type=int, default=20)
    strm.add_argument("--seed", default="1")
    strm.add_argument("--text", action="store_true")
    comp = sub.add_parser("compare", help="compare our GDI with the references")
    comp.add_argument("dir")
    comp.add_argument("--gdiscript", required=True)
    comp.add_argument("--list", action="store_true")
    args = parser.parse_args()
    {"make": cmd_make, "render": cmd_render, "streams": cmd_streams,
     "compare": cmd_compare}[args.command](args)


if __name__ == "__main__":
    main()
