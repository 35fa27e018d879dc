"""Probing murkle-term from outside, as its user sees it: each test runs the
program in a terminal of its own (a private tmux server), reads the screen
with its colours (capture-pane -e), types (send-keys), clicks (the
terminal's SGR mouse reports) and reads what tmux knows of the terminal's
state (the alternate screen, the cursor, the exit status).

Run with Debian's /usr/bin/python3; tmux is Debian's."""

import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
import unicodedata
import unittest

EXE = os.environ.get("MURKLE_EXE", "")
FAULTS_EXE = os.environ.get("MURKLE_FAULTS_EXE", "")
# A sanitised tree's programs report to this folder; the runner fails on a report.
SANITIZER_ENV = {k: v for k, v in os.environ.items() if k.endswith("SAN_OPTIONS")}

# What a 19 px fixed-pitch face sets each character in: the form's pixels
# map to cells of this size.
CELL = (10, 20)
# The frame around the client area: a column each side; the top border, the
# caption row and the rule under it above; the bottom border below.
FRAME = (2, 4)
BOUND = 60.0  # seconds: no wait of a test lasts longer


def wait_for(condition, timeout=10.0, step=0.05):
    """Polls `condition` until it gives something true, or `timeout` seconds pass."""
    end = time.monotonic() + timeout
    while True:
        result = condition()
        if result or time.monotonic() >= end:
            return result
        time.sleep(step)


# ---- frames, from the C library the program draws them from

# In a process of its own: glibc's generator is one per process.
_FRAMES_PROGRAM = r"""
import ctypes, json, sys
libc = ctypes.CDLL("libc.so.6")
glyphs = ".:_ ;O%/\\?"
frames = []
for _ in range(int(sys.argv[1])):
    frames.append(["".join(glyphs[libc.rand() % 10] for _ in range(32)) for _ in range(20)])
json.dump(frames, sys.stdout)
"""

FRAMES = json.loads(subprocess.run([sys.executable, "-S", "-c", _FRAMES_PROGRAM, "80"], check=True,
                                   capture_output=True, text=True).stdout)


def frame_number(rows, first=0):
    """Which frame (counted from 1) shows in `rows`, lines first, first+1... of the view, or 0."""
    for number, frame in enumerate(FRAMES, 1):
        if all(frame[first + i] == row for i, row in enumerate(rows)):
            return number
    return 0


# ---- the table every desktop shares

# Its reader, which the drivers of the other desktops share, is beside their folders.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import behaviours  # noqa: E402

DESKTOP = "terminal"
# For the tests here, which find the table's reader through this module.
failure_cases, message_of, renamed_copy = behaviours.failure_cases, behaviours.message_of, behaviours.renamed_copy


# ---- the screen as tmux holds it

_SGR = re.compile(r"\x1b\[([0-9;:]*)m")


class Cell:
    __slots__ = ("char", "fg", "bg", "bold", "dim", "reverse")

    def __init__(self, char, state):
        self.char = char
        self.fg, self.bg, self.bold, self.dim, self.reverse = state


def _apply(state, parameters):
    fg, bg, bold, dim, reverse = state
    codes = [p for p in re.split(r"[;:]", parameters)] if parameters else ["0"]
    i = 0
    while i < len(codes):
        code = int(codes[i] or 0)
        if code == 0:
            fg, bg, bold, dim, reverse = None, None, False, False, False
        elif code == 1:
            bold = True
        elif code == 2:
            dim = True
        elif code == 7:
            reverse = True
        elif code == 22:
            bold = dim = False
        elif code == 27:
            reverse = False
        elif code in (38, 48):
            if codes[i + 1] == "5":
                value, i = ("256", int(codes[i + 2])), i + 2
            else:
                rgb = [int(c) for c in codes[i + 2:i + 5]]
                value, i = ("rgb", tuple(rgb)), i + 4
            if code == 38:
                fg = value
            else:
                bg = value
        elif code == 39:
            fg = None
        elif code == 49:
            bg = None
        elif 30 <= code <= 37:
            fg = ("16", code - 30)
        elif 40 <= code <= 47:
            bg = ("16", code - 40)
        elif 90 <= code <= 97:
            fg = ("16", code - 90 + 8)
        elif 100 <= code <= 107:
            bg = ("16", code - 100 + 8)
        i += 1
    return fg, bg, bold, dim, reverse


def cells_of(line):
    """A line of capture-pane -e as cells, each with its character and style.
    A wide character takes its cell and the next (an empty one)."""
    state = (None, None, False, False, False)
    cells = []
    at = 0
    while at < len(line):
        found = _SGR.match(line, at)
        if found:
            state = _apply(state, found.group(1))
            at = found.end()
            continue
        char = line[at]
        cells.append(Cell(char, state))
        if _east_asian_wide(char):
            cells.append(Cell("", state))
        at += 1
    return cells


def _east_asian_wide(char):
    return unicodedata.east_asian_width(char) in ("W", "F")


WIDE = "\0"  # the second cell of a wide character


def cells_text(text):
    """Text as the screen's lines hold it, one character to a cell."""
    return "".join(c + WIDE if _east_asian_wide(c) else c for c in text)


def plain(text):
    return text.replace(WIDE, "")


class Terminal:
    """A terminal of its own (tmux) running `command` in a pinned environment."""

    def __init__(self, program, fault=None, width=80, height=24, term="xterm-256color", locale="C.UTF-8",
                 env=None, shell=False, arguments=()):
        self.folder = tempfile.mkdtemp(prefix="murkle-term-")
        self.socket = os.path.join(self.folder, "tmux")
        config = os.path.join(self.folder, "tmux.conf")
        with open(config, "w", encoding="utf-8") as conf:
            # The pane stays once the program ends, so that its status and
            # the terminal it left can be read.
            conf.write("set -g remain-on-exit on\nset -g history-limit 5000\nset -g status off\n")
        environment = {"TERM": term, "LANG": locale, "LC_ALL": locale, "HOME": self.folder,
                       "PATH": "/usr/bin:/bin"}
        environment.update(SANITIZER_ENV)
        if fault:
            environment["MURKLE_FAULT"] = fault
        environment.update(env or {})
        assignments = " ".join("%s=%s" % (k, shlex.quote(v)) for k, v in environment.items() if v is not None)
        unset = " ".join("-u %s" % k for k, v in environment.items() if v is None)
        self.status_file = os.path.join(self.folder, "status")
        if shell:
            # An interactive shell with job control, which starts the program.
            command = "exec env -i %s %s bash --norc --noprofile -i" % (unset, assignments)
            self.program_command = shlex.quote(program)
        else:
            # The status by way of a file, written by a shell that waits for
            # the program: tmux loses the status of a pane's own process
            # that ends while input for it is on its way. The shell then
            # holds the terminal as the program left it (tmux shows a dead
            # pane's cursor hidden).
            run = " ".join(shlex.quote(a) for a in (program,) + tuple(arguments))
            command = "exec env -i %s %s /bin/sh -c %s" % (
                unset, assignments,
                shlex.quote("%s; echo $? >%s; exec sleep infinity" % (run, shlex.quote(self.status_file))))
        self.tmux("-f", config, "new-session", "-d", "-x", str(width), "-y", str(height), "-s", "p", command)
        self.shell_pid = int(self.display("#{pane_pid}"))
        self._pid = None

    @property
    def pid(self):
        """The program's process: the pane's shell's child."""
        if self._pid is None:
            children = os.path.join("/proc", str(self.shell_pid), "task", str(self.shell_pid), "children")
            found = wait_for(lambda: read_words(children), BOUND)
            if not found:
                raise AssertionError("the program did not start in its terminal")
            self._pid = int(found[0])
        return self._pid

    def tmux(self, *arguments):
        result = subprocess.run(["tmux", "-S", self.socket] + list(arguments), capture_output=True, text=True,
                                timeout=30)
        if result.returncode != 0:
            raise AssertionError("tmux %s: %s" % (" ".join(arguments), result.stderr.strip()))
        return result.stdout

    def close(self):
        subprocess.run(["tmux", "-S", self.socket, "kill-server"], capture_output=True, timeout=30)
        shutil.rmtree(self.folder, ignore_errors=True)

    def display(self, fmt):
        return self.tmux("display", "-p", "-t", "p", fmt).rstrip("\n")

    def text(self, history=False):
        """The screen as lines of text, one character to a cell: a wide
        character is followed by WIDE, for the second cell it takes. With
        what has scrolled off the screen above, if told."""
        lines = self.tmux("capture-pane", "-p", "-t", "p", *(("-S", "-") if history else ())).split("\n")[:-1]
        return [cells_text(line) for line in lines]

    def cells(self):
        """The screen as rows of cells, with their colours."""
        return [cells_of(line) for line in self.tmux("capture-pane", "-p", "-e", "-t", "p").split("\n")[:-1]]

    def keys(self, *names):
        self.tmux("send-keys", "-t", "p", *names)

    def type(self, text):
        self.tmux("send-keys", "-t", "p", "-l", text)

    def click(self, column, row):
        """A click of the first button at a cell (0-based), as the terminal reports it."""
        self.type("\x1b[<0;%d;%dM" % (column + 1, row + 1))
        self.type("\x1b[<0;%d;%dm" % (column + 1, row + 1))

    def resize(self, width, height):
        self.tmux("resize-window", "-t", "p", "-x", str(width), "-y", str(height))

    def size(self):
        return tuple(int(n) for n in self.display("#{pane_width} #{pane_height}").split())

    def status(self, timeout=10.0):
        """The program's exit status once it has ended, or None while it runs."""
        def written():
            if not os.path.exists(self.status_file):
                return None
            with open(self.status_file, encoding="ascii") as status:
                return status.read().strip() or None
        status = wait_for(written, timeout)
        return int(status) if status else None

    def modes(self):
        """What the program may change of the terminal and must give back."""
        names = ("alternate_on", "cursor_flag", "mouse_any_flag", "mouse_button_flag", "mouse_sgr_flag",
                 "keypad_cursor_flag", "keypad_flag", "wrap_flag", "insert_flag")
        values = self.display(" ".join("#{%s}" % name for name in names)).split()
        return dict(zip(names, (v or "0" for v in values)))


# The terminal as a program that starts in it finds it, and must leave it.
AS_FOUND = {"alternate_on": "0", "cursor_flag": "1", "mouse_any_flag": "0", "mouse_button_flag": "0",
            "mouse_sgr_flag": "0", "keypad_cursor_flag": "0", "keypad_flag": "0", "wrap_flag": "1",
            "insert_flag": "0"}


# ---- murkle's window on the screen

class Window:
    """Where the window shows: its frame's corner, size and client area, in cells."""

    def __init__(self, left, top, width, height):
        self.left, self.top, self.width, self.height = left, top, width, height
        self.client_left, self.client_top = left + 1, top + 3
        self.columns, self.rows = width - 2, height - 4

    def close_button(self):
        return self.left + self.width - 4, self.top + 1

    def minimise_button(self):
        return self.left + self.width - 10, self.top + 1

    def maximise_button(self):
        return self.left + self.width - 7, self.top + 1


def read_words(path):
    """The words of a file, or None where it is not (yet) there."""
    try:
        with open(path, encoding="ascii") as file:
            return file.read().split()
    except FileNotFoundError:
        return None


def find_window(lines, caption="murkle"):
    """The window whose caption row starts with `caption`, or None. Its
    height counts the rows that show, where the terminal cuts it off."""
    for row in range(1, len(lines)):
        for vertical in ("│", "|"):
            left = lines[row].find(vertical + caption)
            if left < 0 or left >= len(lines[row - 1]) or lines[row - 1][left] not in "┌+":
                continue
            top_line = lines[row - 1]
            right = top_line.find("┐" if top_line[left] == "┌" else "+", left + 1)
            if right < 0:
                right = len(top_line) - 1
            # Down the left edge: the rule, the client rows, the bottom corner.
            bottom = row + 1
            while bottom < len(lines) and len(lines[bottom]) > left:
                edge = lines[bottom][left]
                if edge == "└" or (edge == "+" and not (bottom + 1 < len(lines) and len(lines[bottom + 1]) > left
                                                        and lines[bottom + 1][left] == "|")):
                    break
                if edge not in "│|├+":
                    bottom -= 1
                    break
                bottom += 1
            return Window(left, row - 1, right - left + 1, min(bottom, len(lines) - 1) - row + 2)
    return None


def view_rows(lines, window, rows=None):
    """The view's rows as shown, each its window's client width."""
    rows = range(window.rows) if rows is None else rows
    return [lines[window.client_top + r][window.client_left:window.client_left + window.columns] for r in rows]


class Box:
    """An error box on the screen: its caption, message, buttons and the count of open boxes."""

    def __init__(self, top, left, width, caption, message, buttons, count):
        self.top, self.left, self.width = top, left, width
        self.caption, self.message, self.buttons, self.count = caption, message, buttons, count
        self.ok = None


def find_box(lines, caption):
    """The top error box captioned `caption`, or None. Its message rows are
    those between the rule under the caption and the row of buttons; a line
    of the message goes on in the next row where it was wrapped."""
    caption = cells_text(caption)
    for row in range(1, len(lines)):
        at = lines[row].find("│ " + caption)
        if at < 0:
            at = lines[row].find("| " + caption)
        if at < 0:
            continue
        top = row - 1
        if len(lines[top]) <= at:
            continue
        right = lines[top].find("┐" if lines[top][at] == "┌" else "+", at + 1)
        if right < 0:
            continue
        message, buttons, count, r = [], [], 1, row + 2
        while r < len(lines):
            if len(lines[r]) <= right:
                # Captured while the box was still being drawn: not a box yet.
                return None
            inner = lines[r][at + 1:right]
            if lines[r][at] in "└+":
                found = re.search(r" (\d+) ", lines[r][at:right + 1])
                count = int(found.group(1)) if found else 1
                break
            if "[" in inner:
                buttons = re.findall(r"\[ (\w+) \]", inner)
                ok_column = at + 1 + inner.find("[ OK ]")
            elif inner.strip():
                message.append(inner[3:].rstrip())
            r += 1
        box = Box(top, at, right - at + 1, plain(caption), plain("".join(message)), buttons, count)
        box.height = r - top + 1
        box.ok = (ok_column + 2, r - 1) if buttons else None
        box.mark_row = row + 2
        box.mark_column = at + 2
        return box
    return None


class ProgramTest(unittest.TestCase):
    def start(self, program=None, fault=None, **options):
        terminal = Terminal(program or EXE, fault, **options)
        self.addCleanup(terminal.close)
        return terminal

    def start_showing(self, program=None, fault=None, **options):
        """The program, once its window shows its first frame (the view is
        empty until the first tick)."""
        terminal = self.start(program, fault, **options)
        self.window = wait_for(lambda: find_window(terminal.text()), BOUND)
        self.assertIsNotNone(self.window, "no window:\n" + "\n".join(terminal.text()))
        self.assertTrue(wait_for(lambda: self.shown_frame(terminal), BOUND), "no frame:\n" + "\n".join(terminal.text()))
        # Found again: the first find may have caught the first drawing half
        # written, its lower rows still to come; by the first tick it is whole.
        self.window = find_window(terminal.text()) or self.window
        return terminal

    def shown_frame(self, terminal, rows=None):
        """The frame the view shows in `rows` (all of them unless told), or 0."""
        window = find_window(terminal.text()) or self.window
        rows = list(range(window.rows)) if rows is None else rows
        shown = view_rows(terminal.text(), window, rows)
        for number, frame in enumerate(FRAMES, 1):
            if all(frame[r][:window.columns] == text for r, text in zip(rows, shown)):
                return number
        return 0

    def expected(self, row=None):
        """The row of behaviours.json this test checks; `row` names it where the test checks several."""
        return behaviours.expected(DESKTOP, behaviours.test_name(self), row)

    def assertLeftAsFound(self, terminal):
        self.assertEqual(terminal.modes(), AS_FOUND, "the terminal as the program found it")
