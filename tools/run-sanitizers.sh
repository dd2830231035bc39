#!/usr/bin/env bash
# Builds the engine's test programs with ThreadSanitizer, then with
# AddressSanitizer + UndefinedBehaviorSanitizer, and runs their tests under
# each: the threaded paths (reader, media source, decode workers, site) and
# the malformed-input tables.
# Usage: tools/run-sanitizers.sh [tsan] [asan]   (both when none is named)
# Build trees: build-tsan/ and build-asan/.
set -euo pipefail
cd "$(dirname "$0")/.."

kinds=("$@")
if ((${#kinds[@]} == 0)); then
  kinds=(tsan asan)
fi
JOBS=${JOBS:-$(nproc)}
programs=(test_recording test_playback)
label="^($(IFS='|'; echo "${programs[*]}"))\$"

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
  echo "== $kind: ${programs[*]}"
  # Only the programs built here: each test carries its program's name.
  rm -f "$dir/Testing/Temporary/LastTestsFailed.log"
  if ! (cd "$dir" && ctest -j "$JOBS" -L "$label" --timeout 900 --output-on-failure); then
    status=1
    failed+=("$dir")
  fi
done
for dir in "${failed[@]}"; do
  tools/failure-summary.sh "$dir"
done
exit "$status"
