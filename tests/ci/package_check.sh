#!/usr/bin/env bash
# The install list without Qt's OpenGL files (the package a fresh machine once lacked):
# the check must fail and name it. The full list is checked by ./build.sh test itself.
set -uo pipefail
source_dir=$1
build_dir=$2
list=$(sed -n '/^packages=(/,/)/p' "$source_dir/build.sh" | tr -d '()' | sed 's/packages=//' | tr -s ' \n' ' ')
without=$(tr ' ' '\n' <<<"$list" | grep -vx 'libqt6opengl6-dev' | tr '\n' ' ')
output=$(bash "$source_dir/build.sh" check-packages "$build_dir" $without 2>&1)
rc=$?
echo "$output"
[ $rc -ne 0 ] || { echo "FAIL: the check passed without libqt6opengl6-dev"; exit 1; }
grep -q 'libqt6opengl6-dev' <<<"$output" || { echo "FAIL: the failure does not name libqt6opengl6-dev"; exit 1; }
echo "ok: a package missing from the install list fails the check by name"
