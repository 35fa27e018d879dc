#!/usr/bin/env python3
"""Writes the program's own icon (the .ico the executables carry) as PNG
files for the desktop's icon theme, one for each size asked for, with its
transparency. The icon is pixel art, so it is scaled by repeating pixels
(nearest neighbour), never smoothed. The output depends only on the input:
no time, no name, no text chunk.

    icon_pngs.py murkle.ico OUTDIR NAME SIZE...   # writes OUTDIR/SIZExSIZE/apps/NAME.png
"""
import os
import struct
import sys
import zlib


def read_ico(data):
    """The first image of an .ico holding palette bitmaps: (size, rows of RGBA)."""
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    if reserved != 0 or kind != 1 or count < 1:
        raise ValueError("not an icon file")
    _, _, _, _, _, _, length, offset = struct.unpack_from("<BBBBHHII", data, 6)
    image = data[offset:offset + length]
    (header, width, height2, planes, bits, compression) = struct.unpack_from("<IiiHHI", image, 0)
    height = height2 // 2
    if header != 40 or planes != 1 or bits not in (4, 8) or compression != 0 or width != height:
        raise ValueError("only square, uncompressed 4- or 8-bit icons are read")
    colours = struct.unpack_from("<I", image, 32)[0] or 1 << bits
    palette_at = header
    palette = [struct.unpack_from("<BBBx", image, palette_at + 4 * i) for i in range(colours)]
    stride = (width * bits + 31) // 32 * 4
    mask_stride = (width + 31) // 32 * 4
    pixels_at = palette_at + 4 * colours
    mask_at = pixels_at + stride * height
    if mask_at + mask_stride * height > len(image):
        raise ValueError("the icon's image is cut short")
    rows = []
    for y in range(height):
        source = height - 1 - y  # stored bottom-up
        row = []
        for x in range(width):
            byte = image[pixels_at + source * stride + x * bits // 8]
            index = (byte >> (4 - 4 * (x % 2))) & 0xF if bits == 4 else byte
            transparent = image[mask_at + source * mask_stride + x // 8] >> (7 - x % 8) & 1
            blue, green, red = palette[index]
            row.append((red, green, blue, 0 if transparent else 255))
        rows.append(row)
    return width, rows


def png(rows):
    size = len(rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    raw = b"".join(b"\0" + bytes(channel for pixel in row for channel in pixel) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def scaled(rows, size):
    source = len(rows)
    return [[rows[y * source // size][x * source // size] for x in range(size)] for y in range(size)]


def main(argv):
    if len(argv) < 5:
        sys.exit(__doc__)
    ico, outdir, name = argv[1:4]
    with open(ico, "rb") as f:
        _, rows = read_ico(f.read())
    for size in map(int, argv[4:]):
        folder = os.path.join(outdir, f"{size}x{size}", "apps")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, name + ".png"), "wb") as f:
            f.write(png(scaled(rows, size)))


if __name__ == "__main__":
    main(sys.argv)
