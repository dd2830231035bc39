#!/bin/sh
# Runs an acceptance test program on a display: the one given, else a
# private Xvfb. Listing the tests needs none.
for arg in "$@"; do
  case "$arg" in --gtest_list_tests) exec "$@" ;; esac
done
if [ -z "$XDG_RUNTIME_DIR" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d) && chmod 700 "$XDG_RUNTIME_DIR" && export XDG_RUNTIME_DIR
fi
if [ -n "$DISPLAY" ]; then
  QT_QPA_PLATFORM=xcb exec "$@"
fi
if command -v xvfb-run >/dev/null 2>&1; then
  QT_QPA_PLATFORM=xcb exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "$@"
fi
exec "$@"
