#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs them all, in parallel, within one
# total time budget shared by every target (so CI time does not grow with their number);
# the targets that read code changed on the branch run first, with a larger share.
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

# The budget goes first to the targets that read changed code: a target counts when its
# source or seeds changed, or when it includes a header that changed or that belongs to
# a changed source file (x.cpp: x.h), as the fuzz tree's dependency records give them.
# Changed: the commits since the branch left HT_FUZZ_BASE (default main), or the last
# commit where there are none.
changed_files() {
  local base
  base=$(git -C "$root" merge-base HEAD "${HT_FUZZ_BASE:-main}" 2>/dev/null) || base=HEAD~1
  [ "$base" = "$(git -C "$root" rev-parse HEAD 2>/dev/null)" ] && base=HEAD~1
  git -C "$root" diff --name-only "$base" HEAD 2>/dev/null || true
}
changed_targets() {
  local files
  files=$(changed_files)
  [ -n "$files" ] || return 0
  { ninja -C "$root/build-fuzz" -t deps 2>/dev/null || true; } | awk -v files="$files" '
    BEGIN {
      n = split(files, f, "\n")
      for (i = 1; i <= n; ++i) {
        hit[f[i]] = 1
        if (f[i] ~ /\.cpp$/) { h = f[i]; sub(/\.cpp$/, ".h", h); hit[h] = 1 }
        if (f[i] ~ /^fuzz\/seeds\/[^\/]+\//) { t = f[i]; sub(/^fuzz\/seeds\//, "", t); sub(/\/.*/, "", t); mark[t] = 1 }
      }
    }
    /^[^ ].*: #deps/ {
      name = ""
      if ($1 ~ /ht_fuzz_targets\.dir\/.*\.cpp\.o:$/) {
        name = $1; sub(/\.cpp\.o:$/, "", name); sub(/.*\//, "", name)
      }
      next
    }
    name != "" {
      d = $1; sub(/^\.\.\//, "", d); sub(/^include\/ht_[^\/]+\//, "src/", d)
      if (d in hit) mark[name] = 1
    }
    END { for (t in mark) print t }'
}
first=()
rest=()
changed=" $(changed_targets | tr '\n' ' ') "
for t in "${targets[@]}"; do
  case "$changed" in
    *" $(basename "$t" | sed 's/^fuzz_//') "*) first+=("$t") ;;
    *) rest+=("$t") ;;
  esac
done
# Each wave runs `jobs` targets side by side; the waves of a part share its budget. The
# changed targets take half of the budget when others follow them, all of it else.
waves() { echo $(( ($1 + jobs - 1) / jobs )); }
share=$budget
[ ${#first[@]} -gt 0 ] && [ ${#rest[@]} -gt 0 ] && share=$(( budget / 2 ))
first_secs=0
if [ ${#first[@]} -gt 0 ]; then
  first_secs=$(( share / $(waves ${#first[@]}) ))
  [ "$first_secs" -lt 5 ] && first_secs=5
fi
rest_secs=0
if [ ${#rest[@]} -gt 0 ]; then
  left=$(( budget - first_secs * $(waves ${#first[@]}) ))
  rest_secs=$(( left / $(waves ${#rest[@]}) ))
  [ "$rest_secs" -lt 5 ] && rest_secs=5
fi
echo "fuzz: $count targets, $jobs at a time (budget ${budget}s): ${#first[@]} reading changed code" \
     "first at ${first_secs}s each, ${#rest[@]} more at ${rest_secs}s each"

run_one() {
  local secs=$1 t=$2 name corpus seeds=()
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
export root
failed=0
[ ${#first[@]} -gt 0 ] && { printf '%s\n' "${first[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ "$first_secs" {} || failed=1; }
[ ${#rest[@]} -gt 0 ] && { printf '%s\n' "${rest[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ "$rest_secs" {} || failed=1; }
[ "$failed" -eq 0 ] || { echo "fuzz: a target failed"; exit 1; }
echo "fuzz: $count targets clean"
