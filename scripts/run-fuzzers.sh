#!/usr/bin/env bash
# Runs every fuzz program of a fuzz build for a bounded time each, starting
# from the kept inputs in fuzz/corpus. New interesting inputs collect in
# <build>/corpus/<target>; a crashing input is left in <build>/crashes and
# fails the run (copy it into fuzz/corpus/<target> once fixed, where the
# normal test run replays it).
#
#   run-fuzzers.sh build-folder seconds-each [target...]
set -uo pipefail
cd "$(dirname "$0")/.."
build=$1
seconds=$2
shift 2

if [[ $# -gt 0 ]]; then
  targets=("$@")
else
  targets=()
  for program in "$build"/bin/fuzz_*; do
    targets+=("${program##*/fuzz_}")
  done
fi
[[ ${#targets[@]} -gt 0 ]] || { echo "run-fuzzers: no fuzz programs in $build/bin" >&2; exit 1; }

mkdir -p "$build/crashes"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$PWD/tests/sanitizer/ubsan.supp
failed=()
for name in "${targets[@]}"; do
  mkdir -p "$build/corpus/$name"
  echo "== fuzz_$name for ${seconds}s"
  if ! "$build/bin/fuzz_$name" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -max_len=8192 \
       -print_final_stats=1 -artifact_prefix="$build/crashes/$name-" \
       "$build/corpus/$name" "fuzz/corpus/$name" >"$build/fuzz_$name.log" 2>&1; then
    failed+=("$name")
    tail -n 40 "$build/fuzz_$name.log"
  else
    grep -E '^stat::number_of_executed_units|^Done' "$build/fuzz_$name.log" | tr '\n' ' '
    echo
  fi
done
if [[ ${#failed[@]} -gt 0 ]]; then
  echo "fuzzing found faults in: ${failed[*]} (inputs in $build/crashes)"
  exit 1
fi
echo "fuzzing ran clean: ${#targets[@]} targets, ${seconds}s each"
