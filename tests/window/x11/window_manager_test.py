"""The frame's maximise button, run under each window manager the session can
bring (session.sh --window-manager): where the window manager honours a
fixed border that may be maximised (fluxbox) the window maximises and comes
back to its own size; where it does not (openbox) nothing changes. Neither
lets the border resize the window."""

import os
import unittest

from probe import ProgramTest, client_geometry, run, send_delete_window, wait_for, xprop

# Whether the window manager of this session offers maximise for a window
# whose size the user cannot change.
MAXIMISES = {"fluxbox": True, "openbox": False}


class WindowManager(ProgramTest):
    def test_MaximiseIsOfferedWhereHonouredAndTheBorderNeverResizes(self):
        manager = os.environ.get("MURKLE_WINDOW_MANAGER", "openbox")
        self.start_showing()
        hints = xprop(self.window, "WM_NORMAL_HINTS")
        self.assertIn("minimum size: 320 by 240", hints, "the border must not resize")
        self.assertIn("maximum size: 320 by 240", hints)
        # The Motif functions asked for: move, minimise, maximise, close; no resize.
        motif = xprop(self.window, "_MOTIF_WM_HINTS").split("=")[1].split(",")
        functions = int(motif[1], 16)
        self.assertEqual(functions & 0x3E, 0x3C, motif)
        actions = xprop(self.window, "_NET_WM_ALLOWED_ACTIONS")
        self.assertNotIn("_NET_WM_ACTION_RESIZE", actions)

        state = lambda: xprop(self.window, "_NET_WM_STATE")
        run("wmctrl", "-i", "-r", str(self.window), "-b", "add,maximized_vert,maximized_horz")
        if MAXIMISES[manager]:
            # As on Windows: maximised, the window fills the screen.
            self.assertTrue(wait_for(lambda: "MAXIMIZED_VERT" in state()), state())
            self.assertTrue(wait_for(lambda: client_geometry(self.window)[2] > 320), client_geometry(self.window))
            run("wmctrl", "-i", "-r", str(self.window), "-b", "remove,maximized_vert,maximized_horz")
            self.assertTrue(wait_for(lambda: "MAXIMIZED" not in state()), state())
        else:
            self.assertFalse(wait_for(lambda: "MAXIMIZED" in state(), 1.0), state())
        self.assertTrue(wait_for(lambda: client_geometry(self.window)[2:] == (320, 240)), client_geometry(self.window))
        send_delete_window(self.window)
        self.assertEqual(self.program.wait_for_exit(), 0)


if __name__ == "__main__":
    unittest.main()
