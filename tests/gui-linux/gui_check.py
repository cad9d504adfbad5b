#!/usr/bin/python3
"""Drives the native Linux program from outside, as a user would.

    gui_check.py check AURIVO WORK
        The Linux GUI smoke test: starts `AURIVO --simulate`, which starts
        minimised (no tray host runs); a second copy must raise it and end
        without touching the codec or the profile; then pages are switched,
        the equaliser switched on, the 300 Hz knob dragged and Theater
        picked with real X input (xdotool), each step checked against the
        skin's pictures on screen and the codec's wire log; `AURIVO --quit`
        closes it, and the wire log's shut-down and LastProfile.ini are
        checked; then SIGTERM and SIGINT each end a fresh run the same
        way. WORK keeps the run's files (wire.log, config/, home/).
    gui_check.py screens AURIVO DIR
        For each shipped skin, one run of the program: a screenshot of the
        window per page saved as DIR/linux-<skin>-<page>.png; prints each
        file's path.

Needs a display with a window manager (scripts/run-gui-check-linux starts
Xvfb, a private session bus and openbox). Every wait polls a condition with
a time limit. Exit status: 0 success, 1 a check failed, 2 bad usage.
"""
import os
import pathlib
import shutil
import signal
import subprocess
import sys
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


class Checks:
    def __init__(self):
        self.failures = 0

    def expect(self, ok, what):
        if not ok:
            self.failures += 1
            print("FAILED: " + what, flush=True)
        return ok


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
    def __init__(self, program_folder, name):
        self.folder = pathlib.Path(program_folder) / "Skins" / name
        self.pictures = {}

    def place(self, section, key):
        parts = ini_value(self.folder / "SkinSetting.ini", section, key).split(",")
        if len(parts) < 5:
            return None
        try:
            return Place(parts[0], int(parts[1]), int(parts[2]), int(parts[3]), int(parts[4]))
        except ValueError:
            return None

    def picture(self, file):
        if file not in self.pictures:
            self.pictures[file] = Image.open(self.folder / file).convert("RGBA")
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

    def __init__(self, program, work, skin_name):
        self.program = str(pathlib.Path(program).resolve())
        self.work = pathlib.Path(work).resolve()
        self.skin = Skin(pathlib.Path(self.program).parent, skin_name)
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
        left, top, right, bottom = BACKGROUND_PART
        return background is not None and all_match(capture, background, place.left, place.top,
                                                    (left, top, right - left, bottom - top))

    def raise_with_second_copy(self, checks, check_second):
        """A second copy, started with the same folders: it raises this one
        and ends without touching the codec or writing a profile."""
        second_wire = self.work / "second-wire.log"
        second = self.launch(second_wire)
        try:
            code = second.wait(EXIT_TIMEOUT)
        except subprocess.TimeoutExpired:
            second.kill()
            code = None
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
        try:
            return code, self.process.wait(EXIT_TIMEOUT)
        except subprocess.TimeoutExpired:
            return code, None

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
    from_x, row_top, row_height, count = int(fields[5]), int(fields[6]), 17, 4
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
            if gap > 8 and len(tabs) + 1 == count:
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


def band_300_write(low, high):
    return ["hid out 00 60 22 01 10", "hid out 00 60 %s 01 20" % low, "hid out 00 60 23 01 10",
            "hid out 00 60 %s 01 20" % high, "hid out 00 00 00 00 00", "hid close"]


EQ_ENABLE = ["hid open", "hid out 00 60 29 01 10", "hid in 00 00 e4 00 00", "hid out 00 60 29 01 10",
             "hid out 00 60 64 01 20", "hid out 00 00 00 00 00", "hid close"]
THEATER = ["drv 002230F0 00 00 00 00 01 00 00 00"]
SHUT_DOWN = [
    "hid open", "hid out 00 60 00 01 10", "hid out 00 60 00 01 20", "drv 002230F0 00 00 00 00 00 00 00 00",
    "drv 00223140 00 00 00 00 00 00 00 00 85 bf 18 3f 2a 21 1a 3f cd 77 19 3f 9f 65 5e 3f cd 77 19 3f 9a 71 1b 3f "
    "2a 21 1a 3f 60 89 1b 3f d9 cb 16 40 52 74 4b 3f db 0f c9 3f db 0f c9 3f d0 0f 49 40 00 00 00 00 a8 ba 7a 40 "
    "d4 ed af 40", "hid out 00 00 00 00 00", "hid close", "hid close"]


def run_check(program, work):
    checks = Checks()
    session = Session(program, work, DEFAULT_SKIN)
    try:
        if not session.start(checks, False):
            return 1
        checks.expect(not session.viewable(), "the window starts minimised (no tray host runs)")
        if not session.raise_with_second_copy(checks, True):
            return 1
        run_session(checks, session)
    finally:
        session.end()
    run_termination(checks, Session(program, pathlib.Path(work) / "termination", DEFAULT_SKIN))
    print("Linux GUI check passed" if checks.failures == 0 else "%d Linux GUI check(s) failed" % checks.failures)
    return 0 if checks.failures == 0 else 1


def run_session(checks, session):
    skin = session.skin
    back_place = skin.place("Main", "MainFormImage")
    checks.expect(session.area[2:] == (back_place.width, back_place.height),
                  "client area %dx%d is the skin background's %dx%d" % (*session.area[2:], back_place.width,
                                                                       back_place.height))
    eq_up, eq_down = skin.placed("EQ", "EQEQENImageUp"), skin.placed("EQ", "EQEQENImageDown")
    theater_up = skin.placed("Effect", "EffectButtonTheaterImageUp")
    theater_down = skin.placed("Effect", "EffectButtonTheaterImageDown")
    theater_picture = skin.placed("Effect", "EffectPicTheaterImage")
    knob_place, knob = skin.placed("EQ", "EQ300HzSliderImage")

    first = session.grab()
    checks.expect(button_shows(first, eq_up) and not button_shows(first, eq_down), "EQ page shown with EQ-EN off")
    tabs = page_tabs(session, first)
    if not checks.expect(len(tabs) == 4, "four page tabs found on screen (found %d)" % len(tabs)):
        return
    eq_tab, effect_tab = rect_centre(tabs[0]), rect_centre(tabs[1])

    click_and_wait(checks, session, effect_tab, lambda c: button_shows(c, theater_up),
                   "Effect page shown after a click on its tab")
    click_and_wait(checks, session, eq_tab, lambda c: button_shows(c, eq_up) and not button_shows(c, theater_up),
                   "EQ page shown again after a click on its tab")
    click_and_wait(checks, session, eq_down[0].centre(),
                   lambda c: button_shows(c, eq_down) and not button_shows(c, eq_up),
                   "EQ-EN shows its Down picture after the click")
    checks.expect(wait_for(lambda: find_block(read_lines(session.wire_log), EQ_ENABLE) is not None, STEP_TIMEOUT),
                  "EQ-EN writes 0x64 to the control register 0x129")

    # The 300 Hz knob dragged up 40 pixels in four moves: the knob follows
    # and the band's code goes to the codec at each one.
    steps = [(-10, "00", "06"), (-20, "01", "08"), (-30, "ff", "09"), (-40, "00", "0c")]
    mouse = Mouse(session.area)
    grip = knob_place.centre()
    mouse.press(grip)
    for dy, low, high in steps:
        where = "300 Hz knob moved %d px up" % -dy
        mouse.move((grip[0], grip[1] + dy))
        if not checks.expect(wait_for(lambda: all_match(session.grab(), knob, knob_place.left, knob_place.top + dy),
                                      STEP_TIMEOUT), where + ": knob drawn at top %d" % (knob_place.top + dy)):
            break
        if not checks.expect(wait_for(lambda: find_block(read_lines(session.wire_log), band_300_write(low, high))
                                      is not None, STEP_TIMEOUT),
                             where + ": band code 0x%s%s written to registers 0x122/0x123" % (high[1], low)):
            break
    mouse.release((grip[0], grip[1] - 40))

    eq_page = session.grab()
    checks.expect(button_shows(eq_page, eq_down), "EQ-EN Down picture at its place after the drag")
    checks.expect(all_match(eq_page, knob, knob_place.left, knob_place.top - 40),
                  "knob picture at its new place (top %d)" % (knob_place.top - 40))
    checks.expect(fraction(eq_page, knob, knob_place.left, knob_place.top) < 0.5, "knob gone from its old place")
    checks.expect(session.background_shown(eq_page), "background picture intact")

    click_and_wait(checks, session, effect_tab, lambda c: button_shows(c, theater_up),
                   "Effect page shown for the room effect")
    click_and_wait(checks, session, theater_down[0].centre(),
                   lambda c: button_shows(c, theater_down) and not button_shows(c, theater_up),
                   "Theater shows its Down picture after the click")
    checks.expect(wait_for(lambda: find_block(read_lines(session.wire_log), THEATER) is not None, STEP_TIMEOUT),
                  "Theater sends the room effect request to the driver")
    effect_page = session.grab()
    place, picture = theater_picture
    checks.expect(fraction(effect_page, picture, place.left, place.top) > 0.9, "Theater picture shown")
    checks.expect(session.background_shown(effect_page), "background picture intact on the Effect page")

    quit_code, code = session.quit()
    checks.expect(quit_code == 0, "aurivo --quit exit code 0 while a copy runs (was %d)" % quit_code)
    checks.expect(code == 0, "program ends within 20 s of --quit with exit code 0 (was %s)" % code)
    checks.expect(subprocess.run([session.program, "--quit"], env=session.environment(),
                                 stderr=subprocess.DEVNULL).returncode == 1,
                  "aurivo --quit exit code 1 when no copy runs")

    lines = read_lines(session.wire_log)
    at = find_block(lines, EQ_ENABLE)
    checks.expect(at is not None, "wire log: EQ-EN control register write")
    for _, low, high in steps:
        if at is None:
            break
        at = find_block(lines, band_300_write(low, high), at)
        checks.expect(at is not None, "wire log: 300 Hz band code 0x%s%s after EQ-EN, in order" % (high[1], low))
    if at is not None:
        checks.expect(find_block(lines, THEATER, at) is not None, "wire log: Theater request after the drag")
    checks.expect(lines[-len(SHUT_DOWN):] == SHUT_DOWN, "wire log ends with the shut-down")
    profile = session.settings / "LastProfile.ini"
    checks.expect(profile.exists(), "LastProfile.ini written under $XDG_CONFIG_HOME/Aurivo/Simulated")
    checks.expect(not (session.config / "Aurivo" / "LastProfile.ini").exists(),
                  "the simulated run leaves the real settings' LastProfile.ini alone")
    effect = ini_value(profile, "Effect", "CurrentEffect")
    checks.expect(effect == "2", "LastProfile.ini: CurrentEffect=2 (is %r)" % effect)
    s1 = ini_value(profile, "EQ", "S1")
    checks.expect(s1 == "0x400,0xC00,0x400,0x400,0x400,1",
                  "LastProfile.ini: S1=0x400,0xC00,0x400,0x400,0x400,1 (is %r)" % s1)


def run_termination(checks, session):
    """The session's end (logout, shutdown, Ctrl+C) sends SIGTERM or SIGINT:
    the program shuts down as on its exit message, the codec gets the
    shut-down and LastProfile.ini is written."""
    for number in (signal.SIGTERM, signal.SIGINT):
        name = signal.Signals(number).name
        try:
            if not session.start(checks, False):
                return
            session.process.send_signal(number)
            try:
                code = session.process.wait(EXIT_TIMEOUT)
            except subprocess.TimeoutExpired:
                code = None
            checks.expect(code == 0, "%s: program ends with exit code 0 (was %s)" % (name, code))
            checks.expect(read_lines(session.wire_log)[-len(SHUT_DOWN):] == SHUT_DOWN,
                          "%s: wire log ends with the shut-down" % name)
            checks.expect((session.settings / "LastProfile.ini").exists(),
                          "%s: LastProfile.ini written" % name)
        finally:
            session.end()


def run_screens(program, output):
    checks = Checks()
    output = pathlib.Path(output).resolve()
    output.mkdir(parents=True, exist_ok=True)
    skins_folder = pathlib.Path(program).resolve().parent / "Skins"
    skins = sorted(p.name for p in skins_folder.iterdir() if (p / "SkinSetting.ini").exists())
    checks.expect(bool(skins), "shipped skins found")
    pages = [("EQ", "EQ", "EQGraduationImage"), ("Effect", "Effect", "EffectPicNonImage"),
             ("Mic", "Mic", "MicPicImage"), ("Virtual7.1", "Virtual7ch1", "VirtualPicImage")]
    for skin in skins:
        work = output / (".work-" + skin)
        work.mkdir(exist_ok=True)
        session = Session(program, work, skin)
        try:
            if session.start(checks, skin != DEFAULT_SKIN) and session.raise_with_second_copy(checks, False):
                tabs = page_tabs(session, session.grab())
                if checks.expect(len(tabs) == 4, skin + ": four page tabs found on screen"):
                    for tab, (name, section, marker) in zip(tabs, pages):
                        place, picture = session.skin.placed(section, marker)
                        if not click_and_wait(checks, session, rect_centre(tab),
                                              lambda c: fraction(c, picture, place.left, place.top) > 0.8,
                                              "%s: %s page shown" % (skin, name)):
                            continue
                        file = output / ("linux-%s-%s.png" % (skin, name))
                        session.grab().save(file)
                        print(file, flush=True)
                checks.expect(session.quit()[1] == 0, skin + ": program ends after --quit")
        finally:
            session.end()
            shutil.rmtree(work, ignore_errors=True)
    return 0 if checks.failures == 0 else 1


def main(arguments):
    if len(arguments) == 3 and arguments[0] == "check":
        return run_check(arguments[1], arguments[2])
    if len(arguments) == 3 and arguments[0] == "screens":
        return run_screens(arguments[1], arguments[2])
    print("usage: gui_check.py check AURIVO WORK | screens AURIVO DIR", file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
