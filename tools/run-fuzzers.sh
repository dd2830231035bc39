#!/usr/bin/env bash
# Builds the libFuzzer targets of the recording parsers with clang and runs
# each for the given number of seconds, four at a time.
# Usage: tools/run-fuzzers.sh SECONDS [target ...]
# Targets: header dataunit ttx idx tablecheck (all when none is named).
# Exits non-zero when a target finds a crash; its log and the crashing input
# stay in $BUILD_DIR/fuzz-runs/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:?usage: tools/run-fuzzers.sh SECONDS [target ...]}
shift
targets=("$@")
if ((${#targets[@]} == 0)); then
  targets=(header dataunit ttx idx tablecheck)
fi

BUILD_DIR=${BUILD_DIR:-build-fuzz}
JOBS=${JOBS:-4}

CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DOPLAYER_FUZZ=ON -DOPLAYER_BUILD_TESTS=OFF -DOPLAYER_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS" --target "${targets[@]/#/fuzz_}"

runs="$BUILD_DIR/fuzz-runs"
mkdir -p "$runs"
/usr/bin/python3 recording/fuzz/make_seeds.py "$runs/seeds"
pids=()
for t in "${targets[@]}"; do
  corpus="$runs/corpus-$t"
  mkdir -p "$corpus" "$runs/artifacts-$t"
  # Each target is one process; four run at once at most.
  while (($(jobs -rp | wc -l) >= 4)); do sleep 1; done
  "$BUILD_DIR/recording/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$runs/artifacts-$t/" "$corpus" "$runs/seeds/$t" \
    >"$runs/$t.log" 2>&1 &
  pids+=("$!")
done

status=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    result=ok
  else
    result=FAILED
    status=1
  fi
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$runs/$t.log" | grep -o '[0-9]*$' || echo '?')
  echo "fuzz_$t: $result, $execs executions in ${seconds}s (log: $runs/$t.log)"
done
exit $status
