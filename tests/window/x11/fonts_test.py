"""murkle for Linux where the faces it is designed for are not installed: each
case pins the fonts the program can see with a fontconfig file of its own."""

import os
import shutil
import tempfile
import unittest

import pyatspi

from probe import ProgramTest, send_delete_window, text_of, wait_for

DEJAVU = "/usr/share/fonts/truetype/dejavu"
UME = "/usr/share/fonts/truetype/horai-umefont"

# (case, font files, the view's family, or None for fontconfig's choice)
CASES = [
    ("only DejaVu", [os.path.join(DEJAVU, f) for f in sorted(os.listdir(DEJAVU))], None),
    ("no fixed-pitch family that fontconfig's monospace names, but another",
     [os.path.join(DEJAVU, "DejaVuSans.ttf"), os.path.join(UME, "ume-pgo4.ttf"), os.path.join(UME, "ume-tgo4.ttf")],
     "Ume Gothic"),
]


def fonts_only(files):
    """A fontconfig file that shows the program these font files alone, with
    the system's usual rules (aliases, substitutions)."""
    folder = tempfile.mkdtemp()
    fonts = os.path.join(folder, "fonts")
    os.mkdir(fonts)
    for file in files:
        os.symlink(file, os.path.join(fonts, os.path.basename(file)))
    path = os.path.join(folder, "fonts.conf")
    with open(path, "w", encoding="utf-8") as conf:
        conf.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">\n'
                   '<fontconfig><dir>%s</dir><cachedir>%s/cache</cachedir>'
                   '<include ignore_missing="yes">/etc/fonts/conf.d</include></fontconfig>\n' % (fonts, folder))
    return folder, {"FONTCONFIG_FILE": path}


class Fonts(ProgramTest):
    def test_WithoutTheDesignedFacesTheViewKeepsItsSizeAndItsColumns(self):
        for case, files, family in CASES:
            with self.subTest(case=case):
                folder, environment = fonts_only(files)
                self.addCleanup(shutil.rmtree, folder)
                program = self.start(env=environment)
                window = program.wait_for_main_window()
                view = program.view()
                self.assertIsNotNone(view)
                wait_for(lambda: text_of(view))
                text = view.queryText()
                attributes = dict(p.split(":", 1) for p in text.getDefaultAttributes().split(";") if ":" in p)
                # The form's face is not there: its stand-in or else its own
                # design measures it, and the view keeps its size in inches:
                # 19 pixels at 96 pixels per inch, 29 at 144, 14 points at both.
                self.assertEqual(int(attributes["size"]), 14, attributes)
                if family:
                    self.assertEqual(attributes["family-name"], family)
                # Every column the same width: a fixed-pitch face, whatever fontconfig's aliases know.
                advances = {text.getCharacterExtents(i, pyatspi.DESKTOP_COORDS)[2] for i in range(32)}
                self.assertEqual(len(advances), 1, advances)
                starts = {text.getCharacterExtents(33 * line, pyatspi.DESKTOP_COORDS)[0] for line in range(3)}
                self.assertEqual(len(starts), 1, "lines start in the same column")
                send_delete_window(window)
                self.assertEqual(program.wait_for_exit(), 0)


if __name__ == "__main__":
    unittest.main()
