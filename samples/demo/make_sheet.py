#!/usr/bin/env python3
"""Writes sheet.bmp, the sample's sprite sheet: on the first row four 24 x 24 frames of a
spinning orb (a ring with a bright spot that goes round), on the second row the mouse
cursor's arrow. Black is the colour key."""
import math
import struct

CELL, COLUMNS, ROWS = 24, 4, 2
W, H = CELL * COLUMNS, CELL * ROWS
pixels = [[(0, 0, 0)] * W for _ in range(H)]

def put(x, y, colour):
    if 0 <= x < W and 0 <= y < H:
        pixels[y][x] = colour

for frame in range(COLUMNS):
    left = frame * CELL
    centre = (CELL - 1) / 2
    spot = frame * math.pi / 2
    sx, sy = centre + 7 * math.cos(spot), centre + 7 * math.sin(spot)
    for y in range(CELL):
        for x in range(CELL):
            r = math.hypot(x - centre, y - centre)
            if 8 <= r <= 11:
                put(left + x, y, (60, 160, 255))
            if math.hypot(x - sx, y - sy) <= 3.2:
                put(left + x, y, (255, 255, 200))

# The cursor: an arrow whose tip is the cell's top-left pixel, the mouse position.
for y in range(18):
    for x in range(y // 2 + 1):
        edge = x == 0 or x == y // 2 or y == 17
        put(x, CELL + y, (90, 90, 90) if edge else (255, 255, 255))

body = b"".join(bytes(c for px in row for c in (px[2], px[1], px[0])) for row in reversed(pixels))
header = b"BM" + struct.pack("<IHHI", 14 + 40 + len(body), 0, 0, 54)
info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(body), 2835, 2835, 0, 0)
with open(__file__.rsplit('/', 1)[0] + "/sheet.bmp", "wb") as f:
    f.write(header + info + body)
