#!/usr/bin/env python3
"""make_references.py FIXTURE.json FOLDER: writes one GDI reference script per frame of
FIXTURE.json into FOLDER, frame-01.gdi, frame-02.gdi, ...

Each script draws what the movie window shows for that frame, with the calls the player
makes: the offscreen map filled with the background colour, then every placed member's
objects under a window origin moved to the placement, each object with its pens and
brushes (inside-frame pens; brushes cut from the pattern sheet, solid or stock; regions for
polygons whose pen is a pattern). The map reaches the window unscaled, so the surface of
the script is the window. Render the scripts with the GDI references' render.sh, twice,
and keep a picture only when both renders agree.

Only what the fixture uses is written out: no text objects, arcs at whole quadrants.
"""
import json
import os
import sys

# The pattern sheet, pattern numbers 1 to 64, top row first, most significant bit leftmost.
PATTERNS = [
    "00 00 00 00 00 00 00 00", "80 00 00 00 08 00 00 00", "88 00 22 00 88 00 22 00",
    "88 88 22 22 88 88 22 22", "88 AA 22 AA 88 AA 22 AA", "CC AA 33 AA CC AA 33 AA",
    "EE AA BB AA EE AA BB AA", "EE BB BB EE EE BB BB EE", "FF BB FF EE FF BB FF EE",
    "FF BB FF FF FF BB FF FF", "80 10 02 20 01 08 40 04", "FF FF FF FF FF FF FF FF",
    "88 22 88 22 88 22 88 22", "11 22 44 88 11 22 44 88", "C4 80 0C 68 43 02 30 26",
    "B1 30 03 1B D8 C0 0C 8D", "AA 00 AA 00 AA 00 AA 00", "88 22 55 22 88 22 55 22",
    "88 55 22 55 88 55 22 55", "77 DD 77 DD 77 DD 77 DD", "80 00 00 00 00 00 00 00",
    "AA 55 AA 55 AA 55 AA 55", "03 84 48 30 0C 02 01 01", "82 44 39 44 82 01 01 01",
    "88 14 22 41 88 41 22 14", "80 80 41 3E 08 08 14 E3", "22 04 8C 74 22 17 98 10",
    "BE 80 88 08 EB 08 88 80", "25 C8 32 89 64 24 4C 92", "A2 9C 41 BE 2A C9 14 EB",
    "40 A0 00 00 04 0A 00 00", "80 40 20 00 02 04 08 00", "AA 00 80 00 88 00 80 00",
    "FF 80 80 80 80 80 80 80", "08 1C 22 C1 80 01 02 04", "FF 80 80 80 FF 08 08 08",
    "F8 74 22 47 8F 17 22 71", "BF 00 BF BF B0 B0 B0 B0", "FF 7F BE 5D A2 41 80 00",
    "FA F5 FA F5 A0 50 A0 50", "00 00 38 7C 7C 7C 38 00", "E1 C1 81 01 FF FD F9 F1",
    "44 88 88 44 22 11 11 22", "18 81 42 24 18 81 42 24", "11 AA 44 00 11 AA 44 00",
    "82 BA A2 AA 00 FB 02 FA", "87 87 87 78 78 78 78 87", "11 88 44 22 11 88 44 22",
    "FF 00 FF 00 FF 00 FF 00", "40 20 10 08 04 02 01 80", "01 02 04 08 10 20 40 80",
    "E0 70 38 1C 0E 07 83 C1", "E0 C1 83 07 0E 1C 38 70", "CC 66 33 99 CC 66 33 99",
    "CC 99 33 66 CC 99 33 66", "FF FF FF FD FF FF FF DF", "FF EF FF FE FF EF FF FE",
    "FF BB FF AA FF BB FF AA", "00 20 70 3A 1E 0E 1E 00", "41 22 22 22 22 14 08 80",
    "33 33 CC CC 33 33 CC CC", "10 00 10 00 10 00 55 00", "42 24 18 18 24 42 81 81",
    "00 00 00 00 00 00 00 00",
]

NONE = 255
SOLID_BACK = 0
SOLID_FORE = 12

RESERVED = {
    0: (255, 255, 255), 5: (255, 255, 0), 30: (255, 0, 255), 35: (255, 0, 0),
    37: (192, 220, 192), 43: (192, 192, 192), 78: (166, 202, 240), 104: (128, 0, 128),
    180: (0, 255, 255), 185: (0, 255, 0), 194: (0, 128, 128), 210: (0, 0, 255),
    213: (0, 0, 128), 219: (128, 0, 0), 229: (0, 128, 0), 239: (0, 0, 128),
    245: (255, 251, 240), 248: (160, 160, 164), 249: (128, 128, 128), 255: (0, 0, 0),
}
RAMP = [0xEE, 0xDD, 0xBB, 0xAA, 0x88, 0x77, 0x55, 0x44, 0x22, 0x11]


def colour(index):
    """The colour table: the 6 x 6 x 6 cube, the ramps, black, and the reserved colours."""
    index &= 0xFF
    if index in RESERVED:
        return RESERVED[index]
    if index <= 214:
        return (255 - 51 * (index // 36), 255 - 51 * ((index // 6) % 6), 255 - 51 * (index % 6))
    level = RAMP[(index - 215) % 10] if index <= 254 else 0
    if index <= 224:
        return (level, 0, 0)
    if index <= 234:
        return (0, level, 0)
    if index <= 244:
        return (0, 0, level)
    return (level, level, level)


def rgb(index):
    return "%d %d %d" % colour(index)


def brush(pattern, fore, back):
    """The brush a pattern number gives: none, solid in one colour of the pair, or a cell of
    the sheet in fore (set bits) and back (clear bits); a pair of one colour is solid."""
    if pattern == NONE:
        return "brush null"
    if pattern == SOLID_BACK:
        return "brush solid " + rgb(back)
    if pattern == SOLID_FORE or colour(fore) == colour(back):
        return "brush solid " + rgb(fore)
    return "brush pattern %s %s %s" % (PATTERNS[(pattern - 1) % 64], rgb(fore), rgb(back))


def pen(o):
    if o["penPattern"] == NONE:
        return "pen null"
    index = o["penBack"] if o["penPattern"] == SOLID_BACK else o["penFore"]
    return "pen insideframe %d %s" % (o["penSize"], rgb(index))


def figure(kind, rect, o):
    l, t, r, b = rect
    if kind == "rect":
        return "rect %d %d %d %d" % (l, t, r, b)
    if kind == "oval":
        return "ellipse %d %d %d %d" % (l, t, r, b)
    return "roundrect %d %d %d %d %d %d" % (l, t, r, b, o["cornerWidth"], o["cornerHeight"])


def arc_point(bounds, angle):
    l, t, r, b = bounds
    half_w = int((r - l) / 2)
    half_h = int((b - t) / 2)
    cx, cy = l + half_w, t + half_h
    points = {0: (cx, t), 90: (r, cy), 180: (cx, b), 270: (l, cy)}
    degrees = angle % 360
    if degrees not in points:
        sys.exit("arcs of the fixture start and end at whole quadrants")
    return points[degrees]


def with_defaults(o):
    full = {"fillFore": 0, "fillBack": 0, "penFore": 255, "penBack": 0, "fillPattern": NONE,
            "penPattern": SOLID_FORE, "penSize": 1}
    full.update(o)
    return full


def draw_object(o):
    o = with_defaults(o)
    kind = o["kind"]
    bounds = o["bounds"]
    size = o["penSize"]
    inner = [bounds[0] + size, bounds[1] + size, bounds[2] - size, bounds[3] - size]
    solid_pen = o["penPattern"] in (SOLID_BACK, SOLID_FORE)
    fill = brush(o["fillPattern"], o["fillFore"], o["fillBack"])
    lines = ["# %s %s" % (kind, " ".join(map(str, bounds)))]
    if kind in ("rect", "oval", "roundRect"):
        if solid_pen:
            lines += [pen(o), fill, figure(kind, bounds, o)]
        else:
            # The outline is the whole figure in the pen's pattern under the null pen, the
            # fill the figure inset by the pen size.
            lines.append("pen null")
            if o["penPattern"] != NONE:
                lines += [brush(o["penPattern"], o["penFore"], o["penBack"]),
                          figure(kind, bounds, o)]
            if o["fillPattern"] != NONE:
                lines += [fill, figure(kind, inner, o)]
            elif o["penPattern"] != NONE:
                lines += ["brush solid " + rgb(o["fillBack"]), figure(kind, inner, o)]
    elif kind == "line":
        if o["penPattern"] != NONE:
            lines += [pen(o), "line %d %d %d %d" % tuple(bounds)]
    elif kind == "arc":
        if o["penPattern"] != NONE:
            start = arc_point(bounds, o["startAngle"])
            end = arc_point(bounds, o["startAngle"] + o["arcAngle"])
            # Clockwise from the start angle: the platform's arc runs the other way.
            lines += [pen(o), "arc %d %d %d %d %d %d %d %d" % (*bounds, *end, *start)]
    elif kind == "polygon":
        points = " ".join("%d %d" % (x, y) for x, y in o["points"])
        if solid_pen:
            shape = "polyline" if o["fillPattern"] == NONE else "polygon"
            lines += [pen(o), fill, shape + " " + points]
        else:
            if o["fillPattern"] != NONE:
                lines += [fill, "fillrgn " + points]
            if o["penPattern"] != NONE:
                lines += [brush(o["penPattern"], o["penFore"], o["penBack"]),
                          "framergn %d %d %s" % (size, size, points)]
    else:
        sys.exit("the fixture draws no %s" % kind)
    return lines


def resolve_placements(frames):
    """Every frame's placements with repeating entries replaced by what they repeat."""
    resolved = {}
    previous = []
    for frame in sorted(frames, key=lambda f: f["number"]):
        placements = []
        for i, p in enumerate(frame["placements"]):
            if p.get("repeat"):
                placements.append(previous[i] if i < len(previous) else None)
            else:
                placements.append(p)
        resolved[frame["number"]] = placements
        previous = placements
    return resolved


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[1]) as source:
        fixture = json.load(source)
    folder = sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    members = {m["number"]: m for m in fixture["cast"]}
    for number, placements in resolve_placements(fixture["frames"]).items():
        lines = ["size %d %d" % (fixture["width"], fixture["height"]),
                 "# frame %d: the background, then the members in placement order" % number,
                 "clear " + rgb(fixture["background"])]
        for p in placements:
            if p is None:
                continue
            lines.append("# member %d at %d, %d" % (p["cast"], p["x"], p["y"]))
            lines.append("origin %d %d" % (-p["x"], -p["y"]))
            for o in members[p["cast"]]["objects"]:
                lines += draw_object(o)
            lines.append("origin 0 0")
        with open(os.path.join(folder, "frame-%02d.gdi" % number), "w") as out:
            out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
