"""Test builds of murkle-term that fail on purpose (fault_injection.cpp): each
failure reaches the user in an error box over the window, and nothing else
is lost. What every desktop does alike is expected as behaviours.json
says."""

import os
import signal
import time
import unittest

from probe import (AS_FOUND, BOUND, FAULTS_EXE, ProgramTest, find_box, find_window, failure_cases, message_of,
                   renamed_copy, wait_for)

# The ways a box is dismissed, taken in turn.
DISMISSALS = ("Enter", "Space", "Escape", "click")


def outside(lines, window):
    """What the screen shows outside `window`'s frame."""
    return "".join(c for row, line in enumerate(lines) for column, c in enumerate(line)
                   if not (window.top <= row < window.top + window.height
                           and window.left <= column < window.left + window.width))


def dismiss(terminal, box, how="Enter"):
    if how == "click":
        terminal.click(*box.ok)
    else:
        terminal.keys(how)


class Failure(ProgramTest):
    def wait_for_box(self, terminal, caption="murkle_faults", count=None):
        def found():
            box = find_box(terminal.text(), caption)
            return box if box and (count is None or box.count == count) else None
        box = wait_for(found, BOUND)
        self.assertIsNotNone(box, "no box:\n" + "\n".join(terminal.text()))
        return box

    def expect_box(self, terminal, message, expected, caption=None):
        box = self.wait_for_box(terminal, caption or expected.text("title"))
        # The message as the user reads it: the box wraps it, and each row
        # ends in the box's padding.
        self.assertEqual(box.message.replace(" ", ""), message.replace(" ", ""))
        self.assertEqual(box.buttons, expected.list("buttons"))
        mark = terminal.cells()[box.mark_row][box.mark_column]
        self.assertEqual(mark.char, "✖")
        self.assertEqual(mark.fg, ("256", 196), "the error mark is red")
        return box

    def test_AFailureAtTheEntryShowsOneBoxAndNoWindow(self):
        expected = self.expected()
        for index, (fault, _, message) in enumerate(failure_cases("entry")):
            how = DISMISSALS[index % len(DISMISSALS)]
            with self.subTest(fault=fault, dismissed=how):
                terminal = self.start(FAULTS_EXE, fault)
                box = self.expect_box(terminal, message, expected)
                self.assertEqual(box.count, 1, "one box")
                self.assertIsNone(find_window(terminal.text()), "the main window is never shown")
                self.assertLessEqual(abs(box.left + box.width / 2 - 80 / 2), 1, "centred in the terminal")
                self.assertLessEqual(abs(box.top + box.height / 2 - 24 / 2), 1, "centred in the terminal")
                dismiss(terminal, box, how)
                self.assertEqual(terminal.status(), expected.number("status"))
                self.assertLeftAsFound(terminal)
                terminal.close()

    def test_AFailureInATickKeepsTheTextAndTheNoiseGoesOnUnderTheBox(self):
        expected = self.expected()
        tick = expected.number("tick") / 1000
        for index, (fault, following, message) in enumerate(failure_cases("tick")):
            how = DISMISSALS[index % len(DISMISSALS)]
            with self.subTest(fault=fault, dismissed=how):
                terminal = self.start_showing(FAULTS_EXE, fault)
                window = self.window
                box = self.expect_box(terminal, message, expected)
                # Centred over the window.
                self.assertEqual(box.left + box.width // 2, window.left + window.width // 2)
                # The view's rows above the box: the first frame kept, or a later one.
                above = list(range(box.top - window.client_top))
                kept = self.shown_frame(terminal, above)
                self.assertTrue(kept == 1 or kept >= following, "the view keeps its text")
                self.assertTrue(wait_for(lambda: self.shown_frame(terminal, above) >= following, BOUND),
                                "the noise goes on under the open box")
                # While the box is open the main window cannot be closed.
                terminal.click(*window.close_button())
                terminal.keys("C-q")
                os.kill(terminal.pid, signal.SIGINT)
                self.assertIsNone(terminal.status(3 * tick))
                self.assertIsNotNone(find_box(terminal.text(), expected.text("title")))
                dismiss(terminal, box, how)
                self.assertTrue(wait_for(lambda: find_box(terminal.text(), expected.text("title")) is None))
                # Nothing of the box is left: the window whole, and around it the screen blank.
                lines = terminal.text()
                whole = find_window(lines)
                self.assertEqual((whole.width, whole.height), (window.width, window.height), "\n".join(lines))
                self.assertEqual(outside(lines, whole).strip(), "", "\n".join(lines))
                shown = wait_for(lambda: self.shown_frame(terminal))
                self.assertGreater(shown, following, "ticks went on while the box was open")
                self.assertTrue(wait_for(lambda: self.shown_frame(terminal) > shown, BOUND))
                self.assertIsNone(terminal.status(0), "one failure, one box")
                terminal.click(*window.close_button())
                self.assertEqual(terminal.status(), expected.number("status"))
                self.assertLeftAsFound(terminal)
                terminal.close()

    def test_ARecurringFailureStacksBoxesThatCloseNewestFirst(self):
        expected = self.expected()
        stacked = expected.number("boxes")
        terminal = self.start_showing(FAULTS_EXE, expected.text("fault"))
        box = self.wait_for_box(terminal, count=stacked)
        self.assertEqual(box.message.replace(" ", ""), message_of(expected.text("like")).replace(" ", ""))
        # Dismiss the newest as fast as they come, down to none.
        for _ in range(200):
            box = find_box(terminal.text(), "murkle_faults")
            if box is None:
                break
            terminal.keys("Enter")
            wait_for(lambda: (lambda b: b is None or b.count != box.count)(find_box(terminal.text(), "murkle_faults")),
                     2, 0.01)
        self.assertIsNone(find_box(terminal.text(), "murkle_faults"))
        self.assertIsNone(terminal.status(0), "the program lives on")

    def test_BoxesStackOnlyUpToABoundAndTheProgramLivesOn(self):
        expected = self.expected()
        bound = expected.number("bound")
        terminal = self.start(FAULTS_EXE, expected.text("fault"))
        self.wait_for_box(terminal, count=bound)
        end = time.monotonic() + 3 * 0.5
        while time.monotonic() < end:  # three ticks more: the test's subject, not a wait for the program
            self.assertEqual(find_box(terminal.text(), "murkle_faults").count, bound)
            time.sleep(0.1)
        self.assertIsNone(terminal.status(0))
        terminal.keys("Enter")
        self.wait_for_box(terminal, count=bound)
        self.assertIsNone(terminal.status(0), "the program lives on")

    def test_TheEndOfTheSessionEndsTheProgramOverAnOpenBox(self):
        for sent in (signal.SIGTERM, signal.SIGHUP, "SIGINT twice"):
            with self.subTest(signal=str(sent)):
                terminal = self.start_showing(FAULTS_EXE, "text-always")
                self.wait_for_box(terminal, count=2)
                if sent == "SIGINT twice":
                    os.kill(terminal.pid, signal.SIGINT)
                    self.assertIsNone(terminal.status(1.0), "a first one is held while a box is open")
                    os.kill(terminal.pid, signal.SIGINT)
                else:
                    os.kill(terminal.pid, sent)
                self.assertEqual(terminal.status(), 0)
                self.assertEqual(terminal.modes(), AS_FOUND)
                terminal.close()

    def test_TheBoxIsTitledAfterTheExecutablesName(self):
        expected = self.expected()
        name, fault = expected.text("copy"), expected.text("fault")
        terminal = self.start(renamed_copy(self, FAULTS_EXE, name), fault)
        box = self.expect_box(terminal, message_of(fault), expected, name)
        dismiss(terminal, box, "click")
        self.assertEqual(terminal.status(), expected.number("status"))

    def test_AViewDestroyedUnderItsFormIsMadeAgainOnTheNextTick(self):
        expected = self.expected()
        terminal = self.start_showing(FAULTS_EXE, expected.text("fault"))
        # Destroyed just before the second tick, which makes it again and shows its frame.
        again = wait_for(lambda: self.shown_frame(terminal) >= 2, BOUND)
        self.assertTrue(again, "no view again:\n" + "\n".join(terminal.text()))
        shown = self.shown_frame(terminal)
        self.assertTrue(wait_for(lambda: self.shown_frame(terminal) > shown, BOUND), "the noise goes on")
        window = find_window(terminal.text())
        width, height = expected.size("client")
        self.assertEqual((window.columns, window.rows), (width // 10, height // 20), "made from its stored properties")
        self.assertIsNone(find_box(terminal.text(), "murkle_faults"), "no failure to report")
        terminal.click(*window.close_button())
        self.assertEqual(terminal.status(), expected.number("status"))


if __name__ == "__main__":
    unittest.main()
