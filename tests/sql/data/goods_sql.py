"""Queries over goods pages: `htcli sql-json` against sqlite3's json_each.

  goods_sql.py check FILE HTCLI   runs every query of QUERIES through
                                  `HTCLI sql-json FILE //cards/object SQL` and the
                                  same question through SQLite's json_each and
                                  json_extract over the same text, and compares

Pages come from goods_json.py make. Numbers compare by value (the engine reads
JSON values as text, SQLite as numbers); JSON true/false arrive as their text.
A missing attribute path reads as '' in the engine and NULL in SQLite, so the
engine's queries test for '' where SQLite tests for NULL, and number casts stand
in the select list where they order the rows.
Queries marked "set" compare their rows as multisets (the engine and SQLite
order NULL keys differently), the others row by row.
Prints "queries N rows R bad M" and the first differences.
"""
import math
import os
import sqlite3
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from goods_json import unescape  # noqa: E402


def jx(path):
    return "json_extract(c.value, '$.%s')" % path


SKUS = ("(select group_concat(k.value, ', ') from json_each(c.value, '$.sizes') s, "
        "json_each(s.value, '$.skus') k)")
WEIGHT = ("(select json_extract(ch.value, '$.value') from json_each(c.value, '$.characteristics') ch "
          "where json_extract(ch.value, '$.id') = 88952 limit 1)")
FROM = " from json_each(?, '$.cards') c"

# (kind, engine SQL, SQLite SQL); kind "ordered" or "set".
QUERIES = [
    ("ordered",
     'select "nmID", "vendorCode", "dimensions/@length" from data '
     'where "dimensions/@length" <> \'\' and cast("dimensions/@length" as integer) > 100 '
     'order by "nmID"',
     "select %s, %s, %s%s where %s > 100 order by 1" % (
         jx("nmID"), jx("vendorCode"), jx("dimensions.length"), FROM, jx("dimensions.length"))),
    ("ordered",
     'select "nmID", cast("price" as float) p from data order by p desc, "nmID" limit 10',
     "select %s, %s%s order by 2 desc, 1 limit 10" % (jx("nmID"), jx("price"), FROM)),
    ("set",
     'select "isActive", count(*), sum(cast("price" as float)) from data group by "isActive"',
     "select %s, count(*), sum(%s)%s group by 1" % (jx("isActive"), jx("price"), FROM)),
    ("set",
     'select "dimensions/@length", count(*) from data '
     'where "dimensions/@length" <> \'\' group by "dimensions/@length" '
     'having count(*) > 1',
     "select %s, count(*)%s where %s is not null group by 1 having count(*) > 1" % (
         jx("dimensions.length"), FROM, jx("dimensions.length"))),
    ("ordered",
     'select count(*), count("vendorCode"), min("nmID"), max("nmID") from data',
     "select count(*), count(%s), min(%s), max(%s)%s" % (
         jx("vendorCode"), jx("nmID"), jx("nmID"), FROM)),
    # Aggregates over no qualifying row: one row, COUNT 0 and the rest NULL; with
    # GROUP BY no group, so no row.
    ("ordered",
     'select count(*), count("vendorCode"), sum(cast("price" as float)), min("nmID"), '
     'max("vendorCode") from data where "vendorCode" = \'no such code\'',
     "select count(*), count(%s), sum(%s), min(%s), max(%s)%s where %s = 'no such code'" % (
         jx("vendorCode"), jx("price"), jx("nmID"), jx("vendorCode"), FROM, jx("vendorCode"))),
    ("ordered",
     'select count(*) from data where 1 = 0',
     "select count(*)%s where 1 = 0" % FROM),
    ("set",
     'select "vendorCode", count(*) from data where 1 = 0 group by "vendorCode"',
     "select %s, count(*)%s where 1 = 0 group by 1" % (jx("vendorCode"), FROM)),
    ("ordered",
     'select "nmID", "vendorCode" from data where "vendorCode" like \'plain%\' order by "nmID" desc',
     "select %s, %s%s where %s like 'plain%%' order by 1 desc" % (
         jx("nmID"), jx("vendorCode"), FROM, jx("vendorCode"))),
    ("ordered",
     'select "nmID", "sizes/object/skus/value", "photos/object/@tm" from data '
     'where "sizes/object/skus/value" <> \'\' order by "nmID"',
     "select %s, %s, %s%s where %s <> '' order by 1" % (
         jx("nmID"), SKUS, jx("photos[0].tm"), FROM, SKUS)),
    ("set",
     'select "characteristics/object[@id=\'88952\']/@value", count(*) from data '
     'group by "characteristics/object[@id=\'88952\']/@value"',
     "select %s, count(*)%s group by 1" % (WEIGHT, FROM)),
    ("ordered",
     'select "nmID", cast("dimensions/@width" as float) w from data '
     'where "dimensions/@width" <> \'\' and cast("dimensions/@width" as float) between 10 and 20 '
     'and "isActive" = \'true\' order by w, "nmID"',
     "select %s, %s%s where %s between 10 and 20 and %s = 1 order by 2, 1" % (
         jx("nmID"), jx("dimensions.width"), FROM, jx("dimensions.width"), jx("isActive"))),
]


def same(ours, theirs):
    if ours == "\\N":
        return theirs is None or theirs == ""
    ours = unescape(ours)
    if theirs is None:
        return ours == ""
    if isinstance(theirs, (int, float)) and not isinstance(theirs, bool):
        if ours == "true":
            return theirs == 1
        if ours == "false":
            return theirs == 0
        try:
            return math.isclose(float(ours), float(theirs), rel_tol=1e-9, abs_tol=1e-9)
        except ValueError:
            return False
    return ours == str(theirs)


def key(row):
    """A sort key that lines up equal rows of both sides."""
    out = []
    for v in row:
        if v is None or v == "\\N" or v == "":
            out.append((0, 0.0, ""))
            continue
        s = v if isinstance(v, str) else repr(v)
        if isinstance(v, str):
            s = unescape(v) if "\\" in v else v
            if s == "true":
                s = "1"
            elif s == "false":
                s = "0"
        try:
            out.append((1, round(float(s), 6), ""))
        except ValueError:
            out.append((2, 0.0, s))
    return out


def check(path, htcli):
    text = open(path, encoding="utf-8").read()
    con = sqlite3.connect(":memory:")
    bad, rows = [], 0
    for n, (kind, ours_sql, theirs_sql) in enumerate(QUERIES):
        expected = con.execute(theirs_sql, (text,)).fetchall()
        run = subprocess.run([htcli, "sql-json", path, "//cards/object", ours_sql],
                             capture_output=True)
        if run.returncode != 0:
            bad.append((n, "exit", run.returncode, run.stderr.decode("utf-8", "replace")))
            continue
        lines = run.stdout.decode("utf-8").split("\n")
        got = [l.split("\t") for l in lines[1:] if l != ""]
        rows += len(got)
        if kind == "set":
            got.sort(key=key)
            expected.sort(key=key)
        if len(got) != len(expected):
            bad.append((n, "count", len(got), len(expected)))
            continue
        for r, (o, t) in enumerate(zip(got, expected)):
            if len(o) != len(t) or not all(same(a, b) for a, b in zip(o, t)):
                bad.append((n, r, o, t))
                break
    print("queries %d rows %d bad %d" % (len(QUERIES), rows, len(bad)))
    for b in bad[:10]:
        print(b)


if __name__ == "__main__":
    check(sys.argv[2], sys.argv[3])
