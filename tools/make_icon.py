#!/usr/bin/env python3
"""Draws murkle's icon: a small black screen of aqua noise, 32 by 32 pixels in
16 colours, written as an .ico file. Run it again only to change the picture;
the result is kept in src/murkle.ico."""
import random
import struct
import sys

SIZE = 32
# Palette index: 0 transparent-black, 1 black, 2 aqua, 3 dark teal, 4 grey frame, 5 light grey.
PALETTE = [(0, 0, 0), (0, 0, 0), (0, 255, 255), (0, 128, 128), (96, 96, 96), (192, 192, 192)]
PALETTE += [(0, 0, 0)] * (16 - len(PALETTE))


def draw():
    rng = random.Random(1)
    pixels = [[0] * SIZE for _ in range(SIZE)]
    for y in range(2, 30):
        for x in range(1, 31):
            edge = y in (2, 29) or x in (1, 30)
            pixels[y][x] = 4 if edge else 1
    for y in (3,):
        for x in range(2, 30):
            pixels[y][x] = 5
    # Rows of glyph-like specks, as the window shows them.
    for row in range(5, 28, 4):
        for col in range(3, 29, 3):
            glyph = rng.randrange(10)
            if glyph == 3:
                continue  # a space
            shade = 2 if glyph % 4 else 3
            pixels[row][col] = shade
            if glyph in (1, 5, 6, 9):
                pixels[row + 1][col] = shade
            if glyph in (2, 5, 7, 8):
                pixels[row + 1][col + 1] = shade
    return pixels


def ico(pixels):
    xor = bytearray()
    for y in reversed(range(SIZE)):  # bottom-up
        row = pixels[y]
        for x in range(0, SIZE, 2):
            xor.append(row[x] << 4 | row[x + 1])
    mask = bytearray()
    for y in reversed(range(SIZE)):
        bits = 0
        for x in range(SIZE):
            if pixels[y][x] == 0:
                bits |= 1 << (31 - x)
        mask += struct.pack(">I", bits)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    image = header + palette + bytes(xor) + bytes(mask)
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 22)
    return directory + image


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "src/murkle.ico"
    with open(out, "wb") as f:
        f.write(ico(draw()))
