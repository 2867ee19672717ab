#!/usr/bin/env python3
"""Checks that the theme icons are the program's icon, scaled up.

Every packaging/icons/hicolor/SxS/apps/ICON.png must be an S x S picture whose
pixel (x, y) is the pixel (x*32//S, y*32//S) of resources/mainicon.ico,
transparent where the icon is.  ImageMagick decodes both files, so a PNG that
other programs can't read fails too.
    check_icons.py SOURCE_DIR ICON_NAME SIZE...
"""
import subprocess
import sys


def rgba(path, size):
    """The picture's pixels as rows of (r, g, b, a), or an error text."""
    result = subprocess.run(["convert", path, "-depth", "8", "rgba:-"],
                            capture_output=True)
    if result.returncode != 0:
        return result.stderr.decode(errors="replace").strip() or "convert failed"
    data = result.stdout
    if len(data) != size * size * 4:
        return f"{len(data) // 4} pixels, not {size}x{size}"
    pixels = [tuple(data[i:i + 4]) for i in range(0, len(data), 4)]
    # Colour under a transparent pixel is not part of the picture.
    pixels = [p if p[3] else (0, 0, 0, 0) for p in pixels]
    return [pixels[y * size:(y + 1) * size] for y in range(size)]


def main():
    source, name, sizes = sys.argv[1], sys.argv[2], [int(s) for s in sys.argv[3:]]
    icon = rgba(f"{source}/resources/mainicon.ico", 32)
    if isinstance(icon, str):
        print(f"mainicon.ico: {icon}")
        return 1
    faults = 0
    for size in sizes:
        path = f"{source}/packaging/icons/hicolor/{size}x{size}/apps/{name}.png"
        png = rgba(path, size)
        if isinstance(png, str):
            print(f"{path}: {png}")
            faults += 1
            continue
        wrong = [(x, y) for y in range(size) for x in range(size)
                 if png[y][x] != icon[y * 32 // size][x * 32 // size]]
        if wrong:
            x, y = wrong[0]
            print(f"{path}: {len(wrong)} pixels differ from mainicon.ico, the first at "
                  f"({x}, {y}): {png[y][x]} where the icon has {icon[y * 32 // size][x * 32 // size]}"
                  " (run resources/make_icon.py --hicolor packaging/icons/hicolor)")
            faults += 1
    print(f"{len(sizes)} icon sizes checked, {faults} wrong")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
