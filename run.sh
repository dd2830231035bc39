#!/usr/bin/env bash
# Installs what is missing, builds the player and starts it.
# On the first run it also writes a folder of sample recordings into the
# home (never over anything already there).
# Usage: ./run.sh [arguments for the player]
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}

if [[ ! -f "$BUILD_DIR/build.ninja" ]]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$BUILD_DIR" -j "$JOBS" --target oplayer recgen_cli

player="$BUILD_DIR/app/oplayer"
recgen="$BUILD_DIR/tools/recgen/recgen"

# ---- Sample recordings --------------------------------------------------------
samples=$(./scripts/sample-folder.sh)
if [[ ! -e "$samples" ]]; then
  echo "Writing sample recordings (first run only)..."
  # Built beside the final name and renamed at the end, so an interrupted
  # run leaves no half-written folder behind.
  staging=$(mktemp -d "$(dirname "$samples")/.oplayer-samples.XXXXXX")
  trap 'rm -rf "$staging"' EXIT
  # Four channels, three minutes each, without time tables so that the
  # player's "Create Timetable" has something to build.
  "$recgen" folder "$staging/four-channels" --channels 4 --files 2 --seconds 90 \
    --fps 15 --size 640x360 --ttx none --start 2024-05-01T12:00:00 --name "Sample"
  # One protected recording; its password is random and shown only here.
  password=$(od -An -N6 -tx1 /dev/urandom | tr -d ' \n')
  password_file=$(mktemp)
  chmod 600 "$password_file"
  printf '%s\n' "$password" > "$password_file"
  "$recgen" folder "$staging/protected" --channels 1 --files 1 --seconds 60 \
    --fps 15 --size 640x360 --ttx none --start 2024-05-01T13:00:00 --name "Protected" \
    --password-file "$password_file"
  rm -f "$password_file"
  if mv -T -n "$staging" "$samples" 2>/dev/null && [[ ! -e "$staging" ]]; then
    trap - EXIT
    echo "Sample recordings: $samples"
    echo "  four-channels/  4 channels, no time tables yet"
    echo "  protected/      password: $password"
    echo "Open it in the player's drive tree (left bar): double-click $samples/four-channels"
  else
    echo "Sample folder appeared meanwhile; left as it is: $samples"
  fi
else
  echo "Sample recordings: $samples"
fi

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display: set DISPLAY (or run under xvfb-run) to see the player." >&2
  exit 1
fi

exec "$player" "$@"
