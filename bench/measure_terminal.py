"""What a terminal program of murkle's kind costs, measured from outside at
the pseudo-terminal it writes to: each program runs in a pty of its own of a
fixed size, type and locale, and everything it writes is read here, counted
and played on a small screen model that knows the sequences ncurses sends,
so that the frames can be told apart as they show.

    measure_terminal.py PROGRAM FLOOR [--launches N] [--idle-seconds S] [--rounds R]

Prints `key value` lines, each key prefixed by `murkle.` or `floor.`:
start to the window drawn and to the first frame in the view (medians of N
launches, taken by turns), and from R stretches of S seconds left untouched
with both programs running side by side in the same seconds: the CPU time
(Linux's own count, to the nanosecond), the peak resident memory (VmHWM) and
private memory (RssAnon) at the end, the bytes written for each frame after
the first, and the least those frames need: their changed glyphs and the
cursor moves between them (whichever of the terminal's moves is shortest, or
writing the glyphs that are there already), and back to the caret.

Frames are known by matching the view against those of an unseeded rand(),
which both programs draw from."""

import argparse
import fcntl
import json
import os
import pty
import re
import select
import signal
import statistics
import struct
import subprocess
import sys
import termios
import time

LINES, COLUMNS = 24, 80
ENVIRONMENT = {"TERM": "xterm-256color", "LANG": "C.UTF-8"}
VIEW_COLUMNS, VIEW_ROWS, FRAME_LINES = 32, 12, 20
BOUND = 30.0  # seconds: no wait for a program lasts longer

# In a process of its own: glibc's generator is one per process.
_FRAMES_PROGRAM = r"""
import ctypes, json, sys
libc = ctypes.CDLL("libc.so.6")
glyphs = ".:_ ;O%/\\?"
frames = []
for _ in range(int(sys.argv[1])):
    lines = ["".join(glyphs[libc.rand() % 10] for _ in range(32)) for _ in range(20)]
    frames.append(lines[:12])
json.dump(frames, sys.stdout)
"""


def expected_frames(count):
    output = subprocess.run([sys.executable, "-S", "-c", _FRAMES_PROGRAM, str(count)], check=True,
                            capture_output=True, text=True).stdout
    return json.loads(output)


_CSI = re.compile(rb"\x1b\[([?>=]?)([0-9;]*)([ -/]*)([@-~])")


class Screen:
    """The cells of a terminal of LINES x COLUMNS, as the sequences ncurses
    sends for xterm-256color leave them; modes and colours are passed over.
    A sequence it does not know is kept in `unknown`."""

    def __init__(self):
        self.cells = [[" "] * COLUMNS for _ in range(LINES)]
        self.row = self.column = 0
        self.last = " "
        self.pending = b""
        self.unknown = set()

    def feed(self, data):
        data = self.pending + data
        self.pending = b""
        at, end = 0, len(data)
        while at < end:
            byte = data[at]
            if byte == 0x1B:
                if at + 1 >= end:
                    self.pending = data[at:]
                    return
                following = data[at + 1]
                if following == ord("["):
                    match = _CSI.match(data, at)
                    if not match:
                        if re.match(rb"\x1b\[[?>=]?[0-9;]*[ -/]*$", data[at:]):
                            self.pending = data[at:]
                            return
                        self.unknown.add(data[at:at + 4])
                        at += 2
                        continue
                    self.control(match.group(1), match.group(2), match.group(4))
                    at = match.end()
                elif following in b"()*+":
                    if at + 2 >= end:
                        self.pending = data[at:]
                        return
                    at += 3
                else:
                    at += 2  # ESC = / ESC > / ESC 7 / ESC 8: no cell changes
            elif byte == 0x0D:
                self.column = 0
                at += 1
            elif byte == 0x0A:
                self.row = min(self.row + 1, LINES - 1)
                at += 1
            elif byte == 0x08:
                self.column = max(self.column - 1, 0)
                at += 1
            elif byte < 0x20:
                at += 1
            else:
                length = 1 if byte < 0x80 else 2 if byte < 0xE0 else 3 if byte < 0xF0 else 4
                if at + length > end:
                    self.pending = data[at:]
                    return
                self.put(data[at:at + length].decode("utf-8", "replace"))
                at += length

    def put(self, character):
        if self.column >= COLUMNS:
            self.column = 0
            self.row = min(self.row + 1, LINES - 1)
        self.cells[self.row][self.column] = character
        self.column += 1
        self.last = character

    def control(self, private, parameters, final):
        numbers = [int(p) if p else 0 for p in parameters.split(b";")] if parameters else []

        def number(i, default=1):
            return numbers[i] if len(numbers) > i and numbers[i] else default

        final = chr(final[0])
        if private:
            return  # modes
        if final in "Hf":
            self.row, self.column = min(number(0), LINES) - 1, min(number(1), COLUMNS) - 1
        elif final == "A":
            self.row = max(self.row - number(0), 0)
        elif final == "B":
            self.row = min(self.row + number(0), LINES - 1)
        elif final == "C":
            self.column = min(self.column + number(0), COLUMNS - 1)
        elif final == "D":
            self.column = max(self.column - number(0), 0)
        elif final == "G":
            self.column = min(number(0), COLUMNS) - 1
        elif final == "d":
            self.row = min(number(0), LINES) - 1
        elif final == "X":
            for c in range(self.column, min(self.column + number(0), COLUMNS)):
                self.cells[self.row][c] = " "
        elif final == "b":
            for _ in range(number(0)):
                self.put(self.last)
        elif final == "K":
            mode = number(0, 0)
            span = range(self.column, COLUMNS) if mode == 0 else range(0, self.column + 1) if mode == 1 else \
                range(COLUMNS)
            for c in span:
                self.cells[self.row][c] = " "
        elif final == "J":
            mode = number(0, 0)
            if mode == 2 or mode == 3:
                self.cells = [[" "] * COLUMNS for _ in range(LINES)]
            elif mode == 0:
                self.control(b"", b"", b"K")
                for r in range(self.row + 1, LINES):
                    self.cells[r] = [" "] * COLUMNS
        elif final in "mrtlh":
            pass  # colours, the scrolling region (all of the screen), window reports, modes
        else:
            self.unknown.add(("CSI", parameters, final))

    def text(self):
        return ["".join(row) for row in self.cells]

    def view(self, frame):
        """Where `frame` shows, as (row, column) of its first glyph, or None."""
        rows = self.text()
        for r in range(LINES - VIEW_ROWS + 1):
            c = rows[r].find(frame[0])
            while c >= 0:
                if all(rows[r + i][c:c + VIEW_COLUMNS] == frame[i] for i in range(VIEW_ROWS)):
                    return r, c
                c = rows[r].find(frame[0], c + 1)
        return None


def move_bytes(screen_rows, frm, to):
    """The least bytes that take the cursor from `frm` to `to` on xterm: an
    absolute or a relative move, or, along a row, writing again the
    glyphs that are already there."""
    (r0, c0), (r1, c1) = frm, to
    if (r0, c0) == (r1, c1):
        return 0

    def csi(n, final):
        return len("\x1b[%s%s" % ("" if n == 1 else n, final))

    absolute = len("\x1b[%d;%dH" % (r1 + 1, c1 + 1)) if c1 > 0 else len("\x1b[%dH" % (r1 + 1))
    dy = r1 - r0
    vertical = 0 if dy == 0 else min(dy, csi(dy, "B"), len("\x1b[%dd" % (r1 + 1))) if dy > 0 else \
        min(csi(-dy, "A"), len("\x1b[%dd" % (r1 + 1)))
    dx = c1 - c0
    if dx == 0:
        horizontal = 0
    elif dx > 0:
        horizontal = min(csi(dx, "C"), len("\x1b[%dG" % (c1 + 1)))
        if dy == 0 and screen_rows is not None:
            horizontal = min(horizontal, dx)  # the same glyphs written again
    else:
        horizontal = min(csi(-dx, "D"), len("\x1b[%dG" % (c1 + 1)), 1 + (csi(c1, "C") if c1 else 0), -dx)
    return min(absolute, vertical + horizontal)


def least_bytes(before, after, origin, caret):
    """The least bytes that turn the view showing `before` into `after`,
    from the cursor at `caret` and back to it: each changed glyph once
    (they are all ASCII), and the shortest way between them."""
    r0, c0 = origin
    cursor, total = caret, 0
    for row in range(VIEW_ROWS):
        for column in range(VIEW_COLUMNS):
            if before is None or before[row][column] != after[row][column]:
                total += move_bytes(True, cursor, (r0 + row, c0 + column)) + 1
                cursor = (r0 + row, c0 + column + 1)
    return total + move_bytes(None, cursor, caret)


class Run:
    """One program in a pty of its own: what it wrote, when, and what showed."""

    def __init__(self, exe, frames):
        self.frames = frames
        self.screen = Screen()
        self.start = time.monotonic()
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.environ.pop("LC_ALL", None)
            os.environ.update(ENVIRONMENT)
            try:
                os.execv(exe, [exe])
            finally:
                os._exit(127)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", LINES, COLUMNS, 0, 0))
        self.bytes = 0
        self.drawn_at = None  # when the caption first showed
        self.shown = 0  # frames shown so far
        self.first_frame_at = None
        self.frame_bytes = []  # bytes written for each frame, from the one before it
        self.bytes_at_frame = 0
        self.origin = None
        self.caret = None

    def read(self):
        try:
            data = os.read(self.fd, 65536)
        except OSError:
            return False
        if not data:
            return False
        self.bytes += len(data)
        self.screen.feed(data)
        now = time.monotonic()
        if self.drawn_at is None and any("murkle" in row for row in self.screen.text()):
            self.drawn_at = now
        while self.shown < len(self.frames):
            where = self.screen.view(self.frames[self.shown])
            if where is None:
                break
            if self.shown == 0:
                self.first_frame_at = now
                self.origin = where
                self.caret = (self.screen.row, self.screen.column)
            else:
                self.frame_bytes.append(self.bytes - self.bytes_at_frame)
            self.bytes_at_frame = self.bytes
            self.shown += 1
        return True

    def cpu_ns(self):
        total = 0
        for task in os.listdir("/proc/%d/task" % self.pid):
            with open("/proc/%d/task/%s/schedstat" % (self.pid, task)) as stat:
                total += int(stat.read().split()[0])
        return total

    def status(self):
        figures = {}
        with open("/proc/%d/status" % self.pid) as status:
            for line in status:
                key, _, value = line.partition(":")
                if key in ("VmHWM", "VmRSS", "RssAnon"):
                    figures[key] = int(value.split()[0])
        return figures

    def end(self):
        os.kill(self.pid, signal.SIGTERM)
        deadline = time.monotonic() + BOUND
        while time.monotonic() < deadline and self.read():
            pass
        _, status = os.waitpid(self.pid, 0)
        os.close(self.fd)
        return os.waitstatus_to_exitcode(status)


def pump(runs, until):
    """Reads what `runs` write until `until()` holds or the bound passes."""
    deadline = time.monotonic() + BOUND
    while not until():
        if time.monotonic() > deadline:
            raise SystemExit("measure_terminal: no frame within %d s" % BOUND)
        ready, _, _ = select.select([r.fd for r in runs], [], [], 0.05)
        for run in runs:
            if run.fd in ready and not run.read():
                raise SystemExit("measure_terminal: a program ended early")


def sleep_reading(runs, seconds):
    end = time.monotonic() + seconds
    while (left := end - time.monotonic()) > 0:
        ready, _, _ = select.select([r.fd for r in runs], [], [], left)
        for run in runs:
            if run.fd in ready:
                run.read()


def least_for(run):
    """The least bytes of each frame after the first that `run` showed."""
    return [least_bytes(run.frames[i - 1], run.frames[i], run.origin, run.caret) for i in range(1, run.shown)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("floor")
    parser.add_argument("--launches", type=int, default=5)
    parser.add_argument("--idle-seconds", type=int, default=60)
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    frames = expected_frames(args.idle_seconds * 2 + 40)
    names = {"murkle": args.program, "floor": args.floor}

    drawn = {name: [] for name in names}
    first = {name: [] for name in names}
    start_bytes = {}
    exits = {}
    for launch in range(args.launches):
        order = list(names) if launch % 2 == 0 else list(reversed(list(names)))
        for name in order:
            run = Run(names[name], frames)
            pump([run], lambda: run.shown >= 1)
            drawn[name].append((run.drawn_at - run.start) * 1000)
            first[name].append((run.first_frame_at - run.start) * 1000)
            start_bytes[name] = run.bytes
            exits[name] = run.end()

    cpu = {name: [] for name in names}
    peak, private, written, least, ticks = ({name: [] for name in names} for _ in range(5))
    for _ in range(args.rounds):
        runs = {name: Run(names[name], frames) for name in names}
        pump(list(runs.values()), lambda: all(r.shown >= 1 for r in runs.values()))
        started = {name: run.cpu_ns() for name, run in runs.items()}
        sleep_reading(list(runs.values()), args.idle_seconds)
        for name, run in runs.items():
            cpu[name].append((run.cpu_ns() - started[name]) / 1e6)
            status = run.status()
            peak[name].append(status["VmHWM"])
            private[name].append(status["RssAnon"])
            written[name].extend(run.frame_bytes)
            least[name].extend(least_for(run))
            ticks[name].append(run.shown)
            unknown = run.screen.unknown
            exits[name] = max(exits[name], run.end())
            if unknown:
                print("measure_terminal: %s sent sequences the screen model passed over: %s" % (name, unknown),
                      file=sys.stderr)

    for name in names:
        print("%s.drawn_ms %.1f" % (name, statistics.median(drawn[name])))
        print("%s.first_frame_ms %.1f" % (name, statistics.median(first[name])))
        print("%s.start_bytes %d" % (name, start_bytes[name]))
        print("%s.idle_cpu_ms %s" % (name, " ".join("%.1f" % c for c in cpu[name])))
        print("%s.peak_rss_kb %d" % (name, statistics.median(peak[name])))
        print("%s.rss_anon_kb %d" % (name, statistics.median(private[name])))
        print("%s.frame_bytes %.1f" % (name, statistics.median(written[name])))
        print("%s.frame_bytes_mean %.1f" % (name, statistics.mean(written[name])))
        print("%s.least_frame_bytes %.1f" % (name, statistics.mean(least[name])))
        print("%s.ticks %d" % (name, statistics.median(ticks[name])))
        print("%s.exit_code %d" % (name, exits[name]))


if __name__ == "__main__":
    main()
