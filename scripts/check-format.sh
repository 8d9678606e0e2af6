#!/usr/bin/env bash
# Every C++ source and header of the project as .clang-format lays it out, by Debian's
# clang-format (the version the test command installs). Lists each file that is not, with the
# first of its differences, and fails; `clang-format -i FILE` lays a file out.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

if ! command -v clang-format >/dev/null; then
    echo "clang-format is not installed (Debian package clang-format)" >&2
    exit 2
fi
clang-format --version

drift=0
while IFS= read -r file; do
    if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then
        drift=$((drift + 1))
        echo "not laid out as .clang-format says: $file"
        clang-format "$file" | diff -u "$file" - | sed -n '3,12p'
    fi
done < <(git ls-files '*.cpp' '*.h')

if [ "$drift" -ne 0 ]; then
    echo "$drift file(s) to lay out with clang-format -i" >&2
    exit 1
fi
echo "every source file laid out as .clang-format says"
