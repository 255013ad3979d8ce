#!/usr/bin/env bash
# Takes screenshots of the program under a virtual X server: the splash and
# the main window in English and German, and the box for a bad language code.
#
#   WinUI/tools/screenshot.sh [BUILD_DIR] [OUT_DIR]
#
# The program grabs its own windows (debug option --screenshot PREFIX) and
# ends by itself; no extra package is needed besides xvfb and xauth. Per-user
# folders point into a temporary folder, so the real settings stay untouched.
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
out="${2:-$build/screenshots}"
program="$build/bin/orbisend"
[ -x "$program" ] || { echo "screenshot: $program not built" >&2; exit 1; }
mkdir -p "$out"
out="$(cd "$out" && pwd)"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home"
export XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data"
export XDG_STATE_HOME="$scratch/state" XDG_CACHE_HOME="$scratch/cache"
export XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME" "$XDG_CACHE_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb LANG=C.UTF-8
unset LC_ALL LC_MESSAGES

run() {
    xvfb-run --auto-servernum --server-args="-screen 0 1280x800x24" "$program" "$@"
}

run -L ENU --screenshot "$out/enu"
run -L DEU --screenshot "$out/deu"
status=0
run -L XX --screenshot "$out/bad-language" || status=$?
if [ "$status" -ne 1 ]; then
    echo "screenshot: -L XX ended with $status, expected 1" >&2
    exit 1
fi
ls -1 "$out"/*.png
