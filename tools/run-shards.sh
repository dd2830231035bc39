#!/usr/bin/env bash
# Runs every test of the given GoogleTest programs, each program split into
# SHARDS processes that run side by side, and says which tests failed.
# A shard that hangs is stopped after SHARD_TIMEOUT seconds (default 1800).
# Usage: tools/run-shards.sh OUTPUT_DIR SHARDS PROGRAM...
set -uo pipefail
out=$1 shards=$2
shift 2
timeout_s=${SHARD_TIMEOUT:-1800}
rm -rf "$out"
mkdir -p "$out"

# Tests that share one process leave it state another may trip over (the
# window tests: settings, screens, pending events): with ONE_PER_PROCESS set,
# each test gets its own process, SHARDS at a time.
if [[ -n ${ONE_PER_PROCESS:-} ]]; then
  status=0 passed=0
  for program in "$@"; do
    name=$(basename "$program")
    # --gtest_list_tests honours GTEST_FILTER.
    mapfile -t tests < <("$program" --gtest_list_tests | awk '/^[^ ]/ { suite = $1 } /^  / { print suite $1 }')
    for test in "${tests[@]}"; do
      while (($(jobs -rp | wc -l) >= shards)); do wait -n || true; done
      log="$out/$name.${test//\//_}.log"
      (GTEST_FILTER="$test" timeout -k 10 "$timeout_s" "$program" >"$log" 2>&1 || echo "$log" >>"$out/failed") &
    done
  done
  wait
  for log in "$out"/*.log; do
    grep -q '^\[  PASSED  \] 1 test' "$log" && passed=$((passed + 1))
  done
  if [[ -f "$out/failed" ]]; then
    status=1
    while read -r log; do
      echo "---- $log"
      awk '/Failure$/ { after = 12 }
           /^(WARNING|ERROR): [A-Za-z]*Sanitizer|runtime error:/ { after = 40 }
           after > 0 && printed < 200 { print; printed++; after-- }' "$log"
    done <"$out/failed"
  fi
  echo "$passed tests passed, one process each"
  exit "$status"
fi

pids=() logs=()
for program in "$@"; do
  name=$(basename "$program")
  for ((i = 0; i < shards; i++)); do
    log="$out/$name.$i.log"
    GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$i \
      timeout -k 10 "$timeout_s" "$program" >"$log" 2>&1 &
    pids+=("$!")
    logs+=("$log")
  done
done

status=0
passed=0
for k in "${!pids[@]}"; do
  log=${logs[$k]}
  wait "${pids[$k]}"
  rc=$?
  n=$(grep -o '^\[  PASSED  \] [0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
  passed=$((passed + n))
  if ((rc == 0)); then
    continue
  fi
  status=1
  echo "---- $log: exit status $rc"
  if ((rc == 124 || rc == 137)); then
    echo "stopped after ${timeout_s}s; the test running then:"
    grep '^\[ RUN      \]' "$log" | tail -1
  fi
  grep -E '^\[  FAILED  \] [^0-9]' "$log" | sort -u
  # Each failure as printed, and every sanitizer report's head.
  awk '/Failure$/ { after = 12 }
       /^(WARNING|ERROR): [A-Za-z]*Sanitizer|runtime error:/ { after = 40 }
       after > 0 && printed < 200 { print; printed++; after-- }' "$log"
done
echo "$passed tests passed in $# programs"
exit "$status"
