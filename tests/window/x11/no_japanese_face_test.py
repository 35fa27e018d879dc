"""murkle for Linux where no installed face shows Japanese (the package
depends on one, yet it may be removed by force, or the program run from its
build): an error box is then a row of boxes nobody can read, so its message
goes to standard error too. Where a face shows it, nothing is written."""

import os
import shutil
import unittest

from fonts_test import DEJAVU, fonts_only
from probe import FAULTS_EXE, ProgramTest, message_of, wait_for

# (case, the fonts the program sees (None: the system's), what standard error must hold)
CASES = [
    ("only DejaVu", [os.path.join(DEJAVU, f) for f in sorted(os.listdir(DEJAVU))],
     "murkle_faults: %s\n" % message_of("text-once")),
    ("the system's faces", None, ""),
]


class NoJapaneseFace(ProgramTest):
    def test_ABoxNoFaceCanShowSaysItsMessageOnStandardErrorToo(self):
        for case, files, said in CASES:
            with self.subTest(case=case):
                environment = {}
                if files is not None:
                    folder, environment = fonts_only(files)
                    self.addCleanup(shutil.rmtree, folder)
                program = self.start(FAULTS_EXE, "text-once", env=environment)
                self.assertTrue(wait_for(program.boxes, 10), "the box")
                program.process.kill()  # standard error is whole once the box is up
                program.process.wait()
                self.assertEqual(program.process.stderr.read().decode(), said)


if __name__ == "__main__":
    unittest.main()
