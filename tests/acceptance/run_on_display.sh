#!/bin/sh
# Runs an acceptance test program on a private Xvfb, else on the display
# given. Listing the tests needs none.
for arg in "$@"; do
  case "$arg" in --gtest_list_tests) exec "$@" ;; esac
done
if [ -z "$XDG_RUNTIME_DIR" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d) && chmod 700 "$XDG_RUNTIME_DIR" && export XDG_RUNTIME_DIR
fi
# A private Xvfb first: on a display shared with other tests their windows
# and input focus would come and go over the player's.
if command -v Xvfb >/dev/null 2>&1; then
  QT_QPA_PLATFORM=xcb exec "$(dirname "$0")/../support/own_display.sh" "$@"
fi
if [ -n "$DISPLAY" ]; then
  QT_QPA_PLATFORM=xcb exec "$@"
fi
exec "$@"
