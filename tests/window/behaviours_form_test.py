"""The form of behaviours.json, which every desktop's driver reads with its
language's own JSON parser and trusts: each row has the fields each desktop
needs, of the types they read. What the values hold the program to is for
the desktops' tests to find out."""

import json
import os
import re
import unittest

TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "behaviours.json")
DESKTOPS = ("windows", "linux", "web", "terminal")
TEST_NAME = re.compile(r"[A-Z][A-Za-z0-9]*\.[A-Z][A-Za-z0-9]*")


def is_count(value):
    return isinstance(value, int) and not isinstance(value, bool) and value >= 0


def is_pair(value):
    return isinstance(value, list) and len(value) == 2 and all(is_count(n) for n in value)


def is_period(value):
    return is_pair(value) and 0 < value[0] < value[1]


def is_colour(value):
    return isinstance(value, str) and re.fullmatch(r"#[0-9a-f]{6}", value) is not None


def is_text(value):
    return isinstance(value, str) and value != ""


def is_texts(value):
    return isinstance(value, list) and len(value) > 0 and all(is_text(item) for item in value)


# What each key of `expects` holds, as the drivers read it: a key a row uses
# is named here first, with its kind.
KINDS = {
    "caption": is_text, "title": is_text, "typed": is_text, "copy": is_text, "fault": is_text, "like": is_text,
    "client": is_pair, "moved": is_pair, "period": is_period,
    "frames": is_count, "lines": is_count, "columns": is_count, "glyphs": is_count, "size": is_count,
    "caret": is_count, "tick": is_count, "status": is_count, "boxes": is_count, "bound": is_count,
    "background": is_colour, "text": is_colour,
    "faces": is_texts, "buttons": is_texts,
}


def desktop_cell(value):
    """What is wrong with a desktop's cell, or None: `yes`, the name of the
    test that checks the row there, or `no:` and why that desktop cannot."""
    if not isinstance(value, str):
        return "is not a string"
    if value == "yes" or TEST_NAME.fullmatch(value) or re.fullmatch(r"no: *\S.*", value):
        return None
    return 'says "%s": neither `yes`, a test\'s name (Suite.Name), nor `no:` and why' % value


def behaviour_errors(row):
    if not isinstance(row, dict):
        return ["is not an object"]
    errors = []
    if set(row) - {"test", "expects", *DESKTOPS}:
        errors.append("has fields no desktop reads: %s" % ", ".join(sorted(set(row) - {"test", "expects", *DESKTOPS})))
    if not isinstance(row.get("test"), str) or not TEST_NAME.fullmatch(row["test"]):
        errors.append('"test" is not a test\'s name (Suite.Name)')
    for desktop in DESKTOPS:
        if desktop not in row:
            errors.append("has no column %s" % desktop)
        elif desktop_cell(row[desktop]):
            errors.append("%s %s" % (desktop, desktop_cell(row[desktop])))
    expects = row.get("expects", {})
    if not isinstance(expects, dict):
        return errors + ['"expects" is not an object']
    for key, value in expects.items():
        if key not in KINDS:
            errors.append("expects %s, which behaviours_form_test.py does not know" % key)
        elif not KINDS[key](value):
            errors.append("%s=%s is not %s" % (key, json.dumps(value, ensure_ascii=False), KINDS[key].__name__[3:]))
    return errors


def failure_errors(case):
    if not isinstance(case, dict):
        return ["is not an object"]
    errors = []
    if set(case) != {"where", "fault", "next", "message"}:
        errors.append("has the fields %s, not where, fault, next and message" % ", ".join(sorted(case)))
    if case.get("where") not in ("entry", "tick"):
        errors.append("where is neither entry nor tick")
    if not is_text(case.get("fault")):
        errors.append("fault is not a name")
    if case.get("where") == "entry" and case.get("next") is not None:
        errors.append("next is a frame, where a failure at the entry shows none")
    if case.get("where") == "tick" and not (is_count(case.get("next")) and case["next"] >= 2):
        errors.append("next is not the frame (2 or later) the noise goes on with")
    if not isinstance(case.get("message"), str):
        errors.append("message is not a string")
    return errors


def table_errors(table):
    """Every fault of form in the table `table`, each naming where it is."""
    if not isinstance(table, dict):
        return ["the table is not an object"]
    errors = []
    if set(table) - {"about", "behaviours", "failures"}:
        errors.append("the table has fields no desktop reads: %s" %
                      ", ".join(sorted(set(table) - {"about", "behaviours", "failures"})))
    rows, cases = table.get("behaviours"), table.get("failures")
    if not isinstance(rows, list) or not rows:
        return errors + ["behaviours is not a list of rows"]
    if not isinstance(cases, list) or not cases:
        return errors + ["failures is not a list of failures"]
    for number, row in enumerate(rows):
        name = row.get("test", "#%d" % number) if isinstance(row, dict) else "#%d" % number
        errors += ["behaviours %s: %s" % (name, error) for error in behaviour_errors(row)]
    names = [row.get("test") for row in rows if isinstance(row, dict)]
    errors += ["behaviours %s: twice" % name for name in sorted({n for n in names if names.count(n) > 1})]
    for number, case in enumerate(cases):
        name = case.get("fault", "#%d" % number) if isinstance(case, dict) else "#%d" % number
        errors += ["failures %s: %s" % (name, error) for error in failure_errors(case)]
    faults = [case.get("fault") for case in cases if isinstance(case, dict)]
    errors += ["failures %s: twice" % fault for fault in sorted({f for f in faults if faults.count(f) > 1})]
    return errors


class Behaviours(unittest.TestCase):
    def test_TheTableHasTheFormEveryDesktopReads(self):
        with open(TABLE, encoding="utf-8") as file:
            table = json.load(file)
        self.assertEqual(table_errors(table), [])

    def test_AFaultOfFormIsFoundAndNamed(self):
        """The check finds what a driver would misread, so that its passing means something."""
        with open(TABLE, encoding="utf-8") as file:
            good = json.load(file)
        row = {"test": "MainWindow.Opens", "windows": "yes", "linux": "yes", "web": "yes", "terminal": "yes",
               "expects": {"client": [320, 240]}}
        failure = {"where": "tick", "fault": "text-once", "next": 3, "message": "m"}
        cases = [  # (what is changed in a good row or failure, what the check says of it)
            ({"test": "Opens"}, "behaviours Opens: \"test\" is not a test's name (Suite.Name)"),
            ({"web": "maybe"}, "behaviours MainWindow.Opens: web says \"maybe\""),
            ({"terminal": "no:"}, "behaviours MainWindow.Opens: terminal says \"no:\""),
            ({"linux": True}, "behaviours MainWindow.Opens: linux is not a string"),
            ({"expects": {"client": "320x240"}}, "behaviours MainWindow.Opens: client=\"320x240\" is not pair"),
            ({"expects": {"period": [900, 450]}}, "behaviours MainWindow.Opens: period=[900, 450] is not period"),
            ({"expects": {"text": "00FFFF"}}, "behaviours MainWindow.Opens: text=\"00FFFF\" is not colour"),
            ({"expects": {"status": "0"}}, "behaviours MainWindow.Opens: status=\"0\" is not count"),
            ({"expects": {"status": True}}, "behaviours MainWindow.Opens: status=true is not count"),
            ({"expects": {"buttons": "OK"}}, "behaviours MainWindow.Opens: buttons=\"OK\" is not texts"),
            ({"expects": {"colour": "#000000"}}, "behaviours MainWindow.Opens: expects colour, which"),
            ({"Windows": "yes"}, "behaviours MainWindow.Opens: has fields no desktop reads: Windows"),
            ({"where": "entry"}, "failures text-once: next is a frame"),
            ({"next": "3"}, "failures text-once: next is not the frame"),
            ({"message": None}, "failures text-once: message is not a string"),
        ]
        for change, said in cases:
            with self.subTest(change=change):
                table = json.loads(json.dumps(good))
                target = failure if set(change) & {"where", "next", "message"} else row
                table["behaviours"].append({**row, **change} if target is row else row)
                table["failures"].append({**failure, **change} if target is failure else failure)
                errors = table_errors(table)
                self.assertTrue(any(error.startswith(said) for error in errors), "%s not in %s" % (said, errors))
        table = json.loads(json.dumps(good))
        table["behaviours"].append(dict(table["behaviours"][0]))
        self.assertIn("behaviours %s: twice" % good["behaviours"][0]["test"], table_errors(table))
        del table["behaviours"][-1]["windows"]
        self.assertIn("behaviours %s: has no column windows" % good["behaviours"][0]["test"], table_errors(table))


if __name__ == "__main__":
    unittest.main()
