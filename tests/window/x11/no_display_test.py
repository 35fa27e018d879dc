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
]


class NoDisplay(unittest.TestCase):
    def test_SaysSoOnStandardErrorNamingWhatWasTriedAndFails(self):
        base = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "GDK_BACKEND")}
        for case, environment, line in CASES:
            with self.subTest(case=case):
                env = {k: v for k, v in dict(base, **environment).items() if v is not None}
                result = subprocess.run([EXE], env=env, capture_output=True, text=True, timeout=30)
                self.assertNotEqual(result.returncode, 0, "no window was shown: that is no success")
                self.assertEqual(result.stderr.splitlines(), ["murkle: " + line])
                self.assertEqual(result.stdout, "")


if __name__ == "__main__":
    unittest.main()
