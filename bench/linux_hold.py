#!/usr/bin/python3
"""Holds one run of a program for bench/measure-linux.sh and steps it on
through marker files: the Linux side's twin of `aurivo-gui-check hold`.

    linux_hold.py PROGRAM WORK

PROGRAM is the Linux program (build/linux/apps/aurivo) or the minimal Qt
program (build/linux/bench/minimal-qt/aurivo-minimal-qt); both are driven
alike, with the same command line (--simulate --wire-log WORK/wire.log),
the same folders (XDG_CONFIG_HOME, HOME and XDG_RUNTIME_DIR under WORK)
and the same requests; with AURIVO_BENCH_SCALE=2 both at 200 %
(QT_SCALE_FACTOR=2). Needs a display with a window manager and no tray
host (scripts/with-linux-desktop): both programs start minimised there.
Prints one line per step, as it goes:

    pid N              the program's process
    loop-ms N          from just before the process was started to the
                       first line in WORK/wire.log, which each program
                       writes just before its event loop runs
    first-frame-ms N   from the same start to the first look at the screen
                       that shows the skin's background in the window: as
                       soon as the loop runs and the window is minimised
                       (WM_STATE Iconic, and its place no longer shows the
                       background), the window manager is asked to
                       activate it (_NET_ACTIVE_WINDOW, as a window list
                       does), and a part of the window no control covers
                       is read back from the X server (XGetImage) until it
                       holds the background's pixels; the time is taken as
                       the successful read returns
    look-ms X          the time from one look to the next, on average (a
                       read, about 0.2 ms, and a 1 ms pause): the frame was
                       on the screen at most about that much before
                       first-frame-ms
    shown

Then, WORK/rotate (the Linux program only): the Virtual 7.1 page's tab
and its CW button clicked (real X input) until the button shows pressed,
"rotating"; WORK/still: CW clicked again until it shows released, "still".
WORK/tray: a click on the close button's place (the program minimises its
window there where no tray host runs; the minimal program minimises on any
click) until the window is minimised, "tray". WORK/exit: the window
manager closes the window (_NET_CLOSE_WINDOW, as a close button of the
window's frame does), which ends both programs, "exited CODE". Exit
status 0 when every step worked and the program ended with 0.
"""
import ctypes
import os
import pathlib
import subprocess
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "tests" / "gui-linux"))

from PIL import Image  # noqa: E402

from driver_support import (DEFAULT_SKIN, START_TIMEOUT, STEP_TIMEOUT, EXIT_TIMEOUT, BACKGROUND_PART,  # noqa: E402
                            Mouse, Session, button_shows, fraction, page_tabs, rect_centre, wait_for, window_info)

# The screen's scale, 1 or 2 (AURIVO_BENCH_SCALE): the program runs with
# QT_SCALE_FACTOR at it, and the window is looked for at that density.
SCALE = 2 if os.environ.get("AURIVO_BENCH_SCALE", "1") == "2" else 1
# How long the driver waits for the next marker file.
MARKER_TIMEOUT = 300.0
# X protocol constants.
CLIENT_MESSAGE = 33
SUBSTRUCTURE_MASKS = (1 << 19) | (1 << 20)  # SubstructureNotify | SubstructureRedirect
Z_PIXMAP = 2
ALL_PLANES = 0xFFFFFFFF
LSB_FIRST = 0
SOURCE_PAGER = 2  # a request from a pager or window list, not from the program
ICONIC_STATE = 3
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
# The pause between two tight polls (a file, a window property, the screen).
POLL_PAUSE = 0.001


class ClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class Event(ctypes.Union):
    _fields_ = [("client", ClientMessageEvent), ("pad", ctypes.c_long * 24)]


class XImage(ctypes.Structure):
    """The head of Xlib's XImage, up to its destroy function."""
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong),
                ("obdata", ctypes.c_void_p), ("create_image", ctypes.c_void_p),
                ("destroy_image", ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p))]


class Display:
    """One connection to the X server, through libX11: requests to the
    window manager and screen reads that cost no process start."""

    def __init__(self):
        self.x = ctypes.cdll.LoadLibrary("libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XInternAtom.restype = ctypes.c_ulong
        self.x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        self.x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                      ctypes.POINTER(Event)]
        self.x.XFlush.argtypes = [ctypes.c_void_p]
        self.x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x.XGetImage.restype = ctypes.POINTER(XImage)
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                     ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x.XGetWindowProperty.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long, ctypes.c_int,
            ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
            ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
        self.x.XTranslateCoordinates.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
            ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong)]
        self.x.XFree.argtypes = [ctypes.c_void_p]
        # A window that went away answers with an error, which Xlib's own
        # handler would end this process for: it reads as "no value".
        self.errors = ERROR_HANDLER(lambda display, event: 0)
        self.x.XSetErrorHandler(self.errors)
        self.display = self.x.XOpenDisplay(None)
        if not self.display:
            raise RuntimeError("no X display")
        self.root = self.x.XDefaultRootWindow(self.display)

    def close(self):
        if self.display:
            self.x.XCloseDisplay(self.display)
            self.display = None

    def ask_window_manager(self, window, request, data):
        """A request about a window to the window manager (a client message
        to the root window, as EWMH has it)."""
        event = Event()
        event.client.type = CLIENT_MESSAGE
        event.client.send_event = 1
        event.client.display = self.display
        event.client.window = int(window)
        event.client.message_type = self.atom(request)
        event.client.format = 32
        for i, value in enumerate(data):
            event.client.data[i] = value
        self.x.XSendEvent(self.display, self.root, 0, SUBSTRUCTURE_MASKS, ctypes.byref(event))
        self.x.XFlush(self.display)

    def activate(self, window):
        self.ask_window_manager(window, "_NET_ACTIVE_WINDOW", [SOURCE_PAGER, 0, 0])

    def close_window(self, window):
        self.ask_window_manager(window, "_NET_CLOSE_WINDOW", [0, SOURCE_PAGER])

    def atom(self, name):
        return self.x.XInternAtom(self.display, name.encode(), 0)

    def cardinals(self, window, name):
        """A window property of 32-bit items (CARDINAL, WINDOW, WM_STATE) as
        a list; [] when the window or the property is missing."""
        kind, size, count, left = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.c_void_p()
        status = self.x.XGetWindowProperty(self.display, int(window), self.atom(name), 0, 1024, 0, 0,
                                           ctypes.byref(kind), ctypes.byref(size), ctypes.byref(count),
                                           ctypes.byref(left), ctypes.byref(data))
        if status != 0 or not data.value:
            return []
        try:
            if size.value != 32:
                return []
            # Xlib hands 32-bit items over as C longs.
            return list((ctypes.c_ulong * count.value).from_address(data.value))
        finally:
            self.x.XFree(data)

    def window_of(self, pid):
        """The window the window manager manages for process pid, or None."""
        for window in self.cardinals(self.root, "_NET_CLIENT_LIST"):
            if self.cardinals(window, "_NET_WM_PID") == [pid]:
                return window
        return None

    def iconic(self, window):
        """Whether the window manager keeps the window minimised (WM_STATE
        IconicState)."""
        return self.cardinals(window, "WM_STATE")[:1] == [ICONIC_STATE]

    def origin(self, window):
        """The window's top left corner on the screen."""
        x, y, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
        self.x.XTranslateCoordinates(self.display, int(window), self.root, 0, 0, ctypes.byref(x), ctypes.byref(y),
                                     ctypes.byref(child))
        return x.value, y.value

    def grab(self, left, top, width, height):
        """The screen's pixels in a rectangle as an RGB picture, or None."""
        image = self.x.XGetImage(self.display, self.root, left, top, width, height, ALL_PLANES, Z_PIXMAP)
        if not image:
            return None
        try:
            head = image.contents
            if head.bits_per_pixel != 32 or head.byte_order != LSB_FIRST:
                raise RuntimeError("screen pixels are not 32-bit BGRX (depth %d)" % head.depth)
            data = ctypes.string_at(head.data, head.bytes_per_line * height)
            return Image.frombuffer("RGB", (width, height), data, "raw", "BGRX", head.bytes_per_line, 1)
        finally:
            image.contents.destroy_image(ctypes.cast(image, ctypes.c_void_p))


def say(line):
    print(line, flush=True)


class BackgroundPart:
    """The background picture's pixels in the part of the window no control
    covers, opaque pixels only."""

    def __init__(self, skin):
        place, picture = skin.placed("Main", "MainFormImage")
        left, top, right, bottom = (v * skin.scale for v in BACKGROUND_PART)
        self.left, self.top = place.left + left, place.top + top
        self.width, self.height = right - left, bottom - top
        part = picture.crop((left, top, right, bottom))
        self.wanted = part.convert("RGB")
        self.opaque = part.getchannel("A").point(lambda a: 255 if a == 255 else 0)
        self.wanted_bytes = self.wanted.tobytes()

    def shown(self, capture):
        # Where the picture is not opaque, whatever shows counts as right.
        return Image.composite(capture, self.wanted, self.opaque).tobytes() == self.wanted_bytes


def set_rotation(session, on):
    """The Virtual 7.1 page shown (when turning on) and its CW button
    clicked until it shows the state wanted."""
    skin = session.skin
    field = skin.placed("Virtual7ch1", "VirtualPicImage")
    cw_up = skin.placed("Virtual7ch1", "VirtualClockwiseUpImage")
    cw_down = skin.placed("Virtual7ch1", "VirtualClockwiseDownImage")
    if field[0] is None or cw_up[0] is None or cw_down[0] is None:
        say("FAILED: Virtual 7.1 pictures")
        return False
    mouse = Mouse(session.area)
    if on:
        tabs = page_tabs(session, session.grab())
        if len(tabs) != 4:
            say("FAILED: four page tabs found on screen (found %d)" % len(tabs))
            return False
        mouse.click(rect_centre(tabs[3]))
        place, picture = field
        if not wait_for(lambda: fraction(session.grab(), picture, place.left, place.top) > 0.8, STEP_TIMEOUT):
            say("FAILED: Virtual 7.1 page shown")
            return False
    wanted, other = (cw_down, cw_up) if on else (cw_up, cw_down)
    mouse.click(cw_up[0].centre())
    if not wait_for(lambda: button_shows(session.grab(), wanted) and not button_shows(session.grab(), other),
                    STEP_TIMEOUT):
        say("FAILED: CW " + ("on" if on else "off"))
        return False
    return True


def prepare(work):
    for path in ("wire.log", "rotate", "still", "tray", "exit"):
        (work / path).unlink(missing_ok=True)
    (work / "config" / "Aurivo").mkdir(parents=True, exist_ok=True)
    (work / "home").mkdir(exist_ok=True)
    (work / "run").mkdir(mode=0o700, exist_ok=True)


def poll(condition, started, timeout):
    """Polls condition with a short pause until it holds; false once
    timeout seconds have passed since started."""
    while not condition():
        if time.monotonic() - started > timeout:
            return False
        time.sleep(POLL_PAUSE)
    return True


def start_and_show(session, display):
    """Starts the program and shows its window; prints the start-up lines.
    Every wait on the way is a tight poll through the open X connection
    (no process started per look), so the driver adds little to the
    figures and takes little of the machine from the program."""
    wire_log = session.wire_log
    started = time.monotonic()
    session.process = session.launch(wire_log)
    pid = session.process.pid
    say("pid %d" % pid)

    def looping():
        try:
            return wire_log.stat().st_size > 0
        except OSError:
            return session.process.poll() is not None

    if not poll(looping, started, START_TIMEOUT):
        say("FAILED: the program reaches its event loop within 20 s")
        return False
    loop_ms = (time.monotonic() - started) * 1000
    if session.process.poll() is not None:
        say("FAILED: the program ended during start-up (%d)" % session.process.returncode)
        return False

    part = BackgroundPart(session.skin)

    def minimised():
        session.window = session.window or display.window_of(pid)
        if session.window is None or not display.iconic(session.window):
            return False
        # Nothing of a frame painted before shows there any more. The
        # window keeps its place while minimised.
        x, y = display.origin(session.window)
        capture = display.grab(x + part.left, y + part.top, part.width, part.height)
        return capture is not None and not part.shown(capture)

    if not poll(minimised, started, START_TIMEOUT):
        say("FAILED: the window is minimised after start-up")
        return False
    x, y = display.origin(session.window)
    display.activate(session.window)
    looks, first_look = 0, time.monotonic()
    while True:
        capture = display.grab(x + part.left, y + part.top, part.width, part.height)
        seen = time.monotonic()
        looks += 1
        if capture is not None and part.shown(capture):
            break
        if seen - started > START_TIMEOUT:
            say("FAILED: the skin's background on the screen within 20 s")
            return False
        time.sleep(POLL_PAUSE)
    state, session.area = window_info(session.window)
    if state != "IsViewable" or session.area is None or session.area[:2] != (x, y):
        say("FAILED: the window shows where it was minimised (%s at %s)" % (state, session.area))
        return False
    say("loop-ms %.0f" % loop_ms)
    say("first-frame-ms %.0f" % ((seen - started) * 1000))
    say("look-ms %.2f" % ((seen - first_look) * 1000 / looks))
    say("shown")
    return True


def wait_marker(work, *names):
    """The first of the marker files that appears, or None after the time
    limit."""
    deadline = time.monotonic() + MARKER_TIMEOUT
    while time.monotonic() < deadline:
        for name in names:
            if (work / name).exists():
                return name
        time.sleep(0.05)
    return None


def hold(program, work):
    work = pathlib.Path(work).resolve()
    prepare(work)
    session = Session(program, work, DEFAULT_SKIN, SCALE)
    display = Display()
    try:
        if not start_and_show(session, display):
            return 1
        marker = wait_marker(work, "rotate", "tray")
        if marker == "rotate":
            if not set_rotation(session, True):
                return 1
            say("rotating")
            if wait_marker(work, "still") is None or not set_rotation(session, False):
                return 1
            say("still")
            marker = wait_marker(work, "tray")
        if marker != "tray":
            say("FAILED: tray signal")
            return 1
        close_place = session.skin.place("Main", "CloseImageUp")
        Mouse(session.area).click(close_place.centre())
        if not wait_for(lambda: display.iconic(session.window), STEP_TIMEOUT):
            say("FAILED: the window minimised after a click on its close button")
            return 1
        say("tray")
        if wait_marker(work, "exit") is None:
            say("FAILED: exit signal")
            return 1
        display.close_window(session.window)
        try:
            code = session.process.wait(EXIT_TIMEOUT)
        except subprocess.TimeoutExpired:
            say("FAILED: the program ends within 20 s of its window's close")
            return 1
        say("exited %d" % code)
        return 0 if code == 0 else 1
    finally:
        session.end()
        display.close()


def main(arguments):
    if len(arguments) != 2:
        print("usage: linux_hold.py PROGRAM WORK", file=sys.stderr)
        return 2
    return hold(arguments[0], arguments[1])


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
