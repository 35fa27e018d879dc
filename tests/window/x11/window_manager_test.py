"""The frame's maximise button, run under each window manager the session can
bring (session.sh --window-manager): where the window manager honours a
fixed border that may be maximised (fluxbox, xfwm4) the window maximises and comes
back to its own size; where it does not (openbox) nothing changes. Neither
lets the border resize the window."""

import os
import unittest

from probe import ProgramTest, client_geometry, run, send_delete_window, wait_for, xprop

# Whether the window manager of this session offers maximise for a window
# whose size the user cannot change.
MAXIMISES = {"fluxbox": True, "xfwm4": True, "openbox": False}


class WindowManager(ProgramTest):
    def test_MaximiseIsOfferedWhereHonouredAndTheBorderNeverResizes(self):
        manager = os.environ.get("MURKLE_WINDOW_MANAGER", "openbox")
        fixed = self.expected("MainWindow.MaximisedTheViewGrowsWithTheClientArea").size("client")
        self.start_showing()
        # The Motif functions asked for: move, minimise, maximise, close; no resize.
        motif = xprop(self.window, "_MOTIF_WM_HINTS").split("=")[1].split(",")
        self.assertEqual(int(motif[1], 16) & 0x3E, 0x3C, motif)
        actions = xprop(self.window, "_NET_WM_ALLOWED_ACTIONS")
        self.assertNotIn("_NET_WM_ACTION_RESIZE", actions, "the border must not resize")
        self.assertEqual("_NET_WM_ACTION_MAXIMIZE_VERT" in actions, MAXIMISES[manager], actions)

        state = lambda: xprop(self.window, "_NET_WM_STATE")
        size = lambda: client_geometry(self.window)[2:]
        run("wmctrl", "-i", "-r", str(self.window), "-b", "add,maximized_vert,maximized_horz")
        if MAXIMISES[manager]:
            # As on Windows: maximised, the window fills the screen, and the view with it.
            self.assertTrue(wait_for(lambda: "MAXIMIZED_VERT" in state()), state())
            self.assertTrue(wait_for(lambda: size()[0] > fixed[0]), size())
            self.assertTrue(wait_for(lambda: self.view.queryComponent().getExtents(0).width == size()[0]))
            run("wmctrl", "-i", "-r", str(self.window), "-b", "remove,maximized_vert,maximized_horz")
            self.assertTrue(wait_for(lambda: "MAXIMIZED" not in state()), state())
        else:
            self.assertFalse(wait_for(lambda: "MAXIMIZED" in state(), 1.0), state())
        self.assertTrue(wait_for(lambda: size() == fixed), size())

        # Another program's request for another size is not kept either.
        run("wmctrl", "-i", "-r", str(self.window), "-e", "0,-1,-1,500,400")
        settled = lambda: size() == fixed and not wait_for(lambda: size() != fixed, 0.5)
        self.assertTrue(wait_for(settled), size())
        send_delete_window(self.window)
        self.assertEqual(self.program.wait_for_exit(), 0)


if __name__ == "__main__":
    unittest.main()
