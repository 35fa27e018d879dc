"""The table of behaviours every desktop shares (behaviours.tsv) against the
terminal's tests: a row that the terminal is to check and no test here
does fails, so a behaviour added to the table cannot be passed over here in silence."""

import os
import re
import unittest

from probe import DESKTOP, behaviours

HERE = os.path.dirname(os.path.abspath(__file__))


def tests_run_here():
    """Class.Name of each test ctest runs here, found as CMakeLists.txt finds them."""
    with open(os.path.join(HERE, "CMakeLists.txt"), encoding="utf-8") as cmake:
        modules = re.findall(r"^murkle_terminal_tests\((\w+)", cmake.read(), re.MULTILINE)
    tests = set()
    for module in modules:
        with open(os.path.join(HERE, module + ".py"), encoding="utf-8") as source:
            suite = None
            for line in source:
                found = re.match(r"class ([A-Za-z]+)", line)
                if found:
                    suite = found.group(1)
                found = re.match(r"    def test_([A-Za-z0-9_]+)", line)
                if found and suite:
                    tests.add(suite + "." + found.group(1))
    return tests


class Behaviours(unittest.TestCase):
    def test_EveryRowIsCheckedOnThisDesktop(self):
        tests = tests_run_here()
        self.assertIn("Behaviours.EveryRowIsCheckedOnThisDesktop", tests, "the search finds this very test")
        unchecked = []
        for row in behaviours():
            if row.error:
                unchecked.append(row.error)
            elif row.test and row.test not in tests:
                by = "" if row.test == row.name else " by " + row.test
                unchecked.append("behaviours.tsv says %s checks %s%s, and no test here does" % (DESKTOP, row.name, by))
        if unchecked:
            self.fail("\n".join(unchecked))


if __name__ == "__main__":
    unittest.main()
