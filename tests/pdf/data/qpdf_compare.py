"""Compares the objects of a QDF file (qpdf --qdf --object-streams=disable) as
htcli reads them with qpdf's own reading:

1. every object read at its qpdf --show-xref offset (htcli pdf-object --json)
   equals the object of qpdf --json;
2. the same after the object was written by our writer and read back
   (pdf-object --rewrite);
3. all objects copied into a new file by htcli pdf-copy: qpdf --check passes
   without warnings, and qpdf --json of the copy, stream data decoded, equals
   that of the original.

With --by-number instead: every object qpdf --json lists, read by number
through the file's own cross-reference data (pdf-object --number), equals
qpdf's, and so does the decoded data of every stream qpdf decodes; an encrypted
file is opened by both with the password in the file PASSWORDFILE.

Prints one line per difference.
Usage: qpdf_compare.py HTCLI FILE WORKDIR [--by-number [PASSWORDFILE]]"""
import json
import os
import re
import subprocess
import sys

import pikepdf  # noqa: F401  (registers the "pdfdoc" codec)

htcli, path, work = sys.argv[1], sys.argv[2], sys.argv[3]


password_file = sys.argv[5] if len(sys.argv) > 5 else None


def qpdf_objects(pdf, data):
    extra = ["--password-file=" + password_file] if password_file else []
    out = subprocess.run(["qpdf", "--json", "--json-key=qpdf", "--json-stream-data=" + data] + extra + [pdf],
                         capture_output=True, check=True).stdout
    objects = json.loads(out)["qpdf"][1]
    return {k[4:]: v for k, v in objects.items() if k.startswith("obj:")}


def text_of(raw):
    """The Unicode value of a PDF text string, as qpdf's "u:" form holds it."""
    if raw[:2] == b"\xfe\xff":
        return raw[2:].decode("utf-16-be", errors="replace")
    if raw[:3] == b"\xef\xbb\xbf":
        return raw[3:].decode("utf-8", errors="replace")
    return raw.decode("pdfdoc", errors="replace")


def same(ours, theirs):
    """ours in htcli's JSON (strings "b:" + hex), theirs in qpdf's; both qpdf's when ours is a str of "u:"."""
    if isinstance(theirs, str) and isinstance(ours, str) and ours[:2] == theirs[:2] and ours[:2] in ("u:", "b:"):
        return ours == theirs
    if isinstance(theirs, str) and theirs.startswith("u:"):
        return isinstance(ours, str) and ours.startswith("b:") and text_of(bytes.fromhex(ours[2:])) == theirs[2:]
    if isinstance(theirs, str) and theirs.startswith("n:"):
        theirs = re.sub(r"#([0-9a-fA-F]{2})", lambda m: chr(int(m.group(1), 16)), theirs[2:])
    if isinstance(theirs, bool) or isinstance(ours, bool):
        return ours is theirs
    if isinstance(theirs, (int, float)):
        return isinstance(ours, (int, float)) and abs(ours - theirs) <= 1.5e-5 * max(1, abs(theirs))
    if isinstance(theirs, list):
        return isinstance(ours, list) and len(ours) == len(theirs) and all(map(same, ours, theirs))
    if isinstance(theirs, dict):
        if not isinstance(ours, dict):
            return False
        ours = {k: v for k, v in ours.items() if v is not None}  # qpdf drops null entries
        theirs = {k: v for k, v in theirs.items() if v is not None}
        return ours.keys() == theirs.keys() and all(same(ours[k], theirs[k]) for k in theirs)
    return ours == theirs


def value_of(entry):
    return entry["value"] if "value" in entry else entry


problems = 0


def report(line):
    global problems
    problems += 1
    if problems <= 20:
        print(line)


if len(sys.argv) > 4 and sys.argv[4] == "--by-number":
    theirs = qpdf_objects(path, "inline")
    keys = [k for k in theirs if k.endswith(" R")]
    extra = ["--password-file", password_file] if password_file else []
    run = subprocess.run([htcli, "pdf-object", path, "--number"] + [k.split()[0] for k in keys] + ["--json", "--data"] + extra,
                         capture_output=True)
    if run.returncode != 0:
        print("pdf-object failed: %s" % run.stderr.decode(errors="replace"))
        sys.exit(0)
    for key, line in zip(keys, run.stdout.decode().splitlines()):
        mine, expected = json.loads(line), value_of(theirs[key])
        if isinstance(expected, dict) and "stream" in expected:
            d = expected["stream"]["dict"]
            if not isinstance(mine, dict) or "stream" not in mine:
                report("%s: %s is not a stream" % (key, line[:200]))
                continue
            ours_dict = mine["stream"]["dict"]
            ours_dict.pop("/Length", None)
            if "/Filter" not in d:
                # qpdf decoded the data and dropped the filter entries
                for k in ("/Filter", "/DecodeParms"):
                    ours_dict.pop(k, None)
                # an object stream hands its data to the objects it holds
                if d.get("/Type") != "/ObjStm" and mine["stream"].get("data") != expected["stream"].get("data"):
                    report("%s: stream data differs" % key)
            d.pop("/Length", None)
            if not same(ours_dict, d):
                report("%s: %s != %s" % (key, json.dumps(ours_dict)[:300], json.dumps(d)[:300]))
        elif not same(mine, expected):
            report("%s: %s != %s" % (key, line[:300], json.dumps(expected)[:300]))
    print("%d objects, %d problems" % (len(keys), problems), file=sys.stderr)
    sys.exit(0)

xref = subprocess.run(["qpdf", "--show-xref", path], capture_output=True, text=True, check=True).stdout
entries = [(m.group(1) + " " + m.group(2), m.group(3))
           for m in re.finditer(r"^(\d+)/(\d+): uncompressed; offset = (\d+)$", xref, re.M)]
theirs = qpdf_objects(path, "none")
offsets = [off for _, off in entries]


for flags in ([], ["--rewrite"]):
    run = subprocess.run([htcli, "pdf-object", path] + offsets + ["--json"] + flags, capture_output=True)
    if run.returncode != 0:
        report("pdf-object %s failed: %s" % (flags, run.stderr.decode(errors="replace")))
        continue
    lines = run.stdout.decode().splitlines()
    for (key, _), line in zip(entries, lines):
        mine, expected = json.loads(line), value_of(theirs[key + " R"])
        if flags and isinstance(mine, dict) and "stream" in mine and isinstance(expected, dict) and "stream" in expected:
            # The writer gives the length it wrote, and compresses a longer unfiltered stream
            expected = {"stream": {"dict": dict(expected["stream"]["dict"])}}
            for d in (mine["stream"]["dict"], expected["stream"]["dict"]):
                d.pop("/Length", None)
            added = mine["stream"]["dict"].get("/Filter")
            if "/Filter" not in expected["stream"]["dict"] and added is not None:
                expected["stream"]["dict"]["/Filter"] = added
                if added != "/FlateDecode":
                    report("%s: written with the filter %s" % (key, added))
        if not same(mine, expected):
            report("%s%s: %s != %s" % (key, flags, line[:300], json.dumps(theirs[key + " R"])[:300]))
    if len(lines) != len(entries):
        report("pdf-object %s gave %d objects of %d" % (flags, len(lines), len(entries)))

copy = os.path.join(work, os.path.basename(path) + ".copy.pdf")
run = subprocess.run([htcli, "pdf-copy", path, copy] + offsets, capture_output=True)
if run.returncode != 0:
    report("pdf-copy failed: %s" % run.stderr.decode(errors="replace"))
else:
    check = subprocess.run(["qpdf", "--check", copy], capture_output=True, text=True)
    if check.returncode != 0 or "WARNING" in check.stdout + check.stderr:
        report("qpdf --check of the copy: %s" % (check.stdout + check.stderr)[-600:])
    before, after = qpdf_objects(path, "inline"), qpdf_objects(copy, "inline")
    for key in before:
        if not same(value_of(after.get(key, {})), value_of(before[key])):
            report("copy %s: %s != %s" % (key, json.dumps(after.get(key))[:300], json.dumps(before[key])[:300]))
print("%d objects, %d problems" % (len(entries), problems), file=sys.stderr)
