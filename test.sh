#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# Usage: ./test.sh [extra ctest arguments]
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD_DIR" -j "$JOBS"

# Many tests wait on playback at its real pace: one more test than cores
# keeps the cores busy meanwhile.
CTEST_JOBS=${CTEST_JOBS:-$((JOBS + 1))}

# Qt wants a private runtime folder; OpenGL tests want a display.
runtime_dir=$(mktemp -d)
chmod 700 "$runtime_dir"
trap 'rm -rf "$runtime_dir"' EXIT
export XDG_RUNTIME_DIR="$runtime_dir"

source_dir=$(pwd)
cd "$BUILD_DIR"
rm -f Testing/Temporary/LastTestsFailed.log  # a summary of this run only
status=0
# -noreset: the server otherwise resets whenever its last client leaves, and a
# test connecting at that moment is refused and aborts.
xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp -noreset" \
  ctest --output-on-failure -j "$CTEST_JOBS" "$@" || status=$?
if ((status != 0)); then
  "$source_dir/tools/failure-summary.sh" .
fi
exit "$status"
