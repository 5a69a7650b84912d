#!/usr/bin/env bash
# Fuzzes the readers of outside input with libFuzzer. Local use only; CI never runs it.
#
#   scripts/fuzz.sh TARGET|all SECONDS
#
# Builds the `fuzz` preset (clang 14, ASan+UBSan) and runs each chosen target (a file of
# fuzz/targets/) for SECONDS, one after another. The working corpus grows under
# build/fuzz/corpus/<target>, seeded from fuzz/corpus/<target>; libFuzzer's output goes to
# build/fuzz/logs/<target>.log. An input that crashes a target, breaks one of its checks, hangs it
# or runs it out of memory is written to fuzz/regressions/<target>/, where the fuzz_regressions
# tests of every build replay it: commit it with the fix. Exits 1 when any target found something.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "usage: $0 TARGET|all SECONDS" >&2
  echo "targets: $(ls fuzz/targets | sed 's/\.cpp$//' | tr '\n' ' ')" >&2
  exit 2
}
[ $# -eq 2 ] || usage
[[ "$2" =~ ^[1-9][0-9]*$ ]] || usage
seconds=$2
if [ "$1" = all ]; then
  targets=($(ls fuzz/targets | sed 's/\.cpp$//'))
else
  [ -f "fuzz/targets/$1.cpp" ] || usage
  targets=("$1")
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

found=()
for target in "${targets[@]}"; do
  corpus=build/fuzz/corpus/$target
  regressions=fuzz/regressions/$target
  log=build/fuzz/logs/$target.log
  mkdir -p "$corpus" "$regressions" "$(dirname "$log")"
  before=$(ls -A "$regressions")
  echo "== $target: ${seconds}s (log: $log)"
  status=0
  build/fuzz/fuzz/zentavo_fuzz_"$target" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -dict=fuzz/json.dict -print_final_stats=1 \
    -artifact_prefix="$regressions/" "$corpus" "fuzz/corpus/$target" >"$log" 2>&1 || status=$?
  grep -E '^(#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units|SUMMARY)' "$log" || true
  new=$(comm -13 <(echo "$before") <(ls -A "$regressions"))
  if [ "$status" -ne 0 ] || [ -n "$new" ]; then
    echo "!! $target found a fault (exit $status); new inputs in $regressions/:"
    echo "${new:-  (none written; see the log)}"
    found+=("$target")
  fi
done

if [ ${#found[@]} -ne 0 ]; then
  echo "Faults found by: ${found[*]}"
  exit 1
fi
echo "No faults found."
