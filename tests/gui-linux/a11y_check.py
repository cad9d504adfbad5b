#!/usr/bin/python3
"""Reads the native Linux program as a screen reader does, over AT-SPI.

    a11y_check.py AURIVO WORK

Starts the AT-SPI bus (at-spi-bus-launcher, with its registry) on the
desktop's session bus, then `AURIVO --simulate` with Qt's accessibility on,
once in English and once in German (the language chosen in its settings).
From the accessible tree (pyatspi) it checks: the application "Aurivo" and
its window; on the EQ page and the Mic page, the controls' roles and names
in each language, and that a page's controls leave with it; a slider's
value after key presses (real X input), with the focus read from the tree;
the default action (doAction) on EQ-EN sending the codec what a click
sends and turning its check on; a page tab's action showing its page.

Needs a display and a session bus (scripts/with-linux-desktop). Every wait
polls a condition with a time limit. Exit status: 0 success, 1 a check
failed, 2 bad usage.
"""
import pathlib
import signal
import subprocess
import sys

import dbus
import pyatspi

from driver_support import (EXIT_TIMEOUT, START_TIMEOUT, STEP_TIMEOUT, Checks, Session, find_block, read_lines,
                            wait_exit, wait_for, xdotool)

# What a click on EQ-EN sends with the equaliser off (as in gui_check.py).
EQ_ENABLE = ["hid open", "hid out 00 60 29 01 10", "hid in 00 00 e4 00 00", "hid out 00 60 29 01 10",
             "hid out 00 60 64 01 20", "hid out 00 00 00 00 00", "hid close"]

# Controls of each page: (role, English name, German name).
FRAME = [(pyatspi.ROLE_PAGE_TAB, "EQ", "Equalizer"), (pyatspi.ROLE_PUSH_BUTTON, "Close", "Schließen"),
         (pyatspi.ROLE_PUSH_BUTTON, "Save", "Sichern"),
         (pyatspi.ROLE_PAGE_TAB, "Mic", "Mikrofon")]
EQ_PAGE = [(pyatspi.ROLE_CHECK_BOX, "EQ on", "EQ an"), (pyatspi.ROLE_RADIO_BUTTON, "S2", "S2"),
           (pyatspi.ROLE_SLIDER, "60Hz", "60Hz")]
MIC_PAGE = [(pyatspi.ROLE_CHECK_BOX, "Mic boost", "Verstärkung"), (pyatspi.ROLE_CHECK_BOX, "Mute", "Stumm"),
            (pyatspi.ROLE_SLIDER, "Mic gain", "Pegel")]


class LanguageSession(Session):
    """A run whose settings choose the language before the program starts."""

    def __init__(self, program, work, language):
        super().__init__(program, work, "Graphite")
        self.language = language

    def environment(self):
        env = super().environment()
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        return env

    def launch(self, wire_log):
        (self.settings / "AudioConfig.cfg").write_text("[Language]\nDefaultLanguage=%s\n" % self.language,
                                                       encoding="utf-8")
        return super().launch(wire_log)


def quiet(call, default=None):
    """An AT-SPI call that may fail while the tree changes."""
    try:
        return call()
    except Exception:  # noqa: BLE001 - any D-Bus error reads as "not yet"
        return default


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(quiet(lambda: desktop.childCount, 0)):
        app = quiet(lambda: desktop.getChildAtIndex(index))
        if app is not None and quiet(lambda: app.name) == "Aurivo":
            return app
    return None


def main_window(app):
    """The application's window that holds the drawn controls."""
    for index in range(quiet(lambda: app.childCount, 0)):
        window = quiet(lambda: app.getChildAtIndex(index))
        if window is not None and quiet(lambda: window.childCount, 0) > 0:
            return window
    return None


def children(window):
    """(role, name, accessible) of each of the window's children."""
    found = []
    for index in range(quiet(lambda: window.childCount, 0)):
        child = quiet(lambda: window.getChildAtIndex(index))
        if child is not None:
            found.append((quiet(child.getRole), quiet(lambda: child.name), child))
    return found


def child(window, role, name):
    for found_role, found_name, accessible in children(window):
        if found_role == role and found_name == name:
            return accessible
    return None


def focused(window):
    for _, name, accessible in children(window):
        states = quiet(accessible.getState)
        if states is not None and states.contains(pyatspi.STATE_FOCUSED):
            return name
    return None


def checked(accessible):
    states = quiet(accessible.getState)
    return states is not None and states.contains(pyatspi.STATE_CHECKED)


def value(accessible):
    return quiet(lambda: accessible.queryValue().currentValue)


class AtSpiBus:
    """The accessibility bus on the session bus, ended with the check."""

    def __init__(self, log):
        # Its bus daemon and registry report their start: kept in log.
        with open(log, "wb") as output:
            self.process = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                            stdin=subprocess.DEVNULL, stdout=output, stderr=subprocess.STDOUT)
        self.session = dbus.SessionBus()

    def ready(self):
        return quiet(lambda: self.session.name_has_owner("org.a11y.Bus"), False)

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            if wait_exit(self.process, EXIT_TIMEOUT) is None:
                self.process.kill()
                self.process.wait()


def nick(role):
    return getattr(role, "value_nick", role)


def check_page(checks, window, language, page, shown, gone):
    german = language == "German"
    for role, english, translated in shown:
        name = translated if german else english
        checks.expect(wait_for(lambda: child(window, role, name) is not None, STEP_TIMEOUT),
                      "%s, %s page: %r with role %s in the tree (has %s)" %
                      (language, page, name, nick(role), [(nick(r), n) for r, n, _ in children(window)]))
    for role, english, translated in gone:
        name = translated if german else english
        checks.expect(wait_for(lambda: child(window, role, name) is None, STEP_TIMEOUT),
                      "%s, %s page: %r is not in the tree" % (language, page, name))
    entries = children(window)
    checks.expect(entries and all(name for _, name, _ in entries),
                  "%s, %s page: every child has a name (%s)" % (language, page, [n for _, n, _ in entries]))
    checks.expect(any(role in (pyatspi.ROLE_STATIC, pyatspi.ROLE_LABEL) for role, _, _ in entries),
                  "%s, %s page: the captions are text" % (language, page))


def focus_on(window, name):
    """Tab until the tree says the control of that name has the focus."""
    for _ in range(80):
        if focused(window) == name:
            return True
        before = focused(window)
        xdotool("key", "Tab")
        wait_for(lambda: focused(window) != before, STEP_TIMEOUT)
    return focused(window) == name


def run_language(checks, program, work, language):
    session = LanguageSession(program, pathlib.Path(work) / language, language)
    try:
        session.work.mkdir(parents=True, exist_ok=True)
        if not session.start(checks, False):
            return
        if not session.raise_with_second_copy(checks, False):
            return
        if not checks.expect(wait_for(lambda: application() is not None, START_TIMEOUT),
                             "%s: the application Aurivo on the AT-SPI bus" % language):
            return
        app = application()
        window = None

        def found():
            nonlocal window
            window = main_window(app)
            return window is not None

        if not checks.expect(wait_for(found, STEP_TIMEOUT), "%s: Aurivo's window has children" % language):
            return
        german = language == "German"
        check_page(checks, window, language, "EQ", FRAME + EQ_PAGE, MIC_PAGE)
        xdotool("key", "ctrl+3")
        check_page(checks, window, language, "Mic", FRAME + MIC_PAGE, EQ_PAGE)
        xdotool("key", "ctrl+1")
        check_page(checks, window, language, "EQ", EQ_PAGE, MIC_PAGE)
        if german:
            checks.expect(session.quit()[1] == 0, "%s: the program ends after --quit" % language)
            return

        # A slider's value after its keys, the focus taken with Tab.
        if checks.expect(focus_on(window, "60Hz"), "Tab reaches the 60Hz band (focus on %r)" % focused(window)):
            band = child(window, pyatspi.ROLE_SLIDER, "60Hz")
            start = value(band)
            checks.expect(start is not None, "the 60Hz band has a value")
            lines = len(read_lines(session.wire_log))
            for _ in range(3):
                xdotool("key", "Up")
            checks.expect(start is not None and wait_for(lambda: value(band) == start + 3, STEP_TIMEOUT),
                          "three Up presses raise the band's value from %s by 3 (is %s)" % (start, value(band)))
            checks.expect(len(read_lines(session.wire_log)) > lines, "the band's keys reach the codec")

        # The default action on EQ-EN: what a click sends, and its check on.
        eq_on = child(window, pyatspi.ROLE_CHECK_BOX, "EQ on")
        if checks.expect(eq_on is not None, "EQ on in the tree"):
            was_on = checked(eq_on)
            checks.expect(not was_on, "EQ on starts unchecked")
            start = len(read_lines(session.wire_log))
            action = quiet(eq_on.queryAction)
            checks.expect(action is not None and quiet(lambda: action.nActions) == 1, "EQ on has one action")
            done = quiet(lambda: action.doAction(0), False)
            checks.expect(done is not False, "doAction on EQ on is accepted")
            checks.expect(wait_for(lambda: find_block(read_lines(session.wire_log), EQ_ENABLE, start) is not None,
                                   STEP_TIMEOUT),
                          "doAction on EQ on sends what a click sends: %s" % read_lines(session.wire_log)[start:])
            checks.expect(wait_for(lambda: checked(eq_on), STEP_TIMEOUT), "EQ on is checked after its action")

        # A page tab's action shows its page.
        tab = child(window, pyatspi.ROLE_PAGE_TAB, "Mic")
        if checks.expect(tab is not None, "the Mic tab in the tree"):
            quiet(lambda: tab.queryAction().doAction(0))
            checks.expect(wait_for(lambda: child(window, pyatspi.ROLE_SLIDER, "Mic gain") is not None,
                                   STEP_TIMEOUT), "the Mic tab's action shows the Mic page")
            states = quiet(tab.getState)
            checks.expect(states is not None and states.contains(pyatspi.STATE_SELECTED),
                          "the Mic tab is selected")
        checks.expect(session.quit()[1] == 0, "the program ends after --quit")
    finally:
        session.end()


def run(program, work):
    checks = Checks()
    pathlib.Path(work).mkdir(parents=True, exist_ok=True)
    bus = AtSpiBus(pathlib.Path(work) / "at-spi.log")
    try:
        if not checks.expect(wait_for(bus.ready, START_TIMEOUT), "the AT-SPI bus runs"):
            return 1
        for language in ("English", "German"):
            run_language(checks, program, work, language)
    finally:
        bus.stop()
    return checks.finish("Linux accessibility check")


def main(arguments):
    if len(arguments) == 2:
        return run(arguments[0], arguments[1])
    print("usage: a11y_check.py AURIVO WORK", file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
