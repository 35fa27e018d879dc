"""murkle for Linux started where there is no display to show a window on."""

import os
import subprocess
import unittest

from probe import EXE

# (what is set, the environment (None: unset), what the one line must name)
CASES = [
    ("nothing, not even a runtime folder", {"XDG_RUNTIME_DIR": None}, "ディスプレイが指定されていません"),
    ("nothing but a runtime folder", {}, "ディスプレイ wayland-0 を開けません"),
    ("an X display that is not there", {"GDK_BACKEND": "x11", "DISPLAY": ":65000"}, "ディスプレイ :65000 を開けません"),
    ("Wayland alone, named", {"GDK_BACKEND": "wayland", "WAYLAND_DISPLAY": "murkle-nowhere"},
     "ディスプレイ murkle-nowhere を開けません"),
    ("Wayland alone, its usual socket", {"GDK_BACKEND": "wayland"}, "ディスプレイ wayland-0 を開けません"),
    ("both, GDK's choice", {"WAYLAND_DISPLAY": "murkle-nowhere", "DISPLAY": ":65000"},
     "ディスプレイ murkle-nowhere、:65000 を開けません"),
    ("Wayland by a path, the runtime folder empty", {"XDG_RUNTIME_DIR": "", "WAYLAND_DISPLAY": "/nonexistent/wl"},
     "ディスプレイ /nonexistent/wl を開けません"),
    ("Broadway asked for", {"GDK_BACKEND": "broadway"}, "ディスプレイ :0 を開けません"),
    # A display is named, yet GDK tries none: the line says why.
    ("a backend GDK does not have", {"GDK_BACKEND": "nosuch", "DISPLAY": ":65000"},
     "GDK_BACKEND=nosuch に使えるバックエンドがありません"),
    ("Wayland named, no runtime folder", {"DISPLAY": "", "WAYLAND_DISPLAY": "murkle-nowhere", "XDG_RUNTIME_DIR": None},
     "XDG_RUNTIME_DIR が指定されていないため、ディスプレイ murkle-nowhere を開けません"),
    ("Wayland asked for, no runtime folder", {"GDK_BACKEND": "wayland", "XDG_RUNTIME_DIR": None},
     "XDG_RUNTIME_DIR が指定されていないため、ディスプレイ wayland-0 を開けません"),
    ("displays of kinds GDK_BACKEND leaves out", {"GDK_BACKEND": "x11", "WAYLAND_DISPLAY": "murkle-nowhere",
                                                  "BROADWAY_DISPLAY": ":7"},
     "GDK_BACKEND=x11 のため、ディスプレイ murkle-nowhere、:7 を開けません"),
]


class NoDisplay(unittest.TestCase):
    def test_SaysSoOnStandardErrorNamingWhatWasTriedAndFails(self):
        base = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "BROADWAY_DISPLAY", "GDK_BACKEND")}
        for case, environment, line in CASES:
            with self.subTest(case=case):
                env = {k: v for k, v in dict(base, **environment).items() if v is not None}
                result = subprocess.run([EXE], env=env, capture_output=True, text=True, timeout=30)
                self.assertNotEqual(result.returncode, 0, "no window was shown: that is no success")
                self.assertEqual(result.stderr.splitlines(), ["murkle: " + line])
                self.assertEqual(result.stdout, "")


if __name__ == "__main__":
    unittest.main()
