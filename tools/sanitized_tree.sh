#!/usr/bin/env bash
# Configures and builds build-fuzz, the clang tree that serves both the sanitizer stage
# (tools/sanitize.sh: the unit label) and the fuzz stage (tools/fuzz.sh): every library is
# compiled once with AddressSanitizer, UndefinedBehaviorSanitizer and libFuzzer's coverage
# instrumentation. The unit tests pay little for the latter: without libFuzzer linked, its
# hooks are the sanitizer runtime's empty ones.
# Usage: tools/sanitized_tree.sh [TARGET...]   (default: the unit label's programs and fuzz_all)
# HT_BUILD_LOAD=N starts no new compile while the load average is above N (CI builds this
# tree beside the test command).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(ht_unit_tests fuzz_all)
BUILD_TARGET="${targets[*]}" "$root/tools/build.sh" "$root/build-fuzz" \
  -DHT_FUZZ=ON -DHT_TESTS=ON -DHT_BENCH=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
