#!/usr/bin/env bash
# Every Python script of the project (the real-desktop checks under tests/desktop/) through
# Debian's pyflakes: names used but never defined, imports never used, and the like, which the
# checks would otherwise only meet on the one desktop whose code path reaches them.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

if ! command -v pyflakes3 >/dev/null; then
    echo "pyflakes3 is not installed (Debian package pyflakes3)" >&2
    exit 2
fi
mapfile -t files < <(git ls-files '*.py')
if [ ${#files[@]} -eq 0 ]; then
    echo "no Python files to check" >&2
    exit 2
fi
if ! pyflakes3 "${files[@]}"; then
    echo "pyflakes3 found faults in the Python scripts (above)" >&2
    exit 1
fi
echo "pyflakes3: ${#files[@]} Python files clean"
