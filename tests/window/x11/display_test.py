"""What the view looks like on the display at hand, whatever its density: run
in the usual session and again in one at 144 pixels per inch. What every
desktop's view does alike is expected as behaviours.json says."""

import os
import unittest

import pyatspi

from probe import ProgramTest, client_geometry, run, send_delete_window, text_of


class Display(ProgramTest):
    def test_TheViewIsRescaledToTheDisplaysDensityButNotTheClientArea(self):
        expected = self.expected()
        size, client = expected.number("size"), expected.size("client")
        density = int(os.environ.get("MURKLE_DPI", "96"))
        resources = run("xrdb", "-query")
        if density != 96:
            self.assertIn("Xft.dpi:\t%d" % density, resources, "the density the session was set up for")
        self.start_showing()
        self.next_text("")
        self.assertEqual(client_geometry(self.window)[2:], client)
        extents = self.view.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        self.assertEqual((extents.width, extents.height), client)

        # The form was designed where "0" in its font measured 12 pixels at
        # 96 pixels per inch; its stand-in face measures the same, so at any
        # density the view's characters keep their size in inches: 19 pixels
        # at 96, 29 at 144 (14 points, as GTK reports sizes).
        text = self.view.queryText()
        attributes = dict(pair.split(":", 1) for pair in text.getDefaultAttributes().split(";") if ":" in pair)
        character_height = int(size * density / 96 + 0.5)  # halves away from zero, as the layer rounds
        self.assertEqual(int(attributes["size"]), int(character_height * 72 / density), attributes)
        second = text_of(self.view).index("\n") + 1  # the start of the second line
        pitch = text.getCharacterExtents(second, pyatspi.DESKTOP_COORDS)[1] - text.getCharacterExtents(0, 0)[1]
        self.assertGreaterEqual(pitch, character_height)
        self.assertLessEqual(pitch, character_height * 6 // 5)
        print("%d pixels per inch: the view's characters %d pixels high, line pitch %d" %
              (density, character_height, pitch))
        send_delete_window(self.window)
        self.assertEqual(self.program.wait_for_exit(), 0)


if __name__ == "__main__":
    unittest.main()
