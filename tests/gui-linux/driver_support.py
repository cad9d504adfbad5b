"""What the Linux test drivers share (gui_check.py, tray_check.py,
wayland_check.py, and bench/linux_hold.py): starting the native program on
folders of its own and waiting for it, reading its INI files and wire log,
finding the skin's pictures on the screen, real X input, and counting the
checks that failed.

Every wait polls a condition with a time limit.
"""
import json
import os
import pathlib
import shutil
import subprocess
import time

from PIL import Image, ImageGrab

START_TIMEOUT = 20.0
STEP_TIMEOUT = 10.0
EXIT_TIMEOUT = 20.0
DEFAULT_SKIN = "Graphite"
# The button-shadow colour the page separators are drawn in.
SEPARATOR = (0xA0, 0xA0, 0xA0)
# A part of the background no control of the shipped layout covers.
BACKGROUND_PART = (40, 250, 360, 400)


def wait_for(condition, timeout):
    deadline = time.monotonic() + timeout
    while True:
        if condition():
            return True
        if time.monotonic() > deadline:
            return False
        time.sleep(0.02)


def wait_exit(process, timeout):
    """The exit code of a started process once it ends, or None when it
    does not end within timeout seconds."""
    try:
        return process.wait(timeout)
    except subprocess.TimeoutExpired:
        return None


class Checks:
    """The failed checks of a run; each is printed as it is found."""

    def __init__(self):
        self.failures = 0

    def expect(self, ok, what):
        if not ok:
            self.failures += 1
            print("FAILED: " + what, flush=True)
        return ok

    def finish(self, name):
        """Prints the run's outcome under name; the exit status: 0 when
        every check passed, else 1."""
        print(name + " passed" if self.failures == 0 else "%d %s(s) failed" % (self.failures, name))
        return 0 if self.failures == 0 else 1


# ---- Files ----

def read_text(path):
    """A file's text: UTF-16 with a byte-order mark, else UTF-8."""
    data = pathlib.Path(path).read_bytes()
    if data[:2] in (b"\xff\xfe", b"\xfe\xff"):
        return data.decode("utf-16")
    return data.decode("utf-8", errors="replace")


def ini_value(path, section, key):
    """One value of an INI file as the profile functions read it ('' if none)."""
    try:
        text = read_text(path)
    except OSError:
        return ""
    current = None
    for line in text.splitlines():
        line = line.strip()
        if line.startswith("[") and line.endswith("]"):
            current = line[1:-1].strip().lower()
        elif current == section.lower() and "=" in line:
            name, value = line.split("=", 1)
            if name.strip().lower() == key.lower():
                return value.strip()
    return ""


def read_lines(path):
    try:
        return pathlib.Path(path).read_text(encoding="utf-8").splitlines()
    except OSError:
        return []


def find_block(lines, block, start=0):
    """The index after block's first occurrence at or after start, or None."""
    for i in range(start, len(lines) - len(block) + 1):
        if lines[i:i + len(block)] == block:
            return i + len(block)
    return None


# ---- The screen ----

class Place:
    def __init__(self, file, left, top, width, height):
        self.file, self.left, self.top, self.width, self.height = file, left, top, width, height

    def centre(self):
        return (self.left + self.width // 2, self.top + self.height // 2)


class Skin:
    """A skin's places and pictures as the window shows them at scale 1 or
    2: at 2 the places doubled and the pictures made for twice the density
    ("name@2x.ext")."""

    def __init__(self, program_folder, name, scale=1):
        self.folder = pathlib.Path(program_folder) / "Skins" / name
        self.scale = scale
        self.pictures = {}

    def place(self, section, key):
        parts = ini_value(self.folder / "SkinSetting.ini", section, key).split(",")
        if len(parts) < 5:
            return None
        try:
            return Place(parts[0], *(int(v) * self.scale for v in parts[1:5]))
        except ValueError:
            return None

    def picture(self, file):
        if file not in self.pictures:
            path = self.folder / file
            if self.scale == 2:
                path = path.with_name(path.stem + "@2x" + path.suffix)
            self.pictures[file] = Image.open(path).convert("RGBA")
        return self.pictures[file]

    def placed(self, section, key):
        place = self.place(section, key)
        return (place, self.picture(place.file)) if place else (None, None)


def match_picture(capture, picture, left, top, part=None):
    """Matched and total counts of the picture's opaque pixels (within part:
    x, y, width, height of the picture) that show at (left, top)."""
    x0, y0, width, height = part if part else (0, 0, picture.width, picture.height)
    wanted = picture.load()
    shown = capture.load()
    matched = total = 0
    for y in range(max(y0, 0), min(y0 + height, picture.height)):
        for x in range(max(x0, 0), min(x0 + width, picture.width)):
            r, g, b, a = wanted[x, y]
            if a != 255:
                continue
            total += 1
            cx, cy = left + x, top + y
            if 0 <= cx < capture.width and 0 <= cy < capture.height and shown[cx, cy] == (r, g, b):
                matched += 1
    return matched, total


def all_match(capture, picture, left, top, part=None):
    matched, total = match_picture(capture, picture, left, top, part)
    return total > 0 and matched == total


def fraction(capture, picture, left, top):
    matched, total = match_picture(capture, picture, left, top)
    return matched / total if total else 0.0


def xdotool(*args):
    return subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True).stdout.split()


def window_info(window):
    """Map state and client area (x, y, width, height) of an X window."""
    out = subprocess.run(["xwininfo", "-id", str(window)], capture_output=True, text=True).stdout
    info = {}
    for line in out.splitlines():
        if ":" in line:
            name, value = line.split(":", 1)
            info[name.strip()] = value.strip()
    try:
        area = (int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"]), int(info["Width"]),
                int(info["Height"]))
    except (KeyError, ValueError):
        area = None
    return info.get("Map State", ""), area


def wm_state(window):
    """The window's WM_STATE as a window manager sets it: "Normal",
    "Iconic", "Withdrawn", or "" when none is set."""
    out = subprocess.run(["xprop", "-id", str(window), "WM_STATE"], capture_output=True, text=True).stdout
    for line in out.splitlines():
        if "window state:" in line:
            return line.split(":", 1)[1].strip()
    return ""


class NotificationServer:
    """The stand-in org.freedesktop.Notifications (notification_server.py)
    on the session bus, recording each notification in a file."""

    def __init__(self, work):
        self.log = pathlib.Path(work) / "notifications.log"
        if self.log.exists():
            self.log.unlink()
        script = pathlib.Path(__file__).with_name("notification_server.py")
        self.process = subprocess.Popen(["/usr/bin/python3", str(script), str(self.log)])

    def ready(self):
        out = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
                              "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.Notifications"],
                             capture_output=True, text=True).stdout
        return "boolean true" in out

    def received(self):
        return [json.loads(line) for line in read_lines(self.log) if line.strip()]

    def stop(self):
        self.process.kill()
        self.process.wait()


class Mouse:
    """Real X input through XTEST. The program reads each press and move
    where it happened, so no step can overtake another."""

    def __init__(self, area):
        self.x, self.y = area[0], area[1]

    def move(self, point):
        xdotool("mousemove", "--sync", self.x + point[0], self.y + point[1])

    def press(self, point):
        self.move(point)
        xdotool("mousedown", 1)

    def release(self, point):
        self.move(point)
        xdotool("mouseup", 1)

    def click(self, point):
        self.press(point)
        xdotool("mouseup", 1)


# ---- The program ----

class Session:
    """One run of the program with folders of its own under work."""

    def __init__(self, program, work, skin_name, scale=1):
        self.program = str(pathlib.Path(program).resolve())
        self.work = pathlib.Path(work).resolve()
        self.scale = scale
        # Pictures show pixel for pixel at 100 and 200 %; at other scales
        # they are compared with the 1x ones, loosely.
        self.skin = Skin(pathlib.Path(self.program).parent, skin_name, scale if scale in (1, 2) else 1)
        self.skin_name = skin_name
        self.process = None
        self.window = None
        self.area = None

    @property
    def wire_log(self):
        return self.work / "wire.log"

    @property
    def config(self):
        return self.work / "config"

    @property
    def settings(self):
        """Where a simulated run keeps its settings, apart from the real ones."""
        return self.config / "Aurivo" / "Simulated"

    def environment(self):
        env = dict(os.environ)
        env.update(XDG_CONFIG_HOME=str(self.config), HOME=str(self.work / "home"),
                   XDG_RUNTIME_DIR=str(self.work / "run"))
        env.pop("AURIVO_SIMULATE", None)
        env.pop("QT_SCALE_FACTOR", None)
        if self.scale != 1:
            env["QT_SCALE_FACTOR"] = str(self.scale)
        return env

    def launch(self, wire_log):
        return subprocess.Popen([self.program, "--simulate", "--wire-log", str(wire_log)], env=self.environment(),
                                stdin=subprocess.DEVNULL)

    def start(self, checks, write_skin_choice):
        for path in ("wire.log", "second-wire.log", "config", "home", "run"):
            target = self.work / path
            if target.is_dir():
                shutil.rmtree(target)
            elif target.exists():
                target.unlink()
        self.settings.mkdir(parents=True)
        (self.work / "home").mkdir()
        (self.work / "run").mkdir(mode=0o700)
        if write_skin_choice:
            (self.settings / "AudioConfig.cfg").write_text(
                "[Skin]\nDefaultSkin=%s\n" % self.skin_name, encoding="utf-8")
        self.process = self.launch(self.wire_log)

        def found():
            windows = xdotool("search", "--pid", self.process.pid)
            self.window = windows[0] if windows else None
            return self.window is not None or self.process.poll() is not None

        if not checks.expect(wait_for(found, START_TIMEOUT) and self.window, "the window appears within 20 s"):
            return False
        looping = wait_for(lambda: read_lines(self.wire_log) or self.process.poll() is not None, START_TIMEOUT)
        return checks.expect(looping and self.process.poll() is None,
                             "the program reaches its event loop (wire log written)")

    def viewable(self):
        return window_info(self.window)[0] == "IsViewable"

    def grab(self):
        x, y, width, height = self.area
        return ImageGrab.grab(bbox=(x, y, x + width, y + height)).convert("RGB")

    def background_shown(self, capture):
        place, background = self.skin.placed("Main", "MainFormImage")
        if background is None:
            return False
        if self.scale not in (1, 2):
            # The middle of the part, near its colour there.
            x, y = (BACKGROUND_PART[0] + BACKGROUND_PART[2]) // 2, (BACKGROUND_PART[1] + BACKGROUND_PART[3]) // 2
            at = (int((place.left + x) * self.scale), int((place.top + y) * self.scale))
            if not (0 <= at[0] < capture.width and 0 <= at[1] < capture.height):
                return False
            shown, wanted = capture.getpixel(at), background.getpixel((x, y))
            return all(abs(shown[i] - wanted[i]) <= 16 for i in range(3))
        left, top, right, bottom = (v * self.scale for v in BACKGROUND_PART)
        return all_match(capture, background, place.left, place.top, (left, top, right - left, bottom - top))

    def raise_with_second_copy(self, checks, check_second):
        """A second copy, started with the same folders: it raises this one
        and ends without touching the codec or writing a profile."""
        second_wire = self.work / "second-wire.log"
        second = self.launch(second_wire)
        code = wait_exit(second, EXIT_TIMEOUT)
        if code is None:
            second.kill()
        if check_second:
            checks.expect(code == 0, "second copy ends by itself within 20 s with exit code 0 (was %s)" % code)
            checks.expect(not read_lines(second_wire), "second copy leaves its wire log empty")
            checks.expect(not (self.settings / "LastProfile.ini").exists(),
                          "second copy writes no LastProfile.ini")
        if not checks.expect(wait_for(self.viewable, STEP_TIMEOUT), "second copy raises the first copy's window"):
            return False
        self.area = window_info(self.window)[1]
        return checks.expect(wait_for(lambda: self.background_shown(self.grab()), STEP_TIMEOUT),
                             "first frame painted: the skin's background picture on screen")

    def quit(self):
        """`aurivo --quit`: its exit code, and the program's (None: still running)."""
        code = subprocess.run([self.program, "--quit"], env=self.environment(), stdin=subprocess.DEVNULL).returncode
        return code, wait_exit(self.process, EXIT_TIMEOUT)

    def end(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def page_tabs(session, capture):
    """The page tabs found on screen: drawn columns of the tab row between
    separator lines, from the EQ tab's place in the English language file."""
    fields = ini_value(pathlib.Path(session.program).parent / "Languages" / "English" / "Language.ini", "Main",
                       "LabelPageEQ").split(",")
    place, background = session.skin.placed("Main", "MainFormImage")
    if len(fields) < 7 or background is None:
        return []
    k = session.scale
    from_x, row_top, row_height, count = int(fields[5]) * k, int(fields[6]) * k, 17 * k, 4
    back = background.load()
    shown = capture.load()
    columns = []
    for x in range(from_x, capture.width):
        drawn, separator = False, True
        for y in range(row_top, min(row_top + row_height, capture.height)):
            pixel = shown[x, y]
            behind = back[x, y][:3] if x < background.width and y < background.height else None
            drawn = drawn or pixel != behind
            separator = separator and pixel == SEPARATOR and pixel != behind
        columns.append("separator" if separator else "drawn" if drawn else "empty")
    tabs, first, last, gap = [], None, None, 0
    for i, column in enumerate(columns):
        if column == "separator":
            if first is not None:
                tabs.append((from_x + first, row_top, from_x + last + 1, row_top + row_height))
            first, gap = None, 0
        elif column == "drawn":
            first = i if first is None else first
            last, gap = i, 0
        elif first is not None:
            gap += 1
            if gap > 8 * k and len(tabs) + 1 == count:
                break
    if first is not None:
        tabs.append((from_x + first, row_top, from_x + last + 1, row_top + row_height))
    return tabs


def rect_centre(rect):
    return ((rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2)


def button_shows(capture, placed, top=None):
    """A button's picture on its top and bottom five rows (its caption
    does not reach them)."""
    place, picture = placed
    if picture is None:
        return False
    top = place.top if top is None else top
    return (all_match(capture, picture, place.left, top, (0, 0, picture.width, 5)) and
            all_match(capture, picture, place.left, top, (0, picture.height - 5, picture.width, 5)))


def click_and_wait(checks, session, point, shown, what):
    Mouse(session.area).click(point)
    return checks.expect(wait_for(lambda: shown(session.grab()), STEP_TIMEOUT), what)
