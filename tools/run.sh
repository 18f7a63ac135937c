#!/usr/bin/env bash
# Sets up, builds everything and runs the program. Until the main window exists
# this runs the command-line driver on a small sample.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
"$root/tools/build.sh" "$root/build"
if [ $# -eq 0 ]; then
  exec "$root/build/htcli" help
fi
exec "$root/build/htcli" "$@"
