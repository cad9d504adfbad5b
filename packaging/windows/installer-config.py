#!/usr/bin/env python3
"""Writes the NSIS header the Windows installer is built from.

The installer takes every name it uses (install folder, program and
uninstaller file names, shortcut names, the uninstall entry's texts, the
application title that also names the program's single-instance mutex)
from the program configuration file, data/AudioConfig.cfg, so that file
stays the one place they are set. The file is read as the Windows profile
functions read it, and every value is checked before it reaches the
installer: a name that Windows cannot use as a file name is refused here,
with the section and key named, rather than producing an installer that
fails on the user's machine.

The header also lists the program folder's files one by one, so the
uninstaller removes exactly the files the installer put there. The data
folder's linux/ folder (the udev rule) belongs to the Linux package and is
left out.

  installer-config.py --data DIR --program EXE --license FILE --version X.Y.Z --output FILE

Exit status 0 on success; 1 with a message on stderr when the
configuration or the data folder cannot be used; 2 on bad usage.
"""

import argparse
import os
import re
import sys

CONFIG_FILE_NAME = "AudioConfig.cfg"

# (define, section, key, kind). "name": one file or folder name; "exe": a
# file name ending in .exe; "text": any single line.
FIELDS = [
    ("APP_TITLE", "Install", "InstallAppTitle", "text"),
    ("INSTALL_ICON", "Install", "InstallIconFileName", "name"),
    ("INSTALL_FOLDER", "Install", "InstallFolderName", "name"),
    ("SHORTCUT_FOLDER", "Install", "ShortcutFolderName", "name"),
    ("APP_SHORTCUT", "Install", "AppShortcutName", "name"),
    ("APP_FILE", "Install", "APPFileName", "exe"),
    ("UNINSTALL_TITLE", "Uninstall", "UninstallAppTitle", "text"),
    ("UNINSTALL_ICON", "Uninstall", "UninstallIconFileName", "name"),
    ("UNINSTALL_SHORTCUT", "Uninstall", "UninstallShortcutName", "name"),
    ("PUBLISHER", "Uninstall", "Publisher", "text"),
    ("UNINSTALL_DISPLAY_NAME", "Uninstall", "UninstallDisplayName", "text"),
    ("UNINSTALL_FILE", "Uninstall", "UninstallFileName", "exe"),
]

# Top-level folders of the data folder that only other systems use.
NOT_FOR_WINDOWS = {"linux"}

RESERVED_NAMES = {"CON", "PRN", "AUX", "NUL"} | {f"{p}{n}" for p in ("COM", "LPT") for n in range(1, 10)}
FORBIDDEN_IN_NAME = set('\\/:*?"<>|')


class ConfigError(Exception):
    pass


def decode(raw, path):
    """The text of an INI file: UTF-16LE or UTF-8 with a byte-order mark, or
    plain ASCII (without a mark Windows would read the ANSI code page, which
    differs between machines)."""
    if raw.startswith(b"\xff\xfe"):
        encoding, body = "utf-16-le", raw[2:]
    elif raw.startswith(b"\xef\xbb\xbf"):
        encoding, body = "utf-8", raw[3:]
    else:
        encoding, body = "ascii", raw
    try:
        return body.decode(encoding)
    except UnicodeDecodeError as error:
        if encoding == "ascii":
            raise ConfigError(f"{path}: non-ASCII text without a byte-order mark "
                              "(save it as UTF-16LE with a BOM)") from error
        raise ConfigError(f"{path}: not valid {encoding.upper()} text") from error


def strip_quotes(value):
    if len(value) >= 2 and value[0] == value[-1] and value[0] in "'\"":
        return value[1:-1]
    return value


def read_profile(text):
    """Section -> key -> value, both names case-insensitive, as the profile
    functions read them: blanks and tabs trimmed around names and values,
    one pair of matching quotes stripped from a value, the first '='
    separating key from value, lines starting with ';' skipped. Of repeated
    sections only the first is read, and of repeated keys the first."""
    sections = {}
    current = None
    for line in text.splitlines():
        line = line.strip(" \t")
        if not line or line.startswith(";"):
            continue
        if line.startswith("["):
            end = line.find("]")
            name = (line[1:end] if end > 0 else line[1:]).strip(" \t").casefold()
            current = sections.setdefault(name, {}) if name not in sections else {}
            continue
        if current is None or "=" not in line:
            continue
        key, value = line.split("=", 1)
        current.setdefault(key.strip(" \t").casefold(), strip_quotes(value.strip(" \t")))
    return sections


def check_value(section, key, kind, value):
    where = f"[{section}] {key}"
    if not value:
        raise ConfigError(f"{where} is missing or empty")
    if any(ord(c) < 32 or ord(c) == 127 for c in value):
        raise ConfigError(f"{where} contains a control character")
    if kind == "text":
        return
    bad = sorted(FORBIDDEN_IN_NAME.intersection(value))
    if bad:
        raise ConfigError(f"{where} = {value!r} is not a file name: it contains {' '.join(bad)}")
    if value in (".", "..") or value.endswith((".", " ")) or value.startswith(" "):
        raise ConfigError(f"{where} = {value!r} is not a file name: it starts with a blank or ends with "
                          "a dot or a blank")
    if value.split(".")[0].strip().upper() in RESERVED_NAMES:
        raise ConfigError(f"{where} = {value!r} is a reserved device name")
    if kind == "exe" and not value.lower().endswith(".exe"):
        raise ConfigError(f"{where} = {value!r} must end in .exe")


def read_install_values(config_path):
    try:
        with open(config_path, "rb") as file:
            raw = file.read()
    except OSError as error:
        raise ConfigError(f"cannot read {config_path}: {error.strerror}") from error
    sections = read_profile(decode(raw, config_path))
    values = {}
    for define, section, key, kind in FIELDS:
        value = sections.get(section.casefold(), {}).get(key.casefold(), "")
        check_value(section, key, kind, value)
        values[define] = value
    return values


def program_folder_files(data_dir):
    """The data folder's files and folders, as Windows-style paths relative
    to it, in a fixed order: (files, folders). Hidden entries (a leading
    dot) and the folders of other systems are not shipped."""
    files, folders = [], []
    for root, dirs, names in os.walk(data_dir):
        relative = os.path.relpath(root, data_dir)
        dirs[:] = sorted(d for d in dirs
                         if not d.startswith(".") and not (relative == "." and d.lower() in NOT_FOR_WINDOWS))
        if relative != ".":
            folders.append(relative.replace(os.sep, "\\"))
        for name in sorted(n for n in names if not n.startswith(".")):
            files.append(os.path.normpath(os.path.join(relative, name)).replace(os.sep, "\\"))
    return files, folders


def nsis_string(text):
    """Text for inside an NSIS double-quoted string."""
    return text.replace("$", "$$").replace('"', '$\\"')


def check_against_files(values, files):
    for file in files:
        for part in file.split("\\"):
            check_value("program folder", file, "name", part)
    lower_files = {f.lower() for f in files}
    for define, key in (("INSTALL_ICON", "[Install] InstallIconFileName"),
                        ("UNINSTALL_ICON", "[Uninstall] UninstallIconFileName")):
        if values[define].lower() not in lower_files:
            raise ConfigError(f"{key} = {values[define]!r} is not in the program folder's files")
    for define, key in (("APP_FILE", "[Install] APPFileName"), ("UNINSTALL_FILE", "[Uninstall] UninstallFileName")):
        if values[define].lower() in lower_files:
            raise ConfigError(f"{key} = {values[define]!r} would overwrite a program folder file")
    if values["APP_FILE"].lower() == values["UNINSTALL_FILE"].lower():
        raise ConfigError("[Install] APPFileName and [Uninstall] UninstallFileName name the same file")
    if values["APP_SHORTCUT"].lower() == values["UNINSTALL_SHORTCUT"].lower():
        raise ConfigError("[Install] AppShortcutName and [Uninstall] UninstallShortcutName name the same shortcut")


def windows_version(version):
    """X.Y.Z (as the build names it) and the four-number form the version
    resource needs."""
    if not re.fullmatch(r"\d{1,5}(\.\d{1,5}){0,3}", version):
        raise ConfigError(f"version {version!r} is not of the form X.Y.Z")
    parts = version.split(".")
    return ".".join(parts + ["0"] * (4 - len(parts)))


def header(values, version, data_dir, program, license_file, files, folders):
    out = ["; Written by packaging/windows/installer-config.py from " + CONFIG_FILE_NAME + ". Do not edit.", ""]
    for define, section, key, _ in FIELDS:
        out.append(f'!define {define} "{nsis_string(values[define])}"  ; [{section}] {key}')
    out.append(f'!define VERSION "{version}"')
    out.append(f'!define VERSION_4 "{windows_version(version)}"')
    out.append(f'!define DATA_DIR "{nsis_string(os.path.abspath(data_dir))}"')
    out.append(f'!define PROGRAM_SOURCE "{nsis_string(os.path.abspath(program))}"')
    out.append(f'!define LICENSE_FILE "{nsis_string(os.path.abspath(license_file))}"')
    out.append("")
    out.append("; The program folder's files, installed into $INSTDIR.")
    out.append("!macro INSTALL_PROGRAM_FOLDER_FILES")
    current = None
    for file in files:
        folder = file.rpartition("\\")[0]
        if folder != current:
            target = "\\" + nsis_string(folder) if folder else ""
            out.append(f'  SetOutPath "$INSTDIR{target}"')
            current = folder
        source = os.path.join(os.path.abspath(data_dir), *file.split("\\"))
        out.append(f'  File "{nsis_string(source)}"')
    out.append('  SetOutPath "$INSTDIR"')
    out.append("!macroend")
    out.append("")
    out.append("; The same files and their folders removed; a folder goes only when it is")
    out.append("; empty, so anything the user added to it stays.")
    out.append("!macro REMOVE_PROGRAM_FOLDER_FILES")
    for file in files:
        out.append(f'  Delete "$INSTDIR\\{nsis_string(file)}"')
    for folder in sorted(folders, key=lambda f: (-f.count("\\"), f)):
        out.append(f'  RMDir "$INSTDIR\\{nsis_string(folder)}"')
    out.append("!macroend")
    return "\n".join(out) + "\n"


def main(argv):
    parser = argparse.ArgumentParser(description="Writes the Windows installer's NSIS header.")
    parser.add_argument("--data", required=True, help="the program folder's content (with AudioConfig.cfg)")
    parser.add_argument("--program", required=True, help="the built program")
    parser.add_argument("--license", required=True, help="the license text the installer shows")
    parser.add_argument("--version", required=True, help="the program's version, X.Y.Z")
    parser.add_argument("--output", required=True, help="the header to write")
    args = parser.parse_args(argv)
    try:
        values = read_install_values(os.path.join(args.data, CONFIG_FILE_NAME))
        files, folders = program_folder_files(args.data)
        check_against_files(values, files)
        if not os.path.isfile(args.program):
            raise ConfigError(f"the program {args.program} is not built")
        if not os.path.isfile(args.license):
            raise ConfigError(f"the license text {args.license} is missing")
        text = header(values, args.version, args.data, args.program, args.license, files, folders)
    except ConfigError as error:
        print(f"installer-config: {error}", file=sys.stderr)
        return 1
    # NSIS reads a header with a UTF-8 byte-order mark as UTF-8.
    with open(args.output, "w", encoding="utf-8-sig", newline="\n") as out:
        out.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
