#!/usr/bin/env bash
# Runs a command (usually ctest) with a fresh Wine prefix in a temporary
# folder, which is removed afterwards. The prefix is made before the command
# runs, so that Wine's first-start messages do not end up in a test's output.
set -euo pipefail

tmp=$(mktemp -d "${TMPDIR:-/tmp}/suite-wine.XXXXXX")
export WINEPREFIX="$tmp/prefix"
export WINEDEBUG=-all
# No Mono or Gecko installers (nothing to fetch them from), no display.
export WINEDLLOVERRIDES="mscoree=;mshtml="
unset DISPLAY WAYLAND_DISPLAY

cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$tmp"
}
trap cleanup EXIT

wine wineboot --init >/dev/null 2>&1 || true
wineserver -w >/dev/null 2>&1 || true
"$@"
