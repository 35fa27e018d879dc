"""The table every desktop's window tests share (behaviours.json), as the
Linux and the terminal drivers read it: the behaviours each desktop checks,
with the values they are held to, and the failures that mean the same
everywhere. A row is looked up by the name of the test that checks it.

Its form (the fields, their types) is checked once, by
behaviours_form_test.py; what is read here is trusted to have it."""

import json
import os
import shutil
import tempfile
import unittest

TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "behaviours.json")


def load(path=TABLE):
    with open(path, encoding="utf-8") as table:
        return json.load(table)


class Behaviour:
    """A row with one desktop's column read: `test` the test that checks it
    there, None where that desktop cannot."""

    def __init__(self, row, desktop):
        self.name = row["test"]
        cell = row[desktop]
        self.test = self.name if cell == "yes" else None if cell.startswith("no:") else cell
        self.expects = row.get("expects", {})

    def value(self, key):
        if key not in self.expects:
            raise AssertionError("%s in behaviours.json expects no %s" % (self.name, key))
        return self.expects[key]

    # A string, a number, a list: as the table holds it, its form checked.
    text = number = list = value

    def size(self, key):
        """[WIDTH, HEIGHT] (or [X, Y], [LEAST, MOST]) as a tuple."""
        return tuple(self.value(key))

    def colour(self, key):
        """#rrggbb as (r, g, b)."""
        value = self.value(key)
        return tuple(int(value[i:i + 2], 16) for i in (1, 3, 5))


def behaviours(desktop, path=TABLE):
    """The rows, with `desktop`'s column read."""
    return [Behaviour(row, desktop) for row in load(path)["behaviours"]]


def expected(desktop, test, row=None):
    """The row that `desktop`'s test `test` (Suite.Name) checks; `row` names
    it where that test checks several."""
    mine = [r for r in behaviours(desktop) if r.test == test and (row is None or r.name == row)]
    if len(mine) != 1:
        raise AssertionError("behaviours.json has %d rows %sthat %s checks on %s, not one" %
                             (len(mine), "named %s " % row if row else "", test, desktop))
    return mine[0]


def test_name(case):
    """Suite.Name of a unittest case: its class and its method, less test_."""
    suite, method = case.id().split(".")[-2:]
    return "%s.%s" % (suite, method[len("test_"):])


def unchecked(desktop, tests):
    """What is wrong with each row that `desktop` is to check and none of
    `tests` (Suite.Name each) does."""
    return ["behaviours.json says %s checks %s%s, and no test here does" %
            (desktop, row.name, "" if row.test == row.name else " by " + row.test)
            for row in behaviours(desktop) if row.test and row.test not in tests]


def registered_tests():
    """Suite.Name of each test ctest runs in this folder, as its CMakeLists.txt
    wrote them down from the runner's own listing (MURKLE_TESTS_HERE)."""
    path = os.environ.get("MURKLE_TESTS_HERE", "")
    if not path:
        raise AssertionError("MURKLE_TESTS_HERE names no listing of the tests here (ctest sets it)")
    with open(path, encoding="utf-8") as listing:
        return {line.strip() for line in listing if line.strip()}


def failure_cases(where=None):
    """The failures, each (fault, next frame or 0, message): at the entry or
    in a tick, or both."""
    return [(case["fault"], case["next"] or 0, case["message"])
            for case in load()["failures"] if where is None or case["where"] == where]


def message_of(fault):
    """The message of `fault`, exactly as the user reads it."""
    messages = [message for name, _, message in failure_cases() if name == fault]
    if not messages:
        raise AssertionError("behaviours.json has no failure " + fault)
    return messages[0]


def renamed_copy(case, exe, name):
    """A copy of `exe` named `name`, in a folder of its own that goes with
    the test `case`."""
    folder = tempfile.mkdtemp()
    case.addCleanup(shutil.rmtree, folder)
    copy = os.path.join(folder, name)
    shutil.copy(exe, copy)
    return copy


class EveryRowIsChecked(unittest.TestCase):
    """A row that `desktop` is to check and no test here does fails, so a
    behaviour added to the table cannot be passed over there in silence. A
    desktop's driver names its own subclass Behaviours."""

    desktop = None

    def test_EveryRowIsCheckedOnThisDesktop(self):
        tests = registered_tests()
        self.assertIn(test_name(self), tests, "the listing holds this very test")
        self.assertEqual(unchecked(self.desktop, tests), [])
