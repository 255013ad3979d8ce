#!/usr/bin/env bash
# Takes screenshots of the program under a virtual X server against the demo
# lab: the splash, the service selection, the empty and the full main window
# in English and German, the box for a bad language code, and every page of
# the checkout wizard in both languages (taken by the wizard test, which
# drives the pages against a lab of its own).
#
#   WinUI/tools/screenshot.sh [BUILD_DIR] [OUT_DIR]
#
# The program grabs its own windows when ORBISEND_SCREENSHOT names a file
# prefix (a developer aid, never a user option) and ends by itself. Per-user
# folders point into a temporary folder, so the real settings stay untouched.
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
out="${2:-$build/screenshots}"
program="$build/bin/orbisend"
lab="$build/bin/lumetra-lab"
for file in "$program" "$lab"; do
    [ -x "$file" ] || { echo "screenshot: $file not built" >&2; exit 1; }
done
mkdir -p "$out"
out="$(cd "$out" && pwd)"

scratch="$(mktemp -d)"
lab_pid=""
cleanup() {
    if [ -n "$lab_pid" ]; then kill "$lab_pid" 2>/dev/null || true; wait "$lab_pid" 2>/dev/null || true; fi
    rm -rf "$scratch"
}
trap cleanup EXIT
"$lab" --port 0 --data "$scratch/lab" >"$scratch/lab.log" 2>&1 &
lab_pid=$!
root_url=""
for _ in $(seq 1 100); do
    root_url="$(grep -o 'http://127\.0\.0\.1:[0-9]*/' "$scratch/lab.log" | head -n 1 || true)"
    [ -n "$root_url" ] && break
    sleep 0.1
done
[ -n "$root_url" ] || { echo "screenshot: the demo lab did not start" >&2; exit 1; }

fresh_home() {
    rm -rf "$scratch/home"
    export HOME="$scratch/home/home"
    export XDG_CONFIG_HOME="$scratch/home/config" XDG_DATA_HOME="$scratch/home/data"
    export XDG_STATE_HOME="$scratch/home/state" XDG_CACHE_HOME="$scratch/home/cache"
    export XDG_RUNTIME_DIR="$scratch/home/runtime"
    mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME" "$XDG_CACHE_HOME"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
}
ca_file="$(sed -n 's/^ *CA file: *//p' "$scratch/lab.log" | head -n 1)"
export QT_QPA_PLATFORM=xcb LUMETRA_ROOT="$root_url" LUMETRA_CA_FILE="$ca_file"
unset LC_ALL LC_MESSAGES

run() {
    local prefix="$1"; shift
    ORBISEND_SCREENSHOT="$prefix" xvfb-run --auto-servernum \
        --server-args="-screen 0 1280x800x24" "$program" "$@"
}

# A dozen photos as people drop them: landscapes, portraits, a panorama, a
# square crop and one too small for a good print.
photos="$scratch/photos"
"$root/scripts/sample-photos" "$photos" >/dev/null
vips resize "$photos/landscape.jpg" "$photos/low-resolution.jpg" 0.12
vips crop "$photos/landscape.jpg" "$photos/square.jpg" 500 0 2000 2000
for n in 1 2 3 4; do cp "$photos/landscape.jpg" "$photos/holiday-$n.jpg"; done
for n in 1 2 3; do cp "$photos/portrait.jpg" "$photos/family-$n.jpg"; done

# A first start of each language: the service dialog, then the main window
# with the photos in both modes, the folder browser and the preferences.
for lang in ENU DEU; do
    fresh_home
    # The folder browser opens on the pictures folder.
    mkdir -p "$HOME/Pictures"
    cp "$photos"/*.jpg "$HOME/Pictures/"
    LANG=C.UTF-8 run "$out/${lang,,}" -L "$lang" -uid demo -pw demo "$photos"/*.jpg
done
# The empty work area a new user meets first, with its button to add photos.
for lang in ENU DEU; do
    fresh_home
    LANG=C.UTF-8 run "$scratch/empty-$lang" -L "$lang" -uid demo -pw demo
    mv "$scratch/empty-$lang-main.png" "$out/${lang,,}-empty.png"
done
fresh_home
status=0
run "$out/bad-language" -L XX || status=$?
if [ "$status" -ne 1 ]; then
    echo "screenshot: -L XX ended with $status, expected 1" >&2
    exit 1
fi
wizard_test="$build/bin/WizardTest"
if [ -x "$wizard_test" ]; then
    for lang in ENU DEU; do
        fresh_home
        ORBISEND_WIZARD_SHOTS="$out" ORBISEND_WIZARD_LANGUAGE="$lang" xvfb-run --auto-servernum \
            --server-args="-screen 0 1280x800x24" "$wizard_test" \
            lowResolutionPictureIsShownBeforeTheOrder cardOrderArrivesAsEntered \
            abortDuringSlowUploadEndsIt >/dev/null
    done
    for file in "$out"/checkout-*.png; do
        base="$(basename "$file")"
        lang="$(echo "$base" | cut -d- -f2)"
        mv "$file" "$out/${lang,,}-checkout-${base#checkout-"$lang"-}"
    done
fi
ls -1 "$out"/*.png
