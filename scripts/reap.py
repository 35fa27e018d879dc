#!/usr/bin/python3
"""Runs a command, and once it has ended, ends whatever it left running.

    reap.py [--name WHO] [--strict] -- command [argument...]

This process is the command's child subreaper: whatever the command starts,
however it detaches (a daemon's double fork, a bus-activated service, a Wine
program), stays below it, so nothing can outlive the run unseen. When the
command ends, what it left gets a moment to end by itself, then SIGTERM,
then SIGKILL; each one so ended is named on stderr. The exit status is the
command's (128 + N for signal N); with --strict, a command that succeeded
but left a process running fails (status 1): a test that leaves a process.

The command runs in a process group of its own, and SIGINT, SIGTERM and
SIGHUP sent to this process are passed to the command alone, once: so a
terminal's Ctrl+C reaches it once, and the command decides what ends first.
MURKLE_REAPER_PID in the command's environment names this process, for a
command that checks what it has left behind before it ends (see
tests/window/x11/session.sh).
"""
import ctypes
import os
import signal
import subprocess
import sys
import time

PR_SET_CHILD_SUBREAPER = 36
FORWARDED = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)
# A process that ends by itself ends soon after what it served; a service
# waiting on a bus that is gone, a little later.
GRACE_SECONDS = 2.0
TERM_SECONDS = 2.0


def children():
    """This process's live children (orphans of the command land here)."""
    me = os.getpid()
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as file:
                stat = file.read()
        except OSError:
            continue
        fields = stat[stat.rindex(")") + 2:].split()
        if int(fields[1]) == me and fields[0] not in ("Z", "X"):
            found.append(int(entry))
    return found


def describe(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as file:
            command = file.read().replace(b"\0", b" ").decode(errors="replace").strip()
    except OSError:
        command = ""
    return f"{pid} {command[:160]}" if command else str(pid)


def reap_ended():
    """Collects every child that has ended; False once there are none at all."""
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return False
        if pid == 0:
            return True


def wait_for_none(seconds):
    deadline = time.monotonic() + seconds
    while reap_ended() and children():
        if time.monotonic() >= deadline:
            return False
        time.sleep(0.05)
    return True


def end_leftovers(name):
    """Ends what is left running; True if there was anything to end."""
    if wait_for_none(GRACE_SECONDS):
        return False
    # Each round signals what is left, whose own children then land here too.
    for signal_number in (signal.SIGTERM, signal.SIGKILL):
        for _ in range(20):
            left = children()
            if not left:
                return True
            for pid in left:
                print(f"{name}: ended what was left running: {describe(pid)}", file=sys.stderr)
                try:
                    os.kill(pid, signal_number)
                except ProcessLookupError:
                    pass
            if wait_for_none(TERM_SECONDS if signal_number == signal.SIGTERM else 1.0):
                return True
    return True


def main(argv):
    name = "reap"
    strict = False
    while argv[:1] in (["--name"], ["--strict"]):
        if argv[0] == "--strict":
            strict, argv = True, argv[1:]
        elif len(argv) >= 2:
            name, argv = argv[1], argv[2:]
        else:
            break
    if argv[:1] == ["--"]:
        argv = argv[1:]
    if not argv:
        print("usage: reap.py [--name WHO] [--strict] -- command [argument...]", file=sys.stderr)
        return 2
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        print(f"{name}: cannot be the subreaper: {os.strerror(ctypes.get_errno())}", file=sys.stderr)
        return 1

    command = None
    pending = []

    def forward(signal_number, _frame):
        if command is None:
            pending.append(signal_number)
        else:
            try:
                os.kill(command.pid, signal_number)
            except ProcessLookupError:
                pass

    # A signal ignored when this started (a background job of a script) stays
    # ignored, for the command too, as it would without this in between.
    for signal_number in FORWARDED:
        if signal.getsignal(signal_number) != signal.SIG_IGN:
            signal.signal(signal_number, forward)
    environment = dict(os.environ, MURKLE_REAPER_PID=str(os.getpid()))
    try:
        command = subprocess.Popen(argv, env=environment, process_group=0)
    except OSError as error:
        print(f"{name}: cannot run {argv[0]}: {error}", file=sys.stderr)
        return 127
    for signal_number in pending:
        forward(signal_number, None)

    status = None
    while status is None:
        pid, wait_status = os.waitpid(-1, 0)
        if pid == command.pid:
            status = os.waitstatus_to_exitcode(wait_status)
    # subprocess would otherwise try to collect it again.
    command.returncode = status
    for signal_number in FORWARDED:
        if signal.getsignal(signal_number) == forward:
            signal.signal(signal_number, signal.SIG_IGN)
    left = end_leftovers(name)
    status = 128 - status if status < 0 else status
    if left and strict and status == 0:
        print(f"{name}: the command left the processes above running", file=sys.stderr)
        status = 1
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
