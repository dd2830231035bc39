#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qtbase5-dev qtmultimedia5-dev libqt5multimedia5-plugins qttools5-dev qttools5-dev-tools
  libavcodec-dev libavformat-dev libswscale-dev libavutil-dev ffmpeg
  libboost-thread-dev libboost-system-dev libboost-filesystem-dev libboost-date-time-dev libboost-locale-dev
  libsqlite3-dev sqlite3 zlib1g-dev libgtest-dev libgmock-dev xvfb xauth libgl1-mesa-dri
  python3 python3-cryptography
  sox  # G.723 reference decoder for the audio codec tests
  fonts-liberation2  # metric-compatible stand-in for the Arial of the tile bars
  fonts-dejavu-core fonts-noto-cjk  # the other faces the program names, and its CJK texts
  qttranslations5-l10n  # Qt's own texts (standard buttons, file dialogs) in each language
  glslang-tools  # compiles our shaders in the tests
  imagemagick  # "import" takes the screenshot of the running player in the run.sh test
  poppler-utils  # pdftoppm renders the printed page in the print test
)
# clang with its libFuzzer runtime for tools/run-fuzzers.sh.
PACKAGES+=(clang libclang-rt-14-dev)

missing=()
for p in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
