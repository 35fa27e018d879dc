"""Probing murkle for Linux from outside, as a user's other programs see it:
X11 tools for windows and pixels, AT-SPI for text, XTEST for keys.

Run with Debian's /usr/bin/python3 (pyatspi and Xlib), inside session.sh."""

import json
import os
import re
import subprocess
import sys
import time
import unittest
import warnings

import pyatspi
from gi.repository import GLib
from Xlib import X, display as xdisplay, error as xerror, protocol

# The table's reader, which the drivers of the other desktops share, is beside their folders.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import behaviours  # noqa: E402

warnings.filterwarnings("ignore", category=DeprecationWarning)  # pyatspi's own use of Atspi

EXE = os.environ.get("MURKLE_EXE", "")
FAULTS_EXE = os.environ.get("MURKLE_FAULTS_EXE", "")


def wait_for(condition, timeout=5.0, step=0.05):
    """Polls `condition` until it gives something true, or `timeout` seconds pass.

    An accessible that goes away while the condition reads it (a view being
    made again, a box closing) raises a GLib error: that poll counts as not
    yet, and only an error that lasts to the end is raised."""
    end = time.monotonic() + timeout
    while True:
        try:
            result = condition()
        except GLib.GError:
            if time.monotonic() >= end:
                raise
            result = None
        if result or time.monotonic() >= end:
            return result
        time.sleep(step)


class Change:
    """What the view showed from some moment on, as polls from here saw it:
    it came after `after` (the start of the last read that still gave the
    text before) and before `before` (the end of the first read that gave
    `text`); `seen` is the start of the latest read that gave it. Times are
    time.monotonic()'s."""

    def __init__(self, text, after, before, seen):
        self.text, self.after, self.before, self.seen = text, after, before, seen


def read_view(view):
    """What the view shows now."""
    start = time.monotonic()
    text = text_of(view)
    return Change(text, start, time.monotonic(), start)


def next_change(view, previous, timeout=3.0, step=0.02):
    """What the view shows next: its first text other than `previous`'s, or None."""
    after, end = previous.seen, time.monotonic() + timeout
    while True:
        start = time.monotonic()
        try:
            text = text_of(view)
        except GLib.GError:  # a view being made again: not read
            text = None
        if text is not None and text != previous.text:
            return Change(text, after, time.monotonic(), start)
        if text is not None:
            after = start
        if start >= end:
            return None
        time.sleep(step)


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


# ---- frames, from the C library the program draws them from

# In a process of its own: glibc's generator is one per process, and threads
# of the libraries this one loads could draw from it in between.
_FRAMES_PROGRAM = r"""
import ctypes, json, sys
libc = ctypes.CDLL("libc.so.6")
glyphs = ".:_ ;O%/\\?"
frames = []
for _ in range(int(sys.argv[1])):
    lines = ("".join(glyphs[libc.rand() % 10] for _ in range(32)) for _ in range(20))
    frames.append("".join(line + "\n" for line in lines))
json.dump(frames, sys.stdout)
"""


def expected_frames(count):
    """The first `count` frames of an unseeded rand(), as the program builds them."""
    output = subprocess.run([sys.executable, "-S", "-c", _FRAMES_PROGRAM, str(count)], check=True,
                            capture_output=True, text=True).stdout
    return json.loads(output)


FRAMES = expected_frames(60)


def frame_number(text):
    """Which frame (counted from 1) `text` is, or 0."""
    try:
        return FRAMES.index(text) + 1
    except ValueError:
        return 0


# ---- the table every desktop shares

DESKTOP = "linux"
# For the tests here, which find the table's reader through this module.
failure_cases, message_of, renamed_copy = behaviours.failure_cases, behaviours.message_of, behaviours.renamed_copy

# ---- windows

_display = None


def _xd():
    global _display
    if _display is None:
        _display = xdisplay.Display()
    return _display


def atom(name):
    return _xd().intern_atom(name)


def x_window(xid):
    return _xd().create_resource_object("window", xid)


def window_name(xid):
    prop = x_window(xid).get_full_property(atom("_NET_WM_NAME"), atom("UTF8_STRING"))
    return prop.value.decode("utf-8") if prop else None


def window_types(xid):
    # A window listed a moment ago may be gone by now (a box just closed):
    # it has no type any more, as a window that never had one.
    try:
        prop = x_window(xid).get_full_property(atom("_NET_WM_WINDOW_TYPE"), X.AnyPropertyType)
    except (xerror.BadWindow, xerror.BadDrawable):
        return []
    return [_xd().get_atom_name(a) for a in prop.value] if prop else []


def xprop(xid, *names):
    return run("xprop", "-id", str(xid), *names)


def client_geometry(xid):
    """(left, top, width, height) of the client area, from xwininfo."""
    info = run("xwininfo", "-id", str(xid))
    value = lambda label: int(re.search(label + r":\s+(-?\d+)", info).group(1))
    return value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height")


def frame_extents(xid):
    """(left, right, top, bottom) of the window manager's frame."""
    prop = x_window(xid).get_full_property(atom("_NET_FRAME_EXTENTS"), X.AnyPropertyType)
    return tuple(prop.value) if prop else (0, 0, 0, 0)


def outer_geometry(xid):
    left, top, width, height = client_geometry(xid)
    fl, fr, ft, fb = frame_extents(xid)
    return left - fl, top - ft, width + fl + fr, height + ft + fb


def screen_size():
    root = _xd().screen().root.get_geometry()
    return root.width, root.height


def active_window():
    prop = _xd().screen().root.get_full_property(atom("_NET_ACTIVE_WINDOW"), X.AnyPropertyType)
    return prop.value[0] if prop else 0


def send_delete_window(xid):
    """The close request a window manager sends: WM_DELETE_WINDOW."""
    event = protocol.event.ClientMessage(
        window=x_window(xid), client_type=atom("WM_PROTOCOLS"),
        data=(32, [atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
    x_window(xid).send_event(event)
    _xd().flush()


def transient_for(xid):
    prop = x_window(xid).get_full_property(atom("WM_TRANSIENT_FOR"), X.AnyPropertyType)
    return prop.value[0] if prop else 0


def client_list():
    """The managed windows, oldest first."""
    prop = _xd().screen().root.get_full_property(atom("_NET_CLIENT_LIST"), X.AnyPropertyType)
    return list(prop.value) if prop else []


def pixels(xid):
    """The window's pixels as rows of (r, g, b), from ImageMagick's import."""
    text = run("import", "-window", str(xid), "-depth", "8", "txt:-")
    header, *lines = text.splitlines()
    width, height = map(int, re.match(r"# ImageMagick pixel enumeration: (\d+),(\d+),", header).groups())
    rows = [[None] * width for _ in range(height)]
    for line in lines:
        match = re.match(r"(\d+),(\d+): \((\d+),(\d+),(\d+)", line)
        if match:
            x, y, r, g, b = map(int, match.groups())
            rows[y][x] = (r, g, b)
    return rows


def press(*keys):
    """Keys through XTEST, to whichever window has the focus."""
    run("xdotool", "key", "--clearmodifiers", *keys)


def type_text(text):
    run("xdotool", "type", "--clearmodifiers", text)


# ---- accessibility

def find(node, role):
    if node is None:
        return None
    if node.getRole() == role:
        return node
    for child in node:
        found = find(child, role)
        if found:
            return found
    return None


def find_all(node, role, found=None):
    found = [] if found is None else found
    if node is None:
        return found
    if node.getRole() == role:
        found.append(node)
    for child in node:
        find_all(child, role, found)
    return found


class Program:
    """The program, started afresh, and what can be seen of it."""

    def __init__(self, exe=None, fault=None, env=None):
        environment = dict(os.environ)
        environment.pop("MURKLE_FAULT", None)
        if fault:
            environment["MURKLE_FAULT"] = fault
        environment.update(env or {})
        self.exe = exe or EXE
        self.process = subprocess.Popen([self.exe], env=environment, stdin=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE)
        self.pid = self.process.pid

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        self.process.stderr.close()

    def running(self):
        return self.process.poll() is None

    def wait_for_exit(self, timeout=10.0):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def windows(self):
        """The program's visible top-level windows."""
        found = subprocess.run(["xdotool", "search", "--all", "--pid", str(self.pid), "--onlyvisible", ""],
                               capture_output=True, text=True).stdout.split()
        return [int(w) for w in found]

    def boxes(self):
        """The open error boxes, oldest first."""
        mine = [w for w in self.windows() if "_NET_WM_WINDOW_TYPE_DIALOG" in window_types(w)]
        order = client_list()
        return sorted(mine, key=lambda w: order.index(w) if w in order else len(order))

    def main_window(self):
        normal = [w for w in self.windows() if "_NET_WM_WINDOW_TYPE_DIALOG" not in window_types(w)]
        return normal[0] if normal else None

    def wait_for_main_window(self, timeout=10.0):
        return wait_for(self.main_window, timeout)

    def wait_for_box(self, timeout=10.0):
        boxes = wait_for(self.boxes, timeout)
        return boxes[-1] if boxes else None

    def accessible(self, timeout=10.0):
        def app():
            desktop = pyatspi.Registry.getDesktop(0)
            for candidate in desktop:
                if candidate is not None and candidate.get_process_id() == self.pid:
                    return candidate
            return None
        return wait_for(app, timeout, 0.1)

    def view(self, timeout=10.0):
        return wait_for(lambda: find(self.accessible(timeout), pyatspi.ROLE_TEXT), timeout, 0.1)

    def alerts(self):
        """The error boxes as AT-SPI sees them, oldest first."""
        app = self.accessible()
        return [child for child in app if child is not None and child.getRole() == pyatspi.ROLE_ALERT] if app else []


def extents(node):
    """(left, top, width, height) of an accessible on the screen."""
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def text_of(view):
    return view.queryText().getText(0, -1)


def box_message(alert):
    """The message of an error box: the text of its labels."""
    return "".join(label.queryText().getText(0, -1) for label in find_all(alert, pyatspi.ROLE_LABEL))


def box_buttons(alert):
    return [button.name for button in find_all(alert, pyatspi.ROLE_PUSH_BUTTON)]


def dismiss(alert):
    """Presses the box's OK button."""
    for button in find_all(alert, pyatspi.ROLE_PUSH_BUTTON):
        action = button.queryAction()
        for i in range(action.nActions):
            if action.getName(i) == "click":
                action.doAction(i)
                return
    raise AssertionError("the box has no button to press")


class ProgramTest(unittest.TestCase):
    """Starts the program and finds its main window and text view."""

    program = None

    def expected(self, row=None):
        """The row of behaviours.json this test checks; `row` names it where the test checks several."""
        return behaviours.expected(DESKTOP, behaviours.test_name(self), row)

    def start(self, exe=None, fault=None, env=None):
        self.program = Program(exe, fault, env)
        self.addCleanup(self.program.close)
        return self.program

    def start_showing(self, exe=None, fault=None):
        program = self.start(exe, fault)
        self.window = program.wait_for_main_window()
        self.assertIsNotNone(self.window, "no main window")
        self.view = program.view()
        self.assertIsNotNone(self.view, "no text view")
        return program

    def expect_period(self, ticks, period):
        """That `ticks`, each the change a tick made, kept `period` (at least
        its first, in milliseconds, below its second) over them: the time from
        the first to the last, which does not depend on how late each was seen."""
        least, most = period
        intervals = len(ticks) - 1
        self.assertGreater(intervals, 0, "a period needs two ticks")
        longest = (ticks[-1].before - ticks[0].after) * 1000
        shortest = (ticks[-1].after - ticks[0].before) * 1000
        self.assertGreaterEqual(longest, intervals * least, "%d ticks in %d ms at most: faster than one each %d ms"
                                % (intervals, longest, least))
        self.assertLess(shortest, intervals * most, "%d ticks in %d ms at least: slower than one each %d ms"
                        % (intervals, shortest, most))

    def next_text(self, previous, timeout=3.0):
        """Waits for the view to show something other than `previous`."""
        seen = [previous]
        wait_for(lambda: seen.__setitem__(0, text_of(self.view)) or seen[0] != previous, timeout)
        return seen[0]
