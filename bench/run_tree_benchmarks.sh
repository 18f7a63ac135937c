#!/usr/bin/env bash
# The document-tree table: every benchmark of bench_tree_files alone in its own
# process (so the peak resident size is that library's), then our time over the
# peer's (below 1: we are faster) and the peak memory per MB of input.
# The machine may be shared, so the whole list runs REPS times (default 3), one
# benchmark after another, and each benchmark's fastest run counts.
# Usage: bench/run_tree_benchmarks.sh BUILD_DIR   (MIN_TIME=seconds per run, default 1)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: run_tree_benchmarks.sh BUILD_DIR}" && pwd)
cmake --build "$build" --target bench_tree_files -j8 >/dev/null
inputs="$build/bench/tree_inputs"
/usr/bin/python3 "$root/bench/make_tree_inputs.py" "$inputs"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
benchmarks="HtmlParse_Ours HtmlParse_Libxml2 HtmlParse_Gumbo XmlLoad_Ours XmlLoad_Pugixml
  XmlLoad_Libxml2 XmlSave_Ours XmlSave_Pugixml JsonTree_Ours JsonTree_RapidJSON JsonTree_Nlohmann
  TemplateNested_Ours TemplateNested_Kainjow"
for rep in $(seq "${REPS:-3}"); do
  for bm in $benchmarks; do
    HT_TREE_INPUTS="$inputs" "$build/bench/bench_tree_files" --benchmark_filter="^BM_${bm}\$" \
      --benchmark_min_time="${MIN_TIME:-1}" --benchmark_format=json >"$out/$bm.$rep.json"
  done
done
/usr/bin/python3 - "$out" <<'PY'
import json, os, sys
runs = {}
for f in os.listdir(sys.argv[1]):
    runs.setdefault(f.split(".")[0], []).append(
        json.load(open(os.path.join(sys.argv[1], f)))["benchmarks"][0])
r = {}
for name, bs in runs.items():
    r[name] = dict(min(bs, key=lambda b: b["real_time"]))
    if "mem_per_MB" in r[name]:
        r[name]["mem_per_MB"] = max(b["mem_per_MB"] for b in bs)
ms = lambda k: r[k]["real_time"] * {"ms": 1, "us": 1e-3, "ns": 1e-6, "s": 1e3}[r[k]["time_unit"]]
print("%-44s %10s %10s %7s" % ("work", "ours ms", "peer ms", "ratio"))
for work, ours, peer in (
        ("HTML parse, doc pages, vs libxml2", "HtmlParse_Ours", "HtmlParse_Libxml2"),
        ("HTML parse vs Gumbo", "HtmlParse_Ours", "HtmlParse_Gumbo"),
        ("XML load vs pugixml", "XmlLoad_Ours", "XmlLoad_Pugixml"),
        ("XML load vs libxml2", "XmlLoad_Ours", "XmlLoad_Libxml2"),
        ("XML save vs pugixml", "XmlSave_Ours", "XmlSave_Pugixml"),
        ("JSON to tree vs RapidJSON (DOM)", "JsonTree_Ours", "JsonTree_RapidJSON"),
        ("JSON to tree vs nlohmann", "JsonTree_Ours", "JsonTree_Nlohmann"),
        ("template render to UTF-8 vs kainjow, nested", "TemplateNested_Ours",
         "TemplateNested_Kainjow")):
    print("%-44s %10.1f %10.1f %7.2f" % (work, ms(ours), ms(peer), ms(ours) / ms(peer)))
print()
print("%-12s %8s %s" % ("input", "MB", "peak memory growth per MB of input"))
for name, keys in (("HTML", ("HtmlParse_Ours", "HtmlParse_Libxml2", "HtmlParse_Gumbo")),
                   ("XML", ("XmlLoad_Ours", "XmlLoad_Pugixml", "XmlLoad_Libxml2")),
                   ("JSON", ("JsonTree_Ours", "JsonTree_RapidJSON", "JsonTree_Nlohmann"))):
    print("%-12s %8.1f %s" % (name, r[keys[0]]["input_MB"], "   ".join(
        "%s %.1fx" % (k.split("_")[1], r[k]["mem_per_MB"]) for k in keys)))
o, k = r["TemplateNested_Ours"]["out_bytes"], r["TemplateNested_Kainjow"]["out_bytes"]
print("\ntemplate output: ours %d bytes, kainjow %d bytes" % (o, k))
PY
