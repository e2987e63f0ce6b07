#!/usr/bin/env bash
# "--mcp" anywhere among the arguments runs the bridge: no display is
# needed, and standard input closed at once ends it with status 0 and no
# output.
set -euo pipefail
pindra=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
for arguments in "--mcp" "--verbose --mcp"; do
  # shellcheck disable=SC2086
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb HOME="$home" XDG_CONFIG_HOME="$home/config" \
        XDG_DATA_HOME="$home/data" "$pindra" $arguments </dev/null) || { echo "pindra $arguments exited with $?"; exit 1; }
  [ -z "$out" ] || { echo "pindra $arguments wrote: $out"; exit 1; }
done
[ ! -e "$home/data/Pindra" ] || { echo "the bridge made the store folder"; exit 1; }
echo "bridge mode ran without a display"
