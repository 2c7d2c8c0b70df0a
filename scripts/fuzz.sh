#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz", clang with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each over its corpus in fuzz/corpus/<target>/.
#
#   scripts/fuzz.sh [--seconds N] [--jobs J] [--merge] [TARGET...]
#
# --seconds N  how long each target runs (default 600); 0 runs each corpus input once and stops.
# --jobs J     targets running at once, one process each (default 5).
# --merge      afterwards, adds to fuzz/corpus/<target>/ the inputs of the run that reach code its
#              corpus does not.
# TARGETs: scene template input_script preferences animation_set material (default: all).
#
# A crash, hang (10 s for one input), memory blow-up or sanitizer finding fails the run; the input
# that caused it is written to fuzz/corpus/<target>/finding-*, where it stays as a regression case
# once the fault is fixed. Each target's log is in build-fuzz/fuzz-logs/<target>.log.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=600
jobs=5
merge=0
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --merge) merge=1; shift ;;
    -*) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
if [ ${#targets[@]} -eq 0 ]; then
  targets=(scene template input_script preferences animation_set material)
fi

bash scripts/setup.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

logs=build-fuzz/fuzz-logs
mkdir -p "$logs"

# Runs one target; its found inputs go to a work corpus of the build, its findings to the corpus.
run_target() {
  local target="$1"
  local work="build-fuzz/fuzz-work/$target"
  local limits=(-timeout=10 -rss_limit_mb=2560 -print_final_stats=1
                "-artifact_prefix=fuzz/corpus/$target/finding-")
  mkdir -p "$work"
  if [ "$seconds" -eq 0 ]; then
    "build-fuzz/fuzz/fuzz_$target" "${limits[@]}" -runs=0 "fuzz/corpus/$target" >"$logs/$target.log" 2>&1
  else
    "build-fuzz/fuzz/fuzz_$target" "${limits[@]}" -max_total_time="$seconds" "$work" "fuzz/corpus/$target" \
      >"$logs/$target.log" 2>&1
  fi
}

failed=0
pids=()
names=()
finish_one() {
  local pid="$1" name="$2"
  if wait "$pid"; then
    echo "fuzz: $name: $(grep -E '^(#[0-9]+.*(DONE|INITED)|stat::number_of_executed_units)' "$logs/$name.log" | tail -1)"
  else
    echo "fuzz: $name FAILED; see $logs/$name.log:" >&2
    grep -E 'ERROR:|runtime error|==[0-9]+==|Test unit written' "$logs/$name.log" | head -5 >&2 || true
    failed=1
  fi
}
for target in "${targets[@]}"; do
  if [ ! -x "build-fuzz/fuzz/fuzz_$target" ]; then
    echo "fuzz.sh: no target $target" >&2
    exit 2
  fi
  while [ ${#pids[@]} -ge "$jobs" ]; do
    finish_one "${pids[0]}" "${names[0]}"
    pids=("${pids[@]:1}")
    names=("${names[@]:1}")
  done
  run_target "$target" &
  pids+=($!)
  names+=("$target")
done
for i in "${!pids[@]}"; do
  finish_one "${pids[$i]}" "${names[$i]}"
done

if [ "$merge" -eq 1 ] && [ "$seconds" -ne 0 ]; then
  for target in "${targets[@]}"; do
    "build-fuzz/fuzz/fuzz_$target" -merge=1 -timeout=10 -rss_limit_mb=2560 \
      "fuzz/corpus/$target" "build-fuzz/fuzz-work/$target" >>"$logs/$target.log" 2>&1
    echo "fuzz: $target corpus now $(ls "fuzz/corpus/$target" | wc -l) inputs"
  done
fi
exit "$failed"
