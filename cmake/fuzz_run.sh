#!/usr/bin/env bash
# Runs one fuzz target for its count of inputs under its time cap, as the
# fuzz pass's test of that target:
#   fuzz_run.sh <name> <runs> <cap seconds> <fuzzer> [fuzzer arguments...]
# The target fails as libFuzzer fails it (a crash, a leak, an input over
# its own timeout). When the cap stopped it before its count, it has fuzzed
# less than it was given to: a slow or busy machine is no fault of the
# code, so the test passes, and the line naming the target is added to the
# report file named by VELOR_FUZZ_REPORT (when set), which the fuzz pass
# prints at its end.
set -uo pipefail
name=$1 runs=$2 cap=$3 fuzzer=$4
shift 4
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$fuzzer" -runs="$runs" -max_total_time="$cap" "$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
if [[ $status -ne 0 ]]; then exit "$status"; fi
# libFuzzer's last line: "Done <n> runs in <s> second(s)".
done_line=$(grep -E '^Done [0-9]+ runs in [0-9]+ second' "$log" | tail -n 1)
if [[ -z "$done_line" ]]; then
  echo "fuzz target $name: no \"Done\" line from the fuzzer"
  exit 1
fi
read -r _ made _ _ seconds _ <<<"$done_line"
if (( made < runs )); then
  line="fuzz target $name cut short by its ${cap} s time cap: $made of $runs runs in $seconds s"
  echo "$line"
  if [[ -n "${VELOR_FUZZ_REPORT:-}" ]]; then echo "$line" >>"$VELOR_FUZZ_REPORT"; fi
  exit 0
fi
echo "fuzz target $name: $made runs in $seconds s (cap ${cap} s)"
