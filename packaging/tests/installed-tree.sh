#!/usr/bin/env bash
# Installs the build into a temporary root with DESTDIR and runs what it
# installed from there: the programs must find their libraries, modules and data
# through the install layout, not through the build tree.
set -euo pipefail
build=$1
app_id=$2

root=$(mktemp -d)
lab_pid=
cleanup() {
  [ -n "$lab_pid" ] && kill "$lab_pid" 2>/dev/null && wait "$lab_pid" 2>/dev/null
  rm -rf "$root"
}
trap cleanup EXIT

DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null
prefix=$root/usr
# Nothing of the build tree may help the installed programs.
unset LUMETRA_MODULE_PATH LD_LIBRARY_PATH

fail() { echo "installed-tree: $*" >&2; exit 1; }

"$prefix/bin/lumetra" --help | grep -q '^usage: lumetra' || fail "lumetra --help"

# A manual page for each program and, as git has them, one for each command of lumetra; each
# reads without a warning from groff or man, and lumetra(1) names the commands' pages.
man1=$prefix/share/man/man1
check_page() {
  [ -s "$1" ] || fail "no manual page $(basename "$1")"
  local warnings
  if command -v groff >/dev/null; then
    warnings=$(groff -ww -z -man "$1" 2>&1)
    [ -z "$warnings" ] || fail "groff warns about $(basename "$1"): $warnings"
  fi
  if command -v man >/dev/null; then
    warnings=$(MANWIDTH=80 man --warnings -l "$1" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man warns about $(basename "$1"): $warnings"
  fi
}
check_page "$man1/lumetra.1"
check_page "$man1/lumetra-lab.1"
commands=$("$prefix/bin/lumetra" --help | awk '/^commands:/ {on = 1; next} on && /^  [a-z]/ {print $1} on && /^$/ {exit}')
[ -n "$commands" ] || fail "lumetra --help lists no commands"
for command in $commands; do
  page=$man1/lumetra-$command.1
  check_page "$page"
  grep -q "^\.BR lumetra\\\\-$command (1)" "$man1/lumetra.1" || fail "lumetra(1) does not name lumetra-$command(1)"
  if command -v man >/dev/null; then
    shown=$(MANWIDTH=200 MANPAGER=cat man -l "$page")
    grep -Eq "^ +lumetra-$command +- " <<<"$shown" || fail "lumetra-$command(1) has no NAME line of its own"
    grep -Eq "usage: +lumetra +$command " <<<"$shown" || fail "lumetra-$command(1) is not that command's help"
  fi
done
[ -f "$prefix/share/bash-completion/completions/lumetra" ] || fail "no bash completion"

# The lab from its installed catalogue, the client with its installed modules.
out=$root/lab.out
"$prefix/bin/lumetra-lab" --port 0 --data "$root/lab-data" >"$out" 2>&1 &
lab_pid=$!
for _ in $(seq 100); do
  grep -q "CA file:" "$out" 2>/dev/null && break
  kill -0 "$lab_pid" 2>/dev/null || { cat "$out" >&2; fail "the installed lab did not start"; }
  sleep 0.1
done
LUMETRA_ROOT=$(sed -n 's/^ *root server: *//p' "$out")
LUMETRA_CA_FILE=$(sed -n 's/^ *CA file: *//p' "$out")
[ -n "$LUMETRA_ROOT" ] && [ -n "$LUMETRA_CA_FILE" ] || { cat "$out" >&2; fail "the installed lab printed no root server"; }
export LUMETRA_ROOT LUMETRA_CA_FILE
"$prefix/bin/lumetra" services >"$root/services.out" 2>&1 || { cat "$root/services.out" >&2; fail "lumetra services"; }
[ -s "$root/services.out" ] || fail "lumetra services listed nothing"

# The Python module, where it was built, from where Debian's python3 finds it.
if [ -d "$prefix/lib/python3/dist-packages/lumetra" ]; then
  PYTHONPATH=$prefix/lib/python3/dist-packages /usr/bin/python3 -c '
import lumetra
with lumetra.connect(account="demo", password="demo") as session:
    assert session.services()' || fail "the installed Python module"
fi

# Bash completion reads commands from the installed program's help.
if [ -f /usr/share/bash-completion/bash_completion ]; then
  got=$(PATH=$prefix/bin:$PATH bash -c "source /usr/share/bash-completion/bash_completion
    source '$prefix/share/bash-completion/completions/lumetra'
    COMP_WORDS=(lumetra ser); COMP_CWORD=1; COMP_LINE='lumetra ser'; COMP_POINT=11
    _lumetra; echo \"\${COMPREPLY[*]}\"")
  [ "$got" = services ] || fail "completion of 'lumetra ser' gave '$got'"
fi

desktop-file-validate "$prefix/share/applications/$app_id.desktop" || fail "desktop file"
appstreamcli validate --no-net "$prefix/share/metainfo/$app_id.metainfo.xml" >/dev/null || fail "metainfo"
for size in 16 32 48 128 256; do
  [ -s "$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png" ] || fail "no ${size}-pixel icon"
done

if [ -x "$prefix/bin/orbisend" ]; then
  ls "$prefix/share/orbisend/"orbisend.*.rcc >/dev/null || fail "no resource modules installed"
fi
echo "installed-tree: ok"
