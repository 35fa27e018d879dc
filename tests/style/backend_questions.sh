#!/usr/bin/env bash
# Fails where a CMake file outside the backends' folders asks which backend
# its tree is for: by MURKLE_BACKEND, or by the test prefix that follows from
# it. Only the one registration (cmake/backend.cmake) and the backends' own
# folders (the folders of platform/src/ with a backend.cmake) know the
# backend's name; the rest of the build asks what a tree can do, through the
# variables cmake/backend.cmake lists, or includes the backend's file named
# after its part. Comments may name it.
#
# Usage: backend_questions.sh SOURCE_ROOT
set -euo pipefail
cd "$1"
# shellcheck source=tests/style/files.sh
. tests/style/files.sh

files=()
while IFS= read -r file; do
    case $file in
    cmake/backend.cmake) continue ;;
    platform/src/*/*)
        folder=${file#platform/src/}
        folder=${folder%%/*}
        [ -e "platform/src/$folder/backend.cmake" ] && continue
        ;;
    esac
    files+=("$file")
done < <(project_files '*CMakeLists.txt' '*.cmake' '*.cmake.in' | sort)
[ ${#files[@]} -gt 0 ] || { echo "backend questions: no CMake files found under $PWD" >&2; exit 1; }

if questions=$(grep -nE '^[^#]*(\bMURKLE_BACKEND\b|\bMURKLE_TEST_PREFIX[[:space:]]+(STREQUAL|MATCHES|EQUAL))' "${files[@]}"); then
    echo "$questions"
    echo "backend questions: the lines above ask which backend the tree is for, outside the backends' folders;" \
        "ask what the tree can do (cmake/backend.cmake lists the variables) or include the backend's own file" >&2
    exit 1
fi
echo "backend questions: none in ${#files[@]} CMake files outside the backends' folders"
