#!/usr/bin/env bash
# Prints, after a failed ctest run, what each failed test printed at its
# failures (from ctest's own log), so that it stands at the end of the output
# where a short tail of a long run still shows it.
# Usage: failure-summary.sh <build folder>
set -u
log="$1/Testing/Temporary/LastTest.log"
failed="$1/Testing/Temporary/LastTestsFailed.log"
[[ -f "$log" && -f "$failed" ]] || exit 0
echo "==== What the failed tests printed at their failures"
cut -d: -f2- "$failed" | while IFS= read -r name; do
  echo "---- $name"
  awk -v name="$name" '
    index($0, "Testing: " name) && substr($0, index($0, "Testing: ") + 9) == name { inside = 1; next }
    inside && /^"[^"]*" end time:/ { inside = 0 }
    inside && /Failure$|FAIL:|Failed|[Ee]rror|Timeout|Exception|Segmentation|Abort|WARNING: ThreadSanitizer/ { after = 8 }
    inside && after > 0 && printed < 80 { print; printed++; after-- }
  ' "$log"
done
