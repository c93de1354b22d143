#!/usr/bin/env python3
"""make_hostile.py FOLDER: writes the hostile streams into FOLDER, one NAME.qvn each.

Every stream is well formed as far as the format goes, and small (up to 1 MB), but asks the
player for far more than a page of its time ever held: huge windows, full tables, members
of thousands of objects placed 255 times a frame, polygons of thousands of points, long
texts in many fonts, thousands of frames. The tools must end each of them with a clear
outcome within their time limit and the memory budget.
"""
import os
import struct
import sys


def word(value):
    return struct.pack(">H", value & 0xFFFF)


def long_header(width, height, cast_count, frame_count, rate=10, background=1):
    return (word(10000) + bytes(8) + word(width) + word(height) +
            bytes([background, rate]) + word(cast_count) + word(frame_count))


def short_header(width, height, cast_count, frame_count, rate=10, background=1):
    assert width < 10000
    return word(width) + word(height) + bytes([background, rate]) + word(cast_count) + word(frame_count)


def common(bounds, fill_pattern=12, pen_pattern=12, pen_size=1, colours=(3, 5, 7, 9)):
    return bytes(bounds) + bytes(colours) + bytes([fill_pattern, pen_pattern, pen_size, 0])


def rect(bounds, **style):
    return bytes([3]) + common(bounds, **style)


def oval(bounds, **style):
    return bytes([2]) + common(bounds, **style)


def polygon(bounds, points, **style):
    data = bytes([0]) + common(bounds, **style) + word(len(points))
    return data + b"".join(bytes([x, y]) for x, y in points)


def text(bounds, content, point_size=12, font=b"Times", style_bits=0, **style):
    return (bytes([6]) + common(bounds, **style) + bytes([1, style_bits, point_size, 0]) +
            font + b"\0" + content + b"\0")


def block(body):
    assert len(body) <= 32767, len(body)
    return word(len(body)) + body


class Long:
    """Blocks of the long form: word counts, a sound word in every frame record."""

    @staticmethod
    def frame(number, placements):
        data = word(number) + bytes([len(placements)]) + word(0) + bytes([0])
        for cast, x, y in placements:
            data += bytes([1, 0]) + word(cast) + word(x) + word(y) + bytes([0]) + word(0)
        return data

    @staticmethod
    def members(members):
        data = word(len(members))
        for number, width, height, objects in members:
            data += word(number) + bytes([1]) + word(len(objects)) + bytes([width - 1, height - 1])
            data += b"".join(objects)
        return data

    @staticmethod
    def no_frame():
        return word(0) + bytes([0])


def placed_255(cast, step=1):
    return [(cast, (i * step) % 64, (i * step) // 64) for i in range(255)]


def three_frames_of(member_objects, width=320, height=240):
    """One member of these objects placed 255 times in each of three frames."""
    stream = long_header(width, height, 1, 3)
    stream += block(Long.no_frame() + Long.members([(1, 256, 256, member_objects)]))
    for number in (1, 2, 3):
        stream += block(Long.frame(number, placed_255(1, number)) + Long.members([]))
    return stream


def zigzag(count):
    """A closed polygon of that many points that crosses every row of its box many times."""
    points = []
    for i in range(count):
        x = (i * 37) % 256
        y = (i * 101 + (i // 256) * 7) % 256
        points.append((x, y))
    return points


def streams():
    small_rect = rect([0, 0, 15, 15])
    one_member = Long.members([(1, 16, 16, [small_rect])])
    yield "window-32767", (long_header(32767, 32767, 1, 1) +
                           block(Long.frame(1, [(1, 8, 4)]) + one_member))
    yield "window-9999", (short_header(9999, 9999, 1, 1) +
                          block(word(1) + bytes([1, 1, 0]) + word(1) + word(8) + word(4) +
                                bytes([0, 1]) + word(1) + bytes([1, 1, 15, 15]) + small_rect))
    # The largest window the screen holds whole: its map and its surface both fit the
    # memory, and the exporter's own pictures must fit beside them.
    stream = long_header(4096, 4096, 1, 3)
    stream += block(Long.frame(1, [(1, 8, 4)]) + one_member)
    stream += block(Long.frame(2, [(1, 4000, 4000)]) + Long.members([]))
    stream += block(Long.frame(3, [(1, 100, 100)]) + Long.members([]))
    yield "window-4096", stream
    yield "window-wide", (long_header(32767, 16, 1, 1) +
                          block(Long.frame(1, [(1, 30000, 0)]) + one_member))

    # Both tables at their largest, the last entries used.
    stream = long_header(64, 48, 32767, 32767)
    stream += block(Long.frame(32767, [(32767, 0, 0)]) + Long.members([(32767, 16, 16, [small_rect])]))
    stream += block(Long.frame(1, [(32767, 8, 8)]) + Long.members([]))
    yield "tables-32767", stream

    # The two slow members: a polygon of 14,500 points with a patterned pen, and
    # 2,200 ovals with wide patterned pens.
    yield "polygon-14500", three_frames_of(
        [polygon([0, 0, 255, 255], zigzag(14500), fill_pattern=22, pen_pattern=17, pen_size=2)])
    yield "ovals-2200", three_frames_of(
        [oval([i % 200, (i * 7) % 200, i % 200 + 50, (i * 7) % 200 + 50], fill_pattern=23,
              pen_pattern=31, pen_size=9) for i in range(2200)])

    # The same polygon placed far outside the window: nothing of it can be seen.
    stream = long_header(320, 240, 1, 3)
    stream += block(Long.no_frame() + Long.members(
        [(1, 256, 256, [polygon([0, 0, 255, 255], zigzag(16000), fill_pattern=12, pen_pattern=12)])]))
    for number in (1, 2, 3):
        stream += block(Long.frame(number, [(1, -30000 + i, 20000) for i in range(255)]) +
                        Long.members([]))
    yield "polygon-offscreen", stream

    # 28 members of 2,500 one-pixel rectangles each, every frame placing 255 of them.
    stream = long_header(320, 240, 28, 40)
    for number in range(1, 29):
        objects = [rect([i % 250, i // 250 * 4, i % 250 + 1, i // 250 * 4 + 1]) for i in range(2500)]
        stream += block(Long.no_frame() + Long.members([(number, 256, 256, objects)]))
    for number in range(1, 41):
        stream += block(Long.frame(number, [(1 + (i + number) % 28, i % 64, i // 4) for i in range(255)]) +
                        Long.members([]))
    yield "objects-75000", stream

    # A text of 32,000 characters at 255 points, and members of texts in every size and
    # style of seven faces.
    words = (b"hostile " * 4000)[:32000]
    yield "text-32000", three_frames_of([text([0, 0, 255, 255], words, point_size=255)])
    stream = long_header(320, 240, 64, 3)
    faces = [b"Times", b"Courier", b"Geneva", b"Heltvetica", b"Monaco", b"New York", b"Symbol"]
    texts = [text([0, 0, 255, 255], b"Ag", point_size=size, font=face, style_bits=style)
             for face in faces for size in range(1, 256) for style in range(8)]
    per_member = 1000
    members = [texts[i:i + per_member] for i in range(0, len(texts), per_member)]
    for number, objects in enumerate(members, 1):
        stream += block(Long.no_frame() + Long.members([(number, 256, 256, objects)]))
    for number in (1, 2, 3):
        stream += block(Long.frame(number, [(1 + i % len(members), i % 64, 0) for i in range(255)]) +
                        Long.members([]))
    yield "fonts-14280", stream

    # 32,767 frames at 255 a second in a 640 x 480 window, each placing one member.
    stream = short_header(640, 480, 1, 32767, rate=255)
    stream += block(word(0) + bytes([0]) + bytes([1]) + word(1) + bytes([1, 1, 15, 15]) + small_rect)
    for number in range(1, 32768):
        stream += block(word(number) + bytes([1, 1, 0]) + word(1) + word(number % 600) +
                        word(number % 400) + bytes([0, 0]))
    yield "frames-32767", stream

    # Thousands of frames of 255 repeated placements each: placements copied from frame to
    # frame cost one byte of the stream each.
    stream = short_header(320, 240, 1, 3800, rate=255)
    stream += block(word(0) + bytes([0]) + bytes([1]) + word(1) + bytes([1, 1, 15, 15]) + small_rect)
    first = word(1) + bytes([255]) + b"".join(
        bytes([1, 0]) + word(1) + word(i % 300) + word(i % 220) + bytes([0]) for i in range(255))
    stream += block(first + bytes([0]))
    for number in range(2, 3801):
        stream += block(word(number) + bytes([255]) + bytes(255) + bytes([0]))
    yield "repeats-3800", stream


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, data in streams():
        assert len(data) <= 1 << 20, (name, len(data))
        with open(os.path.join(folder, name + ".qvn"), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
