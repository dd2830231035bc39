#!/usr/bin/env bash
# Builds the engine's test programs with ThreadSanitizer, then with
# AddressSanitizer + UndefinedBehaviorSanitizer, and runs their tests under
# each: the threaded paths (reader, media source, decode workers, site) and
# the malformed-input tables.
# Usage: tools/run-sanitizers.sh [tsan] [asan]   (both when none is named)
# Build trees: build-tsan/ and build-asan/; each shard's output stays in
# build-<kind>/sanitizer-runs/.
#
# Every test runs, but not one process per test as under ctest: a sanitized
# process costs about a second of CPU before its first test, which for five
# hundred tests was most of the stage. Each program runs in SHARDS processes
# (gtest's sharding) side by side; many of the tests wait on playback at its
# real pace, so there are more shards than cores.
set -euo pipefail
cd "$(dirname "$0")/.."

kinds=("$@")
if ((${#kinds[@]} == 0)); then
  kinds=(tsan asan)
fi
JOBS=${JOBS:-$(nproc)}
SHARDS=${SHARDS:-$((2 * JOBS))}
programs=(test_recording test_playback)

runtime_dir=$(mktemp -d)
chmod 700 "$runtime_dir"
trap 'rm -rf "$runtime_dir"' EXIT
export XDG_RUNTIME_DIR="$runtime_dir" QT_QPA_PLATFORM=offscreen
# Debian's Qt and x265 are not built with the sanitizer; the file names
# what it cannot see inside them.
export TSAN_OPTIONS="suppressions=$PWD/tools/tsan-qt.supp second_deadlock_stack=1"
export UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1"

status=0
failed=()
for kind in "${kinds[@]}"; do
  case "$kind" in
    tsan) option=-DOPLAYER_TSAN=ON ;;
    asan) option=-DOPLAYER_ASAN=ON ;;
    *) echo "unknown sanitizer: $kind" >&2; exit 2 ;;
  esac
  dir="build-$kind"
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$option" -DOPLAYER_BUILD_BENCH=OFF >/dev/null
  cmake --build "$dir" -j "$JOBS" --target "${programs[@]}"
  echo "== $kind: ${programs[*]} in $SHARDS shards each"
  paths=()
  for p in "${programs[@]}"; do
    paths+=("$(find "$dir/tests" -type f -name "$p" -perm -u+x | head -1)")
  done
  if ! tools/run-shards.sh "$dir/sanitizer-runs" "$SHARDS" "${paths[@]}"; then
    status=1
    failed+=("$kind")
  fi
done
if ((status != 0)); then
  echo "sanitizer runs that failed: ${failed[*]}"
fi
exit "$status"
