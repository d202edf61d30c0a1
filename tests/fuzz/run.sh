#!/usr/bin/env bash
# Runs every fuzz target of a sanitizer build for SECONDS each, at most JOBS at a time, and prints the
# executions of each. New inputs are kept in BUILD/fuzz/corpus/<target>; an input that fails is written to
# BUILD/fuzz/artifacts/ and should be copied into tests/fuzz/regressions/<target>/ with its fix.
# Usage: run.sh BUILD SECONDS JOBS [TARGET...]
set -uo pipefail
build=$1 seconds=$2 jobs=$3
shift 3
here=$(cd "$(dirname "$0")" && pwd)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(form path format dateiso csv)
mkdir -p "$build/fuzz/artifacts" "$build/fuzz/logs"
run_one() {
  local t=$1
  mkdir -p "$build/fuzz/corpus/$t"
  "$build/tests/fuzz/qv_fuzz_$t" -max_total_time="$seconds" -timeout=25 -print_final_stats=1 \
    -dict="$here/dict/$t.dict" -artifact_prefix="$build/fuzz/artifacts/$t-" \
    "$build/fuzz/corpus/$t" "$here/corpus/$t" "$here/regressions/$t" >"$build/fuzz/logs/$t.log" 2>&1
}
status=0
pids=()
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 1; done
  run_one "$t" &
  pids+=("$!")
done
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then result=ok; else result=FAILED; status=1; fi
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz/logs/$t.log" | grep -o '[0-9]*$')
  echo "fuzz $t: $result, ${execs:-?} executions in ${seconds} s (log $build/fuzz/logs/$t.log)"
done
exit $status
