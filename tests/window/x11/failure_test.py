"""Test builds of the program that fail on purpose (fault_injection.cpp): each
failure reaches the user in an error box, and nothing else is lost. What every
desktop does alike is expected as behaviours.json says."""

import os
import signal
import time
import unittest

from probe import (FAULTS_EXE, ProgramTest, active_window, box_buttons, box_message, dismiss, failure_cases,
                   frame_number, message_of, renamed_copy, send_delete_window, text_of, transient_for, wait_for,
                   window_name)


class Failure(ProgramTest):
    def expect_error_box(self, program, message, expected, title=None, box=None):
        """One box: the message, the buttons and title `expected` says; returns its accessible."""
        box = box or program.wait_for_box()
        self.assertIsNotNone(box, "no error box")
        self.assertEqual(window_name(box), title or expected.text("title"))
        alert = wait_for(lambda: (program.alerts() or [None])[-1])
        self.assertIsNotNone(alert, "the box is not an alert")
        self.assertEqual(box_message(alert), message)
        self.assertEqual(box_buttons(alert), expected.list("buttons"))
        return box, alert

    def test_AFailureAtTheEntryShowsOneBoxAndNoWindow(self):
        expected = self.expected()
        for fault, _, message in failure_cases("entry"):
            with self.subTest(fault=fault):
                program = self.start(FAULTS_EXE, fault)
                box, alert = self.expect_error_box(program, message, expected)
                self.assertIsNone(program.main_window(), "the main window is never shown")
                self.assertEqual(len(program.boxes()), 1)
                dismiss(alert)
                self.assertEqual(program.wait_for_exit(), expected.number("status"))

    def test_AFailureInATickKeepsTheTextAndTheNoiseGoesOnUnderTheBox(self):
        expected = self.expected()
        three_ticks = 3 * expected.number("tick") / 1000
        for fault, following, message in failure_cases("tick"):
            with self.subTest(fault=fault):
                program = self.start_showing(FAULTS_EXE, fault)
                box = program.wait_for_box()
                # The view keeps the first frame until the tick after the failed
                # one, which a loaded machine may have shown by now, or more:
                # never the failed frame, never an empty view.
                kept = frame_number(text_of(self.view))
                self.assertTrue(kept == 1 or kept >= following, "the view keeps its text")
                box, alert = self.expect_error_box(program, message, expected, box=box)
                self.assertEqual(transient_for(box), self.window, "the box stands over the main window")
                self.assertTrue(wait_for(lambda: frame_number(text_of(self.view)) >= following),
                                "the noise goes on under the open box")
                self.assertTrue(wait_for(lambda: active_window() == box), "the box is on top")

                # While the box is open the main window cannot be closed.
                send_delete_window(self.window)
                os.kill(program.pid, signal.SIGINT)
                self.assertIsNone(program.wait_for_exit(three_ticks))
                dismiss(alert)
                self.assertTrue(wait_for(lambda: not program.boxes()))
                shown = frame_number(text_of(self.view))
                self.assertGreater(shown, following, "ticks went on while the box was open")
                self.assertTrue(wait_for(lambda: frame_number(text_of(self.view)) == shown + 1))
                self.assertTrue(program.running(), "one failure, one box")
                send_delete_window(self.window)
                self.assertEqual(program.wait_for_exit(), expected.number("status"))

    def test_ARecurringFailureStacksBoxesThatCloseNewestFirst(self):
        expected = self.expected()
        stacked = expected.number("boxes")
        least = expected.size("period")[0] / 1000
        launched = time.monotonic()
        program = self.start_showing(FAULTS_EXE, expected.text("fault"))
        # A box a tick, from the second on: the n-th box cannot be open
        # before n + 1 ticks have passed since the program was started.
        early = []

        def stacked_up():
            boxes = len(program.boxes())
            since = time.monotonic() - launched
            if boxes and (boxes + 1) * least > since and not early:
                early.append("%d boxes open %d ms after the start: more than one a tick" % (boxes, since * 1000))
            return boxes >= stacked
        self.assertTrue(wait_for(stacked_up, 10))
        self.assertEqual(early, [])
        for box in program.boxes():
            self.assertEqual(transient_for(box), self.window, "over the main window, not over each other")
        for alert in program.alerts()[:stacked]:
            self.assertEqual(box_message(alert), message_of(expected.text("like")))
        # Dismiss the newest as fast as they come, down to none.
        dismissed = 0
        for _ in range(200):
            alerts = program.alerts()
            if not alerts:
                break
            dismiss(alerts[-1])
            dismissed += 1
        self.assertEqual(program.boxes(), [])
        self.assertGreaterEqual(dismissed, stacked)
        self.assertTrue(program.running())

    def test_BoxesStackOnlyUpToABoundAndTheProgramLivesOn(self):
        expected = self.expected()
        bound = expected.number("bound")
        program = self.start(FAULTS_EXE, expected.text("fault"))
        self.assertTrue(wait_for(lambda: len(program.boxes()) >= bound, 60, 0.5))
        self.assertFalse(wait_for(lambda: len(program.boxes()) > bound, 3, 0.5))
        self.assertTrue(program.running())
        newest = program.boxes()[-1]
        dismiss(program.alerts()[-1])
        self.assertTrue(wait_for(lambda: newest not in program.boxes()))
        self.assertTrue(wait_for(lambda: len(program.boxes()) == bound, 5), "the next failure is shown again")

    def test_TheEndOfTheSessionEndsTheProgramOverAnOpenBox(self):
        for sent in (signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=sent.name):
                program = self.start_showing(FAULTS_EXE, "text-always")
                self.assertTrue(wait_for(lambda: len(program.boxes()) >= 2, 10))
                os.kill(program.pid, sent)
                self.assertEqual(program.wait_for_exit(), 0)

    def test_TheBoxIsTitledAfterTheExecutablesName(self):
        expected = self.expected()
        name, fault = expected.text("copy"), expected.text("fault")
        program = self.start(renamed_copy(self, FAULTS_EXE, name), fault)
        _, alert = self.expect_error_box(program, message_of(fault), expected, name)
        dismiss(alert)
        self.assertEqual(program.wait_for_exit(), expected.number("status"))

    def test_AViewDestroyedUnderItsFormIsMadeAgainOnTheNextTick(self):
        expected = self.expected()
        program = self.start_showing(FAULTS_EXE, expected.text("fault"))
        # The test build destroys the view just before the second tick; that
        # tick makes it again and shows its frame. The old view only ever
        # showed the first, and walking the accessibility tree on a loaded
        # machine may take a tick: any later frame is the new view's too.
        again = wait_for(
            lambda: (lambda v: v if v is not None and frame_number(text_of(v)) >= 2 else None)(program.view()))
        self.assertIsNotNone(again, "no view again")
        shown = frame_number(text_of(again))
        self.assertTrue(wait_for(lambda: frame_number(text_of(again)) == shown + 1), "the noise goes on")
        extents = again.queryComponent().getExtents(0)
        self.assertEqual((extents.width, extents.height), expected.size("client"), "made from its stored properties")
        self.assertEqual(program.boxes(), [], "no failure to report")
        send_delete_window(self.window)
        self.assertEqual(program.wait_for_exit(), expected.number("status"))


if __name__ == "__main__":
    unittest.main()
