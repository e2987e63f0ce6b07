#!/usr/bin/env bash
# Starts pindra under a private headless sway, copies a text and kills the
# compositor at once, before the delayed save is due: the clip must be on
# disk when pindra has gone. A second start, without a display, counts it.
set -euo pipefail
pindra=$1
home=$(mktemp -d)
sway_pid=
pindra_pid=
cleanup() {
  if [[ -n $pindra_pid ]]; then kill -KILL "$pindra_pid" 2>/dev/null || true; fi
  if [[ -n $sway_pid ]]; then kill -KILL "$sway_pid" 2>/dev/null || true; fi
  rm -rf "$home"
}
trap cleanup EXIT
export XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config PINDRA_SECRET_STORE=file

# sway refuses to run as root: under root it runs as "nobody" in a folder
# of its own, and the others reach its socket by path.
runtime=$home/sway
mkdir -m 700 "$runtime"
echo 'xwayland disable' >"$runtime/config"
launch=(sway -c "$runtime/config")
if [[ $(id -u) == 0 ]]; then
  chmod 755 "$home"
  chown -R 65534:65534 "$runtime"
  launch=(setpriv --reuid=65534 --regid=65534 --clear-groups sway -c "$runtime/config")
fi
env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$runtime" HOME="$runtime" WLR_BACKENDS=headless \
  WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman "${launch[@]}" >"$home/sway.log" 2>&1 &
sway_pid=$!
for _ in $(seq 100); do
  socket=$(find "$runtime" -maxdepth 1 -name 'wayland-*' -type s 2>/dev/null | head -1)
  [[ -n $socket ]] && break
  sleep 0.1
done
[[ -n $socket ]] || { echo "sway did not start"; cat "$home/sway.log"; exit 1; }
export WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland
unset DISPLAY

wait_for_start() {
  for _ in $(seq 300); do
    grep -q 'Pindra started' "$1" 2>/dev/null && return 0
    kill -0 "$2" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
clips_in() { sed -n 's/.*Pindra started with \([0-9]*\) clips.*/\1/p' "$1" | tail -1; }

"$pindra" >"$home/first.log" 2>&1 &
pindra_pid=$!
wait_for_start "$home/first.log" "$pindra_pid" || { echo "pindra did not start"; cat "$home/first.log"; exit 1; }
before=$(clips_in "$home/first.log")
# Whatever the start itself saves is written before the copy.
sleep 2
wl-copy "kept through the compositor's end $RANDOM"
# Seen by pindra within a few milliseconds; its save would wait 0.4 s.
sleep 0.15
kill -KILL "$sway_pid"
wait "$sway_pid" 2>/dev/null || true
sway_pid=
status=0
wait "$pindra_pid" || status=$?
pindra_pid=
grep -q 'Wayland connection' "$home/first.log" || { echo "pindra did not lose its display"; cat "$home/first.log"; exit 1; }

QT_QPA_PLATFORM=offscreen "$pindra" >"$home/second.log" 2>&1 &
pindra_pid=$!
wait_for_start "$home/second.log" "$pindra_pid" || { echo "pindra did not start again"; cat "$home/second.log"; exit 1; }
after=$(clips_in "$home/second.log")
kill -TERM "$pindra_pid"
wait "$pindra_pid" || true
pindra_pid=
if [[ $after != $((before + 1)) ]]; then
  echo "the copied clip was lost: $before clips before, $after after (exit status $status)"
  cat "$home/first.log"
  exit 1
fi
echo "the clip copied before the compositor ended was saved"
