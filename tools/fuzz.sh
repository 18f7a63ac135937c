#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs them all, in parallel, within one
# total time budget shared by every target (so CI time does not grow with their number).
# Usage: tools/fuzz.sh [TOTAL_SECONDS]   (default 240)
# The targets live in build-fuzz, the tree the sanitizer stage shares (tools/sanitized_tree.sh);
# HT_SKIP_BUILD=1: it is built already.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
budget=${1:-240}
if [ "${HT_SKIP_BUILD:-}" != 1 ]; then
  "$root/tools/setup.sh"
  "$root/tools/sanitized_tree.sh" fuzz_all
fi
shopt -s nullglob
targets=()
# One launcher per target beside the program that holds them all (fuzz/CMakeLists.txt).
for t in "$root"/build-fuzz/fuzz/fuzz_*; do
  [ "$(basename "$t")" != fuzz_all ] && [ -x "$t" ] && targets+=("$t")
done
count=${#targets[@]}
[ "$count" -gt 0 ] || { echo "fuzz: no targets"; exit 1; }
jobs=$(( $(nproc) / 2 ))  # half the cores: each target may take up to 4 GB
[ "$jobs" -gt "$count" ] && jobs=$count
[ "$jobs" -lt 1 ] && jobs=1
# Each wave runs `jobs` targets side by side; the waves share the budget.
waves=$(( (count + jobs - 1) / jobs ))
secs=$(( budget / waves ))
[ "$secs" -lt 5 ] && secs=5
echo "fuzz: $count targets, $jobs at a time, ${secs}s each (budget ${budget}s)"

run_one() {
  local t=$1 name corpus seeds=()
  name=$(basename "$t")
  corpus="$root/build-fuzz/corpus/$name"
  mkdir -p "$corpus"
  [ -d "$root/fuzz/seeds/${name#fuzz_}" ] && seeds=("$root/fuzz/seeds/${name#fuzz_}")
  # A fixed seed keeps CI repeatable; run by hand with FUZZ_SEED=0 for fresh inputs.
  # Inputs that fail are kept beside the log, not in the current folder.
  # An input running over a minute is reported as a hang (libFuzzer waits 20 minutes by default).
  # One allocation over 2 GB is a finding; the process as a whole may grow to 4 GB, since the
  # sanitizer's allocator keeps freed memory (a PNG run reached 2 GB of resident memory over two
  # million inputs with 25 MB live).
  if "$t" -seed="${FUZZ_SEED:-1}" -max_total_time="$secs" -timeout=60 -max_len=65536 \
      -malloc_limit_mb=2048 -rss_limit_mb=4096 \
      -artifact_prefix="$root/build-fuzz/$name-" \
      -print_final_stats=0 "$corpus" "${seeds[@]}" >"$root/build-fuzz/$name.log" 2>&1; then
    echo "fuzz: $name clean"
  else
    tail -n 60 "$root/build-fuzz/$name.log"
    echo "fuzz: $name FAILED"
    return 1
  fi
}
# A UBSan finding ends the target with an error (the fuzz build also makes it fatal).
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export -f run_one
export root secs
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} || {
  echo "fuzz: a target failed"; exit 1; }
echo "fuzz: $count targets clean"
