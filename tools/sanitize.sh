#!/usr/bin/env bash
# Runs the unit label under AddressSanitizer + UndefinedBehaviorSanitizer, in the clang tree
# build-fuzz that also holds the fuzz targets (tools/sanitized_tree.sh builds it).
# HT_SKIP_BUILD=1: the tree is built already (CI builds it once for this stage and the fuzz stage).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ "${HT_SKIP_BUILD:-}" != 1 ]; then
  "$root/tools/setup.sh"
  "$root/tools/sanitized_tree.sh" ht_unit_tests
fi
cd "$root/build-fuzz"
# A fresh tree has no test times yet: start from the recorded ones, so the long oracle tests
# start first instead of running on alone at the end.
mkdir -p Testing/Temporary
[ -f Testing/Temporary/CTestCostData.txt ] || cp "$root/tools/ctest_costs.txt" Testing/Temporary/CTestCostData.txt
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$root/tools/lsan.supp
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
QT_QPA_PLATFORM=offscreen ctest -j "$(nproc)" -L unit --output-on-failure --timeout 900
