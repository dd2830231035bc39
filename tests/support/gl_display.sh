#!/usr/bin/env bash
# Test launcher for programs whose OpenGL tests want a real X display: each
# such run gets an Xvfb of its own (own_display.sh), since tests that run at
# once on one display share its pointer and the tiles' hover check reads it.
# Listing tests, and runs that stay offscreen, start no server.
# Usage: gl_display.sh program [args...]
set -u
for arg in "$@"; do
  [[ "$arg" == --gtest_list_tests ]] && exec "$@"
done
if [[ "${OPLAYER_TEST_OPENGL_TILES:-}" == 1 || "${OPLAYER_TEST_OWN_DISPLAY:-}" == 1 ]]; then
  exec "$(dirname "$0")/own_display.sh" "$@"
fi
exec "$@"
