"""Runs clang-tidy on one source file of a build tree, as that tree compiles
it (its compile_commands.json), and fails on any finding.

A file found clean is remembered by a digest of everything the result
depends on: clang-tidy's version, every .clang-tidy that applies, the compile
command and the preprocessed translation unit (the file and every header it
includes). So a second run only checks again what changed, in the file or in
anything it includes.

    clang_tidy.py --clang-tidy PATH --build DIR --source-root DIR [--target TRIPLE] FILE

--target names a cross compiler's target (a mingw-w64 tree): clang-tidy is
told it, and given that compiler's C++ library headers, which clang does not
find by itself beside a g++ of another target. --sysroot names the folder a
compiler's target keeps its C library's headers in, where that is not the
host's (emscripten's)."""

import argparse
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

# What GCC takes and clang-tidy's clang refuses (clang 19 for a mingw-w64
# target: "unsupported option"): it changes only how objects are written.
GCC_ONLY = {"-ffat-lto-objects"}


def compile_command(build, source):
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as database:
        for entry in json.load(database):
            if os.path.realpath(entry["file"]) == source:
                arguments = entry.get("arguments") or shlex.split(entry["command"])
                return entry["directory"], arguments
    sys.exit(f"clang_tidy: {source} is not compiled in {build}")


def without_outputs(arguments):
    """A compile command without what it writes: its object and its
    dependency file, and their options."""
    command, skip = [], False
    for argument in arguments:
        if skip:
            skip = False
        elif argument in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
        elif argument not in ("-MD", "-MMD"):
            command.append(argument)
    return command


def preprocessed(directory, arguments):
    """The translation unit as the compiler sees it: the command with -E in
    place of -c and the output on stdout."""
    command = ["-E" if argument == "-c" else argument for argument in without_outputs(arguments)]
    return subprocess.run(command, cwd=directory, check=True, capture_output=True).stdout


def cxx_library_headers(compiler):
    """The C++ library folders from the compiler's own search list."""
    listing = subprocess.run([compiler, "-xc++", "-E", "-v", "-"], input=b"", capture_output=True,
                             check=True).stderr.decode()
    inside, folders = False, []
    for line in listing.splitlines():
        if line.startswith("#include <...>"):
            inside = True
        elif line.startswith("End of search list"):
            break
        elif inside and "/c++" in line:
            folders.append(os.path.normpath(line.strip()))
    return folders


def configurations(source, root):
    """Every .clang-tidy from the file's folder up to the source tree's top."""
    found, folder = [], os.path.dirname(source)
    while True:
        candidate = os.path.join(folder, ".clang-tidy")
        if os.path.exists(candidate):
            with open(candidate, "rb") as text:
                found.append(candidate.encode() + b"\0" + text.read())
        if folder == root or folder == os.path.dirname(folder):
            return found
        folder = os.path.dirname(folder)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--clang-tidy", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--source-root", required=True)
    parser.add_argument("--target")
    parser.add_argument("--sysroot")
    parser.add_argument("file")
    options = parser.parse_args()
    root = os.path.realpath(options.source_root)
    source = os.path.realpath(os.path.join(root, options.file))

    directory, arguments = compile_command(options.build, source)
    # clang's own diagnostics are findings, but not its word on the command
    # line of a gcc it stands in for: flags it does not know or ignores
    # (-ffat-lto-objects, gcc's warning options) say nothing of the code.
    extra = [f"--extra-arg={flag}" for flag in
             ("-Wno-ignored-optimization-argument", "-Wno-unknown-warning-option",
              "-Wno-unused-command-line-argument")]
    if options.sysroot:
        extra.append(f"--extra-arg=--sysroot={options.sysroot}")
    if options.target:
        extra.append(f"--extra-arg=--target={options.target}")
        extra += [f"--extra-arg=-isystem{folder}" for folder in cxx_library_headers(arguments[0])]

    digest = hashlib.sha256()
    version = subprocess.run([options.clang_tidy, "--version"], check=True, capture_output=True).stdout
    # The tree is kept clean for each Debian's clang-tidy: say which judged.
    number = re.search(r"version (\S+)", version.decode())
    judge = "clang-tidy " + (number.group(1) if number else "(version unknown)")
    for part in [version, *configurations(source, root), json.dumps([directory, arguments, extra]).encode(),
                 preprocessed(directory, arguments)]:
        digest.update(hashlib.sha256(part).digest())
    stamp = os.path.join(options.build, "clang-tidy-clean", digest.hexdigest())
    if os.path.exists(stamp):
        print(f"{options.file}: clean to {judge} (checked before, unchanged since)")
        return 0

    # clang-tidy reads the command from a database of this one file, without
    # what only GCC takes.
    with tempfile.TemporaryDirectory(prefix="murkle-tidy.") as database:
        with open(os.path.join(database, "compile_commands.json"), "w", encoding="utf-8") as entry:
            json.dump([{"directory": directory, "file": source,
                        "arguments": [argument for argument in arguments if argument not in GCC_ONLY]}], entry)
        result = subprocess.run([options.clang_tidy, "--quiet", f"-p={database}", *extra, source],
                                capture_output=True, text=True)
    # clang-tidy counts the warnings it hid in system headers on stderr; the
    # findings and their fixes are on stdout.
    sys.stdout.write(result.stdout)
    if result.returncode != 0:
        sys.stdout.write(result.stderr)
        print(f"{options.file}: {judge} found what .clang-tidy forbids (status {result.returncode})")
        return 1
    os.makedirs(os.path.dirname(stamp), exist_ok=True)
    with open(stamp, "w", encoding="utf-8") as marker:
        marker.write(options.file + "\n")
    print(f"{options.file}: clean to {judge}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
