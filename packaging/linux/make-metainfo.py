#!/usr/bin/python3
"""Writes the AppStream metainfo from its template, providing the modalias
of every device of the supported-device list, so software centres offer
the program when such a device is plugged in.

    make-metainfo.py TEMPLATE DEVLIST_OUTPUT VERSION DATE OUTPUT

DEVLIST_OUTPUT is what `aurivo-tool devlist AudioConfig.cfg` printed: one
`entry "PATTERN"` line per accepted pattern. A pattern's "X" stands for any
one character, "?" in a modalias glob; each device is listed once, so a
pattern that another one covers is left out.
"""
import re
import sys

ENTRY = re.compile(r'^entry "USB\\\\VID_([0-9A-FX]{4})&PID_([0-9A-FX]{4})', re.IGNORECASE)


def covers(wide, narrow):
    """Whether the glob wide matches every modalias narrow matches (both of
    the same shape: "?" for one character, the same "d*" tail)."""
    return len(wide) == len(narrow) and all(w == n or w == "?" for w, n in zip(wide, narrow))


def modaliases(devlist_text):
    """One modalias glob per device: a pattern another one covers (a single
    product within a family's) is left out, and so is a repeat."""
    found = []
    for line in devlist_text.splitlines():
        match = ENTRY.match(line)
        if not match:
            continue
        vendor, product = (part.upper().replace("X", "?") for part in match.groups())
        found.append("usb:v%sp%sd*" % (vendor, product))
    kept = []
    for i, alias in enumerate(found):
        wider = [other for j, other in enumerate(found)
                 if other != alias and covers(other, alias)]
        if not wider and alias not in kept:
            kept.append(alias)
    return kept


def main(template, devlist, version, date, output):
    with open(devlist, encoding="utf-8") as source:
        aliases = modaliases(source.read())
    if not aliases:
        print("make-metainfo.py: no device in the supported-device list", file=sys.stderr)
        return 1
    with open(template, encoding="utf-8") as source:
        text = source.read()
    lines = "\n".join("    <modalias>%s</modalias>" % alias for alias in aliases)
    text = text.replace("@MODALIASES@", lines).replace("@VERSION@", version).replace("@DATE@", date)
    with open(output, "w", encoding="utf-8") as target:
        target.write(text)
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 6:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(*sys.argv[1:]))
