"""Checks that a compiler warning fails this tree's build: one of the
project's own files, compiled with the very command the tree compiles it
with (its compile_commands.json), builds as it is and no longer once it
holds an unused variable, and it is the warning that stops it.

    warning_fails.py --build DIR --source-root DIR FILE
"""

import argparse
import os
import subprocess
import sys
import tempfile

from clang_tidy import compile_command, without_outputs

PROBE = "\nvoid MurkleWarningProbe() { int unused = 0; }\n"


def compiles(directory, arguments, source, text, work):
    """Compiles `text` in place of `source` with the tree's command: its
    status and what the compiler said."""
    copy = os.path.join(work, "probe" + os.path.splitext(source)[1])
    with open(copy, "w", encoding="utf-8") as probe:
        probe.write(text)
    command = [copy if os.path.realpath(os.path.join(directory, argument)) == source else argument
               for argument in without_outputs(arguments)]
    # The copy lives elsewhere: its own folder's headers are found as the file's are.
    command[1:1] = ["-I" + os.path.dirname(source), "-o", os.path.join(work, "probe.o")]
    result = subprocess.run(command, cwd=directory, capture_output=True, text=True)
    return result.returncode, result.stdout + result.stderr


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--source-root", required=True)
    parser.add_argument("file")
    options = parser.parse_args()
    source = os.path.realpath(os.path.join(options.source_root, options.file))
    directory, arguments = compile_command(options.build, source)
    with open(source, encoding="utf-8") as original:
        text = original.read()

    with tempfile.TemporaryDirectory() as work:
        status, said = compiles(directory, arguments, source, text, work)
        if status != 0:
            sys.exit(f"warning_fails: {options.file} does not compile as it is (status {status}):\n{said}")
        status, said = compiles(directory, arguments, source, text + PROBE, work)
    if status == 0:
        sys.exit(f"warning_fails: {options.file} with an unused variable compiles in {options.build}: "
                 f"a warning does not fail this tree's build\n{said}")
    if "unused" not in said:
        sys.exit(f"warning_fails: {options.file} with an unused variable fails, but not for it:\n{said}")
    print(f"{options.file}: an unused variable fails the build, as the compiler says:")
    print(next(line for line in said.splitlines() if "unused" in line))
    return 0


if __name__ == "__main__":
    sys.exit(main())
