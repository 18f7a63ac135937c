#!/usr/bin/env bash
# Peak memory of laying out and printing a long report table, whole processes:
# `htcli html-to-pdf` over the report bench/make_report_table.py writes (2.1 MB of
# HTML by default, about 9,600 rows of eight cells on some 230 A4 pages), REPS runs
# (default 3), printing each run's maximum resident size (from /usr/bin/time) and
# CPU time, then the median peak. Usage:
#   bench/report_table_memory.sh BUILD_DIR [SIZE_BYTES]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: report_table_memory.sh BUILD_DIR [SIZE_BYTES]}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$root/bench/make_report_table.py" "$work/report.html" "${2:-2100000}"
echo "input $(stat -c %s "$work/report.html") bytes, load average $(cut -d' ' -f1-3 /proc/loadavg)"
peaks=()
for rep in $(seq "${REPS:-3}"); do
  QT_QPA_PLATFORM=offscreen /usr/bin/time -f '%M %U %S' -o "$work/time" \
    "$build/htcli" html-to-pdf "$work/report.html" "$work/report.pdf" >"$work/out"
  read -r kb user sys <"$work/time"
  peaks+=("$kb")
  echo "run $rep: $(cat "$work/out") peak $((kb / 1024)) MiB, CPU $(echo "$user + $sys" | bc) s"
done
median=$(printf '%s\n' "${peaks[@]}" | sort -n | sed -n "$(((${#peaks[@]} + 1) / 2))p")
echo "median peak $((median / 1024)) MiB"
