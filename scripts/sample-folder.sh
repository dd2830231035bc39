#!/usr/bin/env bash
# Prints where ./run.sh writes the sample recordings: a visible folder in the
# home, so that the player's drive tree (which hides hidden folders) shows it.
set -euo pipefail
printf '%s\n' "$HOME/oplayer-samples"
