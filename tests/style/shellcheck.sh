#!/usr/bin/env bash
# Fails when shellcheck finds anything in a shell script of the project:
# every *.sh and every file that starts with a shell's #! line. Scripts that
# source others are checked with what they source (-x), and a directive that
# turns a finding off must say why.
#
# Usage: shellcheck.sh SHELLCHECK SOURCE_ROOT
set -euo pipefail
shellcheck=$1
cd "$2"
# shellcheck source=tests/style/files.sh
. tests/style/files.sh

mapfile -t scripts < <(files_in_language sh '^#!.*(/|env )(ba|da)?sh($| )')
[ ${#scripts[@]} -gt 0 ] || { echo "shellcheck: no scripts found under $PWD" >&2; exit 1; }

# A finding turned off says why, after the directive:
#     # shellcheck disable=SC2317 # run by the trap below
if unexplained=$(grep -nE '^[[:space:]]*#[[:space:]]*shellcheck[[:space:]]+disable=[^#]*$' "${scripts[@]}"); then
    echo "$unexplained"
    echo "shellcheck: each directive above turns a finding off without saying why (a # and the reason after it)" >&2
    exit 1
fi

# One shellcheck a script, a few at a time: the scripts that source the
# session script each read it again, which is most of the time taken.
if printf '%s\0' "${scripts[@]}" | xargs -0 -n 1 -P 4 "$shellcheck" --external-sources --source-path=SCRIPTDIR; then
    echo "shellcheck: ${#scripts[@]} scripts clean"
else
    echo "shellcheck: the scripts above have findings" >&2
    exit 1
fi
