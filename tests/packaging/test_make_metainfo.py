#!/usr/bin/python3
"""The metainfo's modaliases: one glob per device, none that another one
covers. Run by scripts/check-deb."""
import importlib.util
import pathlib
import unittest

SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "packaging" / "linux" / "make-metainfo.py"
spec = importlib.util.spec_from_file_location("make_metainfo", SCRIPT)
make_metainfo = importlib.util.module_from_spec(spec)
spec.loader.exec_module(make_metainfo)


def devlist(*patterns):
    return "\n".join('entry "%s"' % p.replace("\\", "\\\\") for p in patterns) + "\nresult 0\n"


class Modaliases(unittest.TestCase):
    def test_cases(self):
        cases = [
            # A product within its family's pattern: only the family.
            ([r"USB\VID_0A1B&PID_00C2&REV_0100&MI_00", r"USB\VID_0A1B&PID_00CX&REV_XXXX&MI_00"], ["usb:v0A1Bp00C?d*"]),
            ([r"USB\VID_0A1B&PID_00CX&REV_XXXX&MI_00", r"USB\VID_0A1B&PID_00C2&REV_0100&MI_00"], ["usb:v0A1Bp00C?d*"]),
            # The same device by two revisions: once.
            ([r"USB\VID_0A1B&PID_00C2&REV_0100&MI_00", r"USB\VID_0A1B&PID_00C2&REV_0200&MI_00"], ["usb:v0A1Bp00C2d*"]),
            # Overlapping but neither covering the other: both.
            ([r"USB\VID_0A1B&PID_00CX&REV_XXXX&MI_00", r"USB\VID_0A1B&PID_0XC2&REV_XXXX&MI_00"],
             ["usb:v0A1Bp00C?d*", "usb:v0A1Bp0?C2d*"]),
            ([r"USB\VID_0A1B&PID_00C2&REV_0100&MI_00", r"USB\VID_0C00&PID_0001&REV_0100&MI_00"],
             ["usb:v0A1Bp00C2d*", "usb:v0C00p0001d*"]),
            ([], []),
        ]
        for patterns, expected in cases:
            with self.subTest(patterns=patterns):
                self.assertEqual(make_metainfo.modaliases(devlist(*patterns)), expected)


if __name__ == "__main__":
    unittest.main()
