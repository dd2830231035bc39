#!/usr/bin/env bash
# Builds the engine's test programs with ThreadSanitizer, then with
# AddressSanitizer + UndefinedBehaviorSanitizer, and runs their tests under
# each: the threaded paths (reader, media source, decode workers, site) and
# the malformed-input tables. Under ThreadSanitizer the page and tile tests
# whose sites (fake or real) call in from their own threads run too.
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
# Twice the cores, as most of the waiting is on playback's own pace; at most
# eight, since each sanitized process holds a few hundred MiB.
SHARDS=${SHARDS:-$((2 * JOBS < 8 ? 2 * JOBS : 8))}
programs=(test_recording test_playback)
# Page and tile tests fed from other threads: fake sites' emitter threads,
# real file sites' decode threads, the page's sound thread. Left out: a test
# that needs the decoder to keep up with real time for its first picture, and
# the sixteen-channel page, which the four-channel one covers at a quarter of
# the cost.
page_programs=(test_page_threads)
page_tests='DisplayFrameTest.*:DisplayFrameDeviceTest.*:FramePictures.*:PageSoundBuffer.*:PageSoundDevices.*'
page_tests+=':PausedPage.*:FrameCommandsRealSite.*:TileRealPictures.*:PictureBuffers.TakersAndAGiverOnOtherThreads'
page_tests+=':DisplayFrameRealSite.AFourChannelFolder*:DisplayFrameRealSite.AProtectedRecording*'
page_tests+=':DisplayFrameRealSite.TheCurrentTilesALawSound*'
page_tests+=':FrameCommands.APictureOfThePlaceBeforeASeekIsNotShownAfterIt'
page_tests+=':FrameCommands.APictureTheSiteTellsIsOfTheLeftPlaceIsNotShownAfterTheSeek'
page_tests+=':FrameDeviceEvents.AMetadataEventFromTheSitesThreadReachesTheInformationPanelOfItsChannel'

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
  targets=("${programs[@]}")
  [[ "$kind" == tsan ]] && targets+=("${page_programs[@]}")
  cmake --build "$dir" -j "$JOBS" --target "${targets[@]}"
  echo "== $kind: ${targets[*]} in $SHARDS shards each"
  paths() {
    for p in "$@"; do
      find "$dir/tests" -type f -name "$p" -perm -u+x | head -1
    done
  }
  ok=1
  mapfile -t engine < <(paths "${programs[@]}")
  tools/run-shards.sh "$dir/sanitizer-runs" "$SHARDS" "${engine[@]}" || ok=0
  if [[ "$kind" == tsan ]]; then
    mapfile -t page < <(paths "${page_programs[@]}")
    # Window tests: each in a process of its own, as ctest runs them.
    GTEST_FILTER="$page_tests" ONE_PER_PROCESS=1 tools/run-shards.sh "$dir/sanitizer-runs-page" "$SHARDS" "${page[@]}" || ok=0
  fi
  if ((ok == 0)); then
    status=1
    failed+=("$kind")
  fi
done
if ((status != 0)); then
  echo "sanitizer runs that failed: ${failed[*]}"
fi
exit "$status"
