#!/usr/bin/env bash
# Starts pindra on empty folders, stops it with SIGTERM (or SIGINT) and
# checks that it quit cleanly, leaving the sealed history and boards files.
set -euo pipefail
pindra=$1
signal=${2:-TERM}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config PINDRA_SECRET_STORE=file
"$pindra" >"$home/log" 2>&1 &
pid=$!
# The signal goes only to a program that has started: one that never says
# so (or dies first) fails the test.
started=
for _ in $(seq 200); do
  if grep -q 'Pindra started' "$home/log" 2>/dev/null; then
    started=1
    break
  fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if [[ -z $started ]]; then
  echo "pindra did not report its start"
  kill -KILL "$pid" 2>/dev/null || true
  cat "$home/log"
  exit 1
fi
kill -"$signal" "$pid"
wait "$pid" || { echo "pindra exited with $?"; cat "$home/log"; exit 1; }
for file in history.json collections.json; do
  path=$home/data/Pindra/$file
  [ -f "$path" ] || { echo "missing $file"; exit 1; }
  [ "$(head -c 5 "$path")" = PNDR1 ] || { echo "$file is not sealed"; exit 1; }
  [ "$(stat -c %a "$path")" = 600 ] || { echo "$file is not 0600"; exit 1; }
done
echo "quit flushed both files"
