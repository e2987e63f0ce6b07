#!/usr/bin/env bash
# Runs a command against a private GNOME keyring: a new session bus, a fresh
# gnome-keyring-daemon with an unlocked login collection in a temporary home,
# and PINDRA_KEYRING_TEST=1. The user's own keyring is never touched.
#
#   with-keyring.sh [--no-service] command [args...]
#
# --no-service runs the command with a session bus address that leads
# nowhere and PINDRA_KEYRING_TEST=none, to see how a missing Secret Service
# is reported. The command is stopped after PINDRA_KEYRING_TIMEOUT seconds
# (default 60); a daemon that does not come up fails the run at once.
set -euo pipefail

limit=${PINDRA_KEYRING_TIMEOUT:-60}

if [[ ${1:-} == --no-service ]]; then
  shift
  export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/pindra-no-bus
  export PINDRA_KEYRING_TEST=none
  exec timeout --kill-after=5 "$limit" "$@"
fi

if [[ -z ${PINDRA_KEYRING_SESSION:-} ]]; then
  export PINDRA_KEYRING_SESSION=1
  # The tests' bus rules: no keyring or prompter of the machine's is started through the bus.
  bus_config=$(cd "$(dirname "${BASH_SOURCE[0]}")/../tests/support" && pwd)/session-bus.conf
  exec timeout --kill-after=5 "$((limit + 15))" dbus-run-session --config-file="$bus_config" -- \
    bash "${BASH_SOURCE[0]}" "$@"
fi

home=$(mktemp -d "${TMPDIR:-/tmp}/pindra-keyring.XXXXXX")
daemon=
cleanup() {
  if [[ -n $daemon ]]; then
    kill "$daemon" 2>/dev/null || true
    wait "$daemon" 2>/dev/null || true
  fi
  rm -rf "$home"
}
trap cleanup EXIT

export HOME=$home
export XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache
export XDG_RUNTIME_DIR=$home/run
mkdir -p -m 700 "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"

# --unlock reads the password of the login collection from stdin and creates
# that collection, which becomes the default one.
printf pindra | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>"$home/daemon.log" &
daemon=$!

# NameHasOwner does not activate a second daemon through D-Bus.
for _ in $(seq 50); do
  if dbus-send --session --print-reply --reply-timeout=1000 --dest=org.freedesktop.DBus /org/freedesktop/DBus \
       org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'; then
    break
  fi
  if ! kill -0 "$daemon" 2>/dev/null; then
    echo "with-keyring: gnome-keyring-daemon exited:" >&2
    cat "$home/daemon.log" >&2
    exit 1
  fi
  sleep 0.1
done
if ! dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
     org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'; then
  echo "with-keyring: the Secret Service did not appear on the session bus" >&2
  cat "$home/daemon.log" >&2
  exit 1
fi

# No prompt may appear on a desktop the tests happen to run on.
unset DISPLAY WAYLAND_DISPLAY
export PINDRA_KEYRING_TEST=1
timeout --kill-after=5 "$limit" "$@"
