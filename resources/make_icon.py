#!/usr/bin/env python3
"""Draws mainicon.ico: 32x32, 24 bits per pixel with a 1-bit mask.

Four cells of 16x8 pixels in a staggered pattern hold the character codes
of "IWAD" in hexadecimal: 49 (top left), 57, 41, 44 (right, left, right).
The first cell is white on dark blue, the others black on white; everything
outside the cells is transparent.  Run it from anywhere:
    python3 resources/make_icon.py [output.ico]

With --hicolor it draws the same picture as PNG files for the desktop's
icon theme, scaled up by nearest neighbour so the pixels stay sharp:
    python3 resources/make_icon.py --hicolor packaging/icons/hicolor
writes packaging/icons/hicolor/SxS/apps/example.greyfen.Corvane.png for every
size S in PNG_SIZES, instead of the .ico.
"""
import argparse
import os
import struct
import sys
import zlib

SIZE = 32
BLUE = (10, 36, 106)
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)

# 3x5 digit glyphs, one string per row, '#' marks a lit pixel.
GLYPHS = {
    "1": [".#.", "##.", ".#.", ".#.", "###"],
    "4": ["#.#", "#.#", "###", "..#", "..#"],
    "5": ["###", "#..", "###", "..#", "##."],
    "7": ["###", "..#", ".#.", ".#.", ".#."],
    "9": ["###", "#.#", "###", "..#", "##."],
}

# (column, row, text, background, ink), cells 16 wide and 8 high.
PNG_SIZES = (32, 48, 64, 128, 256)
ICON_NAME = "example.greyfen.Corvane"

CELLS = [
    (0, 0, "49", BLUE, WHITE),
    (1, 1, "57", WHITE, BLACK),
    (0, 2, "41", WHITE, BLACK),
    (1, 3, "44", WHITE, BLACK),
]


def draw():
    """Returns rows top to bottom of (rgb, opaque) pixels."""
    pixels = [[(BLACK, False)] * SIZE for _ in range(SIZE)]
    for col, row, text, bg, ink in CELLS:
        x0, y0 = col * 16, row * 8
        for y in range(8):
            for x in range(16):
                pixels[y0 + y][x0 + x] = (bg, True)
        # Two glyphs of 3 pixels with a 2-pixel gap: 8 pixels, centred.
        for i, ch in enumerate(text):
            gx = x0 + 4 + i * 5
            for gy, line in enumerate(GLYPHS[ch]):
                for dx, c in enumerate(line):
                    if c == "#":
                        pixels[y0 + 1 + gy][gx + dx] = (ink, True)
    return pixels


def ico_bytes(pixels):
    colour = bytearray()
    mask = bytearray()
    for row in reversed(pixels):  # DIB rows run bottom-up
        bits = 0
        for x, (rgb, opaque) in enumerate(row):
            r, g, b = rgb if opaque else BLACK
            colour += bytes((b, g, r))
            if not opaque:
                bits |= 1 << (31 - x)
        mask += struct.pack(">I", bits)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 24, 0,
                         len(colour) + len(mask), 0, 0, 0, 0)
    image = header + bytes(colour) + bytes(mask)
    directory = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 24,
                            len(image), 6 + 16)
    return struct.pack("<HHH", 0, 1, 1) + directory + image


def png_bytes(pixels, size):
    """An RGBA PNG of the picture scaled to size x size by nearest neighbour."""
    raw = bytearray()
    for y in range(size):
        row = pixels[y * SIZE // size]
        raw.append(0)  # filter type: none
        for x in range(size):
            rgb, opaque = row[x * SIZE // size]
            raw += bytes(rgb + (255,)) if opaque else bytes(4)

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body)))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def main():
    parser = argparse.ArgumentParser(description="Draws Corvane's icon.")
    parser.add_argument("output", nargs="?", default=os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "mainicon.ico"))
    parser.add_argument("--hicolor", metavar="DIR",
                        help="write the PNGs of the icon theme under DIR instead")
    args = parser.parse_args()
    pixels = draw()
    if args.hicolor:
        for size in PNG_SIZES:
            folder = os.path.join(args.hicolor, f"{size}x{size}", "apps")
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, ICON_NAME + ".png"), "wb") as f:
                f.write(png_bytes(pixels, size))
        return
    data = ico_bytes(pixels)
    assert len(data) == 3262, len(data)
    with open(args.output, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
