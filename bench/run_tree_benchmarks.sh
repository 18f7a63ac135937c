#!/usr/bin/env bash
# The document-tree table: every benchmark of bench_tree_files alone in its own
# process (so the peak resident size is that library's, and its first iteration
# meets a fresh heap), all under the same allocator policy (HT_BENCH_HEAP, default
# "keep": no side gives its heap back to the system between iterations; "return":
# every side does). Prints our time over the peer's (below 1: we are faster) for
# the steady iterations and, apart, for the first iteration of the process, then
# the peak memory per MB of input.
# The machine may be shared, so the whole list runs REPS times (default 3), one
# benchmark after another; the table gives each ratio's range over the runs (a
# run's ratio pairs the two sides of the same round) and the fastest times.
# Usage: bench/run_tree_benchmarks.sh BUILD_DIR   (MIN_TIME=seconds per run, default 1;
# FILTER=regex of the benchmarks to run, default all; PIN=0: no processor per round)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: run_tree_benchmarks.sh BUILD_DIR}" && pwd)
cmake --build "$build" --target bench_tree_files -j8 >/dev/null
inputs="$build/bench/tree_inputs"
/usr/bin/python3 "$root/bench/make_tree_inputs.py" "$inputs"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
bin="$build/bench/bench_tree_files"
mapfile -t benchmarks < <("$bin" --benchmark_list_tests --benchmark_filter="${FILTER:-.}")
export HT_TREE_INPUTS="$inputs" HT_BENCH_HEAP="${HT_BENCH_HEAP:-keep}"
# The processors of a shared or virtual machine run at different speeds from one to
# the next (up to 2x here), so each round runs every benchmark on one processor, a
# different one each round (PIN=0: wherever the system puts them).
cpus=$(nproc)
for rep in $(seq "${REPS:-3}"); do
  pin=()
  if [ "${PIN:-1}" != 0 ] && command -v taskset >/dev/null; then
    pin=(taskset -c $(((rep * 5 + 1) % cpus)))
  fi
  for bm in "${benchmarks[@]}"; do
    "${pin[@]}" "$bin" --benchmark_filter="^${bm}\$" --benchmark_min_time="${MIN_TIME:-1}" \
      --benchmark_format=json >"$out/${bm//\//@}.$rep.json" 2>/dev/null
  done
done
/usr/bin/python3 - "$out" "$HT_BENCH_HEAP" <<'PY'
import json, os, sys
runs = {}  # name -> {rep: benchmark}
for f in os.listdir(sys.argv[1]):
    name, rep, _ = f.rsplit(".", 2)
    b = json.load(open(os.path.join(sys.argv[1], f)))["benchmarks"]
    if b and not b[0].get("error_occurred"):
        runs.setdefault(name.replace("@", "/"), {})[rep] = b[0]
unit = {"ms": 1, "us": 1e-3, "ns": 1e-6, "s": 1e3}
ms = lambda b: b["real_time"] * unit[b["time_unit"]]
print("heap policy: %s; %s" % (sys.argv[2], "ranges over the runs, fastest times"))
print("%-34s %-9s %9s %9s %12s %12s" % ("work", "input", "ours ms", "peer ms", "steady", "first run"))
works = (("HTML parse vs libxml2", "HtmlParse_Ours", "HtmlParse_Libxml2"),
         ("HTML parse vs Gumbo", "HtmlParse_Ours", "HtmlParse_Gumbo"),
         ("XML load vs pugixml", "XmlLoad_Ours", "XmlLoad_Pugixml"),
         ("XML load vs libxml2", "XmlLoad_Ours", "XmlLoad_Libxml2"),
         ("XML save vs pugixml", "XmlSave_Ours", "XmlSave_Pugixml"),
         ("JSON to tree vs RapidJSON (DOM)", "JsonTree_Ours", "JsonTree_RapidJSON"),
         ("JSON to tree vs nlohmann", "JsonTree_Ours", "JsonTree_Nlohmann"),
         ("template render vs kainjow, nested", "BM_TemplateNested_Ours", "BM_TemplateNested_Kainjow"))
inputs = sorted({n.split("/")[1] for n in runs if "/" in n}) or [""]
def rng(xs):
    return "%.2f-%.2f" % (min(xs), max(xs)) if xs else "-"
for work, ours, peer in works:
    for inp in (inputs if not ours.startswith("BM_") else [""]):
        o, p = runs.get(ours + ("/" + inp if inp else "")), runs.get(peer + ("/" + inp if inp else ""))
        if not o or not p:
            continue
        reps = sorted(set(o) & set(p))
        steady = [ms(o[r]) / ms(p[r]) for r in reps]
        first = [o[r]["first_ms"] / p[r]["first_ms"] for r in reps]
        print("%-34s %-9s %9.2f %9.2f %12s %12s" % (work, inp or "-", min(map(ms, o.values())),
              min(map(ms, p.values())), rng(steady), rng(first)))
print()
print("%-22s %8s %s" % ("input", "MB", "peak memory growth per MB of the largest document"))
for kind, libs in (("HtmlParse", ("Ours", "Libxml2", "Gumbo")),
                   ("XmlLoad", ("Ours", "Pugixml", "Libxml2")),
                   ("XmlSave", ("Ours", "Pugixml")),
                   ("XmlSaveFile", ("Ours",)),
                   ("JsonTree", ("Ours", "RapidJSON", "Nlohmann"))):
    for inp in inputs:
        got = [(l, runs.get("%s_%s/%s" % (kind, l, inp))) for l in libs]
        got = [(l, r) for l, r in got if r]
        if not got:
            continue
        print("%-22s %8.1f %s" % (kind + " " + inp, next(iter(got[0][1].values()))["input_MB"],
              "   ".join("%s %.1fx" % (l, max(b["mem_per_MB"] for b in r.values())) for l, r in got)))
pairs = sorted(n for n in runs if "_Pair" in n)
if pairs:
    print()
    print("interleaved pairs (both sides in every iteration, thread CPU time): median ratio of the")
    print("iterations per run, and the 10th-90th percentiles of each run")
    for n in pairs:
        r = [runs[n][k] for k in sorted(runs[n])]
        print("%-34s %s   %s" % (n, " ".join("%.2f" % b["ratio_median"] for b in r),
              " ".join("%.2f-%.2f" % (b["ratio_p10"], b["ratio_p90"]) for b in r)))
o, k = runs.get("BM_TemplateNested_Ours"), runs.get("BM_TemplateNested_Kainjow")
if o and k:
    print("\ntemplate output: ours %d bytes, kainjow %d bytes" %
          (next(iter(o.values()))["out_bytes"], next(iter(k.values()))["out_bytes"]))
PY
