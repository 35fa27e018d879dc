#!/usr/bin/env bash
# Fails when a C or C++ file of the project is not laid out as .clang-format
# says; clang-format names each place and shows what it would make of it.
#
# Usage: formatted.sh CLANG_FORMAT SOURCE_ROOT
set -euo pipefail
clang_format=$1
cd "$2"
# shellcheck source=tests/style/files.sh
. tests/style/files.sh

mapfile -t files < <(project_files '*.c' '*.cpp' '*.h' '*.hpp' | sort)
[ ${#files[@]} -gt 0 ] || { echo "formatted: no C or C++ files found under $PWD" >&2; exit 1; }
# The layout is kept the same for each Debian's clang-format: say which judged.
judge=$("$clang_format" --version | sed -n 's/.*clang-format version \([^ ]*\).*/clang-format \1/p')
if "$clang_format" --dry-run --Werror "${files[@]}"; then
    echo "formatted: ${#files[@]} files laid out as .clang-format says, to ${judge:-$clang_format}"
else
    echo "formatted: the files above are not laid out as .clang-format says, to ${judge:-$clang_format};" \
        "$clang_format -i FILE fixes each" >&2
    exit 1
fi
