#!/usr/bin/env bash
# format_check.sh <clang-format> <tree>
# Every C++ file of the tree is as clang-format writes it (.clang-format at the top): spelling
# questions are settled by the tool, not in review. Lists each file that differs and fails.
set -uo pipefail
tool=$1
cd "$2" || exit 1
status=0
while IFS= read -r -d '' file; do
  if ! "$tool" --dry-run --Werror "$file" >/dev/null 2>&1; then
    echo "not formatted: $file (run: clang-format -i $file)"
    status=1
  fi
done < <(find platform database calculations components screens tests bench data -type f \( -name '*.cpp' -o -name '*.h' \) -print0 2>/dev/null)
exit $status
