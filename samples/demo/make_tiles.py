#!/usr/bin/env python3
"""Writes tiles.bmp, the tile sheet of the sample's scrolling ground: four 32 x 32 tiles in a
row. Tile 0 is never drawn (black, the colour key); 1 the plain ground, 2 the ground with a
lighter border, 3 the ground with a small light."""
import struct

CELL, COLUMNS = 32, 4
W, H = CELL * COLUMNS, CELL
GROUND, BORDER, LIGHT = (32, 48, 96), (44, 64, 120), (150, 170, 230)
pixels = [[(0, 0, 0)] * W for _ in range(H)]
for tile in range(1, COLUMNS):
    left = tile * CELL
    for y in range(CELL):
        for x in range(CELL):
            colour = GROUND
            if tile == 2 and (x in (0, CELL - 1) or y in (0, CELL - 1)):
                colour = BORDER
            if tile == 3 and abs(x - 16) + abs(y - 16) <= 2:
                colour = LIGHT
            pixels[y][left + x] = colour

body = b"".join(bytes(c for px in row for c in (px[2], px[1], px[0])) for row in reversed(pixels))
header = b"BM" + struct.pack("<IHHI", 14 + 40 + len(body), 0, 0, 54)
info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(body), 2835, 2835, 0, 0)
with open(__file__.rsplit('/', 1)[0] + "/tiles.bmp", "wb") as f:
    f.write(header + info + body)
