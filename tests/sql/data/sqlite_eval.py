"""Compares `htcli sql-eval` output with SQLite evaluating the same expressions.

Usage: sqlite_eval.py CORPUS OUTPUT. Numbers compare by value (the engine
computes + - * / as doubles, SQLite keeps integers), Booleans as 0/1.
IS [NOT] DISTINCT FROM is written as SQLite's IS [NOT].
"""
import math
import sqlite3
import sys

corpus = [l for l in open(sys.argv[1], encoding="utf-8").read().split("\n") if l]
ours = open(sys.argv[2], encoding="utf-8").read().rstrip("\n").split("\n")
assert len(corpus) == len(ours), (len(corpus), len(ours))
db = sqlite3.connect(":memory:")
bad = 0
for expr, got in zip(corpus, ours):
    q = expr.replace("IS NOT DISTINCT FROM", "IS").replace("IS DISTINCT FROM", "IS NOT")
    want = db.execute("SELECT " + q).fetchone()[0]
    kind, _, text = got.partition(" ")
    if kind == "null":
        ok = want is None
    elif kind == "text":
        ok = isinstance(want, str) and '"' + want + '"' == text
    elif kind in ("bool", "int64", "double"):
        ok = isinstance(want, (int, float)) and math.isclose(float(text), float(want), rel_tol=1e-12)
    else:
        ok = False
    if not ok:
        bad += 1
        print("differs:", expr, "ours", got, "sqlite", repr(want))
print("checked", len(corpus), "bad", bad)
