# Precedence oracle: each line of FILE is "EXPRESSION<TAB>BRACKETED", the second the
# engine's reading of the first with every operation in brackets. SQLite evaluates
# both over random values of the columns a..f; a line whose two values ever differ
# is printed ("differs: ..."). The values are bound as parameters.
import random
import sqlite3
import sys

rng = random.Random(1217)
db = sqlite3.connect(":memory:")
bad = 0
lines = [l.rstrip("\n") for l in open(sys.argv[1], encoding="utf-8") if l.strip()]
for line in lines:
    orig, brackets = line.split("\t")
    sql = "SELECT (%s) IS (%s), (%s), (%s) FROM (SELECT ? AS a, ? AS b, ? AS c, ? AS d, ? AS e, ? AS f)" % (
        orig, brackets, orig, brackets)
    for _ in range(24):
        values = [rng.randint(-3, 3) for _ in range(6)]
        same, x, y = db.execute(sql, values).fetchone()
        if not same:
            print("differs: %s | %s | %s -> %r %r" % (orig, brackets, values, x, y))
            bad += 1
            break
print("checked", len(lines), "bad", bad)
