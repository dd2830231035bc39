#!/usr/bin/env bash
# ./run.sh on a display: the player's window comes up with its bars, a
# screenshot of the screen is written to <build>/screenshots/app/, the first
# run writes the sample recordings and a second run leaves them alone.
# Usage: run_script_test.sh <source folder> <build folder>
set -uo pipefail
src=$1
build=$2

# The screenshot is of the whole screen: the player gets a display of its
# own, so that other tests' windows on a shared one cannot cover it.
if [[ -z "${OPLAYER_OWN_DISPLAY:-}" ]] && command -v Xvfb >/dev/null 2>&1; then
  OPLAYER_OWN_DISPLAY=1 exec "$(dirname "$0")/../support/own_display.sh" "$0" "$@"
fi

if [[ -z "${DISPLAY:-}" ]]; then
  echo "no display (test.sh runs the tests inside xvfb-run)"
  exit 77
fi

work=$(mktemp -d)
player=""
cleanup() {
  [[ -n "$player" ]] && kill "$player" 2>/dev/null && wait "$player" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  echo "---- run.sh output"
  cat "$work/run.log" 2>/dev/null
  exit 1
}

export HOME="$work/home"
mkdir -p "$HOME"
unset XDG_DATA_HOME XDG_CONFIG_HOME
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export BUILD_DIR="$build" JOBS=2
# ImageMagick's own convert, whatever else is earlier on PATH.
convert=/usr/bin/convert

"$src/run.sh" > "$work/run.log" 2>&1 &
player=$!

# The player stores its window rectangle right after showing the window.
config="$HOME/orva/orva_config.ini"
deadline=$((SECONDS + 600))
until grep -Eq '^PRE_ORVA_RECT=@Rect\(-?[0-9]+ -?[0-9]+ [1-9]' "$config" 2>/dev/null; do
  kill -0 "$player" 2>/dev/null || fail "run.sh ended before the window showed"
  ((SECONDS < deadline)) || fail "no window within 600 s"
  sleep 0.5
done

# Then the start-up wait dialog closes (it covers the window until then):
# the page area turns from the dialog's see-through black to the window.
shot="$work/screen.png"
deadline=$((SECONDS + 60))
while :; do
  import -window root "$shot" || fail "import could not take a screenshot"
  pixel=$("$convert" "$shot" -format '%[pixel:p{700,400}]' info:)
  [[ "$pixel" != "black" && "$pixel" != "srgb(0,0,0)" ]] && break
  ((SECONDS < deadline)) || fail "window still covered after 60 s (pixel $pixel)"
  sleep 0.5
done
mkdir -p "$build/screenshots/app"
cp "$shot" "$build/screenshots/app/run_sh.png"
# Small pictures of the top bar (the title) and the left bar (tree and list)
# must not be one flat colour.
for crop in 300x30+0+0 280x700+0+40; do
  colours=$("$convert" "$shot" -crop "$crop" +repage -format '%k' info:)
  ((colours > 2)) || fail "area $crop is flat ($colours colours)"
done

kill -0 "$player" 2>/dev/null || fail "the player ended"
kill "$player"
wait "$player" 2>/dev/null
player=""

# The first start wrote the edition's defaults (standard(pro): SKIN 3,
# SPEC_HIGH on), as Python's configparser reads the file.
/usr/bin/python3 - "$config" <<'PY' || fail "first-start defaults missing from $config"
import configparser, sys
p = configparser.RawConfigParser(interpolation=None)
p.optionxform = str
p.read(sys.argv[1], encoding='utf-8')
assert p.get('APPLICATION', 'SKIN') == '3', p.get('APPLICATION', 'SKIN')
assert p.get('APPLICATION', 'SPEC_HIGH') == 'true'
assert p.get('APPLICATION', 'FIRST_LOGIN') == 'true'
PY

# The samples lie where a new user finds them: in a visible folder of the
# home (the drive tree hides hidden folders), printed by run.sh and named in
# the README.
samples="$HOME/oplayer-samples"
[[ "$("$src/scripts/sample-folder.sh")" == "$samples" ]] || fail "sample folder is not $samples"
grep -q "Sample recordings: $samples" "$work/run.log" || fail "run.sh did not print the sample folder"
grep -q "double-click $samples/four-channels" "$work/run.log" || fail "run.sh did not say what to open"
grep -q '`~/oplayer-samples`' "$src/README.md" || fail "the README does not name the sample folder"
[[ $(find "$samples/four-channels" -iname '*.ssf' | wc -l) -eq 8 ]] || fail "four channels x two files expected"
[[ $(find "$samples" -iname '*.ttx' -o -iname '*.idx' | wc -l) -eq 0 ]] || fail "sample tables should be missing"
[[ $(find "$samples/protected" -iname '*.ssf' | wc -l) -eq 1 ]] || fail "one protected recording expected"
grep -Eq 'password: [0-9a-f]{12}$' "$work/run.log" || fail "the protected recording's password was not shown"

# A second run keeps the samples as they are (no display: it stops before
# starting the player).
before=$(find "$samples" -type f -printf '%p %s %T@\n' | sort)
DISPLAY= "$src/run.sh" > "$work/run2.log" 2>&1
after=$(find "$samples" -type f -printf '%p %s %T@\n' | sort)
[[ "$before" == "$after" ]] || fail "the second run changed the samples"
grep -q "Sample recordings: $samples" "$work/run2.log" || fail "second run did not name the samples"
echo "ok: window shown, screenshot in $build/screenshots/app/run_sh.png"
