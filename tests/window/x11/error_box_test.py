"""How an error box of murkle for Linux looks, and Ctrl+C while one is open."""

import os
import signal
import unittest

import pyatspi

from probe import (FAULTS_EXE, ProgramTest, client_geometry, extents, failure_cases, find_all, pixels,
                   wait_for, window_name)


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


def is_red(r, g, b):
    return r > 150 and g < 80 and b < 80


def red_pixels_of_the_themes_error_icon():
    """How many red pixels the desktop's own error icon has where a dialog
    shows it, drawn by GTK in a window of the test's own: the full-colour
    icon of one theme has many, the symbolic one of another (Debian 13's
    Adwaita) far fewer."""
    import gi
    gi.require_version("Gtk", "3.0")
    from gi.repository import Gtk
    window = Gtk.OffscreenWindow()
    window.add(Gtk.Image.new_from_icon_name("dialog-error", Gtk.IconSize.DIALOG))
    window.show_all()
    while Gtk.events_pending():
        Gtk.main_iteration()
    icon = window.get_pixbuf()
    data, stride, channels = icon.get_pixels(), icon.get_rowstride(), icon.get_n_channels()
    count = sum(1 for y in range(icon.get_height()) for x in range(icon.get_width())
                if is_red(*data[y * stride + x * channels:y * stride + x * channels + 3]))
    window.destroy()
    return count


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
                self.assertEqual(len(find_all(alert, pyatspi.ROLE_ICON)), 1, "an icon beside the text")
                # The theme's error icon is red: the box shows as much red
                # as the icon has (a little more where anti-aliasing falls
                # otherwise), and the theme's icon has some.
                expected = red_pixels_of_the_themes_error_icon()
                self.assertGreater(expected, 50, "this desktop's theme has a red error icon")
                red = sum(1 for row in pixels(box) for pixel in row if is_red(*pixel))
                self.assertGreaterEqual(red, expected * 0.9, "the error icon is shown")
                width, height = client_geometry(box)[2:]
                # Room for the title, and beside it the frame's icon and three buttons.
                self.assertGreaterEqual(width, title_width("murkle_faults") + 4 * 20, "the whole title")
                # A box, not a strip of buttons: the icon whole, above the
                # button, however large the theme draws it (48 pixels in
                # Debian 12's Adwaita, 16 in 13's symbolic one).
                _, icon_top, _, icon_height = extents(find_all(alert, pyatspi.ROLE_ICON)[0])
                _, button_top, _, button_height = extents(find_all(alert, pyatspi.ROLE_PUSH_BUTTON)[0])
                self.assertGreaterEqual(icon_height, 16, "the icon at a size a dialog shows")
                self.assertGreater(button_height, 0)
                self.assertLessEqual(icon_top + icon_height, button_top, "the icon above the button")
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
