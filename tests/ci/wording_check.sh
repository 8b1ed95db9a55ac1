#!/usr/bin/env bash
# wording_check.sh <tree>
# The READMEs and the code's comments describe the program as it is: no word of the rounds
# in which it was built, of who built which piece, or of the numbered subsystems it was
# built in. Lists each line that has one and fails.
set -uo pipefail
cd "$1" || exit 1
words='this round|last round|earlier rounds?|previous round|next round|its developer|subsystem [0-9]|last quiet run'
status=0
while IFS= read -r -d '' file; do
  if grep -n -i -E -H "$words" "$file"; then
    status=1
  fi
done < <(find . -maxdepth 1 -name '*.md' -print0; find platform database calculations components screens tests bench data cmake -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.md' -o -name '*.ui' -o -name '*.cmake' -o -name 'CMakeLists.txt' \) ! -path 'tests/ci/*' -print0 2>/dev/null)
if [ $status -ne 0 ]; then
  echo "the lines above tell how the program was built, not what it does"
fi
exit $status
