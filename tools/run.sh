#!/usr/bin/env bash
# Sets up, builds everything and starts the program quorvine.
#   tools/run.sh [--data-dir DIR] [--screenshot FILE.png]   the program
#   tools/run.sh COMMAND [ARGS...]                          the command-line driver htcli
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
"$root/tools/build.sh" "$root/build"
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
  exec "$root/build/htcli" "$@"
fi
exec "$root/build/quorvine" "$@"
