"""Reads the file exports of one query result back with Python's own readers and
compares them with the result's cells (htcli sql-cells). Prints "ok" or the first
difference. Usage: result_export_oracle.py text|bin CELLS.json DIR, where DIR holds
o.csv, o.json, o.xml and o.sql (text) or o.bin (bin) of that result."""
import csv
import io
import json
import os
import sqlite3
import struct
import sys
import xml.etree.ElementTree as ET

mode = sys.argv[1]
cells = json.load(open(sys.argv[2], encoding="utf-8"))
d = sys.argv[3]
fields = cells["fields"]
rows = cells["rows"]
names = [f[0] for f in fields]
types = [f[1] for f in fields]


def fail(msg):
    print(msg)
    sys.exit(1)


def num8(v):
    s = ("%.8f" % v).rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def text(v, t, date_t=False):
    """The export's text of a cell (CSV and SQL without, XML with the "T")."""
    if v is None:
        return ""
    if t in ("real", "currency"):
        return num8(v)
    if t == "datetime" and date_t:
        return v.replace(" ", "T")
    if t == "boolean":
        return "true" if v else "false"
    return str(v)


def read_bom(name):
    raw = open(os.path.join(d, name), encoding="utf-8", newline="").read()
    if not raw.startswith("\ufeff"):
        fail(name + ": no byte-order mark")
    return raw[1:]


def check_csv():
    recs = list(csv.reader(io.StringIO(read_bom("o.csv"), newline=""), delimiter=";"))
    if recs[0] != names:
        fail("csv header %r != %r" % (recs[0], names))
    if len(recs) - 1 != len(rows):
        fail("csv: %d records for %d rows" % (len(recs) - 1, len(rows)))
    for r, (rec, row) in enumerate(zip(recs[1:], rows)):
        want = [("True" if v else "False") if t == "boolean" and v is not None else text(v, t)
                for v, t in zip(row, types)]
        if rec != want:
            fail("csv row %d: %r != %r" % (r, rec, want))


def check_json():
    objs = json.loads("[" + read_bom("o.json") + "]")
    if len(objs) != len(rows):
        fail("json: %d objects for %d rows" % (len(objs), len(rows)))
    for r, (o, row) in enumerate(zip(objs, rows)):
        want = {}
        for n, v, t in zip(names, row, types):
            if v is None:
                continue
            if t in ("real", "currency"):
                want[n] = float(num8(v))
            elif t == "datetime":
                want[n] = v.replace(" ", "T")
            elif t == "smallint":
                want[n] = str(v)
            else:
                want[n] = v
        if o != want:
            fail("json row %d: %r != %r" % (r, o, want))


def check_xml():
    root = ET.parse(os.path.join(d, "o.xml")).getroot()
    if len(root) != len(rows):
        fail("xml: %d elements for %d rows" % (len(root), len(rows)))
    for r, (e, row) in enumerate(zip(root, rows)):
        # XML cannot hold control characters other than tab, CR and LF: U+FFFD.
        want = {n.replace(" ", "_"): "".join(
                    "\ufffd" if ord(ch) < 32 and ch not in "\t\r\n" else ch
                    for ch in text(v, t, True))
                for n, v, t in zip(names, row, types) if v is not None}
        if e.attrib != want:
            fail("xml row %d: %r != %r" % (r, e.attrib, want))


def check_sql():
    db = sqlite3.connect(":memory:")
    db.executescript(read_bom("o.sql"))
    got = db.execute("select * from t").fetchall()
    if len(got) != len(rows):
        fail("sql: %d rows for %d" % (len(got), len(rows)))
    for r, (g, row) in enumerate(zip(got, rows)):
        for c, (a, v, t) in enumerate(zip(g, row, types)):
            if v is None:
                ok = a is None
            elif t in ("real", "currency"):
                ok = isinstance(a, (int, float)) and abs(a - float(num8(v))) <= 1e-12 * max(1, abs(v))
            elif t == "boolean":
                ok = a == (1 if v else 0)
            elif t == "smallint":
                ok = str(a) == str(v)
            else:
                ok = a == v
            if not ok:
                fail("sql row %d col %d: %r != %r" % (r, c, a, v))


def check_bin():
    raw = open(os.path.join(d, "o.bin"), "rb").read()
    fmt = "<"
    for n, t, size in fields:
        fmt += {"text": "%ds" % (2 * size), "smallint": "h", "integer": "i", "bigint": "q",
                "real": "d", "currency": "q", "date": "d", "datetime": "d"}.get(t, "")
    rec = struct.calcsize(fmt)
    if rec * len(rows) != len(raw):
        fail("bin: %d bytes for %d rows of %d" % (len(raw), len(rows), rec))
    for r, row in enumerate(rows):
        vals = list(struct.unpack_from(fmt, raw, r * rec))
        k = 0
        for (n, t, size), v in zip(fields, row):
            if t in ("boolean", "time"):
                continue
            a = vals[k]
            k += 1
            if t == "text":
                a = a.decode("utf-16-le").rstrip("\0")
                want = (v or "")[:size]
            elif t == "currency":
                want = round(v * 10000)
            elif t in ("date", "datetime"):
                continue  # day numbers: the C++ test checks them
            else:
                want = v
            if a != want:
                fail("bin row %d %s: %r != %r" % (r, n, a, want))


if mode == "text":
    check_csv()
    check_json()
    check_xml()
    check_sql()
else:
    check_bin()
print("ok")
