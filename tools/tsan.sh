#!/usr/bin/env bash
# Builds the layout's tests of its clock thread, the image converter's threads test,
# the report engine's background-load test, the preset shape library's threads test,
# the font engine's table and CMap cache tests, the panel's smooth-scroll and toast tests and the
# window's goods download closed while it runs, and the wxWidgets binding's posts and closing frame, with
# ThreadSanitizer (build-tsan, only the libraries they need) and runs them: a data race fails the run. JOBS limits
# the build jobs (default: all cores).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-"$root/build-tsan"}
"$root/tools/setup.sh"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHT_TSAN=ON \
      -DHT_BENCH=OFF >/dev/null
cmake --build "$dir" --target threads_tests image_converter_threads_tests font_threads_tests \
      panel_threads_tests report_threads_tests office_threads_tests app_threads_tests \
      wx_threads_tests -j "${JOBS:-$(nproc)}"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
"$dir/tests/threads_tests"
QT_QPA_PLATFORM=offscreen "$dir/tests/image_converter_threads_tests"
"$dir/tests/font_threads_tests"
"$dir/tests/report_threads_tests"
"$dir/tests/office_threads_tests"
# Widgets paint with Qt's own thread pool, which the detector cannot judge.
TSAN_OPTIONS="$TSAN_OPTIONS suppressions=$root/tools/tsan_qt.supp" \
  QT_QPA_PLATFORM=offscreen "$dir/tests/panel_threads_tests"
# A download's pool task against the window closing while it runs.
TSAN_OPTIONS="$TSAN_OPTIONS suppressions=$root/tools/tsan_qt.supp" \
  QT_QPA_PLATFORM=offscreen "$dir/tests/app_threads_tests" --gtest_filter='Download.Closing*' --gtest_repeat=5
# The wxWidgets binding's posts, host repaints and closing frame, on a display of the
# tests' own; GTK and GLib are judged by their makers (tools/tsan_wx.supp).
TSAN_OPTIONS="$TSAN_OPTIONS suppressions=$root/tools/tsan_wx.supp" \
  "$dir/tests/wx_threads_tests" \
  --gtest_filter='WxBinding.Thousand*:WxBinding.APostFor*:WxBindingGui.ClosingThe*:WxBindingGui.ARepaint*'
