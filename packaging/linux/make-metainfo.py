#!/usr/bin/python3
"""Writes the AppStream metainfo from its template, providing the modalias
of every device of the supported-device list, so software centres offer
the program when such a device is plugged in.

    make-metainfo.py TEMPLATE DEVLIST_OUTPUT VERSION DATE OUTPUT

DEVLIST_OUTPUT is what `aurivo-tool devlist AudioConfig.cfg` printed: one
`entry "PATTERN"` line per accepted pattern. A pattern's "X" stands for any
one character, "?" in a modalias glob.
"""
import re
import sys

ENTRY = re.compile(r'^entry "USB\\\\VID_([0-9A-FX]{4})&PID_([0-9A-FX]{4})', re.IGNORECASE)


def modaliases(devlist_text):
    seen = []
    for line in devlist_text.splitlines():
        match = ENTRY.match(line)
        if not match:
            continue
        vendor, product = (part.upper().replace("X", "?") for part in match.groups())
        alias = "usb:v%sp%sd*" % (vendor, product)
        if alias not in seen:
            seen.append(alias)
    return seen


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
