"""Compares `htcli sql-eval` output for the built-in functions with the sqlite3
command line evaluating the same expressions.

Usage: sqlite_builtin.py CORPUS OUTPUT. A corpus line is an expression in the
engine's SQL, or "OURS ||| SQLITE" where SQLite names the function otherwise.
Texts compare exactly; numbers by value (the engine's ROUND, CEIL and friends
give integers where SQLite gives reals), Booleans as 0/1.
"""
import json
import math
import subprocess
import sys

lines = [l for l in open(sys.argv[1], encoding="utf-8").read().split("\n") if l]
ours = open(sys.argv[2], encoding="utf-8").read().rstrip("\n").split("\n")
assert len(lines) == len(ours), (len(lines), len(ours))
pairs = [(l.split(" ||| ") + [l])[:2] for l in lines]
script = "".join("SELECT quote(%s);\n" % theirs for _, theirs in pairs)
run = subprocess.run(["sqlite3", "-batch", "-bail", ":memory:"], input=script,
                     capture_output=True, text=True)
assert run.returncode == 0, run.stderr
theirs = run.stdout.rstrip("\n").split("\n")
assert len(theirs) == len(lines), (len(theirs), len(lines), run.stderr)


def sqlite_value(q):
    if q == "NULL":
        return None
    if q.startswith("'"):
        return q[1:-1].replace("''", "'")
    return float(q)


bad = 0
for (expr, _), got, want_q in zip(pairs, ours, theirs):
    want = sqlite_value(want_q)
    kind, _, text = got.partition(" ")
    if kind == "null":
        ok = want is None
    elif kind == "text":
        ok = isinstance(want, str) and json.loads(text) == want
    elif kind in ("bool", "int64", "double"):
        ok = isinstance(want, float) and math.isclose(float(text), want, rel_tol=1e-12,
                                                      abs_tol=1e-15)
    else:
        ok = False
    if not ok:
        bad += 1
        print("differs:", expr, "ours", got, "sqlite", want_q)
print("checked", len(lines), "bad", bad)
