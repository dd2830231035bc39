#!/usr/bin/env bash
# Runs a command on an Xvfb of its own, so that windows of other tests on a
# shared display cannot cover it or take its input focus. The server picks
# a free display number itself (-displayfd): parallel runs cannot collide
# the way xvfb-run -a can. Without Xvfb the command runs as it is.
# Usage: own_display.sh command [args...]
set -u
if ! command -v Xvfb >/dev/null 2>&1; then
  exec "$@"
fi
numberFile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$numberFile" >/dev/null 2>&1 &
server=$!
cleanup() {
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  rm -f "$numberFile"
}
trap cleanup EXIT
trap 'exit 143' TERM INT
for _ in $(seq 1 200); do
  [[ -s "$numberFile" ]] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.05
done
number=$(tr -dc '0-9' < "$numberFile")
if [[ -z "$number" ]]; then
  echo "own_display.sh: Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=":$number"
"$@"
