"""What a running GTK program of murkle's kind costs, measured from outside on
a desktop of its own (tests/window/x11/session.sh): the time from process
start to a visible window and to the first frame in its view (medians over
several launches), the CPU time over a stretch left untouched, and resident
memory after a number of ticks. Prints one `key value` line per figure.

    measure_linux.py EXE [--launches N] [--idle-seconds S] [--ticks T]

Ticks are counted by matching the view's text against the frames of an
unseeded rand(), which both murkle and the floor draw from."""

import argparse
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "window", "x11"))
from probe import FRAMES, expected_frames, find, send_delete_window, text_of  # noqa: E402

import pyatspi  # noqa: E402
from Xlib import X, display as xdisplay  # noqa: E402

TICK_SECONDS = 0.5

x = xdisplay.Display()
NET_WM_PID = x.intern_atom("_NET_WM_PID")


def visible_window(pid):
    """A viewable top-level window of `pid` (GTK names its pid on every one), or None."""
    for child in x.screen().root.query_tree().children:
        for window in [child] + list(child.query_tree().children):
            prop = window.get_full_property(NET_WM_PID, X.AnyPropertyType)
            if prop and prop.value[0] == pid and window.get_attributes().map_state == X.IsViewable:
                return window
    return None


def view_of(pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return find(app, pyatspi.ROLE_TEXT)
    return None


def proc_status(pid):
    figures = {}
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            key, _, value = line.partition(":")
            if key in ("VmRSS", "RssAnon"):
                figures[key] = int(value.split()[0])
    return figures


def cpu_ms(pid):
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    ticks = int(fields[11]) + int(fields[12])  # utime + stime
    return ticks * 1000 / os.sysconf("SC_CLK_TCK")


def launch(exe):
    start = time.monotonic()
    process = subprocess.Popen([exe], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    window = None
    while window is None:
        window = visible_window(process.pid)
        if window is None:
            time.sleep(0.002)
    visible = time.monotonic() - start
    view = None
    while view is None:
        view = view_of(process.pid)
    while not text_of(view):
        time.sleep(0.002)
    first = time.monotonic() - start
    return process, window, view, visible * 1000, first * 1000


def close(process, window):
    send_delete_window(window.id)
    try:
        return process.wait(10)
    except subprocess.TimeoutExpired:
        process.kill()
        return process.wait()


def tick_of(view, frames):
    try:
        return frames.index(text_of(view)) + 1
    except ValueError:
        return 0


def wait_for_tick(view, frames, tick):
    while tick_of(view, frames) < tick:
        time.sleep(0.05)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("exe")
    parser.add_argument("--launches", type=int, default=5)
    parser.add_argument("--idle-seconds", type=int, default=60)
    parser.add_argument("--ticks", type=int, default=120)
    args = parser.parse_args()

    visible, first = [], []
    for _ in range(args.launches):
        process, window, view, v, f = launch(args.exe)
        visible.append(v)
        first.append(f)
        close(process, window)
    print("visible_ms %.1f" % statistics.median(visible))
    print("first_frame_ms %.1f" % statistics.median(first))

    frames = FRAMES if args.ticks <= len(FRAMES) else expected_frames(args.ticks + 5)
    process, window, view, _, _ = launch(args.exe)
    wait_for_tick(view, frames, 1)
    cpu_start, idle_start = cpu_ms(process.pid), time.monotonic()
    # Untouched from here on: the view is not asked for its text (which the
    # program answers, at a cost, over the accessibility bus) until the
    # stretch is over; the early sample is taken by the clock, midway
    # between ticks 20 and 21.
    time.sleep(max(0.0, idle_start + 19.5 * TICK_SECONDS - time.monotonic()))
    early = proc_status(process.pid)
    time.sleep(max(0.0, args.idle_seconds - (time.monotonic() - idle_start)))
    print("idle_cpu_ms %.0f" % (cpu_ms(process.pid) - cpu_start))
    wait_for_tick(view, frames, args.ticks)
    late = proc_status(process.pid)
    print("ticks_early 20")
    print("ticks_late %d" % args.ticks)
    print("rss_kb_early %d" % early["VmRSS"])
    print("rss_kb_late %d" % late["VmRSS"])
    print("rss_anon_kb_early %d" % early["RssAnon"])
    print("rss_anon_kb_late %d" % late["RssAnon"])
    print("exit_code %d" % close(process, window))


if __name__ == "__main__":
    main()
