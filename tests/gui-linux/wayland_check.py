#!/usr/bin/python3
"""Checks a Wayland screenshot for the program's window: the skin's
background picture shows at one place (found by one of its rows), and the
window's corner, outside the skin's outline, is clear (not the form's own
colour), since Wayland windows have no shapes and the outline is drawn as
transparency.

    wayland_check.py SCREENSHOT SKIN_FOLDER

Exit status 0 when both hold.
"""
import pathlib
import sys

from PIL import Image

from driver_support import BACKGROUND_PART, all_match

FORM_COLOUR = (0xF0, 0xF0, 0xF0)


def main(screenshot, skin_folder):
    screen = Image.open(screenshot).convert("RGB")
    background = Image.open(pathlib.Path(skin_folder) / "back.png").convert("RGBA")
    left, top, right, bottom = BACKGROUND_PART
    row = top + (bottom - top) // 2
    wanted = background.crop((left, row, right, row + 1)).convert("RGB").tobytes()
    found = None
    for y in range(screen.height):
        line = screen.crop((0, y, screen.width, y + 1)).tobytes()
        at = line.find(wanted)
        while at >= 0 and at % 3:
            at = line.find(wanted, at + 1)
        if at >= 0:
            found = (at // 3 - left, y - row)
            break
    if found is None:
        print("FAILED: the skin's background picture is not on the screen")
        return 1
    x, y = found
    ok = all_match(screen, background, x, y, (left, top, right - left, bottom - top))
    if not ok:
        print("FAILED: the background picture's part %s does not show at %d,%d" % (BACKGROUND_PART, x, y))
    corner = screen.getpixel((x + 1, y + 1))
    if corner == FORM_COLOUR:
        print("FAILED: the window's corner outside the outline shows the form's colour")
        ok = False
    if ok:
        print("window painted at %d,%d; its corner outside the outline is clear" % (x, y))
    return 0 if ok else 1


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print("usage: wayland_check.py SCREENSHOT SKIN_FOLDER", file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1], sys.argv[2]))
