#!/usr/bin/env python3
"""Writes examples/demo.json, the bundled demo animation in the JSON form qvnpack compiles.

The demo shows every kind of cast object, pen and fill patterns, text in several fonts and
alignments, a sound, and a looping section: frames 1 to 5 play once, frames 6 to the last
repeat. Run it again after changing it; the JSON it writes is what the build packs.
"""
import json
import math
import os

WIDTH, HEIGHT = 320, 200
FRAMES = 72

# Colour indices of the fixed 256-colour table: the 6x6x6 cube runs from 255 down in
# steps of 51 per component, index = 36 * r + 6 * g + b with r, g, b = (255 - level) / 51.
def cube(red, green, blue):
    return 36 * ((255 - red) // 51) + 6 * ((255 - green) // 51) + (255 - blue) // 51

WHITE, BLACK = 0, 255
YELLOW, ORANGE, RED = cube(255, 255, 0), cube(255, 153, 0), cube(255, 0, 0)
SKY, DEEP_SKY = cube(153, 204, 255), cube(51, 102, 204)
GRASS, DARK_GREEN = cube(102, 204, 51), cube(0, 102, 0)
BROWN, ROOF = cube(153, 102, 51), cube(204, 51, 51)
GREY, LIGHT = cube(153, 153, 153), cube(255, 255, 204)
NAVY, PURPLE = cube(0, 0, 102), cube(102, 0, 153)


def shape(kind, bounds, **fields):
    record = {"kind": kind, "bounds": list(bounds), "fillFore": WHITE, "fillBack": WHITE,
              "penFore": BLACK, "penBack": BLACK, "fillPattern": 255, "penPattern": 12,
              "penSize": 1}
    record.update(fields)
    return record


def text(bounds, words, font, size, colour=BLACK, style=0, alignment=0, **fields):
    return shape("text", bounds, textColour=colour, style=style, pointSize=size,
                 alignment=alignment, font=font, text=words, penPattern=255, **fields)


def member(number, width, height, objects):
    return {"number": number, "width": width, "height": height, "objects": objects}


cast = [
    # 1: the sky, a solid rectangle with a patterned band of haze at the horizon
    member(1, 256, 140, [
        shape("rect", (0, 0, 255, 139), fillPattern=12, fillFore=SKY, penPattern=255),
        shape("rect", (0, 110, 255, 139), fillPattern=22, fillFore=SKY, fillBack=WHITE,
              penPattern=255),
    ]),
    # 2: the ground: pattern-filled grass with a checkerboard-pen border
    member(2, 256, 60, [
        shape("rect", (0, 0, 255, 59), fillPattern=19, fillFore=GRASS, fillBack=DARK_GREEN,
              penPattern=255),
        shape("line", (0, 0, 255, 0), penPattern=12, penFore=DARK_GREEN, penSize=2),
    ]),
    # 3: the sun: an oval with a patterned ring and rays drawn as lines
    member(3, 48, 48, [
        shape("line", (24, 0, 24, 47), penFore=ORANGE, penSize=1),
        shape("line", (0, 24, 47, 24), penFore=ORANGE, penSize=1),
        shape("line", (6, 6, 41, 41), penFore=ORANGE, penSize=1),
        shape("line", (41, 6, 6, 41), penFore=ORANGE, penSize=1),
        shape("oval", (8, 8, 40, 40), fillPattern=12, fillFore=YELLOW, penPattern=5,
              penFore=ORANGE, penBack=YELLOW, penSize=3),
    ]),
    # 4: a house: a polygon roof (region branch with a patterned pen), a body, windows
    member(4, 72, 64, [
        shape("rect", (8, 28, 64, 63), fillPattern=12, fillFore=LIGHT, penPattern=12,
              penFore=BROWN, penSize=2),
        shape("polygon", (0, 0, 72, 30), points=[[0, 30], [36, 2], [71, 30]],
              fillPattern=12, fillFore=ROOF, penPattern=17, penFore=BROWN, penBack=ROOF,
              penSize=2),
        shape("rect", (16, 36, 30, 50), fillPattern=49, fillFore=DEEP_SKY, fillBack=WHITE,
              penPattern=0, penBack=BROWN, penSize=1),
        shape("rect", (42, 36, 56, 50), fillPattern=49, fillFore=DEEP_SKY, fillBack=WHITE,
              penPattern=0, penBack=BROWN, penSize=1),
        shape("roundRect", (30, 44, 42, 63), cornerWidth=8, cornerHeight=8, fillPattern=12,
              fillFore=BROWN, penPattern=255),
    ]),
    # 5: a bird: two arcs
    member(5, 24, 12, [
        shape("arc", (0, 0, 12, 12), startAngle=270, arcAngle=90, penFore=NAVY, penSize=1),
        shape("arc", (11, 0, 23, 12), startAngle=0, arcAngle=90, penFore=NAVY, penSize=1),
    ]),
    # 6: a cloud of rounded rectangles and ovals, no outline, patterned shade
    member(6, 80, 32, [
        shape("oval", (10, 4, 44, 28), fillPattern=12, fillFore=WHITE, penPattern=255),
        shape("oval", (34, 0, 70, 26), fillPattern=12, fillFore=WHITE, penPattern=255),
        shape("roundRect", (0, 14, 79, 31), cornerWidth=16, cornerHeight=16,
              fillPattern=13, fillFore=GREY, fillBack=WHITE, penPattern=255),
    ]),
    # 7: the title, centred, in "Times" (mapped to a larger size) bold
    member(7, 256, 40, [
        text((0, 2, 255, 39), "Quivern", "Times", 24, colour=PURPLE, style=1, alignment=1),
    ]),
    # 8: a caption in a box, right-aligned, underlined
    member(8, 140, 40, [
        shape("rect", (0, 0, 139, 39), fillPattern=12, fillFore=LIGHT, penPattern=12,
              penFore=NAVY, penSize=1),
        text((4, 2, 136, 38), "vector animation\rfor the web", "Heltvetica", 10,
             colour=NAVY, style=4, alignment=-1),
    ]),
    # 9: a ticker in a fixed-pitch face, left-aligned, italic
    member(9, 240, 16, [
        text((0, 0, 239, 15), "frames play while data arrive", "Courier", 10,
             colour=DARK_GREEN, style=2, alignment=0),
    ]),
    # 10: a star with a patterned outline and no fill, drawn through the region branch
    member(10, 33, 33, [
        shape("polygon", (0, 0, 32, 32),
              points=[[16, 0], [20, 11], [32, 12], [22, 20], [26, 32], [16, 25], [6, 32],
                      [10, 20], [0, 12], [12, 11]],
              fillPattern=255, penPattern=22, penFore=RED, penBack=YELLOW, penSize=2),
    ]),
    # 11: the same star filled solid with an open outline (polyline branch)
    member(11, 33, 33, [
        shape("polygon", (0, 0, 32, 32),
              points=[[16, 0], [20, 11], [32, 12], [22, 20], [26, 32], [16, 25], [6, 32],
                      [10, 20], [0, 12], [12, 11], [16, 0]],
              fillPattern=255, penPattern=12, penFore=RED, penSize=1),
    ]),
    # 12: a note record (kind 7) and a system-font label: the note draws nothing
    member(12, 120, 32, [
        shape("note", (0, 0, 0, 0), note="made with qvnpack"),
        text((0, 0, 119, 31), "Escape stops, click pauses", "Geneva", 9, colour=BLACK),
    ]),
]


def placement(number, x, y):
    return {"cast": number, "x": x, "y": y}


frames = []
for n in range(1, FRAMES + 1):
    t = n - 1
    placements = [placement(1, 0, 0), placement(1, 256, 0), placement(2, 0, 140),
                  placement(2, 256, 140)]
    sun_angle = math.radians(t * 5)
    placements.append(placement(3, 20 + int(t * 3.5) % 300, 30 - int(16 * math.sin(sun_angle))))
    placements.append(placement(6, (t * 2) % 400 - 80, 16))
    placements.append(placement(4, 200, 90))
    for i, offset in enumerate((0, 30, 55)):
        x = (t * 4 + offset * 3) % 360 - 24
        y = 40 + offset // 3 + (3 if (t // 3 + i) % 2 else 0)
        placements.append(placement(5, x, y))
    if n <= 5:
        placements.append(placement(7, 32, 4 + (5 - n) * 8))
    else:
        placements.append(placement(7, 32, 4))
        placements.append(placement(8, 8, 150))
        placements.append(placement(10 if (n // 4) % 2 else 11, 160, 150))
        placements.append(placement(9, 120 - (t * 3) % 240 + 80, 184))
        placements.append(placement(12, 196, 6))
    frame = {"number": n, "sound": 1 if n == 1 else (2 if n == 6 else 0),
             "placements": placements}
    frames.append(frame)

demo = {
    "form": "long",
    "version": 10000,
    "loop": True,
    "hold": False,
    "width": WIDTH,
    "height": HEIGHT,
    "background": SKY,
    "frameRate": 10,
    "castCount": len(cast),
    "frameCount": FRAMES,
    "frames": frames,
    "cast": cast,
}

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "demo.json"), "w") as out:
    json.dump(demo, out, indent=1)
    out.write("\n")
