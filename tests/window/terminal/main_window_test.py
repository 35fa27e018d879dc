"""murkle-term's window in a terminal of its own, probed from outside."""

import os
import signal
import time
import unittest

from probe import (AS_FOUND, BOUND, CELL, FRAME, FRAMES, ProgramTest, find_window, plain, view_rows, wait_for)


def nearest_of_256(rgb):
    """The nearest colour of xterm's 256: its cube of six levels and its 24 greys."""
    levels = (0, 95, 135, 175, 215, 255)
    palette = {16 + 36 * r + 6 * g + b: (levels[r], levels[g], levels[b])
               for r in range(6) for g in range(6) for b in range(6)}
    palette.update({232 + i: (8 + 10 * i,) * 3 for i in range(24)})
    return min(palette, key=lambda n: (sum((a - b) ** 2 for a, b in zip(palette[n], rgb)), n))


def of_16(rgb):
    """The nearest of the 16 ANSI colours: a bright one where a component is full."""
    basic = (rgb[0] >= 128) | (rgb[1] >= 128) << 1 | (rgb[2] >= 128) << 2
    return basic + 8 if basic and max(rgb) > 191 else basic


class MainWindow(ProgramTest):
    def test_HasTheCaptionSizeAndFrameOfAFixedWindow(self):
        expected = self.expected()
        width, height = expected.size("client")
        columns, rows = width // CELL[0], height // CELL[1]
        for locale, corners in (("C.UTF-8", "┌┐└┘"), ("C", "++++")):
            with self.subTest(locale=locale):
                terminal = self.start_showing(locale=locale)
                window = self.window
                self.assertEqual((window.columns, window.rows), (columns, rows), "the client area in cells")
                self.assertEqual((window.width, window.height), (columns + FRAME[0], rows + FRAME[1]))
                lines = terminal.text()
                top, bottom = lines[window.top], lines[window.top + window.height - 1]
                right = window.left + window.width - 1
                self.assertEqual(top[window.left] + top[right] + bottom[window.left] + bottom[right], corners)
                caption_row = lines[window.top + 1][window.left + 1:right]
                self.assertTrue(caption_row.startswith(expected.text("caption") + " "), caption_row)
                maximise = "[□]" if locale == "C.UTF-8" else "[^]"
                self.assertTrue(caption_row.endswith("[_]" + maximise + "[X]"), caption_row)
                # The maximise button shows disabled, the others not.
                cells = terminal.cells()[window.top + 1]
                column, row = window.maximise_button()
                self.assertTrue(cells[column + 1].dim, "maximise is disabled")
                self.assertFalse(cells[window.close_button()[0] + 1].dim)
                # A click on it changes nothing.
                before = find_window(terminal.text())
                terminal.click(column + 1, row)
                after = wait_for(lambda: find_window(terminal.text()))
                self.assertEqual((after.width, after.height), (before.width, before.height))

    def test_OpensCentredInTheTerminalAndIsCentredAgainWhenItIsResized(self):
        self.expected("MainWindow.OpensCentredOnThePrimaryScreen")
        terminal = self.start_showing()
        for width, height in ((80, 24), (101, 31), (34, 16), (60, 20)):
            with self.subTest(terminal="%dx%d" % (width, height)):
                terminal.resize(width, height)
                centred = lambda w: w and (w.left, w.top) == ((width - w.width) // 2, (height - w.height) // 2)
                window = wait_for(lambda: (lambda w: w if centred(w) else None)(find_window(terminal.text())))
                self.assertIsNotNone(window, "\n".join(terminal.text()))
                self.assertEqual((window.columns, window.rows), (32, 12))

    def test_ATerminalTooSmallShowsWhatFitsAndSaysSoOnOneLine(self):
        terminal = self.start_showing()
        for width, height, locale in ((30, 10, "C.UTF-8"), (80, 12, "C.UTF-8"), (20, 24, "C")):
            with self.subTest(terminal="%dx%d" % (width, height), locale=locale):
                terminal.close()
                terminal = self.start(width=width, height=height, locale=locale)
                note = "小さすぎます (34×16)" if locale != "C" else "too small (34x16)"
                said = wait_for(lambda: plain(terminal.text()[-1]).rstrip() == note, BOUND)
                self.assertTrue(said, "\n".join(terminal.text()))
                notes = [line for line in terminal.text() if "34" in line]
                self.assertEqual(len(notes), 1, "one line says so")
                # What fits shows, and the noise goes on in it.
                lines = terminal.text()
                first_drawn = next(line for line in lines if line.strip())
                self.assertTrue(first_drawn.lstrip().startswith("┌" if locale != "C" else "+"), first_drawn)
                first = lines[3:height - 1]
                self.assertTrue(wait_for(lambda: terminal.text()[3:height - 1] != first, BOUND), "the noise goes on")
                # Grown, the window comes back whole, and the note goes.
                terminal.resize(80, 24)
                window = wait_for(lambda: (lambda w: w if w and w.height == 16 else None)(find_window(terminal.text())))
                self.assertIsNotNone(window, "\n".join(terminal.text()))
                self.assertFalse(any("34" in line for line in terminal.text()[window.top + window.height:]))

    def test_MinimiseFoldsToTheCaptionRowAndTheTicksGoOn(self):
        self.expected("MainWindow.KeepsTickingWhileMinimisedAndIsNotCentredAgain")
        terminal = self.start_showing()
        window = self.window
        shown = wait_for(lambda: self.shown_frame(terminal))
        terminal.click(*window.minimise_button())
        folded = wait_for(lambda: (lambda w: w if w and w.height == 3 else None)(find_window(terminal.text())))
        self.assertIsNotNone(folded, "folded to the caption row:\n" + "\n".join(terminal.text()))
        self.assertEqual((folded.left, folded.top), (window.left, window.top), "the caption row stays where it was")
        time.sleep(3 * 0.5)  # three ticks while folded: the test's subject, not a wait for the program
        terminal.click(*folded.minimise_button())
        self.assertTrue(wait_for(lambda: (lambda w: w and w.height == window.height)(find_window(terminal.text()))))
        self.assertGreater(wait_for(lambda: self.shown_frame(terminal)), shown + 2, "the ticks went on")

    def test_ShowsTheGeneratorsFramesInOrderEveryTick(self):
        expected = self.expected("MainWindow.ShowsTheGeneratorsFramesInOrderEveryTick")
        fixed = self.expected("MainWindow.SetsTheViewInAFixedPitchFaceShowingAtMostTwelveLines")
        self.expected("Display.TheViewsGlyphsAllHaveTheSameAdvance")
        count, columns = expected.number("frames"), expected.number("columns")
        terminal = self.start_showing()
        seen = []  # (frame, when first seen)
        end = time.monotonic() + BOUND
        while len(seen) < count + 1 and time.monotonic() < end:
            number = self.shown_frame(terminal)
            if number and (not seen or seen[-1][0] != number):
                seen.append((number, time.monotonic()))
            time.sleep(0.02)
        numbers = [number for number, _ in seen]
        self.assertEqual(numbers, list(range(numbers[0], numbers[0] + len(numbers))), "every frame, in order")
        self.assertGreaterEqual(len(numbers), count)
        # The view is twelve lines of the frame's twenty, each its 32 glyphs,
        # unwrapped: the frame's border follows the 32nd.
        lines = terminal.text()
        window = find_window(lines)
        self.assertEqual(window.rows, fixed.number("lines"))
        for row in range(window.rows):
            self.assertEqual(lines[window.client_top + row][window.client_left + columns], "│")
        self.assertEqual(lines[window.client_top + window.rows][window.left], "└", "no thirteenth line")
        # A tick every half second: the average period over the frames seen
        # after the first, which a loaded machine lengthens and never shortens.
        least, most = (n / 1000 for n in expected.size("period"))
        period = (seen[-1][1] - seen[1][1]) / (len(seen) - 2)
        self.assertGreaterEqual(period, least, "ticks %.3f s apart" % period)
        self.assertLess(period, most, "ticks %.3f s apart" % period)

    def test_TypingEditsTheViewUntilTheNextTickSweepsItAway(self):
        typed = self.expected().text("typed")
        terminal = self.start_showing()
        for _ in range(10):  # a tick may come between typing and looking; then again
            number = wait_for(lambda: self.shown_frame(terminal))
            # Just after a tick: the most time before the next.
            self.assertTrue(wait_for(lambda: self.shown_frame(terminal) == number + 1, BOUND))
            terminal.type(typed)
            first = FRAMES[number][0]
            edited = (typed + first)[:32]
            window = self.window
            wait_for(lambda: view_rows(terminal.text(), window, [0])[0] in (edited, FRAMES[number + 1][0]))
            if view_rows(terminal.text(), window, [0])[0] != edited:
                continue
            self.assertEqual(self.shown_frame(terminal, list(range(1, 12))), number + 1, "the other lines as they were")
            # The next tick's frame, or a later one where the machine was slow to look.
            self.assertTrue(wait_for(lambda: (self.shown_frame(terminal) or 0) >= number + 2, BOUND),
                            "the tick sweeps it away")
            return
        self.fail("every try, a tick came before the typing showed")

    def test_TheViewHasTheFocus(self):
        self.expected()
        terminal = self.start_showing()
        window = self.window
        self.assertEqual(terminal.display("#{cursor_flag}"), "1", "the cursor shows")
        self.assertEqual(terminal.display("#{cursor_x},#{cursor_y}"), "%d,%d" % (window.client_left, window.client_top),
                         "at the start of the view")

    def test_PaintsOnlyAquaOnBlack(self):
        expected = self.expected()
        background, text = expected.colour("background"), expected.colour("text")
        cases = (
            # ncurses gives the direct colours below 8 as the terminal's
            # eight: black is the terminal's black.
            ("xterm-direct", ("rgb", text), ("16", 0) if background == (0, 0, 0) else ("rgb", background), False),
            ("xterm-256color", ("256", nearest_of_256(text)), ("256", nearest_of_256(background)), False),
            ("xterm-16color", ("16", of_16(text)), ("16", of_16(background)), False),
            ("xterm", ("16", of_16(text) % 8), ("16", of_16(background) % 8), True),
            ("vt100", None, None, False),
        )
        for term, fg, bg, bold in cases:
            with self.subTest(term=term):
                terminal = self.start_showing(term=term)
                window = self.window
                cells = terminal.cells()
                for row in range(window.rows):
                    for column in range(window.columns):
                        cell = cells[window.client_top + row][window.client_left + column]
                        # A space shows no colour of its own: its background alone.
                        colours = (cell.fg if cell.char != " " else fg, cell.bg)
                        self.assertEqual(colours, (fg, bg), "row %d column %d" % (row, column))
                        if cell.char != " ":
                            self.assertEqual(cell.bold, bold, "bright cyan of 8 is bold cyan")
                        self.assertFalse(cell.reverse)
                terminal.close()

    def test_TheCloseButtonEndsTheProgramWithZero(self):
        expected = self.expected()
        terminal = self.start_showing()
        terminal.click(*self.window.close_button())
        self.assertEqual(terminal.status(), expected.number("status"))
        self.assertLeftAsFound(terminal)

    def test_TheKeyAndTheSignalsThatEndItEndItWithZero(self):
        expected = self.expected("MainWindow.ClosingEndsTheProgramWithZero")
        for how in ("C-q", signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            with self.subTest(how=str(how)):
                terminal = self.start_showing()
                if how == "C-q":
                    terminal.keys("C-q")
                else:
                    os.kill(terminal.pid, how)
                self.assertEqual(terminal.status(), expected.number("status"))
                self.assertLeftAsFound(terminal)
                terminal.close()

    def test_CtrlZSuspendsWithTheTerminalRestoredAndFgRedraws(self):
        terminal = self.start(shell=True)
        self.assertTrue(wait_for(lambda: terminal.text()[0].strip(), BOUND), "the shell's prompt")
        terminal.type(terminal.program_command)
        terminal.keys("Enter")
        self.assertTrue(wait_for(lambda: find_window(terminal.text()), BOUND))
        terminal.keys("C-z")
        self.assertTrue(wait_for(lambda: terminal.modes() == dict(AS_FOUND, alternate_on="0"), BOUND),
                        "suspended, the terminal is the shell's: %s" % terminal.modes())
        self.assertTrue(wait_for(lambda: any("Stopped" in line for line in terminal.text())), "\n".join(terminal.text()))
        terminal.type("fg")
        terminal.keys("Enter")
        window = wait_for(lambda: find_window(terminal.text()), BOUND)
        self.assertIsNotNone(window, "fg draws the window again")
        self.assertEqual(terminal.display("#{alternate_on}"), "1")
        self.window = window
        number = wait_for(lambda: self.shown_frame(terminal), BOUND)
        self.assertTrue(wait_for(lambda: self.shown_frame(terminal) > number, BOUND), "and the noise goes on")
        terminal.keys("C-q")
        self.assertTrue(wait_for(lambda: terminal.display("#{alternate_on}") == "0", BOUND))
        # What fg gives the shell: the program's status.
        terminal.type("echo murkle-ended=$?")
        terminal.keys("Enter")
        self.assertTrue(wait_for(lambda: any("murkle-ended=0" in line for line in terminal.text()), BOUND),
                        "\n".join(terminal.text()))
        self.assertLeftAsFound(terminal)


if __name__ == "__main__":
    unittest.main()
