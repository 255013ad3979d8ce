#!/usr/bin/env bash
# Once the project is set up, bootstrap must settle: every name it lists is a
# package dpkg reports as installed, so a second run finds all present and
# never reaches apt. A stub apt-get and sudo first on PATH make any call to
# them fail this check.
set -euo pipefail
bootstrap="$(cd "$(dirname "$0")/.." && pwd)/bootstrap"
stubs="$(mktemp -d)"
trap 'rm -rf "$stubs"' EXIT
for tool in apt-get apt sudo; do
  printf '#!/bin/sh\necho "bootstrap-settled: %s was called: $*" >&2\nexit 97\n' "$tool" > "$stubs/$tool"
  chmod +x "$stubs/$tool"
done

export PATH="$stubs:$PATH"
"$bootstrap" --check
output="$("$bootstrap")"
echo "$output"
[[ "$output" =~ ^bootstrap:\ all\ [0-9]+\ packages\ present$ ]] || {
  echo "bootstrap-settled: expected 'all N packages present'" >&2
  exit 1
}
