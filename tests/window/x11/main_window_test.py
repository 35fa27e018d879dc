"""murkle for Linux on a real X desktop, seen from outside: what the user sees
and can do with its window. What every desktop's window does alike is
expected as behaviours.json says."""

import os
import re
import signal
import subprocess
import unittest

import pyatspi

from probe import (FRAMES, ProgramTest, active_window, client_geometry, frame_extents, frame_number, next_change,
                   outer_geometry, pixels, read_view, run, screen_size, send_delete_window, text_of, wait_for,
                   window_name, xprop)


class MainWindow(ProgramTest):
    def setUp(self):
        self.start_showing()

    def test_HasTheCaptionSizeAndFrameOfAFixedWindow(self):
        expected = self.expected()
        width, height = expected.size("client")
        self.assertEqual(window_name(self.window), expected.text("caption"))
        self.assertEqual(client_geometry(self.window)[2:], (width, height))
        # The border is held by the Motif functions (no resizing), so that
        # the window may still be maximised (window_manager_test.py).
        hints = xprop(self.window, "WM_NORMAL_HINTS")
        self.assertIn("minimum size: %d by %d" % (width, height), hints)
        self.assertNotEqual(frame_extents(self.window), (0, 0, 0, 0), "a frame with a title bar")
        actions = xprop(self.window, "_NET_WM_ALLOWED_ACTIONS")
        for allowed in ("_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_CLOSE", "_NET_WM_ACTION_MOVE"):
            self.assertIn(allowed, actions)
        self.assertNotIn("_NET_WM_ACTION_RESIZE", actions)
        self.assertIn("Icon (32 x 32)", xprop(self.window, "_NET_WM_ICON"), "the application's icon")

        # The view fills the client area, with no bars beside it.
        left, top, width, height = client_geometry(self.window)
        extents = self.view.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        self.assertEqual((extents.x, extents.y, extents.width, extents.height), (left, top, width, height))
        for bar in [c for c in self.view.parent if c is not None and c.getRole() == pyatspi.ROLE_SCROLL_BAR]:
            self.assertFalse(bar.getState().contains(pyatspi.STATE_SHOWING), "no scroll bars")
        self.assertTrue(self.view.getState().contains(pyatspi.STATE_EDITABLE))
        self.assertTrue(self.view.getState().contains(pyatspi.STATE_MULTI_LINE))

    def test_OpensCentredOnThePrimaryScreenAndIsNotCentredAgain(self):
        self.expected("MainWindow.OpensCentredOnThePrimaryScreen")
        kept = self.expected("MainWindow.KeepsTickingWhileMinimisedAndIsNotCentredAgain")
        moved = kept.size("moved")
        screen_width, screen_height = screen_size()
        # Once the window manager has framed it, the frame is centred.
        def centred():
            left, top, width, height = outer_geometry(self.window)
            return (left, top) == (max(0, (screen_width - width) // 2), max(0, (screen_height - height) // 2))
        self.assertTrue(wait_for(centred), outer_geometry(self.window))

        # Moved by the user, then minimised and restored: it stays where it was put.
        run("wmctrl", "-i", "-r", str(self.window), "-e", "0,%d,%d,-1,-1" % moved)
        self.assertTrue(wait_for(lambda: outer_geometry(self.window)[:2] == moved), outer_geometry(self.window))
        run("xdotool", "windowminimize", str(self.window))
        self.assertTrue(wait_for(lambda: "Iconic" in xprop(self.window, "WM_STATE")))
        # The noise goes on unseen.
        first = self.next_text(text_of(self.view))
        self.assertNotEqual(self.next_text(first), first, "frames go on while minimised")
        run("wmctrl", "-i", "-a", str(self.window))
        self.assertTrue(wait_for(lambda: "Normal" in xprop(self.window, "WM_STATE")))
        # The window manager may still be drawing the restore.
        self.assertTrue(wait_for(lambda: outer_geometry(self.window)[:2] == moved), outer_geometry(self.window))
        self.assertEqual(client_geometry(self.window)[2:], kept.size("client"))

    def test_ShowsTheGeneratorsFramesInOrderEveryTick(self):
        expected = self.expected()
        frames = expected.number("frames")
        # Empty until the first tick, unless that has come already; finding
        # the view through the accessibility bus can take a tick on a loaded
        # machine, so a view found full may already show the second frame.
        shown = read_view(self.view)
        first = 1
        if not shown.text:
            shown = next_change(self.view, shown)
            self.assertIsNotNone(shown, "no first tick came")
        elif frame_number(shown.text) == 2:
            first = 2
        self.assertEqual(frame_number(shown.text), first)
        # Each tick after the first, as it changes the view.
        ticks = []
        for frame in range(first + 1, first + frames):
            shown = next_change(self.view, shown)
            self.assertIsNotNone(shown, "no tick came after frame %d" % (frame - 1))
            self.assertEqual(frame_number(shown.text), frame)
            ticks.append(shown)
        self.expect_period(ticks, expected.size("period"))
        length = expected.number("lines") * (expected.number("columns") + 1)
        self.assertEqual(len(shown.text), length, "line feeds as they are: no CR")
        self.assertEqual(self.view.queryText().characterCount, length)

    def test_TypingEditsTheViewUntilTheNextTickSweepsItAway(self):
        typing = self.expected().text("typed")
        # Right after a tick, so that the typing most likely lands before the next.
        shown = next_change(self.view, read_view(self.view))
        self.assertIsNotNone(shown, "no tick came")
        frame = frame_number(shown.text)
        self.assertGreater(frame, 0, "no frame of the sequence came")
        # Enter starts a line; Tab is not typed. Each key is taken as it
        # comes, and a tick may come between two: it sweeps what was typed
        # before it, and the keys after it are typed over the next frame, from
        # its start. Watched while the keys go in, so that the typing is seen
        # even where a tick sweeps it soon after.
        typed = typing + "\n"
        over_this = typed + shown.text
        over_next = {typed[cut:] + FRAMES[frame] for cut in range(len(typing) + 1)}
        keys = subprocess.Popen(["sh", "-c", 'xdotool type --clearmodifiers "$1" && '
                                 "xdotool key --clearmodifiers Tab Return", "keys", typing])
        try:
            seen = wait_for(lambda: (lambda t: t if t == over_this or t in over_next else None)(text_of(self.view)),
                            step=0.01)
        finally:
            keys.wait()
        self.assertIsNotNone(seen, "the typing never showed over frame %d or the next" % frame)
        following = FRAMES[frame] if seen == over_this else FRAMES[frame + 1]
        self.assertEqual(self.next_text(seen), following, "the next tick replaces everything")

    def test_TheViewHasTheFocus(self):
        self.expected()
        self.assertTrue(wait_for(lambda: active_window() == self.window))
        self.assertTrue(wait_for(lambda: self.view.getState().contains(pyatspi.STATE_FOCUSED)))

    def test_PaintsOnlyAquaOnBlack(self):
        expected = self.expected()
        background, foreground = expected.colour("background"), expected.colour("text")
        width, height = expected.size("client")
        first = self.next_text("")
        self.assertNotEqual(self.next_text(first), first)  # the second frame, well painted
        shot = pixels(self.window)
        self.assertEqual((len(shot[0]), len(shot)), (width, height))
        # How far apart neighbouring shades of a channel can be: 1 where
        # every channel has 8 bits; at 16 bits per pixel blue has 5.
        depth = int(re.search(r"Depth:\s+(\d+)", run("xwininfo", "-root")).group(1))
        step = 1 if depth >= 24 else 8
        black = aqua = 0
        off_scale = []
        for y, row in enumerate(shot):
            for x, pixel in enumerate(row):
                black += pixel == background
                aqua += all(abs(p - c) < step for p, c in zip(pixel, foreground))
                # Anything off the scale from the one to the other is the caret.
                if not on_the_scale(pixel, background, foreground, step):
                    off_scale.append(x)
        self.assertGreater(black, width * height // 2)
        self.assertGreater(aqua, 0)
        if off_scale:
            self.assertLessEqual(max(off_scale) - min(off_scale), expected.number("caret"),
                                 "off the black-aqua scale beyond a caret")

    def test_SetsTheViewInAFixedPitchFaceShowingAtMostTwelveLines(self):
        expected = self.expected("MainWindow.SetsTheViewInAFixedPitchFaceShowingAtMostTwelveLines")
        columns = self.expected("Display.TheViewsGlyphsAllHaveTheSameAdvance").number("columns")
        size, lines = expected.number("size"), expected.number("lines")
        self.next_text("")
        text = self.view.queryText()
        attributes = dict(pair.split(":", 1) for pair in text.getDefaultAttributes().split(";") if ":" in pair)
        installed = run("fc-list", ":", "family")
        face = next((face for face in expected.list("faces") if face in installed), None)
        if face:
            self.assertEqual(attributes["family-name"], face)
        # Every glyph has the same advance, and lines are `size` pixels or more apart.
        advances = {text.getCharacterExtents(i, pyatspi.DESKTOP_COORDS)[2] for i in range(columns)}
        self.assertEqual(len(advances), 1, advances)
        first = text.getCharacterExtents(0, pyatspi.DESKTOP_COORDS)
        second = text.getCharacterExtents(columns + 1, pyatspi.DESKTOP_COORDS)  # start of the second line
        pitch = second[1] - first[1]
        self.assertGreaterEqual(pitch, size)
        self.assertEqual(expected.size("client")[1] // pitch, lines, "%d of the lines are visible" % lines)

    def test_TheCloseButtonEndsTheProgramWithZero(self):
        status = self.expected().number("status")
        run("wmctrl", "-i", "-c", str(self.window))
        self.assertEqual(self.program.wait_for_exit(), status)

    def test_DeleteWindowEndsTheProgramWithZero(self):
        status = self.expected().number("status")
        send_delete_window(self.window)
        self.assertEqual(self.program.wait_for_exit(), status)


def on_the_scale(pixel, start, end, step):
    """Whether `pixel` is a mix of `start` and `end`, as the smoothed edges of
    glyphs are, but for the display's steps: its channels stand in the same
    proportion between the two."""
    offsets = [p - s for p, s in zip(pixel, start)]
    spans = [e - s for e, s in zip(end, start)]
    for a in range(3):
        if spans[a] == 0 and abs(offsets[a]) >= step:
            return False
        for b in range(a + 1, 3):
            if spans[a] and spans[b] and (abs(offsets[a] * spans[b] - offsets[b] * spans[a]) >=
                                          step * max(abs(spans[a]), abs(spans[b]))):
                return False
    return True


class Signals(ProgramTest):
    """What `kill`, the end of the session and Ctrl+C in a terminal send."""

    def test_EachEndsTheProgramWithZero(self):
        for sent in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            with self.subTest(signal=sent.name):
                program = self.start_showing()
                self.next_text("")
                os.kill(program.pid, sent)
                self.assertEqual(program.wait_for_exit(), 0)


if __name__ == "__main__":
    unittest.main()
