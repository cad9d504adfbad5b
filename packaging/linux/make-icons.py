#!/usr/bin/python3
"""Writes the program's icon file as hicolor PNGs, one per size it holds:
OUTPUT/<n>x<n>/apps/io.aurivo.Aurivo.png.

    make-icons.py ICON_FILE OUTPUT
"""
import pathlib
import sys

from PIL import Image


def main(icon_file, output):
    icon = Image.open(icon_file)
    for size in sorted(icon.info["sizes"]):
        icon.size = size
        folder = pathlib.Path(output) / ("%dx%d" % size) / "apps"
        folder.mkdir(parents=True, exist_ok=True)
        icon.convert("RGBA").save(folder / "io.aurivo.Aurivo.png")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(*sys.argv[1:]))
