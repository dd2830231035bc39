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

# Qt wants a private runtime folder; OpenGL tests want a display.
runtime_dir=$(mktemp -d)
chmod 700 "$runtime_dir"
trap 'rm -rf "$runtime_dir"' EXIT
export XDG_RUNTIME_DIR="$runtime_dir"

source_dir=$(pwd)
cd "$BUILD_DIR"
rm -f Testing/Temporary/LastTestsFailed.log  # a summary of this run only
status=0
xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
  ctest --output-on-failure -j "$JOBS" "$@" || status=$?
if ((status != 0)); then
  "$source_dir/tools/failure-summary.sh" .
fi
exit "$status"
