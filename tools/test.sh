#!/usr/bin/env bash
# Sets up, builds and runs every test (labels unit, oracle and gui).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
/usr/bin/python3 "$root/tools/check_includes.py"
# A header and its source as one unit: no new ring between topics (the known ones are
# listed with their reasons in the script).
/usr/bin/python3 "$root/tools/check_includes.py" --units
"$root/tools/build.sh" "$root/build"
# Configuring again with nothing changed writes no file anew, so nothing is rebuilt.
again=$("$root/tools/build.sh" "$root/build")
if ! grep -q 'ninja: no work to do' <<<"$again"; then
  printf '%s\n' "$again" | tail -n 20
  echo "test: a second build with nothing changed rebuilt something (a file generated anew?)" >&2
  exit 1
fi
cd "$root/build"
# A fresh tree has no test times yet: start from the recorded ones, so the long oracle tests
# start first instead of running on alone at the end.
mkdir -p Testing/Temporary
[ -f Testing/Temporary/CTestCostData.txt ] || cp "$root/tools/ctest_costs.txt" Testing/Temporary/CTestCostData.txt
QT_QPA_PLATFORM=offscreen ctest -j "$(nproc)" --output-on-failure --timeout 600
