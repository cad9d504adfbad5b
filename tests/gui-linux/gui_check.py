#!/usr/bin/python3
"""Drives the native Linux program from outside, as a user would.

    gui_check.py check AURIVO WORK
        The Linux GUI smoke test: first the command line (a bad option
        named with status 2 before any display is looked for, --help and
        -h, a wire log that cannot be opened, the autostart entry). Then
        starts `AURIVO --simulate`, which starts minimised (no tray host
        runs); a second copy must raise it and end without touching the
        codec or the profile; then pages are switched, the equaliser
        switched on, the 300 Hz knob dragged and Theater picked with real X
        input (xdotool), each step checked against the skin's pictures on
        screen and the codec's wire log; the About window is opened with its
        button and closed with Escape; a click on the background moves
        nothing and a drag moves the window only while the button is down;
        the minimise and close buttons minimise it (openbox can), with no
        notification; `AURIVO --quit` closes it, and the wire log's
        shut-down, LastProfile.ini and the removed lock file are checked;
        then SIGTERM and SIGINT each end a fresh run the same way. Last,
        aurivoctl (next to AURIVO) and busctl drive a fresh run over the
        session bus: status, a preset, a band, an effect, watch seeing a
        click, quit. WORK keeps the run's files (wire.log, config/, home/).
    gui_check.py hide AURIVO WORK
        On a desktop with no window manager (nothing can minimise) and a
        stand-in notification server: the window is hidden at start, and
        by the minimise and close buttons, with one notification for the
        whole run saying that starting Aurivo again shows it; a second
        copy shows it each time.
    gui_check.py screens AURIVO DIR [SCALE]
        For each shipped skin, one run of the program: a screenshot of the
        window per page saved as DIR/linux-<skin>-<page>.png; prints each
        file's path. SCALE 2 runs it at 200 % (QT_SCALE_FACTOR=2), the
        files named linux-<skin>-<page>@2x.png.
    gui_check.py scaled AURIVO WORK
        The window on scaled screens: at 200 % its client area is 1600 x
        1000 and its screenshot reduced by 2 (2 x 2 boxes averaged) looks
        like the 100 % one (mean difference per channel at most
        SCALED_MEAN_DIFFERENCE); at 150 % it is 1200 x 750 and its outline
        is the skin's scaled: each row one unbroken span, within a pixel of
        the region's scaled edges.

Needs a display (scripts/run-gui-check-linux starts Xvfb, a private session
bus and openbox, or none for `hide`). Every wait polls a condition with a
time limit. Exit status: 0 success, 1 a check failed, 2 bad usage.
"""
import json
import math
import os
import pathlib
import shutil
import signal
import struct
import subprocess
import sys
import threading
import time

from PIL import ImageChops, ImageStat

from driver_support import (BACKGROUND_PART, DEFAULT_SKIN, EXIT_TIMEOUT, STEP_TIMEOUT, Checks, Mouse,
                            NotificationServer, Session, all_match, button_shows, click_and_wait, find_block,
                            fraction, ini_value, page_tabs, read_lines, rect_centre, wait_exit, wait_for,
                            window_info, wm_state, xdotool)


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


# How long a check that something does not happen watches for it.
QUIET_TIME = 2.0
NOTICE_SUMMARY = "Aurivo is still running"
NOTICE_BODY = "Its window is hidden: start Aurivo again to show it."


def run_options(checks, program, work):
    """The command line: judged before anything runs."""
    program = str(pathlib.Path(program).resolve())
    work = pathlib.Path(work).resolve()
    work.mkdir(parents=True, exist_ok=True)
    headless = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}

    def run(arguments, env=None):
        return subprocess.run([program, *arguments], env=env if env is not None else headless, capture_output=True,
                              text=True, stdin=subprocess.DEVNULL, timeout=EXIT_TIMEOUT)

    for arguments, named in ((["--bogus"], "'--bogus'"), (["--simulate", "--wire-log"], "--wire-log"),
                             (["--autostart", "maybe"], "--autostart")):
        done = run(arguments)
        checks.expect(done.returncode == 2 and named in done.stderr and "no display" not in done.stderr and
                      not done.stdout, "aurivo %s without a display: exit 2 naming %s (was %d: %r)" %
                      (" ".join(arguments), named, done.returncode, done.stderr))
    for option in ("--help", "-h"):
        done = run([option])
        checks.expect(done.returncode == 0 and done.stdout.startswith("usage: aurivo") and "--wire-log FILE" in
                      done.stdout and not done.stderr, "aurivo %s prints the usage on standard output, exit 0" % option)
    # A wire log that cannot be opened: a folder's path (root may write
    # into a read-only folder, but never open a folder as a file).
    folder = work / "wire-log-folder"
    folder.mkdir(exist_ok=True)
    env = dict(os.environ, XDG_CONFIG_HOME=str(work / "options-config"), HOME=str(work / "options-home"),
               XDG_RUNTIME_DIR=str(work / "options-run"))
    (work / "options-run").mkdir(mode=0o700, exist_ok=True)
    done = run(["--simulate", "--wire-log", str(folder)], env)
    checks.expect(done.returncode == 1 and str(folder) in done.stderr,
                  "a wire log that cannot be opened: named, exit 1 (was %d: %r)" % (done.returncode, done.stderr))
    checks.expect(not (work / "options-config" / "Aurivo" / "Simulated" / "LastProfile.ini").exists(),
                  "a wire log that cannot be opened: the program does not run")

    # The autostart entry: the name on the PATH when that is this program
    # (as the package installs it), else its own path; TryExec with it.
    links = work / "bin"
    links.mkdir(exist_ok=True)
    link = links / "aurivo"
    if link.is_symlink() or link.exists():
        link.unlink()
    link.symlink_to(program)
    entry = work / "options-config" / "autostart" / "io.aurivo.Aurivo.desktop"
    for path, command in ((str(links) + ":" + os.environ.get("PATH", ""), "aurivo"),
                          ("/usr/bin:/bin", program)):
        done = run(["--autostart", "on"], dict(headless, XDG_CONFIG_HOME=str(work / "options-config"), PATH=path))
        lines = read_lines(entry)
        checks.expect(done.returncode == 0 and "Exec=" + command in lines and "TryExec=" + command in lines,
                      "autostart entry runs %s with TryExec (has %s)" % (command, lines))
    done = run(["--autostart", "off"], dict(headless, XDG_CONFIG_HOME=str(work / "options-config")))
    checks.expect(done.returncode == 0 and not entry.exists(), "aurivo --autostart off removes the entry")


def run_check(program, work):
    checks = Checks()
    run_options(checks, program, pathlib.Path(work) / "options")
    session = Session(program, work, DEFAULT_SKIN)
    notifications = NotificationServer(work)
    try:
        if not checks.expect(wait_for(notifications.ready, STEP_TIMEOUT), "the stand-in notification server runs"):
            return 1
        if not session.start(checks, False):
            return 1
        checks.expect(not session.viewable(), "the window starts minimised (no tray host runs)")
        if not session.raise_with_second_copy(checks, True):
            return 1
        run_session(checks, session, notifications)
    finally:
        session.end()
        notifications.stop()
    run_termination(checks, Session(program, pathlib.Path(work) / "termination", DEFAULT_SKIN))
    run_control(checks, Session(program, pathlib.Path(work) / "control", DEFAULT_SKIN))
    return checks.finish("Linux GUI check")


def window_place(session):
    area = window_info(session.window)[1]
    return area[:2] if area else None


def check_move(checks, session):
    """A click on the background moves nothing; a drag moves the window
    while the button is down and not a pixel after it is released."""
    left, top, right, bottom = BACKGROUND_PART
    grip = ((left + right) // 2, (top + bottom) // 2)
    start = window_place(session)
    mouse = Mouse(session.area)
    mouse.move(grip)
    xdotool("click", 1)
    xdotool("mousemove_relative", "--sync", 150, 90)
    checks.expect(not wait_for(lambda: window_place(session) != start, QUIET_TIME),
                  "a click on the background moves nothing (the window stays at %s, is at %s)" %
                  (start, window_place(session)))

    session.area = window_info(session.window)[1]
    mouse = Mouse(session.area)
    mouse.press(grip)
    for step in range(1, 5):
        mouse.move((grip[0] + 10 * step, grip[1] + 8 * step))
    moved = (start[0] + 40, start[1] + 32)
    checks.expect(wait_for(lambda: window_place(session) == moved, STEP_TIMEOUT),
                  "the window follows a drag on its background to %s (is at %s)" % (moved, window_place(session)))
    mouse.release((grip[0] + 40, grip[1] + 32))
    xdotool("mousemove_relative", "--sync", -200, 120)
    checks.expect(not wait_for(lambda: window_place(session) != moved, QUIET_TIME),
                  "the window stays where the drag ended once the button is up (is at %s)" % (window_place(session),))
    session.area = window_info(session.window)[1]


def check_window_buttons(checks, session, notifications):
    """Without a tray host, on a desktop that minimises (openbox): the
    minimise and close buttons minimise the window, with no notification."""
    for key in ("MinimizeImageUp", "CloseImageUp"):
        place = session.skin.place("Main", key)
        if not checks.expect(place is not None, "skin place of " + key):
            continue
        Mouse(session.area).click(place.centre())
        checks.expect(wait_for(lambda: wm_state(session.window) == "Iconic", STEP_TIMEOUT),
                      "%s: the window is minimised (WM_STATE %r)" % (key, wm_state(session.window)))
        checks.expect(not wait_for(lambda: not session.viewable() and wm_state(session.window) != "Iconic"
                                   or notifications.received(), QUIET_TIME),
                      "%s: it stays minimised, not hidden, and nothing is notified" % key)
        session.raise_with_second_copy(checks, False)


def run_session(checks, session, notifications):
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
    # Off and on again, as the shared scenario does (the Windows check
    # runs these two through the window's accessible object).
    click_and_wait(checks, session, eq_down[0].centre(),
                   lambda c: button_shows(c, eq_up) and not button_shows(c, eq_down),
                   "EQ-EN shows its Up picture after a second click")
    click_and_wait(checks, session, eq_down[0].centre(),
                   lambda c: button_shows(c, eq_down) and not button_shows(c, eq_up),
                   "EQ-EN shows its Down picture again after a third click")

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

    check_move(checks, session)
    check_window_buttons(checks, session, notifications)
    check_about(checks, session)

    quit_code, code = session.quit()
    checks.expect(quit_code == 0, "aurivo --quit exit code 0 while a copy runs (was %d)" % quit_code)
    checks.expect(code == 0, "program ends within 20 s of --quit with exit code 0 (was %s)" % code)
    locks = sorted(p.name for p in (session.work / "run").glob("*.lock"))
    checks.expect(not locks, "no lock file left in $XDG_RUNTIME_DIR after the exit (found %s)" % locks)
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


def active_window():
    """The active window's id and title ("" for none)."""
    window = xdotool("getactivewindow")
    if len(window) != 1:
        return "", ""
    name = subprocess.run(["xdotool", "getwindowname", window[0]], capture_output=True, text=True).stdout
    return window[0], name.strip()


def check_about(checks, session):
    """The About button opens the About window with the keyboard on it;
    Escape, typed on the keyboard, closes it."""
    place, _ = session.skin.placed("Main", "Menu3ImageUp")
    Mouse(session.area).click(place.centre())
    # Its title is the About button's caption (the desktop may add the
    # program's name).
    if not checks.expect(wait_for(lambda: active_window()[1].startswith("About"), STEP_TIMEOUT),
                         "the About button opens the About window, active (the active window is %r)"
                         % active_window()[1]):
        return
    about = active_window()[0]
    xdotool("key", "Escape")
    checks.expect(wait_for(lambda: window_info(about)[0] != "IsViewable", STEP_TIMEOUT),
                  "Escape closes the About window")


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
            code = wait_exit(session.process, EXIT_TIMEOUT)
            checks.expect(code == 0, "%s: program ends with exit code 0 (was %s)" % (name, code))
            checks.expect(read_lines(session.wire_log)[-len(SHUT_DOWN):] == SHUT_DOWN,
                          "%s: wire log ends with the shut-down" % name)
            checks.expect((session.settings / "LastProfile.ini").exists(),
                          "%s: LastProfile.ini written" % name)
        finally:
            session.end()


def run_hide(program, work):
    """No window manager: nothing minimises. The window is hidden instead,
    and one notification for the run says how to get it back."""
    checks = Checks()
    session = Session(program, work, DEFAULT_SKIN)
    notifications = NotificationServer(work)
    try:
        if not checks.expect(wait_for(notifications.ready, STEP_TIMEOUT), "the stand-in notification server runs"):
            return 1
        if not session.start(checks, False):
            return 1
        checks.expect(wait_for(lambda: window_info(session.window)[0] == "IsUnMapped", STEP_TIMEOUT),
                      "the window is hidden at start (nothing can minimise it)")
        checks.expect(wait_for(lambda: len(notifications.received()) == 1, STEP_TIMEOUT),
                      "a notification says how to show the hidden window")
        received = notifications.received()
        if received:
            notice = received[0]
            checks.expect((notice["app_name"], notice["summary"], notice["body"], notice["app_icon"]) ==
                          ("Aurivo", NOTICE_SUMMARY, NOTICE_BODY, "io.aurivo.Aurivo"),
                          "the notification's texts (are %r)" % notice)
            checks.expect(notice["hints"].get("desktop-entry") == "io.aurivo.Aurivo",
                          "the notification names the desktop entry")
        if not session.raise_with_second_copy(checks, False):
            return 1
        for key in ("MinimizeImageUp", "CloseImageUp"):
            place = session.skin.place("Main", key)
            Mouse(session.area).click(place.centre())
            checks.expect(wait_for(lambda: window_info(session.window)[0] == "IsUnMapped", STEP_TIMEOUT),
                          "%s: the window is hidden" % key)
            checks.expect(not wait_for(lambda: len(notifications.received()) > 1, QUIET_TIME),
                          "%s: no second notification in the same run" % key)
            if not session.raise_with_second_copy(checks, False):
                return 1
        quit_code, code = session.quit()
        checks.expect(quit_code == 0 and code == 0, "the program ends with --quit")
    finally:
        session.end()
        notifications.stop()
    return checks.finish("Linux hide check")


def run_control(checks, session):
    """aurivoctl and busctl against a running copy, over the session bus."""
    ctl = str(pathlib.Path(session.program).parent / "aurivoctl")

    def aurivoctl(*words):
        return subprocess.run([ctl, *words], env=session.environment(), capture_output=True, text=True,
                              timeout=EXIT_TIMEOUT)

    def status():
        result = aurivoctl("--json", "status")
        return json.loads(result.stdout) if result.returncode == 0 else None

    bad = aurivoctl("preset", "9")
    checks.expect(bad.returncode == 2 and "'9'" in bad.stderr, "aurivoctl preset 9: exit 2 naming '9'")
    watch = None
    try:
        if not session.start(checks, False):
            return
        text = aurivoctl("status")
        checks.expect(text.returncode == 0 and "device present\n" in text.stdout and "preset 1\n" in text.stdout,
                      "aurivoctl status: exit 0, device present, preset 1 (was %d: %r)" % (text.returncode,
                                                                                          text.stdout))
        first = status()
        checks.expect(first is not None and first["eq"] == {"enabled": False, "preset": 1, "bands": [1024] * 5}
                      and first["effect"] == "none" and first["skin"] == DEFAULT_SKIN,
                      "aurivoctl --json status: EQ off, preset 1, flat bands, no effect (was %r)" % first)

        watch = subprocess.Popen([ctl, "--json", "watch"], env=session.environment(), stdout=subprocess.PIPE,
                                 text=True)
        seen = []
        reader = threading.Thread(target=lambda: seen.extend(json.loads(line) for line in watch.stdout), daemon=True)
        reader.start()
        checks.expect(wait_for(lambda: len(seen) >= 1, STEP_TIMEOUT), "aurivoctl watch prints the status at once")

        checks.expect(aurivoctl("preset", "2").returncode == 0 and (status() or {}).get("eq", {}).get("preset") == 2,
                      "aurivoctl preset 2: exit 0, status shows preset 2")
        checks.expect(aurivoctl("band", "300", "0x9A0").returncode == 0, "aurivoctl band 300 0x9A0: exit 0")
        checks.expect(wait_for(lambda: find_block(read_lines(session.wire_log), band_300_write("a0", "09"))
                               is not None, STEP_TIMEOUT), "band 300 0x9A0 writes the code to 0x122/0x123")
        checks.expect((status() or {}).get("eq", {}).get("bands", [None] * 2)[1] == 0x9A0,
                      "status shows the 300 Hz band at 0x9A0")
        checks.expect(aurivoctl("effect", "theater").returncode == 0, "aurivoctl effect theater: exit 0")
        checks.expect(wait_for(lambda: find_block(read_lines(session.wire_log), THEATER) is not None, STEP_TIMEOUT),
                      "effect theater sends the room effect request to the driver")
        busctl = subprocess.run(["busctl", "--user", "get-property", "io.aurivo.Aurivo", "/io/aurivo/Aurivo",
                                 "io.aurivo.Aurivo1", "Effect"], env=session.environment(), capture_output=True,
                                text=True, timeout=EXIT_TIMEOUT)
        checks.expect(busctl.stdout.strip() == 's "theater"',
                      "busctl reads the Effect property: %r" % busctl.stdout.strip())

        # A click in the window reaches the watch.
        if session.raise_with_second_copy(checks, False):
            eq_down = session.skin.placed("EQ", "EQEQENImageDown")
            click_and_wait(checks, session, eq_down[0].centre(), lambda c: button_shows(c, eq_down),
                           "EQ-EN clicked in the window")
            checks.expect(wait_for(lambda: any(line["eq"]["enabled"] for line in seen), STEP_TIMEOUT),
                          "aurivoctl watch sees the click on EQ-EN")
        checks.expect(any(line["eq"]["preset"] == 2 for line in seen), "aurivoctl watch saw preset 2")

        quit_result = aurivoctl("quit")
        checks.expect(quit_result.returncode == 0, "aurivoctl quit: exit 0 (was %d)" % quit_result.returncode)
        checks.expect(wait_exit(session.process, EXIT_TIMEOUT) == 0, "the program ends after aurivoctl quit")
        checks.expect(wait_exit(watch, EXIT_TIMEOUT) == 0, "aurivoctl watch ends with the program")
        checks.expect(read_lines(session.wire_log)[-len(SHUT_DOWN):] == SHUT_DOWN,
                      "aurivoctl quit: wire log ends with the shut-down")
        gone = aurivoctl("status")
        checks.expect(gone.returncode == 1, "aurivoctl status: exit 1 when no copy runs (was %d)" % gone.returncode)
    finally:
        if watch is not None and watch.poll() is None:
            watch.kill()
        session.end()


def run_screens(program, output, scale=1):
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
        session = Session(program, work, skin, scale)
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
                        file = output / ("linux-%s-%s%s.png" % (skin, name, "@2x" if scale == 2 else ""))
                        session.grab().save(file)
                        print(file, flush=True)
                checks.expect(session.quit()[1] == 0, skin + ": program ends after --quit")
        finally:
            session.end()
            shutil.rmtree(work, ignore_errors=True)
    return 0 if checks.failures == 0 else 1


# How far the 200 % window, reduced by 2, may differ from the 100 % one: a
# mean over all pixels and channels, 0 to 255. The pictures are drawn at
# twice the resolution, not enlarged, and text is drawn at twice the size,
# so edges differ a little; a window drawn at the wrong place or size
# differs by tens.
SCALED_MEAN_DIFFERENCE = 6.0


def shown_window(checks, program, work, scale):
    """One run at scale: the window shown with its first frame painted
    (the skin's background seen): its place and size, its screenshot, and
    the desktop at the same place once the program has ended; Nones on
    failure."""
    session = Session(program, work, DEFAULT_SKIN, scale)
    try:
        if not (session.start(checks, False) and session.raise_with_second_copy(checks, False)):
            return None, None, None
        capture = session.grab()
        checks.expect(session.quit()[1] == 0, "%g: program ends after --quit" % scale)
        time.sleep(0.5)
        return session.area, capture, session.grab()
    finally:
        session.end()


def region_rects(path):
    """The rectangles (left, top, right, bottom) of a region file."""
    data = pathlib.Path(path).read_bytes()
    size, _, count = struct.unpack_from("<3i", data, 0)
    return [struct.unpack_from("<4i", data, size + 16 * i) for i in range(count)]


def check_outline(checks, capture, desktop, rects, scale):
    """Each row of the window's screenshot shows one unbroken span of the
    window (elsewhere the desktop, as it shows once the window is gone),
    within a device pixel of the region's rows scaled."""
    pixels = capture.load()
    behind = desktop.load()
    broken, off = [], []

    def edge(value):
        """A region edge on the device: scaled, rounded half up."""
        return math.floor(value * scale + 0.5)

    for y in range(capture.height):
        spans = [(r[0], r[2]) for r in rects if edge(r[1]) <= y < edge(r[3])]
        inside = [x for x in range(capture.width) if pixels[x, y] != behind[x, y]]
        if not inside or not spans:
            if spans or inside:
                broken.append(y)
            continue
        if len(inside) != inside[-1] - inside[0] + 1:
            broken.append(y)
        left = edge(min(s[0] for s in spans))
        right = edge(max(s[1] for s in spans))
        if abs(inside[0] - left) > 1 or abs(inside[-1] + 1 - right) > 1:
            off.append(y)
    checks.expect(not broken, "%g: every row of the window is one unbroken span (rows %s)" % (scale, broken[:10]))
    checks.expect(not off, "%g: the outline is the region scaled, within a pixel (rows %s)" % (scale, off[:10]))


def run_scaled(program, work):
    checks = Checks()
    work = pathlib.Path(work).resolve()
    work.mkdir(parents=True, exist_ok=True)
    _, single, _ = shown_window(checks, program, work, 1)
    area, double, _ = shown_window(checks, program, work, 2)
    if single is not None and double is not None:
        checks.expect(area[2:] == (1600, 1000), "200 %%: the client area is 1600 x 1000 (was %d x %d)" % area[2:])
        if double.size == (1600, 1000):
            double.save(work / "scaled-200.png")
            reduced = double.reduce(2)
            difference = ImageChops.difference(reduced, single)
            mean = sum(ImageStat.Stat(difference).mean) / 3
            print("200 %%: mean difference per channel from the 100 %% window: %.2f" % mean, flush=True)
            checks.expect(mean <= SCALED_MEAN_DIFFERENCE,
                          "200 %%: reduced by 2 it looks like the 100 %% window (mean difference %.2f)" % mean)
    area, partial, desktop = shown_window(checks, program, work, 1.5)
    if partial is not None:
        checks.expect(area[2:] == (1200, 750), "150 %%: the client area is 1200 x 750 (was %d x %d)" % area[2:])
        partial.save(work / "scaled-150.png")
        rects = region_rects(pathlib.Path(program).resolve().parent / "Skins" / DEFAULT_SKIN / "MainForm_Frame.rgn")
        check_outline(checks, partial, desktop, rects, 1.5)
    return checks.finish("Linux scaled-window check")


def main(arguments):
    if len(arguments) == 3 and arguments[0] == "check":
        return run_check(arguments[1], arguments[2])
    if len(arguments) == 3 and arguments[0] == "hide":
        return run_hide(arguments[1], arguments[2])
    if len(arguments) in (3, 4) and arguments[0] == "screens" and arguments[3:] in ([], ["1"], ["2"]):
        return run_screens(arguments[1], arguments[2], int(arguments[3]) if len(arguments) == 4 else 1)
    if len(arguments) == 3 and arguments[0] == "scaled":
        return run_scaled(arguments[1], arguments[2])
    print("usage: gui_check.py check AURIVO WORK | hide AURIVO WORK | screens AURIVO DIR [1|2] | scaled AURIVO WORK",
          file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
