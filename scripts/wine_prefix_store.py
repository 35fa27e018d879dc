#!/usr/bin/python3
"""The project's store of Wine prefixes, under build/.

Every prefix a session runs in is made from one base prefix, set up once
(wineboot -i, the registry settings, the fonts), that no session runs in:
the programs, libraries and fonts, which Wine only reads, are hard links
into it; the registry, the .ini files, the users' folders and the drive
links, which Wine writes in place, are the prefix's own copies. A prefix on
another file system than the base gets a whole copy.

    wine_prefix_store.py ensure PREFIX   # make PREFIX current; prints "made" or "kept"
    wine_prefix_store.py remake PREFIX   # made again from the base, whatever it holds now

A folder that holds something but was not made here is set up in place,
and nothing in it is ever removed. Whatever cannot be made says so in one
line on standard error, naming the log of the tool that failed, and the
status is 1: too little free disk space (checked before anything is made),
or a wineboot that failed. scripts/wine-session.sh runs this; the session
itself (display, server, desktop) is the shell's.
"""

import fcntl
import os
import re
import shlex
import shutil
import stat
import subprocess
import sys
import tempfile
import time
from contextlib import contextmanager
from pathlib import Path

# Bump when the setup below changes: existing prefixes are then made again.
PREFIX_VERSION = "murkle-prefix 4"
STAMP = ".murkle-prefix-ready"
# What wineboot -i makes (1.3 GB with 32-bit Wine installed), with room for
# the registry to grow; and what a prefix made from the base takes of its own
# (about 4 MB), with the same room.
FULL_PREFIX_MB = 1600
LINKED_PREFIX_MB = 100

# The base's files that Wine only ever reads once wineboot has put them in
# place: programs, libraries, drivers, code page tables and fonts, outside
# the users' folders. Everything else is each prefix's own copy: above all
# the registry files, which the server rewrites in place, the .ini files,
# the users' folders and the drive links in dosdevices, which Wine's mount
# manager touches.
SHARED_SUFFIXES = re.compile(
    r".*\.(dll|exe|drv|sys|vxd|ocx|cpl|acm|ax|ds|tlb|com|nls|msstyles|mod|icm|ttf|otf|ttc|fon)", re.IGNORECASE)



def wine_environment():
    """What every Wine process of the project runs with, as
    scripts/wine-environment.sh exports it."""
    found = {}
    with open(Path(__file__).with_name("wine-environment.sh"), encoding="utf-8") as script:
        for line in script:
            words = shlex.split(line, comments=True)
            if words[:1] == ["export"]:
                found.update(word.split("=", 1) for word in words[1:])
    return found


WINE_ENVIRONMENT = dict(wine_environment(), WINEARCH="win64")

# The Japanese face of the form's font, mapped to Ume P Gothic; the dialog
# font links to Ume UI Gothic for the Japanese of the error boxes.
JAPANESE_FACE = "\uff2d\uff33 \uff30\u30b4\u30b7\u30c3\u30af"
FONT_PACKAGES = ["fonts-inconsolata", "fonts-horai-umefont", "fonts-wine"]
FONT_FILES = re.compile(r"/(Inconsolata[^/]*|ume-pgo4|ume-ugo4|marlett)\.(ttf|otf)$")


class StoreError(Exception):
    """A prefix that cannot be had; the message says why, in one line."""


def is_shared(relative):
    """Whether a regular file of the base is linked into a prefix, not copied."""
    parts = Path(relative).parts
    return (len(parts) > 1 and parts[0] == "drive_c" and parts[1] != "users"
            and SHARED_SUFFIXES.fullmatch(relative) is not None)


def nearest_folder(path):
    path = Path(path)
    while not path.is_dir():
        path = path.parent
    return path


def same_file_system(a, b):
    return nearest_folder(a).stat().st_dev == nearest_folder(b).stat().st_dev


def free_space(folder):
    """Free megabytes and the mount point, as df tells them; None where df cannot tell."""
    try:
        output = subprocess.run(["df", "-Pk", "--", str(folder)], capture_output=True, text=True).stdout
        fields = output.splitlines()[1].split()
        return int(fields[3]) // 1024, fields[5]
    except (OSError, IndexError, ValueError):
        return None


def multi_sz(text):
    """A REG_MULTI_SZ of one string, as the hex(7) bytes regedit reads."""
    data = (text + "\0\0").encode("utf-16-le")
    return ",".join(f"{byte:02x}" for byte in data)


def prefix_registry():
    link = multi_sz("ume-ugo4.ttf,Ume UI Gothic")
    lines = [
        "Windows Registry Editor Version 5.00",
        "",
        r"[HKEY_CURRENT_USER\Software\Wine\X11 Driver]",
        '"Managed"="N"',
        "",
        r"[HKEY_CURRENT_USER\Software\Wine\WineDbg]",
        '"ShowCrashDialog"=dword:00000000',
        "",
        r"[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes]",
        '"Consolas"="Inconsolata"',
        f'"{JAPANESE_FACE}"="Ume P Gothic"',
        "",
        r"[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink]",
        f'"Tahoma"=hex(7):{link}',
        f'"MS Shell Dlg"=hex(7):{link}',
        f'"MS Shell Dlg 2"=hex(7):{link}',
        "",
    ]
    # regedit reads non-ASCII only from UTF-16LE files with a byte order mark.
    return "\ufeff" + "\r\n".join(lines) + "\r\n"


class Store:
    def __init__(self, build, set_up=None):
        self.build = Path(build)
        self.base = self.build / "wineprefix-base"
        self.logs = self.build / "logs"
        self.set_up = set_up or self.set_up_with_wine

    # --- what a prefix is made for, and whether it still is -------------

    def identity(self):
        """This store's setup and the Wine that made a prefix. When Wine
        changes, it rewrites a prefix's libraries on its first start, and
        through the links every other prefix's: so every prefix is made again
        first."""
        try:
            version = subprocess.run(["wine", "--version"], capture_output=True, text=True).stdout.strip()
        except OSError:
            version = ""
        try:
            inf = str(int(os.stat("/usr/share/wine/wine.inf").st_mtime))
        except OSError:
            inf = ""
        loaders = "".join(f" {loader}" for loader in ("wine", "wine64")
                          if os.access(f"/usr/lib/wine/{loader}", os.X_OK))
        return f"{PREFIX_VERSION}; {version}; wine.inf {inf}; loaders{loaders}"

    @staticmethod
    def stamp_of(prefix):
        try:
            return (Path(prefix) / STAMP).read_text().rstrip("\n")
        except OSError:
            return None

    def base_current(self, identity):
        stamp = self.stamp_of(self.base)
        return stamp is not None and stamp.split(" made ")[0] == identity

    def current(self, prefix, identity):
        """A prefix made from the base is current while the base it was made
        from is (a base made again shares none of its files, so the prefix is
        made again too); one set up in place, while Wine does not change."""
        stamp = self.stamp_of(prefix)
        if stamp is None:
            return False
        if stamp == f"{identity} own":
            return True
        if stamp.split(" made ")[0] != identity:
            return False
        base_stamp = self.stamp_of(self.base)
        return base_stamp is None or stamp == base_stamp

    @staticmethod
    def foreign(prefix):
        """A folder that holds something, but no stamp of ours."""
        prefix = Path(prefix)
        return not (prefix / STAMP).is_file() and prefix.is_dir() and any(prefix.iterdir())

    # --- disk space -------------------------------------------------------

    def check_space_in(self, prefix, folder, megabytes):
        folder = nearest_folder(folder)
        free = free_space(folder)
        # A file system df cannot tell about is tried as it is.
        if free is not None and free[0] < megabytes:
            raise StoreError(
                f"not enough free disk space to make the Wine prefix {prefix}: it needs about {megabytes} MB "
                f"in {folder}, and that file system ({free[1]}) has {free[0]} MB free")

    def check_space(self, prefix, identity):
        """Before anything is made: the base, unless it is current, and the
        prefix, as links on the base's file system and a whole copy anywhere
        else."""
        if self.foreign(prefix):
            self.check_space_in(prefix, prefix, FULL_PREFIX_MB)
            return
        base_mb = 0 if self.base_current(identity) else FULL_PREFIX_MB
        if same_file_system(self.base, prefix):
            self.check_space_in(prefix, prefix, base_mb + LINKED_PREFIX_MB)
        else:
            self.check_space_in(prefix, self.base, base_mb)
            self.check_space_in(prefix, prefix, FULL_PREFIX_MB)

    # --- locks ------------------------------------------------------------

    @contextmanager
    def lock(self, path, mode):
        """A lock file beside what it guards, held as long as the block runs."""
        path = Path(path)
        path.parent.mkdir(parents=True, exist_ok=True)
        with open(path.parent / f".{path.name}.lock", "a") as file:
            fcntl.flock(file, mode)
            yield

    # --- making -----------------------------------------------------------

    def log_file(self, prefix, tool):
        """build/logs/<prefix>-<tool>.log, the prefix named as under build/."""
        try:
            name = str(Path(prefix).relative_to(self.build))
        except ValueError:
            name = str(prefix).lstrip("/")
        return self.logs / f"{name.replace('/', '-')}-{tool}.log"

    def set_up_with_wine(self, prefix, log):
        """Sets up a prefix of its own in place (wineboot -i, the registry
        settings and the fonts), on a server of its own stopped at the end."""
        prefix = Path(prefix)
        prefix.mkdir(parents=True, exist_ok=True)
        self.logs.mkdir(parents=True, exist_ok=True)
        env = dict(os.environ, WINEPREFIX=str(prefix), **WINE_ENVIRONMENT)
        quiet = {"stdin": subprocess.DEVNULL, "stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL, "env": env}
        # Wine's services would keep a caller's output open: nothing of Wine's writes to it.
        subprocess.run(["wineserver", "-p"], **quiet)
        try:
            with open(log, "w") as output:
                booted = subprocess.run(["wine", "wineboot", "-i"], stdin=subprocess.DEVNULL, stdout=output,
                                        stderr=subprocess.STDOUT, env=env).returncode == 0
            if not booted:
                raise StoreError(f"wineboot could not create the Wine prefix in {prefix}; its output is in {log}")

            reg = prefix / "murkle-prefix.reg"
            reg.write_bytes(prefix_registry().encode("utf-16-le"))
            windows_path = subprocess.run(["winepath", "-w", str(reg)], capture_output=True, text=True,
                                          env=env).stdout.strip()
            subprocess.run(["wine", "regedit", "/S", windows_path], **quiet)

            # Without these the Consolas and Japanese faces fall back through
            # fontconfig to DejaVu, which has no Japanese glyphs. Ume P Gothic's
            # metrics match the Japanese face: "0" at 12 pixels is 12 pixels
            # high, as where the form was designed, so the form is not
            # rescaled. Debian's Wine does not find its own Marlett either, and
            # window frames drawn by Wine then show "0 1 r" for their buttons.
            fonts = prefix / "drive_c" / "windows" / "Fonts"
            fonts.mkdir(parents=True, exist_ok=True)
            listing = subprocess.run(["dpkg", "-L", *FONT_PACKAGES], capture_output=True, text=True).stdout
            for font in listing.splitlines():
                if FONT_FILES.search(font):
                    shutil.copy(font, fonts)

            query = subprocess.run(
                ["wine", "reg", "query", r"HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes",
                 "/v", "Consolas"], stdin=subprocess.DEVNULL, capture_output=True, text=True, env=env)
            if "Inconsolata" not in query.stdout:
                raise StoreError(f"the registry setup of the Wine prefix in {prefix} did not take")
        finally:
            # Creating a prefix leaves the set-up's own processes running, and
            # with 32-bit Wine installed a second services.exe among them;
            # programs started beside it hang now and then. Sessions start on
            # a server of their own.
            stop_wineserver(prefix)

    def make_base(self, identity):
        """Under the base's lock held exclusively."""
        if self.base_current(identity):
            return
        print(f"wine-session: creating the base Wine prefix in {self.base} (first run only)", file=sys.stderr)
        staging = Path(f"{self.base}.new")
        shutil.rmtree(staging, ignore_errors=True)
        # In one locale for every caller: what a prefix keeps of the locale it
        # is made in is then the same in all of them, and the system locale is
        # whatever LANG says when a program runs.
        saved = {name: os.environ.get(name) for name in ("LANG", "LC_ALL", "LANGUAGE", "LOCPATH")}
        os.environ.update(LANG="C.UTF-8", LC_ALL="C.UTF-8")
        os.environ.pop("LANGUAGE", None)
        os.environ.pop("LOCPATH", None)
        try:
            self.set_up(staging, self.log_file(self.base, "wineboot"))
            (staging / STAMP).write_text(f"{identity} made {time.time():.9f}\n")
        except BaseException:
            shutil.rmtree(staging, ignore_errors=True)
            raise
        finally:
            for name, value in saved.items():
                if value is None:
                    os.environ.pop(name, None)
                else:
                    os.environ[name] = value
        shutil.rmtree(self.base, ignore_errors=True)
        staging.rename(self.base)

    def remove(self, prefix):
        """Only a prefix this store made and stamped is ever removed; one that
        was set up in place is the user's."""
        prefix = Path(prefix)
        stamp = self.stamp_of(prefix)
        if stamp is not None and stamp.endswith(" own"):
            raise StoreError(f"the Wine prefix in {prefix} was set up in place, so it is not removed")
        if stamp is not None:
            stop_wineserver(prefix)
            shutil.rmtree(prefix)
        elif prefix.is_dir():
            prefix.rmdir()

    def make_from_base(self, prefix):
        """Under the base's lock held shared: the base stays as it is meanwhile."""
        prefix = Path(prefix)
        self.remove(prefix)
        prefix.parent.mkdir(parents=True, exist_ok=True)
        staging = Path(tempfile.mkdtemp(prefix=f"{prefix.name}.new.", dir=prefix.parent))
        try:
            if same_file_system(self.base, prefix):
                link_tree(self.base, staging)
            else:
                shutil.copytree(self.base, staging, symlinks=True, dirs_exist_ok=True)
        except OSError as error:
            shutil.rmtree(staging, ignore_errors=True)
            raise StoreError(f"could not make the Wine prefix {prefix} from {self.base}: {error}") from error
        staging.rename(prefix)

    def ensure(self, prefix, again=False):
        """Makes the prefix current: from the base (made first if need be),
        or, for a folder that was here before, set up in place. True if
        anything was made."""
        prefix = Path(prefix)
        identity = self.identity()
        if not again and self.current(prefix, identity):
            return False
        if again and self.foreign(prefix):
            raise StoreError(f"the Wine prefix in {prefix} was not made here, so it is not removed")
        self.check_space(prefix, identity)
        # One maker per prefix at a time; the base is made under its lock
        # held alone, and prefixes are linked from it under the lock shared,
        # so many prefixes are made at once but never from a base being made.
        with self.lock(prefix, fcntl.LOCK_EX):
            if again:
                self.remove(prefix)
            elif self.current(prefix, identity):
                return False
            if self.foreign(prefix):
                print(f"wine-session: setting up the Wine prefix in {prefix}", file=sys.stderr)
                self.set_up(prefix, self.log_file(prefix, "wineboot"))
                (prefix / STAMP).write_text(f"{identity} own\n")
                return True
            while True:
                with self.lock(self.base, fcntl.LOCK_SH):
                    if self.base_current(identity):
                        self.make_from_base(prefix)
                        return True
                with self.lock(self.base, fcntl.LOCK_EX):
                    self.make_base(identity)


def link_tree(base, target):
    """The base's tree in target: shared files as hard links, the rest as
    copies (symbolic links as links, times and modes kept)."""
    base = Path(base)
    directories = []
    for folder, subfolders, files in os.walk(base):
        relative = Path(folder).relative_to(base)
        destination = target / relative
        destination.mkdir(exist_ok=True)
        directories.append((Path(folder), destination))
        for name in files + [entry for entry in subfolders if (Path(folder) / entry).is_symlink()]:
            source = Path(folder) / name
            copy = destination / name
            mode = source.lstat().st_mode
            if stat.S_ISLNK(mode):
                os.symlink(os.readlink(source), copy)
            elif stat.S_ISREG(mode) and is_shared(str(relative / name)):
                os.link(source, copy)
            else:
                shutil.copy2(source, copy, follow_symlinks=False)
        # os.walk does not descend into linked folders; they are copied as links above.
        subfolders[:] = [entry for entry in subfolders if not (Path(folder) / entry).is_symlink()]
    for source, destination in reversed(directories):
        shutil.copystat(source, destination)


def stop_wineserver(prefix):
    """Ends every Wine process of the prefix and waits until its server is gone."""
    env = dict(os.environ, WINEPREFIX=str(prefix))
    for option in ("-k", "-w"):
        subprocess.run(["wineserver", option], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, env=env)


def main(argv):
    if len(argv) != 3 or argv[1] not in ("ensure", "remake"):
        print("usage: wine_prefix_store.py ensure|remake PREFIX", file=sys.stderr)
        return 2
    store = Store(Path(__file__).resolve().parent.parent / "build")
    try:
        made = store.ensure(Path(argv[2]).absolute(), again=argv[1] == "remake")
    except StoreError as error:
        print(f"wine-session: {error}", file=sys.stderr)
        return 1
    print("made" if made else "kept")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
