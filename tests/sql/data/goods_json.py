"""Goods pages for the JSON row-source oracle.

  goods_json.py make FILE N SEED    writes a page of N cards
  goods_json.py lines FILE          checks that every line is one JSON object
  goods_json.py check FILE TSV      compares the engine's rows (htcli sql-json-rows
                                    with the columns below) with sqlite3's json_each
                                    and json_extract over the same file

Numbers compare by value; JSON true/false/null arrive in the engine as their text.
Prints "rows N bad M" and the first differences.
"""
import json
import random
import sqlite3
import sys

COLUMNS = [
    ("nmID", "json_extract(c.value, '$.nmID')"),
    ("vendorCode", "json_extract(c.value, '$.vendorCode')"),
    ("price", "json_extract(c.value, '$.price')"),
    ("isActive", "json_extract(c.value, '$.isActive')"),
    ("dimensions/@length", "json_extract(c.value, '$.dimensions.length')"),
    ("dimensions/@width", "json_extract(c.value, '$.dimensions.width')"),
    ("photos/object/@tm", "json_extract(c.value, '$.photos[0].tm')"),
    ("sizes/object/skus/value",
     "(select group_concat(k.value, ', ') from json_each(c.value, '$.sizes') s, "
     "json_each(s.value, '$.skus') k)"),
    ("characteristics/object[@id='88952']/@value",
     "(select json_extract(ch.value, '$.value') from json_each(c.value, '$.characteristics') ch "
     "where json_extract(ch.value, '$.id') = 88952 limit 1)"),
]


def make(path, n, seed):
    rnd = random.Random(seed)
    words = ["plain", "кофта", "it's", 'say "hi"', "tab\there", "a, b", "ü€😀", "x<y>&z"]
    cards = []
    for i in range(n):
        card = {"nmID": 100000 + i * 7 + rnd.randint(0, 6)}
        if rnd.random() < 0.9:
            card["vendorCode"] = rnd.choice(words) + str(i)
        card["price"] = rnd.choice([rnd.randint(0, 100000), round(rnd.uniform(0, 5000), 2), 0.5, 1e-3])
        if rnd.random() < 0.7:
            card["isActive"] = rnd.random() < 0.5
        if rnd.random() < 0.8:
            card["dimensions"] = {"length": rnd.randint(1, 200), "width": round(rnd.uniform(1, 50), 1)}
        card["photos"] = [{"tm": "p%d_%d.jpg" % (i, k)} for k in range(rnd.randint(0, 3))]
        card["sizes"] = [{"skus": [str(rnd.randint(10**12, 10**13)) for _ in range(rnd.randint(0, 2))]}
                         for _ in range(rnd.randint(0, 3))]
        card["characteristics"] = [{"id": rnd.choice([88952, 1, 2]), "value": rnd.choice(words)}
                                   for _ in range(rnd.randint(0, 3))]
        cards.append(card)
    with open(path, "w", encoding="utf-8") as f:
        json.dump({"cards": cards, "cursor": {"total": n}}, f, ensure_ascii=rnd.random() < 0.5)


def unescape(s):
    out, i = [], 0
    while i < len(s):
        if s[i] == "\\" and i + 1 < len(s):
            c = s[i + 1]
            if c == "t":
                out.append("\t")
            elif c == "n":
                out.append("\n")
            elif c == "r":
                out.append("\r")
            elif c == "\\":
                out.append("\\")
            elif c == "x":
                out.append(chr(int(s[i + 2:i + 4], 16)))
                i += 2
            else:
                out.append(c)
            i += 2
        else:
            out.append(s[i])
            i += 1
    return "".join(out)


def same(ours, theirs):
    if ours == "\\N" or ours == "null":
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
            return float(ours) == float(theirs)
        except ValueError:
            return False
    return ours == str(theirs)


def check(path, tsv):
    text = open(path, encoding="utf-8").read()
    con = sqlite3.connect(":memory:")
    sql = "select %s from json_each(?, '$.cards') c order by c.key" % ", ".join(e for _, e in COLUMNS)
    expected = con.execute(sql, (text,)).fetchall()
    lines = open(tsv, encoding="utf-8").read().split("\n")
    header, rows = lines[0].split("\t"), [l.split("\t") for l in lines[1:] if l != ""]
    bad = []
    if header != [unescape(c) for c, _ in COLUMNS] and header != [c for c, _ in COLUMNS]:
        bad.append(("header", header))
    if len(rows) != len(expected):
        bad.append(("count", len(rows), len(expected)))
    for r, (ours, theirs) in enumerate(zip(rows, expected)):
        for c, (o, t) in enumerate(zip(ours, theirs)):
            if not same(o, t):
                bad.append((r, COLUMNS[c][0], o, t))
    print("rows %d bad %d" % (len(rows), len(bad)))
    for b in bad[:10]:
        print(b)


def lines(path):
    n = bad = 0
    for line in open(path, encoding="utf-8").read().split("\n"):
        if line == "":
            continue
        n += 1
        try:
            if not isinstance(json.loads(line), dict):
                bad += 1
        except ValueError:
            bad += 1
    print("lines %d bad %d" % (n, bad))


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    elif sys.argv[1] == "lines":
        lines(sys.argv[2])
    else:
        check(sys.argv[2], sys.argv[3])
