"""murkle-term started where there is no terminal to show its window in."""

import os
import shlex
import subprocess
import unittest

from probe import BOUND, EXE, ProgramTest, plain


class NoTerminal(ProgramTest):
    def test_WithoutATerminalItSaysWhatIsMissingOnStandardErrorAndFails(self):
        name = os.path.basename(EXE)
        # Started from a pipe: neither standard input nor output is a terminal.
        result = subprocess.run([EXE], stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=30,
                                env=dict(os.environ, TERM="xterm-256color", LC_ALL="C.UTF-8"))
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr.splitlines(), [name + ": 標準入力が端末ではありません"])
        self.assertEqual(result.stdout, "")
        # In a terminal, what is wrong: (case, how the program is started there, the one line it prints)
        exe = shlex.quote(EXE)
        cases = (
            ("output not a terminal", exe + " >/dev/null", "標準出力が端末ではありません"),
            ("TERM unset", "env -u TERM " + exe, "端末の種類が指定されていません (TERM)"),
            ("TERM empty", "TERM= " + exe, "端末の種類が指定されていません (TERM)"),
            ("TERM unknown", "TERM=murkle-nonesuch " + exe, "端末の種類 murkle-nonesuch を開けません"),
        )
        for case, command, line in cases:
            with self.subTest(case=case):
                terminal = self.start("/bin/sh", arguments=("-c", command + "; echo status=$?"))
                self.assertIsNotNone(terminal.status(BOUND))
                lines = [plain(text).rstrip() for text in terminal.text(history=True) if text.strip()]
                self.assertIn("status=1", lines, "\n".join(lines))
                at = lines.index("status=1")
                self.assertEqual(lines[:at], [name + ": " + line], "one line, and nothing drawn")
                self.assertEqual(terminal.display("#{alternate_on}"), "0")
                terminal.close()


if __name__ == "__main__":
    unittest.main()
