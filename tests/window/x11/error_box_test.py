"""How an error box of murkle for Linux looks, and Ctrl+C while one is open."""

import os
import signal
import unittest

import pyatspi

from probe import (FAULTS_EXE, ProgramTest, client_geometry, failure_cases, find_all, pixels, wait_for,
                   window_name)


def title_width(title):
    """The title's width in the desktop's font, bold, as title bars set it."""
    import gi
    gi.require_version("Gtk", "3.0")
    from gi.repository import Gtk, Pango
    layout = Gtk.Label().create_pango_layout(title)
    attributes = Pango.AttrList()
    attributes.insert(Pango.attr_weight_new(Pango.Weight.BOLD))
    layout.set_attributes(attributes)
    return layout.get_pixel_size()[0]


def red_pixels(box, icon):
    """How many of the icon's pixels in the box are red, and how many it has.

    The theme's error icon is a red disc: a quarter of its pixels and more
    are red, where the warning's triangle is yellow and the information's
    disc blue."""
    left, top = client_geometry(box)[:2]
    extents = icon.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    shot = pixels(box)
    area = [row[extents.x - left:extents.x - left + extents.width]
            for row in shot[extents.y - top:extents.y - top + extents.height]]
    red = sum(1 for row in area for (r, g, b) in row if r > 150 and g < 80 and b < 80)
    return red, sum(len(row) for row in area)


class ErrorBox(ProgramTest):
    def open_box(self, fault):
        program = self.start(FAULTS_EXE, fault)
        box = program.wait_for_box()
        self.assertIsNotNone(box, "no error box")
        alert = wait_for(lambda: (program.alerts() or [None])[-1])
        self.assertIsNotNone(alert)
        return program, box, alert

    def test_ShowsTheErrorIconAndTheWholeTitleWhateverTheText(self):
        messages = {fault: message for fault, _, message in failure_cases("entry")}
        # A short text, and none at all.
        for fault in ("show", "foreign-create"):
            with self.subTest(message=messages[fault]):
                program, box, alert = self.open_box(fault)
                self.assertEqual(window_name(box), "murkle_faults")
                icons = find_all(alert, pyatspi.ROLE_ICON)
                self.assertEqual(len(icons), 1, "an icon beside the text")
                # Read until it is drawn, for a moment at most.
                counts = []
                wait_for(lambda: counts.append(red_pixels(box, icons[0])) or counts[-1][0] * 4 >= counts[-1][1] > 0,
                         3.0)
                red, shown = counts[-1]
                self.assertGreater(shown, 0, "the icon is on the screen")
                self.assertGreaterEqual(red * 4, shown, "the error icon: %d of its %d pixels are red" % (red, shown))
                width, height = client_geometry(box)[2:]
                # Room for the title, and beside it the frame's icon and three buttons.
                self.assertGreaterEqual(width, title_width("murkle_faults") + 4 * 20, "the whole title")
                self.assertGreaterEqual(height, 100, "a box, not a strip of buttons")
                self.assertLess(width, 800)
                self.assertLess(height, 400)
                program.close()

    def test_ASecondCtrlCEndsTheProgramOverAnOpenBoxAsSigtermDoes(self):
        program, box, alert = self.open_box("timer")
        os.kill(program.pid, signal.SIGINT)
        self.assertIsNone(program.wait_for_exit(1.0), "the first is a close request, which the box holds off")
        self.assertEqual(program.boxes(), [box])
        os.kill(program.pid, signal.SIGINT)
        self.assertEqual(program.wait_for_exit(), 0)


if __name__ == "__main__":
    unittest.main()
