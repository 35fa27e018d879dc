#!/usr/bin/env bash
# Fails when pyflakes finds anything in the project's Python: every *.py and
# every file that starts with a Python #! line (names never defined, imports
# and variables never used, a name redefined before its use).
#
# Usage: pyflakes.sh PYFLAKES SOURCE_ROOT
set -euo pipefail
pyflakes=$1
cd "$2"
# shellcheck source=tests/style/files.sh
. tests/style/files.sh

mapfile -t files < <(files_in_language py '^#!.*python')
[ ${#files[@]} -gt 0 ] || { echo "pyflakes: no Python files found under $PWD" >&2; exit 1; }

if "$pyflakes" "${files[@]}"; then
    echo "pyflakes: ${#files[@]} files clean"
else
    echo "pyflakes: the files above have findings" >&2
    exit 1
fi
