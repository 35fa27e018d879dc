#!/usr/bin/env bash
# Fails when ESLint, as tests/style/eslint.config.js sets it, finds anything
# in the project's JavaScript. ESLint is the version tests/style's
# package-lock.json pins, which scripts/setup.sh installs there (npm ci).
#
# Usage: eslint.sh NODE SOURCE_ROOT
set -euo pipefail
node=$1
cd "$2"
# shellcheck source=tests/style/files.sh
. tests/style/files.sh

eslint=tests/style/node_modules/eslint/bin/eslint.js
if [ ! -f "$eslint" ]; then
    echo "eslint: ESLint is not installed in tests/style/node_modules (npm's package eslint);" \
        "scripts/setup.sh installs it" >&2
    exit 1
fi
mapfile -t files < <(project_files '*.js' '*.mjs' '*.cjs' | sort)
[ ${#files[@]} -gt 0 ] || { echo "eslint: no JavaScript files found under $PWD" >&2; exit 1; }
if "$node" "$eslint" --config tests/style/eslint.config.js --max-warnings 0 --no-warn-ignored "${files[@]}"; then
    echo "eslint: ${#files[@]} files clean"
else
    echo "eslint: the files above have findings" >&2
    exit 1
fi
