"""The installer header generator (packaging/windows/installer-config.py):
how it reads the configuration, what it refuses, and the exact header it
writes. Run: python3 -m unittest discover -s tests/installer"""

import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
GENERATOR = os.path.join(ROOT, "packaging", "windows", "installer-config.py")

# Every key the installer needs, with plain values.
BASE = {
    ("Install", "InstallAppTitle"): "Aurivo",
    ("Install", "InstallIconFileName"): "Aurivo.ico",
    ("Install", "InstallFolderName"): "Aurivo",
    ("Install", "ShortcutFolderName"): "Aurivo",
    ("Install", "AppShortcutName"): "Aurivo Audio Panel",
    ("Install", "APPFileName"): "Aurivo.exe",
    ("Uninstall", "UninstallAppTitle"): "Uninstall Aurivo",
    ("Uninstall", "UninstallIconFileName"): "Uninstall.ico",
    ("Uninstall", "UninstallShortcutName"): "Uninstall Aurivo",
    ("Uninstall", "Publisher"): "Aurivo",
    ("Uninstall", "UninstallDisplayName"): "Aurivo Audio Panel",
    ("Uninstall", "UninstallFileName"): "Uninstall.exe",
}


def config_text(values, drop=()):
    lines = []
    for section in ("Install", "Uninstall"):
        lines.append(f"[{section}]")
        lines += [f"{key}={value}" for (s, key), value in values.items() if s == section and key not in drop]
    return "\r\n".join(lines) + "\r\n"


def utf16(text):
    return b"\xff\xfe" + text.encode("utf-16-le")


class Generator:
    """A data folder in a temporary directory and the generator run on it."""

    def __init__(self, config_bytes, extra_files=()):
        self.dir = tempfile.TemporaryDirectory()
        self.data = os.path.join(self.dir.name, "data")
        os.makedirs(self.data)
        with open(os.path.join(self.data, "AudioConfig.cfg"), "wb") as f:
            f.write(config_bytes)
        for name in ("Aurivo.ico", "Uninstall.ico") + tuple(extra_files):
            path = os.path.join(self.data, *name.split("/"))
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(b"x")
        self.program = os.path.join(self.dir.name, "Aurivo.exe")
        with open(self.program, "wb") as f:
            f.write(b"MZ")
        self.license = os.path.join(self.dir.name, "LICENSE")
        with open(self.license, "wb") as f:
            f.write(b"GNU GENERAL PUBLIC LICENSE")
        self.output = os.path.join(self.dir.name, "out.nsh")

    def run(self, version="0.1.0", data=None):
        result = subprocess.run([sys.executable, GENERATOR, "--data", data or self.data, "--program", self.program,
                                 "--license", self.license, "--version", version, "--output", self.output],
                                capture_output=True, text=True)
        header = None
        if result.returncode == 0:
            with open(self.output, "rb") as f:
                raw = f.read()
            assert raw.startswith(b"\xef\xbb\xbf"), "the header carries a UTF-8 byte-order mark"
            header = raw[3:].decode("utf-8")
        return result.returncode, header, result.stderr

    def close(self):
        self.dir.cleanup()


def defines(header):
    return {line.split()[1]: line.split('"')[1] if line.count('"') == 2 else line
            for line in header.splitlines() if line.startswith("!define ")}


class InstallerConfigTest(unittest.TestCase):
    def generate(self, config_bytes, extra_files=(), version="0.1.0"):
        generator = Generator(config_bytes, extra_files)
        self.addCleanup(generator.close)
        return generator.run(version)

    def test_shipped_configuration(self):
        generator = Generator(b"")
        self.addCleanup(generator.close)
        status, header, stderr = generator.run(data=os.path.join(ROOT, "data"))
        self.assertEqual(status, 0, stderr)
        data = os.path.join(ROOT, "data")
        self.assertEqual(header.splitlines()[2:20], [
            '!define APP_TITLE "Aurivo"  ; [Install] InstallAppTitle',
            '!define INSTALL_ICON "Aurivo.ico"  ; [Install] InstallIconFileName',
            '!define INSTALL_FOLDER "Aurivo"  ; [Install] InstallFolderName',
            '!define SHORTCUT_FOLDER "Aurivo"  ; [Install] ShortcutFolderName',
            '!define APP_SHORTCUT "Aurivo Audio Panel"  ; [Install] AppShortcutName',
            '!define APP_FILE "Aurivo.exe"  ; [Install] APPFileName',
            '!define UNINSTALL_TITLE "Uninstall Aurivo"  ; [Uninstall] UninstallAppTitle',
            '!define UNINSTALL_ICON "Uninstall.ico"  ; [Uninstall] UninstallIconFileName',
            '!define UNINSTALL_SHORTCUT "Uninstall Aurivo"  ; [Uninstall] UninstallShortcutName',
            '!define PUBLISHER "Aurivo"  ; [Uninstall] Publisher',
            '!define UNINSTALL_DISPLAY_NAME "Aurivo Audio Panel"  ; [Uninstall] UninstallDisplayName',
            '!define UNINSTALL_FILE "Uninstall.exe"  ; [Uninstall] UninstallFileName',
            '!define VERSION "0.1.0"',
            '!define VERSION_4 "0.1.0.0"',
            f'!define DATA_DIR "{data}"',
            f'!define PROGRAM_SOURCE "{generator.program}"',
            f'!define LICENSE_FILE "{generator.license}"',
            '',
        ])

    def test_read_as_the_profile_functions_read(self):
        # (lines that open the configuration, define, expected value); the
        # whole set of keys follows them in the same sections.
        cases = [
            ("[install]\r\n  appfilename \t=  Panel.exe \t", "APP_FILE", "Panel.exe"),
            ("[ Install ]\r\nAPPFileName=\"Quoted.exe\"", "APP_FILE", "Quoted.exe"),
            ("[Install]\r\nAPPFileName='Single.exe'", "APP_FILE", "Single.exe"),
            ("[Install]\r\nAPPFileName=First.exe\r\nAPPFileName=Second.exe", "APP_FILE", "First.exe"),
            ("[Install]\r\n;APPFileName=Comment.exe\r\nAPPFileName=Real.exe", "APP_FILE", "Real.exe"),
            ("[UNINSTALL]\r\nPublisher=A=B ; not a comment", "PUBLISHER", "A=B ; not a comment"),
        ]
        for opening, define, expected in cases:
            with self.subTest(opening=opening):
                section = opening[1:opening.index("]")].strip()
                values = {k: v for k, v in BASE.items() if k[0].lower() != section.lower()}
                rest = "\r\n".join(f"{k}={v}" for (s, k), v in BASE.items() if s.lower() == section.lower())
                text = opening + "\r\n" + rest + "\r\n" + config_text(values)
                status, header, stderr = self.generate(utf16(text))
                self.assertEqual(status, 0, stderr)
                self.assertEqual(defines(header)[define], expected)

    def test_repeated_section_not_read(self):
        # A key only in a second [Install] section is missing to Windows.
        values = {k: v for k, v in BASE.items() if k[1] != "APPFileName"}
        text = config_text(values) + "[Install]\r\nAPPFileName=Late.exe\r\n"
        status, _, stderr = self.generate(utf16(text))
        self.assertEqual(status, 1)
        self.assertIn("[Install] APPFileName is missing or empty", stderr)

    def test_encodings(self):
        values = dict(BASE)
        values[("Uninstall", "Publisher")] = "Klang Müller 声音"
        text = config_text(values)
        for name, raw in (("UTF-16LE with BOM", utf16(text)), ("UTF-8 with BOM", b"\xef\xbb\xbf" + text.encode())):
            with self.subTest(encoding=name):
                status, header, stderr = self.generate(raw)
                self.assertEqual(status, 0, stderr)
                self.assertEqual(defines(header)["PUBLISHER"], "Klang Müller 声音")
        status, header, stderr = self.generate(config_text(BASE).encode("ascii"))
        self.assertEqual((status, defines(header)["APP_FILE"]), (0, "Aurivo.exe"), stderr)
        status, _, stderr = self.generate(text.encode("utf-8"))
        self.assertEqual(status, 1)
        self.assertIn("non-ASCII text without a byte-order mark", stderr)
        status, _, stderr = self.generate(b"\xff\xfe\x00\xd8")
        self.assertEqual(status, 1)
        self.assertIn("not valid UTF-16-LE text", stderr)

    def test_refused_values(self):
        # (key, value or None for a missing key, extra data files, message)
        cases = [
            ("APPFileName", None, (), "[Install] APPFileName is missing or empty"),
            ("Publisher", "", (), "[Uninstall] Publisher is missing or empty"),
            ("APPFileName", "bin\\Aurivo.exe", (), "is not a file name: it contains \\"),
            ("AppShortcutName", "Audio: Panel", (), "is not a file name: it contains :"),
            ("ShortcutFolderName", "Aurivo.", (), "ends with a dot or a blank"),
            ("InstallFolderName", "..", (), "is not a file name"),
            ("InstallFolderName", "com1", (), "is a reserved device name"),
            ("UninstallShortcutName", "nul.txt", (), "is a reserved device name"),
            ("APPFileName", "Aurivo", (), "must end in .exe"),
            ("UninstallFileName", "Aurivo.EXE", (), "name the same file"),
            ("UninstallShortcutName", "aurivo audio panel", (), "name the same shortcut"),
            ("UninstallIconFileName", "Missing.ico", (), "is not in the program folder's files"),
            ("APPFileName", "Tool.exe", ("Tool.exe",), "would overwrite a program folder file"),
            ("InstallAppTitle", "Aurivo\tPanel", (), "contains a control character"),
        ]
        for key, value, extra, message in cases:
            with self.subTest(key=key, value=value):
                values = {k: v for k, v in BASE.items() if k[1] != key}
                section = next(s for s, k in BASE if k == key)
                if value is not None:
                    values[(section, key)] = value
                status, _, stderr = self.generate(utf16(config_text(values)), extra)
                self.assertEqual(status, 1)
                self.assertIn(message, stderr)

    def test_refused_program_folder_file_name(self):
        status, _, stderr = self.generate(utf16(config_text(BASE)), ("Skins/A/b?c.png",))
        self.assertEqual(status, 1)
        self.assertIn("Skins\\A\\b?c.png", stderr)

    def test_refused_version(self):
        status, _, stderr = self.generate(utf16(config_text(BASE)), version="1.2-beta")
        self.assertEqual(status, 1)
        self.assertIn("version '1.2-beta' is not of the form X.Y.Z", stderr)

    def test_texts_escaped_for_nsis(self):
        values = dict(BASE)
        values[("Uninstall", "Publisher")] = 'Say "hi" for $5 $INSTDIR'
        status, header, stderr = self.generate(utf16(config_text(values)), version="2.3")
        self.assertEqual(status, 0, stderr)
        self.assertIn('!define PUBLISHER "Say $\\"hi$\\" for $$5 $$INSTDIR"  ; [Uninstall] Publisher', header)
        self.assertIn('!define VERSION_4 "2.3.0.0"', header)

    def test_program_folder_lists(self):
        generator = Generator(utf16(config_text(BASE)), ("Skins/Dark/back.png", "Skins/Dark/3D/dep.png",
                                                         "Languages/English/Language.ini", ".hidden",
                                                         "Skins/.git/config", "linux/70-aurivo.rules",
                                                         "Skins/linux/back.png"))
        self.addCleanup(generator.close)
        status, header, stderr = generator.run()
        self.assertEqual(status, 0, stderr)
        data = generator.data
        body = header[header.index("!macro INSTALL_PROGRAM_FOLDER_FILES"):]
        self.assertEqual(body, "\n".join([
            "!macro INSTALL_PROGRAM_FOLDER_FILES",
            '  SetOutPath "$INSTDIR"',
            f'  File "{data}/AudioConfig.cfg"',
            f'  File "{data}/Aurivo.ico"',
            f'  File "{data}/Uninstall.ico"',
            '  SetOutPath "$INSTDIR\\Languages\\English"',
            f'  File "{data}/Languages/English/Language.ini"',
            '  SetOutPath "$INSTDIR\\Skins\\Dark"',
            f'  File "{data}/Skins/Dark/back.png"',
            '  SetOutPath "$INSTDIR\\Skins\\Dark\\3D"',
            f'  File "{data}/Skins/Dark/3D/dep.png"',
            '  SetOutPath "$INSTDIR\\Skins\\linux"',
            f'  File "{data}/Skins/linux/back.png"',
            '  SetOutPath "$INSTDIR"',
            "!macroend",
            "",
            "; The same files and their folders removed; a folder goes only when it is",
            "; empty, so anything the user added to it stays.",
            "!macro REMOVE_PROGRAM_FOLDER_FILES",
            '  Delete "$INSTDIR\\AudioConfig.cfg"',
            '  Delete "$INSTDIR\\Aurivo.ico"',
            '  Delete "$INSTDIR\\Uninstall.ico"',
            '  Delete "$INSTDIR\\Languages\\English\\Language.ini"',
            '  Delete "$INSTDIR\\Skins\\Dark\\back.png"',
            '  Delete "$INSTDIR\\Skins\\Dark\\3D\\dep.png"',
            '  Delete "$INSTDIR\\Skins\\linux\\back.png"',
            '  RMDir "$INSTDIR\\Skins\\Dark\\3D"',
            '  RMDir "$INSTDIR\\Languages\\English"',
            '  RMDir "$INSTDIR\\Skins\\Dark"',
            '  RMDir "$INSTDIR\\Skins\\linux"',
            '  RMDir "$INSTDIR\\Languages"',
            '  RMDir "$INSTDIR\\Skins"',
            "!macroend",
            "",
        ]))

    def test_missing_program(self):
        generator = Generator(utf16(config_text(BASE)))
        self.addCleanup(generator.close)
        os.remove(generator.program)
        status, _, stderr = generator.run()
        self.assertEqual(status, 1)
        self.assertIn("is not built", stderr)
        self.assertFalse(os.path.exists(generator.output))

    def test_missing_license(self):
        generator = Generator(utf16(config_text(BASE)))
        self.addCleanup(generator.close)
        os.remove(generator.license)
        status, _, stderr = generator.run()
        self.assertEqual(status, 1)
        self.assertIn("license text", stderr)
        self.assertFalse(os.path.exists(generator.output))


if __name__ == "__main__":
    unittest.main()
