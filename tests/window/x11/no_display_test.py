"""murkle for Linux started where there is no display to show a window on."""

import os
import subprocess
import unittest

from probe import EXE


class NoDisplay(unittest.TestCase):
    def test_SaysSoOnStandardErrorAndFails(self):
        environment = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        result = subprocess.run([EXE], env=environment, capture_output=True, text=True, timeout=30)
        self.assertNotEqual(result.returncode, 0, "no window was shown: that is no success")
        lines = result.stderr.splitlines()
        self.assertEqual(len(lines), 1, result.stderr)
        self.assertTrue(lines[0].startswith("murkle: "), lines[0])
        self.assertIn("ディスプレイ", lines[0])
        self.assertEqual(result.stdout, "")


if __name__ == "__main__":
    unittest.main()
