#!/usr/bin/env bash
# Bootstrap must tell a missing package from an installed one for every state
# dpkg can report, and fail loudly when dpkg cannot be asked at all. A stand-in
# dpkg-query answers from a table; stand-in apt-get and sudo record what they
# were asked to install and mark it installed, so no root and no apt are used.
set -euo pipefail
bootstrap="$(cd "$(dirname "$0")/.." && pwd)/bootstrap"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
stubs="$work/bin"
mkdir "$stubs"

# The table: one "name want flag status" line per package; a name not in it
# answers "installed", a name with status "unknown" is one dpkg never heard of.
export STATES="$work/states" APT_LOG="$work/apt.log" DPKG_EXIT_OVERRIDE="$work/dpkg-exit"

cat > "$stubs/dpkg-query" << 'EOF'
#!/usr/bin/env bash
if [ -s "$DPKG_EXIT_OVERRIDE" ]; then exit "$(cat "$DPKG_EXIT_OVERRIDE")"; fi
shift 2   # -W -f=FORMAT
rc=0
for name in "$@"; do
  line="$(grep -m1 "^$name " "$STATES" || true)"
  if [ -z "$line" ]; then
    echo "$name install ok installed"
  elif [ "${line##* }" = unknown ]; then
    echo "dpkg-query: no packages found matching $name" >&2
    rc=1
  else
    echo "$line"
  fi
done
exit "$rc"
EOF
cat > "$stubs/apt-get" << 'EOF'
#!/usr/bin/env bash
echo "$*" >> "$APT_LOG"
[ "$1" = install ] || exit 0
for name in "$@"; do
  sed -i "/^$name /d" "$STATES"
done
EOF
printf '#!/bin/sh\nexec "$@"\n' > "$stubs/sudo"
chmod +x "$stubs"/*
export PATH="$stubs:$PATH"

failures=0
fail() { echo "bootstrap-states: $*" >&2; failures=$((failures + 1)); }

# state | expected in the missing list?
cases=(
  "unknown|yes"
  "unknown ok not-installed|yes"
  "deinstall ok config-files|yes"
  "purge ok not-installed|yes"
  "install ok half-installed|yes"
  "install ok unpacked|yes"
  "install ok half-configured|yes"
  "install reinstreq installed|yes"
  "hold ok installed|no"
  "install ok installed|no"
)
for entry in "${cases[@]}"; do
  state="${entry%|*}" expected="${entry#*|}"
  # Three real names of the list in that state, the rest installed.
  printf 'ccache %s\nqt6-base-dev %s\nxvfb %s\n' "$state" "$state" "$state" > "$STATES"
  : > "$APT_LOG"
  rc=0
  out="$("$bootstrap" --check 2>&1)" || rc=$?
  if [ "$expected" = yes ]; then
    [ "$rc" -eq 1 ] || fail "'$state': --check exit $rc, want 1 ($out)"
    [[ "$out" == *"not installed: qt6-base-dev xvfb ccache"* ]] || fail "'$state': --check said: $out"
    rc=0
    out="$("$bootstrap" 2>&1)" || rc=$?
    [ "$rc" -eq 0 ] || fail "'$state': install exit $rc ($out)"
    grep -q "^install .* qt6-base-dev xvfb ccache$" "$APT_LOG" || fail "'$state': apt-get got: $(cat "$APT_LOG")"
  else
    [ "$rc" -eq 0 ] || fail "'$state': --check exit $rc, want 0 ($out)"
    [[ "$out" =~ ^bootstrap:\ all\ [0-9]+\ packages\ present$ ]] || fail "'$state': --check said: $out"
  fi
  out="$("$bootstrap" 2>&1)" || fail "'$state': second run failed: $out"
  [[ "$out" == *"packages present" ]] || fail "'$state': second run said: $out"
done

# dpkg cannot be asked: never "all present".
: > "$STATES"
for code in 2 127; do
  echo "$code" > "$DPKG_EXIT_OVERRIDE"
  for mode in --check ""; do
    rc=0
    out="$("$bootstrap" $mode 2>&1)" || rc=$?
    [ "$rc" -ne 0 ] || fail "dpkg-query exit $code, mode '$mode': bootstrap exit 0 ($out)"
    [[ "$out" == *"cannot tell which packages"* ]] || fail "dpkg-query exit $code: said: $out"
    [[ "$out" != *"present"* ]] || fail "dpkg-query exit $code: claimed presence: $out"
  done
done

[ "$failures" -eq 0 ] || exit 1
echo "bootstrap-states: all cases pass"
