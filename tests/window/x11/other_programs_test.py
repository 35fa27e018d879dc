"""What other programs can do to murkle for Linux that Windows does not let
them: destroy its windows (XDestroyWindow, as `xdotool windowclose` does),
and take the display away."""

import os
import unittest

from probe import FAULTS_EXE, ProgramTest, run, send_delete_window, wait_for, window_name

# (case, fault of the test build, boxes open when it happens)
CASES = [("no box", "", 0), ("boxes open", "text-always", 2)]


class OtherPrograms(ProgramTest):
    def start_with_boxes(self, fault, boxes):
        program = self.start_showing(FAULTS_EXE, fault or None)
        self.assertTrue(wait_for(lambda: len(program.boxes()) >= boxes, 10), "the boxes")
        return program

    def test_AMainWindowDestroyedByAnotherProgramEndsItQuietlyAsACloseDoes(self):
        for case, fault, boxes in CASES:
            with self.subTest(case=case):
                program = self.start_with_boxes(fault, boxes)
                run("xdotool", "windowclose", str(self.window))
                status = program.wait_for_exit()
                said = program.process.stderr.read().decode()
                self.assertEqual(status, 0, f"what it said: {said!r}")
                self.assertEqual(said, "", "quietly")

    def test_ABoxDestroyedByAnotherProgramIsAsOneDismissed(self):
        program = self.start_with_boxes("text-once", 1)
        box = program.boxes()[-1]
        self.assertEqual(window_name(box), "murkle_faults")
        run("xdotool", "windowclose", str(box))
        self.assertTrue(wait_for(lambda: not program.boxes()), "the box is gone")
        self.assertTrue(program.running())
        # The main window takes a close again, as once a box is answered.
        send_delete_window(self.window)
        self.assertEqual(program.wait_for_exit(), 0)
        self.assertEqual(program.process.stderr.read().decode(), "")

    def test_TheDisplayGoingAwayIsSaidInOneLineAndFails(self):
        # Last: the display of this session goes with it.
        server = int(os.environ["MURKLE_DISPLAY_SERVER_PID"])
        programs = [(case, self.start_with_boxes(fault, boxes)) for case, fault, boxes in CASES]
        os.kill(server, 15)
        for case, program in programs:
            with self.subTest(case=case):
                status = program.wait_for_exit()
                self.assertIsNotNone(status, "the program ends")
                self.assertNotEqual(status, 0, "a lost display is no success")
                lines = program.process.stderr.read().decode().splitlines()
                self.assertEqual(lines, ["murkle_faults: ディスプレイ %s との接続が切れました" % os.environ["DISPLAY"]])


if __name__ == "__main__":
    unittest.main()
