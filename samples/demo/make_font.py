#!/usr/bin/env python3
"""Writes font.bmp, the sample's sheet font: the printable ASCII characters from the space
on, 16 cells of 16 x 16 pixels a row, light glyphs on black (the colour key)."""
import struct

GLYPHS = {
    '0': "111 101 101 101 111", '1': "010 110 010 010 111", '2': "111 001 111 100 111",
    '3': "111 001 111 001 111", '4': "101 101 111 001 001", '5': "111 100 111 001 111",
    '6': "111 100 111 101 111", '7': "111 001 010 010 010", '8': "111 101 111 101 111",
    '9': "111 101 111 001 111", 'A': "010 101 111 101 101", 'B': "110 101 110 101 110",
    'C': "011 100 100 100 011", 'D': "110 101 101 101 110", 'E': "111 100 110 100 111",
    'F': "111 100 110 100 100", 'G': "011 100 101 101 011", 'H': "101 101 111 101 101",
    'I': "111 010 010 010 111", 'J': "001 001 001 101 010", 'K': "101 101 110 101 101",
    'L': "100 100 100 100 111", 'M': "101 111 111 101 101", 'N': "110 101 101 101 101",
    'O': "010 101 101 101 010", 'P': "110 101 110 100 100", 'Q': "010 101 101 110 011",
    'R': "110 101 110 101 101", 'S': "011 100 010 001 110", 'T': "111 010 010 010 010",
    'U': "101 101 101 101 111", 'V': "101 101 101 101 010", 'W': "101 101 111 111 101",
    'X': "101 101 010 101 101", 'Y': "101 101 010 010 010", 'Z': "111 001 010 100 111",
    '-': "000 000 111 000 000", ':': "000 010 000 010 000", '.': "000 000 000 000 010",
    '!': "010 010 010 000 010",
}
COLUMNS, ROWS, CELL, SCALE = 16, 6, 16, 3
W, H = COLUMNS * CELL, ROWS * CELL
pixels = [[(0, 0, 0)] * W for _ in range(H)]
for ch, rows in GLYPHS.items():
    index = ord(ch) - 32
    left, top = (index % COLUMNS) * CELL + 3, (index // COLUMNS) * CELL
    for gy, line in enumerate(rows.split()):
        for gx, bit in enumerate(line):
            if bit == '1':
                for dy in range(SCALE):
                    for dx in range(SCALE):
                        pixels[top + gy * SCALE + dy][left + gx * SCALE + dx] = (255, 240, 160)
stride = W * 3
body = b"".join(bytes(c for px in row for c in (px[2], px[1], px[0])) for row in reversed(pixels))
header = b"BM" + struct.pack("<IHHI", 14 + 40 + len(body), 0, 0, 54)
info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(body), 2835, 2835, 0, 0)
with open(__file__.rsplit('/', 1)[0] + "/font.bmp", "wb") as f:
    f.write(header + info + body)
