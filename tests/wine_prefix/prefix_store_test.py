"""The prefix store (scripts/wine_prefix_store.py) on a base of a few files,
set up by a stand-in for wineboot: what a prefix shares with the base and
what it owns, when a prefix is made again, that a folder of the user's is
never removed, the disk check, and many prefixes made at once."""

import os
import sys
import tempfile
import threading
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "scripts"))
import wine_prefix_store as store_module  # noqa: E402
from wine_prefix_store import STAMP, Store, StoreError  # noqa: E402

# A base as wineboot leaves one, in miniature: path -> what it is.
BASE_FILES = {
    "drive_c/windows/system32/kernel32.dll": "shared",
    "drive_c/windows/Fonts/Inconsolata.otf": "shared",
    "drive_c/windows/syswow64/C_1252.NLS": "shared",
    "drive_c/windows/win.ini": "own",
    "drive_c/users/root/Temp/tool.exe": "own",
    "system.reg": "own",
    "user.reg": "own",
    ".update-timestamp": "own",
}


class Wineboot:
    """Stands in for wineboot -i and the registry setup: counts its runs."""

    def __init__(self, delay=0.0, fails=False):
        self.runs = 0
        self.delay = delay
        self.fails = fails
        self.lock = threading.Lock()

    def __call__(self, prefix, log):
        with self.lock:
            self.runs += 1
        time.sleep(self.delay)
        if self.fails:
            raise StoreError(f"wineboot could not create the Wine prefix in {prefix}; its output is in {log}")
        for name in BASE_FILES:
            path = Path(prefix) / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(name)
        os.makedirs(Path(prefix) / "dosdevices", exist_ok=True)
        os.symlink("../drive_c", Path(prefix) / "dosdevices" / "c:")
        os.symlink("/", Path(prefix) / "dosdevices" / "z:")


class PrefixStoreTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        self.build = Path(self.work.name) / "build"
        self.wineboot = Wineboot()
        self.store = self.new_store()

    def tearDown(self):
        self.work.cleanup()

    def new_store(self, identity="test identity"):
        store = Store(self.build, set_up=self.wineboot)
        store.identity = lambda: identity
        return store

    def test_APrefixSharesWhatWineOnlyReadsAndOwnsTheRest(self):
        prefix = self.build / "wineprefix-lane0"
        self.assertTrue(self.store.ensure(prefix))
        base = self.store.base
        for name, kind in BASE_FILES.items():
            with self.subTest(name=name):
                shared = os.path.samefile(base / name, prefix / name)
                self.assertEqual(shared, kind == "shared")
        for link in ("c:", "z:"):
            path = prefix / "dosdevices" / link
            self.assertTrue(path.is_symlink())
            self.assertNotEqual(path.lstat().st_ino, (base / "dosdevices" / link).lstat().st_ino)
        (prefix / "user.reg").write_text("written in the prefix")
        self.assertEqual((base / "user.reg").read_text(), "user.reg")
        self.assertEqual((prefix / STAMP).read_text(), (base / STAMP).read_text())
        self.assertFalse(self.store.ensure(prefix), "a current prefix is kept")
        self.assertEqual(self.wineboot.runs, 1)
        self.assertEqual(sorted(p.name for p in self.build.iterdir() if not p.name.startswith(".")),
                         ["wineprefix-base", "wineprefix-lane0"], "nothing is left over")

    def test_APrefixIsMadeAgainWhenWineOrItsBaseChanges(self):
        prefix = self.build / "wineprefix"
        kernel32 = "drive_c/windows/system32/kernel32.dll"
        self.store.ensure(prefix)
        (prefix / "user.reg").write_text("the prefix's own")
        store = self.new_store("another Wine")
        self.assertTrue(store.ensure(prefix))
        self.assertEqual(self.wineboot.runs, 2, "the base is made again first")
        self.assertEqual((prefix / "user.reg").read_text(), "user.reg")
        self.assertTrue(os.path.samefile(store.base / kernel32, prefix / kernel32))
        # A base made again for the same Wine shares no file with a prefix
        # made from the old one: the prefix follows it, the base stays.
        (store.base / STAMP).write_text("another Wine made 2\n")
        self.assertTrue(store.ensure(prefix))
        self.assertEqual(self.wineboot.runs, 2)
        self.assertEqual((prefix / STAMP).read_text(), "another Wine made 2\n")
        # And on request (a prefix that no longer starts programs).
        (prefix / "user.reg").write_text("the prefix's own")
        self.assertTrue(store.ensure(prefix, again=True))
        self.assertEqual((prefix / "user.reg").read_text(), "user.reg")

    def test_AFolderThatWasThereBeforeIsSetUpInPlaceAndNeverRemoved(self):
        prefix = self.build / "users-own-prefix"
        prefix.mkdir(parents=True)
        (prefix / "their-file.txt").write_text("theirs")
        self.assertTrue(self.store.ensure(prefix))
        self.assertTrue((prefix / "their-file.txt").exists())
        self.assertTrue((prefix / STAMP).read_text().endswith(" own\n"))
        self.assertFalse(self.store.base.exists(), "it needs no base")
        self.assertFalse(self.store.ensure(prefix))
        with self.assertRaisesRegex(StoreError, "set up in place, so it is not removed"):
            self.store.ensure(prefix, again=True)
        self.assertEqual((prefix / "their-file.txt").read_text(), "theirs")

    def test_TooLittleDiskSpaceSaysSoAndMakesNothing(self):
        free = store_module.free_space
        store_module.free_space = lambda folder: (10, "/full")
        try:
            prefix = self.build / "wineprefix-97dpi"
            self.build.mkdir()
            with self.assertRaises(StoreError) as caught:
                self.store.ensure(prefix)
            self.assertEqual(str(caught.exception),
                             f"not enough free disk space to make the Wine prefix {prefix}: it needs about 1700 MB "
                             f"in {self.build}, and that file system (/full) has 10 MB free")
            self.assertEqual(self.wineboot.runs, 0)
            self.assertFalse(prefix.exists() or self.store.base.exists())
        finally:
            store_module.free_space = free

    def test_ABaseThatCannotBeMadeLeavesNothingBehind(self):
        self.wineboot.fails = True
        with self.assertRaisesRegex(StoreError, "^wineboot could not create"):
            self.store.ensure(self.build / "wineprefix")
        self.assertEqual([p.name for p in self.build.iterdir() if not p.name.startswith(".")], [])

    def test_PrefixesMadeAtOnceMakeTheBaseOnce(self):
        self.wineboot.delay = 0.3
        prefixes = [self.build / f"wineprefix-lane{n}" for n in range(6)]
        errors = []

        def ensure(prefix):
            try:
                # A store of its own, as each session runs one.
                self.new_store().ensure(prefix)
            except Exception as error:  # reported below, in the test's own thread
                errors.append(error)

        threads = [threading.Thread(target=ensure, args=(prefix,)) for prefix in prefixes]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        self.assertEqual(errors, [])
        self.assertEqual(self.wineboot.runs, 1)
        for prefix in prefixes:
            self.assertTrue(os.path.samefile(self.store.base / "drive_c/windows/system32/kernel32.dll",
                                             prefix / "drive_c/windows/system32/kernel32.dll"))


if __name__ == "__main__":
    unittest.main()
