#!/usr/bin/env python3
"""Draws mainicon.ico: 32x32, 24 bits per pixel with a 1-bit mask.

Four cells of 16x8 pixels in a staggered pattern hold the character codes
of "IWAD" in hexadecimal: 49 (top left), 57, 41, 44 (right, left, right).
The first cell is white on dark blue, the others black on white; everything
outside the cells is transparent.  Run it from anywhere:
    python3 resources/make_icon.py [output.ico]
"""
import os
import struct
import sys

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


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "mainicon.ico")
    data = ico_bytes(draw())
    assert len(data) == 3262, len(data)
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
