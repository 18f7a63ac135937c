#!/usr/bin/env bash
# Sets up, builds and runs every test (labels unit, oracle and gui).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
/usr/bin/python3 "$root/tools/check_includes.py"
"$root/tools/build.sh" "$root/build"
cd "$root/build"
QT_QPA_PLATFORM=offscreen ctest -j "$(nproc)" --output-on-failure --timeout 600
