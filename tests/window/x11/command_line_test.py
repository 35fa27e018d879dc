"""murkle for Linux asked for its usage or its version, as a Linux user asks
any program: the answer on standard output, status 0, and no window, with a
display to open one on and without."""

import errno
import os
import subprocess
import unittest

from Xlib import X, display as xdisplay

from probe import EXE

VERSION = os.environ.get("MURKLE_VERSION", "")

# (option, what standard output must hold, whole or as its first line)
ANSWERS = [
    ("--version", "murkle %s\n" % VERSION, "whole"),
    ("--help", "Usage: murkle [--help | --version]", "first line"),
]
# (case, the environment's changes (None: unset))
DISPLAYS = [
    ("on this session's display", {}),
    ("with no display at all", {"DISPLAY": None, "WAYLAND_DISPLAY": None, "XDG_RUNTIME_DIR": None}),
]


def environment_with(changes):
    environment = dict(os.environ, **changes)
    return {k: v for k, v in environment.items() if v is not None}


class CommandLine(unittest.TestCase):
    def setUp(self):
        self.assertTrue(VERSION, "MURKLE_VERSION gives the project's version")

    def test_HelpAndVersionAnswerOnStandardOutputWithoutAWindow(self):
        # Anything that connects and makes a window (GDK makes one as it
        # opens the display) shows on the root window as it is created.
        watcher = xdisplay.Display()
        watcher.screen().root.change_attributes(event_mask=X.SubstructureNotifyMask)
        watcher.sync()
        for option, expected, how in ANSWERS:
            for case, changes in DISPLAYS:
                with self.subTest(option=option, case=case):
                    result = subprocess.run([EXE, option], env=environment_with(changes), capture_output=True,
                                            text=True, timeout=30)
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertEqual(result.stderr, "")
                    if how == "whole":
                        self.assertEqual(result.stdout, expected)
                    else:
                        self.assertEqual(result.stdout.splitlines()[0], expected)
                        for word in ("--help", "--version", "murkle(1)"):
                            self.assertIn(word, result.stdout)
                    watcher.sync()
                    created = []
                    while watcher.pending_events():
                        event = watcher.next_event()
                        if event.type == X.CreateNotify:
                            created.append(event.window.id)
                    self.assertEqual(created, [], "no window is made, nor the display opened")

    def test_AnAnswerThatCannotBeWrittenIsAFailure(self):
        for option, _, _ in ANSWERS:
            with self.subTest(option=option):
                with open("/dev/full", "w") as full:
                    result = subprocess.run([EXE, option], stdout=full, stderr=subprocess.PIPE, text=True,
                                            timeout=30)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stderr, "murkle: standard output: %s\n" % os.strerror(errno.ENOSPC))


if __name__ == "__main__":
    unittest.main()
