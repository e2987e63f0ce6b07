#!/usr/bin/env bash
# Runs a test in a session of its own: a fresh temporary home with its own
# XDG folders and runtime folder, a private session bus, and no display or
# keyring of the caller's. Nothing the test or the programs it starts do can
# reach the developer's home, cache, runtime folder, bus or desktop. The
# folder is removed afterwards.
#
#   private-session.sh command [args...]
set -uo pipefail

home=$(mktemp -d "${TMPDIR:-/tmp}/pindra-test.XXXXXX") || exit 1
trap 'rm -rf "$home"' EXIT

export HOME=$home
export XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_STATE_HOME=$home/.local/state
export XDG_CACHE_HOME=$home/.cache XDG_RUNTIME_DIR=$home/runtime
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY XAUTHORITY SESSION_MANAGER \
  GNOME_KEYRING_CONTROL SSH_AUTH_SOCK XDG_SESSION_ID XDG_CURRENT_DESKTOP XDG_SESSION_TYPE

# The bus dies with the test; its own complaints go to a file of the session.
# It starts none of the services installed on the machine (session-bus.conf).
bus_config=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/session-bus.conf
bus_info=$(dbus-daemon --config-file="$bus_config" --fork --nopidfile --print-address=1 --print-pid=1 2>"$home/bus.log") || {
  echo "private-session: dbus-daemon did not start:" >&2
  cat "$home/bus.log" >&2
  exit 1
}
bus_address=$(sed -n 1p <<<"$bus_info")
bus_pid=$(sed -n 2p <<<"$bus_info")
trap 'kill "$bus_pid" 2>/dev/null; rm -rf "$home"' EXIT
export DBUS_SESSION_BUS_ADDRESS=$bus_address

"$@"
