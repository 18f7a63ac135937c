#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time.
# Usage: tools/fuzz.sh [SECONDS_PER_TARGET]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
secs=${1:-20}
"$root/tools/setup.sh"
"$root/tools/build.sh" "$root/build-fuzz" -DHT_FUZZ=ON -DHT_BENCH=OFF -DHT_TESTS=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
shopt -s nullglob
targets=("$root"/build-fuzz/fuzz/fuzz_*)
for t in "${targets[@]}"; do
  [ -x "$t" ] || continue
  name=$(basename "$t")
  corpus="$root/build-fuzz/corpus/$name"
  mkdir -p "$corpus"
  seeds=()
  [ -d "$root/fuzz/seeds/${name#fuzz_}" ] && seeds=("$root/fuzz/seeds/${name#fuzz_}")
  echo "fuzz: $name for ${secs}s"
  # A fixed seed keeps CI repeatable; run by hand with FUZZ_SEED=0 for fresh inputs.
  "$t" -seed="${FUZZ_SEED:-1}" -max_total_time="$secs" -max_len=65536 -rss_limit_mb=2048 -print_final_stats=0 \
    "$corpus" "${seeds[@]}" >"$root/build-fuzz/$name.log" 2>&1 || {
    tail -n 60 "$root/build-fuzz/$name.log"; echo "fuzz: $name FAILED"; exit 1; }
done
echo "fuzz: ${#targets[@]} targets clean"
