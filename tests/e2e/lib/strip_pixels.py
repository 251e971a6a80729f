#!/usr/bin/env python3
"""Checks the pixels of the week strips of the sample configuration as Chromium drew them.

Usage: strip_pixels.py SCREEN.png PRINT.ppm GREY.pgm

The page holds two strips at one CSS pixel per SVG unit, 804 x 226 each: DOOR 2 (lists 3,
Mo-Fr 07:30-17:02, and 2, Su-Fr 07:30-17:01, both on holidays) on top, the panic key (list 1
on no weekday, list 10 Su-Fr 07:30-17:09) below. Exit 1 naming each place that is wrong.
"""
import struct
import sys
import zlib

# The strip's geometry: half a unit a minute from x 72; rows of 26 from y 16; lanes of 8.
LEFT, TOP, ROW, LANE, STRIP = 72, 16, 26, 8, 226
SHADES = {"A": (0x1F, 0x3F, 0x66), "B": (0x4A, 0x86, 0xC5), "C": (0xA9, 0xC8, 0xE8)}
WHITE = (255, 255, 255)
DAYS = ["Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Holidays"]


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + ": not a PNG")
    at, idat, head = 8, b"", None
    while at < len(data):
        (length,) = struct.unpack(">I", data[at:at + 4])
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            head = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = head
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError("%s: PNG of depth %d, colour type %d, interlace %d" % (path, depth, colour, interlace))
    bpp = 3 if colour == 2 else 4
    raw, stride = zlib.decompress(idat), width * bpp
    rows, prev, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, lambda x, y: tuple(rows[y][x * bpp:x * bpp + 3])


def read_pnm(path):
    data = open(path, "rb").read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    at += 1
    magic, width, height = fields[0], int(fields[1]), int(fields[2])
    channels = 3 if magic == b"P6" else 1
    pixels = data[at:]

    def get(x, y):
        i = (y * width + x) * channels
        return tuple(pixels[i:i + channels]) if channels == 3 else (pixels[i],) * 3

    return width, height, get


def x_of(hour, minute):
    return LEFT + (hour * 60 + minute) // 2


def lane_y(strip, row, lane):
    return strip * STRIP + TOP + row * ROW + LANE * "ABC".index(lane) + LANE // 2


def near(got, want, tolerance):
    return all(abs(g - w) <= tolerance for g, w in zip(got, want))


def main():
    screen, printed, grey = read_png(sys.argv[1]), read_pnm(sys.argv[2]), read_pnm(sys.argv[3])
    problems = []
    for name, (width, height, _) in (("screen", screen), ("print", printed), ("grey", grey)):
        if width < 804 or height < 2 * STRIP:
            problems.append("%s: %d x %d, smaller than the two strips" % (name, width, height))
    if problems:
        print("\n".join(problems))
        return 1

    # (strip, day, hour, minute, lane, expected): a lane's colour at a time.
    lanes = [
        (0, 1, 12, 30, "A", "A"), (0, 1, 12, 30, "B", "B"), (0, 1, 12, 30, "C", None),
        (0, 0, 12, 30, "A", None), (0, 0, 12, 30, "B", "B"),   # Sunday: list 2 alone
        (0, 5, 16, 0, "A", "A"), (0, 7, 12, 30, "A", "A"), (0, 7, 12, 30, "B", "B"),
        (1, 1, 12, 30, "A", None), (1, 1, 12, 30, "C", "C"),   # panic key: list 1 on no weekday
    ]
    # (strip, day, hour, minute): the whole row hatched.
    gaps = [(0, 6, 13, 0), (0, 1, 20, 0), (0, 0, 3, 0), (0, 7, 18, 0), (0, 0, 17, 30), (1, 6, 13, 0), (1, 1, 18, 0)]

    for name, (_, _, get), tolerance in (("screen", screen, 24), ("print", printed, 40)):
        for strip, day, hour, minute, lane, want in lanes:
            got = get(x_of(hour, minute), lane_y(strip, day, lane))
            expected = SHADES[want] if want else WHITE
            if not near(got, expected, tolerance):
                problems.append("%s: strip %d %s %02d:%02d lane %s is %s, not %s" %
                                (name, strip, DAYS[day], hour, minute, lane, got, want or "white"))
        for strip, day, hour, minute in gaps:
            x, y = x_of(hour, minute), strip * STRIP + TOP + day * ROW + 12
            block = [get(x + dx, y + dy) for dx in range(-5, 6) for dy in range(-5, 6)]
            stripes = sum(1 for r, g, b in block if r > 100 and g < 90 and b < 90)
            ground = sum(1 for r, g, b in block if r > 200 and g > 160 and b > 160 and r - g > 8)
            shaded = sum(1 for p in block for s in SHADES.values() if near(p, s, 24))
            if stripes < 5 or ground < 5 or shaded:
                problems.append("%s: strip %d %s %02d:%02d is not hatched (%d stripe, %d ground, %d list pixels)" %
                                (name, strip, DAYS[day], hour, minute, stripes, ground, shaded))

    # In grey the three shades stay apart, and a gap keeps dark stripes on a light ground.
    _, _, get = grey
    level = {lane: get(x_of(12, 30), lane_y(strip, 1, lane))[0] for strip, lane in ((0, "A"), (0, "B"), (1, "C"))}
    if not (level["A"] + 40 < level["B"] and level["B"] + 40 < level["C"] < 245):
        problems.append("grey: the shades of lists A, B, C are %d, %d, %d: too close" %
                        (level["A"], level["B"], level["C"]))
    x, y = x_of(13, 0), TOP + 6 * ROW + 12
    block = [get(x + dx, y + dy)[0] for dx in range(-5, 6) for dy in range(-5, 6)]
    if min(block) > 110 or max(block) < 190:
        problems.append("grey: Saturday's gap runs from %d to %d, no hatching" % (min(block), max(block)))

    print("\n".join(problems) if problems else "strip pixels: %d lanes, %d gaps, grey levels %s" %
          (len(lanes), len(gaps), level))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
