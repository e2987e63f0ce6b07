#!/usr/bin/env bash
# Checks that the C++ sources follow .clang-format; prints each file that
# does not and fails. With --fix, formats them in place instead.
#
#   check-format.sh [--fix] [file...]     (default: every tracked source)
#
# Different clang-format releases lay some code out differently, so the
# check uses Debian 12's, version 14.
set -euo pipefail
cd "$(dirname "$0")/.."

fix=0
if [[ ${1:-} == --fix ]]; then
  fix=1
  shift
fi

tool=$(command -v clang-format-14 || command -v clang-format || true)
if [[ -z $tool ]]; then
  echo "check-format: clang-format is not installed (apt-get install clang-format)" >&2
  exit 1
fi

if [[ $# -gt 0 ]]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
fi

if [[ $fix == 1 ]]; then
  printf '%s\0' "${files[@]}" | xargs -0 -r -n 50 "$tool" -i --style=file
  exit 0
fi

# clang-format names each file it would change in its errors.
mapfile -t unformatted < <(printf '%s\0' "${files[@]}" \
  | xargs -0 -r -n 50 "$tool" --style=file --dry-run -Werror 2>&1 \
  | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u)
if [[ ${#unformatted[@]} -gt 0 ]]; then
  printf 'not formatted: %s\n' "${unformatted[@]}"
  echo "${#unformatted[@]} of ${#files[@]} files need scripts/check-format.sh --fix" >&2
  exit 1
fi
echo "all ${#files[@]} files formatted"
