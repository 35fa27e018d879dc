"""murkle for Linux whose window another program destroys while the program
is drawing it: the drawing under way fails on the server before the program
hears that the window is gone, and those failures are no fault of the
program's. The test build has another connection destroy the windows just
as the second frame is drawn, which a program like `xdotool windowclose`
does only now and then."""

import unittest

from probe import FAULTS_EXE, ProgramTest


class DestroyedWhileDrawn(ProgramTest):
    def test_AMainWindowDestroyedWhileDrawnEndsItQuietlyAsACloseDoes(self):
        program = self.start(FAULTS_EXE, "gone-while-drawn")
        # Gone at the second frame, a second after the start: no need to see it first.
        status = program.wait_for_exit()
        said = program.process.stderr.read().decode()
        self.assertEqual(status, 0, f"what it said: {said!r}")
        self.assertEqual(said, "", "quietly")


if __name__ == "__main__":
    unittest.main()
