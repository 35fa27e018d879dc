"""Lists the tests of the *_test.py modules in a folder as unittest's own
loader finds them, one module.Class.test_method a line, for CMake to make a
ctest test of each. A module that cannot be loaded fails the listing, saying
why.

Usage: list_tests.py FOLDER"""

import sys
import unittest


def cases(suite):
    for test in suite:
        if isinstance(test, unittest.TestSuite):
            yield from cases(test)
        else:
            yield test


def main(folder):
    loader = unittest.TestLoader()
    found = loader.discover(folder, pattern="*_test.py", top_level_dir=folder)
    if loader.errors:
        sys.stderr.write("".join(loader.errors))
        return 1
    for case in cases(found):
        print(case.id())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
