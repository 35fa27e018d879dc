"""murkle for Linux on Wayland (wayland_session.sh: weston, headless), seen
from outside through AT-SPI alone: Wayland lets no other program see or
move a window, so geometry is not tested here beyond the view's own size,
and the window is closed by its own close button, as a user closes it."""

import os
import signal
import unittest

import pyatspi

from probe import (FAULTS_EXE, FRAMES, ProgramTest, dismiss, failure_cases, find_all, frame_number,
                   text_of, wait_for)


def press_close(program):
    """The close button of the window's title bar, which GTK draws itself here."""
    frame = wait_for(lambda: next((c for c in program.accessible() if c is not None and
                                   c.getRole() == pyatspi.ROLE_FRAME), None))
    for button in find_all(frame, pyatspi.ROLE_PUSH_BUTTON):
        if button.name == "Close":
            button.queryAction().doAction(0)
            return
    raise AssertionError("the window has no close button")


class Wayland(ProgramTest):
    def start_on_wayland(self, exe=None, fault=None):
        program = self.start(exe, fault)
        self.view = program.view()
        self.assertIsNotNone(self.view, "no text view")
        return program

    def test_ShowsItsWindowAndTheFramesInOrderFromTheFirst(self):
        program = self.start_on_wayland()
        frame = next(c for c in program.accessible() if c is not None and c.getRole() == pyatspi.ROLE_FRAME)
        self.assertEqual(frame.name, "murkle")
        extents = self.view.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
        self.assertEqual((extents.width, extents.height), (320, 240))
        text = text_of(self.view) or self.next_text("")
        for number in range(1, 5):
            self.assertEqual(frame_number(text), number)
            if number < 4:
                text = self.next_text(text)
        self.assertEqual(len(text), 660)

    def test_TypingEditsTheViewUntilTheNextTickSweepsItAway(self):
        self.start_on_wayland()
        text = self.next_text("")
        frame = frame_number(text)
        self.assertGreater(frame, 0, "not a frame of the sequence")
        # As an on-screen keyboard or another assistive program types: all
        # at once, so a tick comes before it or after it, and the text goes
        # in at the start of this frame or of the next.
        self.view.queryEditableText().insertText(0, "ab\n", 3)
        over_this, over_next = "ab\n" + text, "ab\n" + FRAMES[frame]
        seen = wait_for(lambda: (lambda t: t if t in (over_this, over_next) else None)(text_of(self.view)))
        self.assertIsNotNone(seen, "the typing never showed over frame %d or the next" % frame)
        following = FRAMES[frame] if seen == over_this else FRAMES[frame + 1]
        self.assertEqual(self.next_text(seen), following, "the next tick replaces everything")

    def test_ABoxIsModalHoldsOffTheCloseAndTheNoiseGoesOnUnderIt(self):
        _, following, message = next(case for case in failure_cases("tick") if case[0] == "text-once")
        program = self.start_on_wayland(FAULTS_EXE, "text-once")
        alert = wait_for(lambda: (program.alerts() or [None])[-1], 10)
        self.assertIsNotNone(alert, "no error box")
        labels = [label.queryText().getText(0, -1) for label in find_all(alert, pyatspi.ROLE_LABEL)]
        self.assertIn(message, labels)
        self.assertIn("murkle_faults", labels, "the title, in the title bar GTK draws")
        self.assertTrue(alert.getState().contains(pyatspi.STATE_MODAL))
        self.assertTrue(wait_for(lambda: text_of(self.view) == FRAMES[following - 1]), "the noise goes on")
        press_close(program)
        self.assertIsNone(program.wait_for_exit(1.0), "the open box holds the close off")
        dismiss(alert)
        self.assertTrue(wait_for(lambda: not program.alerts()))
        press_close(program)
        self.assertEqual(program.wait_for_exit(), 0)

    def test_TheCloseButtonAndSigtermEndTheProgramWithZero(self):
        for how in ("close button", "SIGTERM"):
            with self.subTest(how=how):
                program = self.start_on_wayland()
                self.next_text("")
                if how == "SIGTERM":
                    os.kill(program.pid, signal.SIGTERM)
                else:
                    press_close(program)
                self.assertEqual(program.wait_for_exit(), 0)

    def test_TheCompositorGoingAwayIsSaidInOneLineAndFails(self):
        program = self.start_on_wayland()
        self.next_text("")
        os.kill(int(os.environ["MURKLE_DISPLAY_SERVER_PID"]), signal.SIGTERM)
        status = program.wait_for_exit()
        self.assertIsNotNone(status)
        self.assertNotEqual(status, 0)
        # Weston's headless backend has no seat, of which GTK complains at start.
        lines = [line for line in program.process.stderr.read().decode().splitlines()
                 if line and "gdk_seat_get_keyboard: assertion" not in line]
        self.assertEqual(lines, ["murkle: ディスプレイ %s との接続が切れました" % os.environ["WAYLAND_DISPLAY"]])


if __name__ == "__main__":
    unittest.main()
