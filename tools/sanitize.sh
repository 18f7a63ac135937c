#!/usr/bin/env bash
# Builds with AddressSanitizer + UndefinedBehaviorSanitizer and runs the unit label.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
BUILD_TARGET=ht_unit_tests "$root/tools/build.sh" "$root/build-asan" -DHT_SANITIZE=ON -DHT_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
cd "$root/build-asan"
# A fresh tree has no test times yet: start from the recorded ones, so the long oracle tests
# start first instead of running on alone at the end.
mkdir -p Testing/Temporary
[ -f Testing/Temporary/CTestCostData.txt ] || cp "$root/tools/ctest_costs.txt" Testing/Temporary/CTestCostData.txt
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$root/tools/lsan.supp
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
QT_QPA_PLATFORM=offscreen ctest -j "$(nproc)" -L unit --output-on-failure --timeout 900
