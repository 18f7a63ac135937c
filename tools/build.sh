#!/usr/bin/env bash
# Configures and builds one build tree. Usage: tools/build.sh [BUILD_DIR] [extra cmake args...]
# BUILD_TARGET names the targets to build (separated by spaces) instead of all of them;
# HT_BUILD_LOAD=N starts no new job while the load average is above N.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-"$root/build"}
shift || true
# HT_LINE_TABLES=1 (CI) keeps only line tables as debug information: stack traces and
# sanitizer reports keep their files and lines, and objects shrink to a quarter, so the
# many test, benchmark and fuzz programs link far faster.
flags=()
if [ "${HT_LINE_TABLES:-}" = 1 ]; then
  flags=(-DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
         -DCMAKE_C_FLAGS_DEBUG="-g1" -DCMAKE_CXX_FLAGS_DEBUG="-g1")
fi
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${flags[@]}" "$@" >/dev/null
targets=()
[ -z "${BUILD_TARGET:-}" ] || read -r -a targets <<<"$BUILD_TARGET"
load=()
[ -z "${HT_BUILD_LOAD:-}" ] || load=(-- -l "$HT_BUILD_LOAD")
cmake --build "$dir" -j "$(nproc)" ${targets[@]:+--target "${targets[@]}"} "${load[@]}"
