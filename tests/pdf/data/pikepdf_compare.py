"""Compares every object of a PDF as htcli pdf-object --json reads it at its
qpdf --show-xref offset with pikepdf's view, and every stream that pikepdf can
decode with htcli pdf-filter. Prints one line per difference. With EVERY, only
every EVERY-th of the streams whose data is compared is decoded (the first, then
every EVERY-th after it in file order): one process per stream is slow on a large
file.

Usage: pikepdf_compare.py HTCLI FILE [EVERY]"""
import decimal
import json
import re
import subprocess
import sys

import pikepdf

htcli, path = sys.argv[1], sys.argv[2]
every = int(sys.argv[3]) if len(sys.argv) > 3 else 1


def value(o, top=False):
    if not top and isinstance(o, pikepdf.Object) and o.is_indirect:
        return "%d %d R" % o.objgen
    if isinstance(o, pikepdf.Stream):
        return {"stream": {"dict": value(o.stream_dict, True)}}
    if isinstance(o, pikepdf.Name):
        return str(o)
    if isinstance(o, pikepdf.String):
        return "b:" + bytes(o).hex()
    if isinstance(o, pikepdf.Array):
        return [value(x) for x in o]
    if isinstance(o, pikepdf.Dictionary):
        return {k: value(o.get(k)) for k in o.keys()}
    if isinstance(o, bool):
        return o
    if isinstance(o, (int, decimal.Decimal, float)):
        return float(o)
    if o is None:
        return None
    return repr(o)


def same(a, b):
    if isinstance(a, (int, float)) and not isinstance(a, bool) and isinstance(b, (int, float)):
        return abs(a - b) <= 1.5e-5 * max(1, abs(b))
    if isinstance(a, list) and isinstance(b, list):
        return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    if isinstance(a, dict) and isinstance(b, dict):
        # pikepdf drops null entries
        a = {k: v for k, v in a.items() if v is not None}
        return a.keys() == b.keys() and all(same(a[k], b[k]) for k in a)
    return a == b


xref = subprocess.run(["qpdf", "--show-xref", path], capture_output=True, text=True).stdout
pdf = pikepdf.open(path)
entries = [(int(m.group(1)), int(m.group(2)), m.group(3))
           for m in re.finditer(r"^(\d+)/(\d+): uncompressed; offset = (\d+)$", xref, re.M)]
offsets = [off for _, _, off in entries]
ours = subprocess.run([htcli, "pdf-object", path] + offsets + ["--json"], capture_output=True)
if ours.returncode != 0:
    print("pdf-object failed: %s" % ours.stderr.decode(errors="replace"))
    sys.exit(0)
checked = streams = candidates = 0
for (num, gen, offset), line in zip(entries, ours.stdout.decode().splitlines()):
    obj = pdf.get_object((num, gen))
    theirs = value(obj, True)
    mine = json.loads(line)
    length_elsewhere = isinstance(mine, dict) and isinstance(mine.get("stream", {}).get("dict", {}).get("/Length"), str)
    # pikepdf gives a stream's Length as the number it resolved, and moves the
    # inheritable page attributes from the page tree down to the pages
    for d in (mine, theirs):
        if isinstance(d, dict) and "stream" in d:
            d["stream"]["dict"].pop("/Length", None)
        if isinstance(d, dict) and d.get("/Type") in ("/Pages", "/Page"):
            for k in ("/MediaBox", "/CropBox", "/Resources", "/Rotate"):
                d.pop(k, None)
    if not same(mine, theirs):
        print("%d %d: %s != %s" % (num, gen, json.dumps(mine)[:300], json.dumps(theirs)[:300]))
    checked += 1
    if isinstance(obj, pikepdf.Stream):
        try:
            expected = obj.read_bytes()
        except Exception:
            continue
        filters = obj.stream_dict.get("/Filter")
        names = [str(f) for f in filters] if isinstance(filters, pikepdf.Array) else ([str(filters)] if filters is not None else [])
        if any(n not in ("/FlateDecode", "/LZWDecode", "/ASCII85Decode", "/ASCIIHexDecode", "/RunLengthDecode") for n in names):
            continue
        if not names and length_elsewhere:
            continue  # raw data whose Length is another object: pdf-filter reads the object alone
        candidates += 1
        if (candidates - 1) % every != 0:
            continue
        got = subprocess.run([htcli, "pdf-filter", path, offset], capture_output=True).stdout
        if got != expected:
            print("%d %d: stream differs (%d bytes, expected %d)" % (num, gen, len(got), len(expected)))
        streams += 1
print("checked %d objects, %d of %d streams" % (checked, streams, candidates), file=sys.stderr)
