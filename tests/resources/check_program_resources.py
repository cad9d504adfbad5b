#!/usr/bin/env python3
"""Checks the resources of the built Aurivo.exe, read straight from the PE
file (no Windows needed):

- the manifest: asInvoker without UI access, supportedOS for Windows 7, 8,
  8.1 and 10/11, Common Controls 6, per-monitor v2 DPI awareness with the
  "true/pm" fallback;
- the version information: the fixed file and product versions and the
  FileVersion and ProductVersion strings equal to the project's version,
  the company, product, description, original file name and the license;
- the icon group: images of 16, 24, 32, 48, 64 and 256 pixels, each one
  present with the size the group gives it.

  check_program_resources.py EXE VERSION

Prints each finding; exit status 0 when all hold, 1 otherwise, 2 on bad
usage.
"""

import struct
import sys
import xml.etree.ElementTree as ET

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
ICON_SIZES = [16, 24, 32, 48, 64, 256]
SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
}
STRINGS = {
    "CompanyName": "Aurivo",
    "ProductName": "Aurivo",
    "FileDescription": "Aurivo audio control panel",
    "OriginalFilename": "Aurivo.exe",
}


class PeError(Exception):
    pass


def resources(data):
    """{type: {name: bytes}} of a PE file's resource section (first
    language of each name; names that are strings are left out)."""
    if data[:2] != b"MZ":
        raise PeError("not an MZ executable")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise PeError("no PE signature")
    sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + {0x10B: 96, 0x20B: 112}.get(magic, -1)
    if directories < optional:
        raise PeError("unknown optional header")
    resource_rva, resource_size = struct.unpack_from("<II", data, directories + 2 * 8)
    if resource_rva == 0 or resource_size == 0:
        raise PeError("no resources at all")
    table = optional + optional_size
    spans = []
    for i in range(sections):
        virtual_size, virtual_address, raw_size, raw_pointer = struct.unpack_from("<IIII", data, table + 40 * i + 8)
        spans.append((virtual_address, max(virtual_size, raw_size), raw_pointer))

    def offset(rva):
        for address, size, pointer in spans:
            if address <= rva < address + size:
                return pointer + rva - address
        raise PeError(f"address {rva:#x} lies in no section")

    root = offset(resource_rva)

    def entries(directory):
        named, numbered = struct.unpack_from("<HH", data, root + directory + 12)
        for i in range(named + numbered):
            name, target = struct.unpack_from("<II", data, root + directory + 16 + 8 * i)
            yield (None if name & 0x80000000 else name), target

    found = {}
    for kind, names in entries(0):
        if kind is None or not names & 0x80000000:
            continue
        for name, languages in entries(names & 0x7FFFFFFF):
            if name is None or not languages & 0x80000000:
                continue
            for _, leaf in entries(languages & 0x7FFFFFFF):
                rva, size = struct.unpack_from("<II", data, root + leaf)
                found.setdefault(kind, {}).setdefault(name, data[offset(rva):offset(rva) + size])
                break
    return found


def version_blocks(block):
    """A version block as (key, value, children): value is text for a text
    block, bytes otherwise."""
    length, value_length, kind = struct.unpack_from("<HHH", block, 0)
    end = 6
    while block[end:end + 2] != b"\0\0":
        end += 2
    key = block[6:end].decode("utf-16-le")
    at = (end + 2 + 3) & ~3
    if kind == 1:
        raw = block[at:at + 2 * value_length]
        value = raw.decode("utf-16-le").rstrip("\0")
        at += 2 * value_length
    else:
        value = block[at:at + value_length]
        at += value_length
    at = (at + 3) & ~3
    children = []
    while at < length:
        child_length = struct.unpack_from("<H", block, at)[0]
        if child_length == 0:
            break
        children.append(version_blocks(block[at:at + child_length]))
        at = (at + child_length + 3) & ~3
    return key, value, children


def check_manifest(text, problems):
    root = ET.fromstring(text)
    level = [e.get("level") for e in root.iter() if e.tag.endswith("}requestedExecutionLevel")]
    ui_access = [e.get("uiAccess") for e in root.iter() if e.tag.endswith("}requestedExecutionLevel")]
    if level != ["asInvoker"] or ui_access != ["false"]:
        problems.append(f"manifest: requestedExecutionLevel {level} uiAccess {ui_access}, not asInvoker/false")
    ids = {e.get("Id") for e in root.iter() if e.tag.endswith("}supportedOS")}
    if ids != set(SUPPORTED_OS):
        problems.append(f"manifest: supportedOS {sorted(ids)}, not {sorted(SUPPORTED_OS)}")
    controls = [e for e in root.iter() if e.tag.endswith("}assemblyIdentity")
                and e.get("name") == "Microsoft.Windows.Common-Controls"]
    if [(e.get("version"), e.get("publicKeyToken")) for e in controls] != [("6.0.0.0", "6595b64144ccf1df")]:
        problems.append("manifest: no dependency on Common Controls 6.0.0.0")
    dpi_aware = [e.text for e in root.iter() if e.tag == "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}dpiAware"]
    dpi_awareness = [e.text for e in root.iter()
                     if e.tag == "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}dpiAwareness"]
    if dpi_aware != ["true/pm"] or dpi_awareness != ["PerMonitorV2"]:
        problems.append(f"manifest: dpiAware {dpi_aware}, dpiAwareness {dpi_awareness}, "
                        "not true/pm and PerMonitorV2")


def check_version(block, version, problems):
    key, fixed, children = version_blocks(block)
    if key != "VS_VERSION_INFO" or len(fixed) < 52 or struct.unpack_from("<I", fixed, 0)[0] != 0xFEEF04BD:
        problems.append("version: no VS_VERSION_INFO with a fixed file information")
        return
    parts = [int(p) for p in version.split(".")] + [0] * (4 - len(version.split(".")))
    expected = ((parts[0] << 16) | parts[1], (parts[2] << 16) | parts[3])
    file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<IIII", fixed, 8)
    if (file_ms, file_ls) != expected or (product_ms, product_ls) != expected:
        problems.append(f"version: fixed versions {file_ms:#x}.{file_ls:#x} / {product_ms:#x}.{product_ls:#x}, "
                        f"not {version}")
    strings = {}
    for child_key, _, tables in children:
        if child_key == "StringFileInfo":
            for _, _, values in tables:
                for name, value, _ in values:
                    strings.setdefault(name, value)
    wanted = dict(STRINGS, FileVersion=version, ProductVersion=version)
    for name, value in wanted.items():
        if strings.get(name) != value:
            problems.append(f"version: {name} is {strings.get(name)!r}, not {value!r}")
    copyright_text = strings.get("LegalCopyright", "")
    if "GNU General Public License version 3 or later" not in copyright_text:
        problems.append(f"version: LegalCopyright {copyright_text!r} does not name the license")


def image_size(image):
    """Width and height of an icon image: a PNG, or a BMP header whose
    height counts the mask too."""
    if image[:8] == b"\x89PNG\r\n\x1a\n":
        return struct.unpack_from(">II", image, 16)
    width, height = struct.unpack_from("<ii", image, 4)
    return width, height // 2


def check_icons(found, problems):
    groups = found.get(RT_GROUP_ICON, {})
    if not groups:
        problems.append("icon: no icon group")
        return
    group = groups[min(groups)]
    _, kind, count = struct.unpack_from("<HHH", group, 0)
    sizes = []
    for i in range(count):
        width, height, _, _, _, _, length, icon_id = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
        width, height = width or 256, height or 256
        sizes.append(width)
        image = found.get(RT_ICON, {}).get(icon_id)
        if image is None or len(image) != length:
            problems.append(f"icon: the {width}-pixel image {icon_id} is missing or not {length} bytes")
        elif image_size(image) != (width, height):
            problems.append(f"icon: image {icon_id} is {image_size(image)}, the group says {width}x{height}")
    if kind != 1 or sorted(sizes) != ICON_SIZES:
        problems.append(f"icon: the group has sizes {sorted(sizes)}, not {ICON_SIZES}")


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    path, version = argv
    with open(path, "rb") as file:
        data = file.read()
    problems = []
    try:
        found = resources(data)
    except (PeError, struct.error) as error:
        print(f"{path}: {error}")
        return 1
    manifests = found.get(RT_MANIFEST, {})
    if 1 not in manifests:
        problems.append("manifest: no manifest with id 1")
    else:
        check_manifest(manifests[1].decode("utf-8"), problems)
    versions = found.get(RT_VERSION, {})
    if 1 not in versions:
        problems.append("version: no version information")
    else:
        check_version(versions[1], version, problems)
    check_icons(found, problems)
    for problem in problems:
        print(f"FAILED {problem}")
    if not problems:
        print(f"{path}: manifest, version {version} and icon sizes {ICON_SIZES} as expected")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
