"""Random SELECT queries over random small tables with NULLs, run by
`htcli sql-select` and by SQLite; the rows must agree. Besides ON joins the
FROM lists join with USING, select lists use "*" over all their tables, and
queries may start with a WITH entry that their FROM lists and sub-selects use
once or several times.

Usage: select_oracle.py HTCLI WORKDIR SEED ROUNDS QUERIES_PER_ROUND

Prints "ok N" (N queries compared) and exits 0, or prints the first
disagreements and exits 1.

The engine differs from SQLite on purpose in a few places; the generator keeps
to the common ground or writes the SQLite side so that it asks the same:
- "=" and "<>" treat NULL as a value (NULL = NULL is true, NULL <> 1 is true):
  SQLite gets IS and IS NOT;
- NULL and '' are one value for grouping, DISTINCT and LIKE: no table holds '';
  LIKE on SQLite reads coalesce(x, '');
- AVG counts NULL as 0, SUM of NULLs only is 0: AVG and SUM only read the
  non-null column k;
- arithmetic reads NULL as 0: no arithmetic on nullable columns;
- comparisons with NULL are false rather than unknown: no NOT;
- USING (col) meets NULL with NULL as "=" does: unless every USING column is
  the non-null k, SQLite gets ON with IS, "*" written out (the USING column
  once, from the first table) and unqualified USING columns qualified by the
  first table, which is the table that has them first.
"""
import json
import math
import os
import random
import sqlite3
import subprocess
import sys

TEXTS = ["a", "b", "c", "ab", "ba", "bb", "ca"]
REALS = [0.5, 1.0, 1.5, 2.25, -1.0, 3.0]


def make_tables(rng):
    tables = {}
    for name in ("t1", "t2", "t3"):
        rows = []
        for k in range(rng.randint(0, 7)):
            rows.append([
                k,
                None if rng.random() < 0.25 else rng.randint(0, 4),
                None if rng.random() < 0.25 else rng.choice(TEXTS),
                None if rng.random() < 0.25 else rng.choice(REALS),
            ])
        tables[name] = rows
    return tables


COLUMNS = [("k", "integer"), ("a", "integer"), ("b", "text"), ("c", "real")]


def write_tables(tables, path):
    doc = {n: {"columns": [list(c) for c in COLUMNS], "rows": rows} for n, rows in tables.items()}
    with open(path, "w") as f:
        json.dump(doc, f)


def sqlite_db(tables):
    db = sqlite3.connect(":memory:")
    for n, rows in tables.items():
        db.execute("create table %s (k integer, a integer, b text, c real)" % n)
        db.executemany("insert into %s values (?, ?, ?, ?)" % n, rows)
    return db


class Gen:
    """Builds one query as two texts: ours and SQLite's."""

    def __init__(self, rng):
        self.rng = rng
        self.tables = ["t1", "t2", "t3"]
        self.with_ours = self.with_lite = ""
        # Of the last FROM list: per alias the USING columns, and whether
        # SQLite reads the USING joins natively.
        self.using = []
        self.native_using = True

    def start(self):
        """Maybe a WITH entry w for the next query."""
        r = self.rng
        self.tables = ["t1", "t2", "t3"]
        self.with_ours = self.with_lite = ""
        if r.random() < 0.25:
            t = r.choice(self.tables)
            w = self.comparison(["s"])
            self.with_ours = "with w as (select s.k, s.a, s.b, s.c from %s s where %s) " % (t, w[0])
            self.with_lite = "with w as (select s.k, s.a, s.b, s.c from %s s where %s) " % (t, w[1])
            self.tables = ["t1", "t2", "t3", "w", "w"]

    def literal(self, col):
        r = self.rng
        if col in ("a", "k"):
            return str(r.randint(0, 4))
        if col == "b":
            return "'%s'" % r.choice(TEXTS)
        return repr(r.choice(REALS))

    def comparison(self, aliases):
        """(ours, sqlite) of one condition over the aliases' columns."""
        r = self.rng
        al = r.choice(aliases)
        col = r.choice(["k", "a", "b", "c"])
        x = "%s.%s" % (al, col)
        kind = r.randint(0, 9)
        if kind <= 2:
            op = r.choice(["<", "<=", ">", ">="])
            v = self.literal(col)
            return "%s %s %s" % (x, op, v), "%s %s %s" % (x, op, v)
        if kind == 3:
            v = self.literal(col)
            return "%s = %s" % (x, v), "%s IS %s" % (x, v)
        if kind == 4:
            v = self.literal(col)
            return "%s <> %s" % (x, v), "%s IS NOT %s" % (x, v)
        if kind == 5:
            return "%s is null" % x, "%s is null" % x
        if kind == 6:
            return "%s is not null" % x, "%s is not null" % x
        if kind == 7:
            vs = ", ".join(self.literal(col) for _ in range(r.randint(1, 3)))
            return "%s in (%s)" % (x, vs), "%s in (%s)" % (x, vs)
        if kind == 8 and col == "b":
            p = r.choice(["a%", "%b", "%a%", "_a", "%"])
            return "%s like '%s'" % (x, p), "coalesce(%s, '') like '%s'" % (x, p)
        if len(aliases) > 1:
            other = r.choice(aliases)
            y = "%s.%s" % (other, col)
            if r.random() < 0.5:
                return "%s = %s" % (x, y), "%s IS %s" % (x, y)
            return "%s > %s" % (x, y), "%s > %s" % (x, y)
        return "%s is not null" % x, "%s is not null" % x

    def condition(self, aliases, depth=0):
        r = self.rng
        if depth < 2 and r.random() < 0.35:
            a = self.condition(aliases, depth + 1)
            b = self.condition(aliases, depth + 1)
            op = r.choice(["and", "or"])
            return "(%s %s %s)" % (a[0], op, b[0]), "(%s %s %s)" % (a[1], op, b[1])
        if depth == 0 and r.random() < 0.15:
            return self.sub_condition(aliases)
        if depth == 0 and r.random() < 0.08:
            al = r.choice(aliases)
            t = r.choice(self.tables)
            q = "(select max(s.k) from %s s where s.a = %s.a and s.a is not null)" % (t, al)
            return "%s.k < %s" % (al, q), "%s.k < %s" % (al, q)
        return self.comparison(aliases)

    def sub_condition(self, aliases):
        r = self.rng
        outer = r.choice(aliases)
        t = r.choice(self.tables)
        if r.random() < 0.5:
            w = self.comparison(["s"])
            corr = ("s.a = %s.a" % outer, "s.a IS %s.a" % outer)
            return ("exists (select 1 from %s s where %s and %s)" % (t, corr[0], w[0]),
                    "exists (select 1 from %s s where %s and %s)" % (t, corr[1], w[1]))
        w = self.comparison(["s"])
        col = r.choice(["a", "b"])
        # NULL IN (.., NULL, ..) is true here: the list holds no NULL.
        return ("%s.%s in (select s.%s from %s s where %s and s.%s is not null)" % (outer, col, col, t, w[0], col),
                "%s.%s in (select s.%s from %s s where %s and s.%s is not null)" % (outer, col, col, t, w[1], col))

    def from_clause(self):
        """(ours, sqlite, aliases)"""
        r = self.rng
        n = r.choice([1, 1, 2, 2, 3])
        names = [r.choice(self.tables) for _ in range(n)]
        aliases = ["x%d" % i for i in range(n)]
        ours = ["%s %s" % (names[0], aliases[0])]
        lite = list(ours)
        if r.random() < 0.15:
            w = self.comparison(["s"])
            ours = ["(select s.k, s.a, s.b, s.c from %s s where %s) %s" % (names[0], w[0], aliases[0])]
            lite = ["(select s.k, s.a, s.b, s.c from %s s where %s) %s" % (names[0], w[1], aliases[0])]
        self.using = [[] for _ in range(n)]
        self.native_using = True
        for i in range(1, n):
            kind = r.choice(["join", "left join", "left join", ","])
            if kind != "," and r.random() < 0.3:
                cols = r.sample(["k", "k", "a", "b"], r.randint(1, 2))
                cols = sorted(set(cols), key=cols.index)
                self.using[i] = cols
                if any(c != "k" for c in cols):
                    self.native_using = False
                lon = " and ".join("%s.%s IS %s.%s" % (aliases[i], c, aliases[0], c) for c in cols)
                ours.append(" %s %s %s using (%s)" % (kind, names[i], aliases[i], ", ".join(cols)))
                lite.append((" %s %s %s using (%s)" % (kind, names[i], aliases[i], ", ".join(cols)),
                             " %s %s %s on %s" % (kind, names[i], aliases[i], lon)))
                continue
            if kind == ",":
                ours.append(", %s %s" % (names[i], aliases[i]))
                lite.append(", %s %s" % (names[i], aliases[i]))
                continue
            prev = r.choice(aliases[:i])
            col = r.choice(["a", "a", "b", "k"])
            on = ("%s.%s = %s.%s" % (aliases[i], col, prev, col),
                  "%s.%s IS %s.%s" % (aliases[i], col, prev, col))
            shape = r.random()
            if shape < 0.3:
                extra = self.comparison([aliases[i]])
                on = ("%s and %s" % (on[0], extra[0]), "%s and %s" % (on[1], extra[1]))
            elif shape < 0.45:
                op = r.choice(["<", ">=", "<>"])
                x, y = "%s.a" % aliases[i], "%s.a" % prev
                ltext = {"<": "%s < %s" % (x, y), "<>": "%s IS NOT %s" % (x, y),
                        # NULL >= NULL holds here, as NULL = NULL does.
                        ">=": "(%s >= %s or (%s is null and %s is null))" % (x, y, x, y)}[op]
                on = ("%s %s %s" % (x, op, y), ltext)
            if r.random() < 0.15:
                # A sub-select as the joined table.
                w = self.comparison(["s"])
                ours.append(" %s (select s.k, s.a, s.b, s.c from %s s where %s) %s on %s" % (
                    kind, names[i], w[0], aliases[i], on[0]))
                lite.append(" %s (select s.k, s.a, s.b, s.c from %s s where %s) %s on %s" % (
                    kind, names[i], w[1], aliases[i], on[1]))
                continue
            ours.append(" %s %s %s on %s" % (kind, names[i], aliases[i], on[0]))
            lite.append(" %s %s %s on %s" % (kind, names[i], aliases[i], on[1]))
        lite = [p if isinstance(p, str) else p[0 if self.native_using else 1] for p in lite]
        return "".join(ours), "".join(lite), aliases

    def order_by(self, ncols):
        """A total order over all select columns: (text, nothing to add)."""
        r = self.rng
        idx = list(range(1, ncols + 1))
        r.shuffle(idx)
        parts = []
        for i in idx:
            d = r.choice(["", " desc"])
            nulls = r.choice([" nulls first", " nulls last"])
            parts.append("%d%s%s" % (i, d, nulls))
        return " order by " + ", ".join(parts)

    def limit(self):
        r = self.rng
        if r.random() < 0.5:
            return ""
        s = " limit %d" % r.randint(0, 6)
        if r.random() < 0.5:
            s += " offset %d" % r.randint(0, 4)
        return s

    def plain(self, allow_order=True):
        """(ours, sqlite, ordered, aggregate_without_group)"""
        r = self.rng
        f_ours, f_lite, aliases = self.from_clause()
        shape = r.random()
        agg_nogroup = False
        if shape < 0.3:
            # GROUP BY
            gcols = r.sample(["a", "b", "c"], r.randint(1, 2))
            gal = [r.choice(aliases) for _ in gcols]
            keys = ["%s.%s" % (a, c) for a, c in zip(gal, gcols)]
            aggs = []
            for _ in range(r.randint(1, 2)):
                al = r.choice(aliases)
                # The first table is never null-extended: AVG and SUM read its k.
                first = aliases[0]
                aggs.append(r.choice([
                    "count(*)", "count(%s.b)" % al, "sum(%s.k)" % first, "max(%s.c)" % al,
                    "min(%s.b)" % al, "count(distinct %s.a)" % al, "avg(%s.k)" % first]))
            cols = keys + aggs
            sel = ", ".join(cols)
            ours = "select %s from %s" % (sel, f_ours)
            lite = "select %s from %s" % (sel, f_lite)
            if r.random() < 0.6:
                w = self.condition(aliases)
                ours += " where " + w[0]
                lite += " where " + w[1]
            ours += " group by " + ", ".join(keys)
            lite += " group by " + ", ".join(keys)
            if r.random() < 0.4:
                h = r.choice(["count(*) > 1", "count(*) >= 2", "max(%s.k) > 2" % aliases[0],
                              "min(%s.k) < 3" % aliases[0]])
                ours += " having " + h
                lite += " having " + h
        elif shape < 0.4:
            al = r.choice(aliases)
            aggs = r.sample(["count(*)", "count(%s.a)" % al, "max(%s.b)" % al, "min(%s.c)" % al,
                             "sum(%s.k)" % aliases[0]], r.randint(1, 3))
            cols = aggs
            ours = "select %s from %s" % (", ".join(aggs), f_ours)
            lite = "select %s from %s" % (", ".join(aggs), f_lite)
            if r.random() < 0.6:
                w = self.condition(aliases)
                ours += " where " + w[0]
                lite += " where " + w[1]
            agg_nogroup = True
        elif shape < 0.55:
            # "*" over every table of the FROM list.
            lite_cols = []
            for i, al in enumerate(aliases):
                lite_cols += ["%s.%s" % (al, c) for c in ["k", "a", "b", "c"] if c not in self.using[i]]
            cols = lite_cols
            distinct = "distinct " if r.random() < 0.25 else ""
            ours = "select %s* from %s" % (distinct, f_ours)
            lite = "select %s%s from %s" % (distinct, "*" if self.native_using else ", ".join(lite_cols), f_lite)
            if r.random() < 0.7:
                w = self.condition(aliases)
                ours += " where " + w[0]
                lite += " where " + w[1]
        else:
            n = r.randint(1, 3)
            cols = []
            lite_cols = []
            shared = [c for u in self.using for c in u]
            for _ in range(n):
                if shared and r.random() < 0.3:
                    # An unqualified USING column names the first table's.
                    c = r.choice(shared)
                    cols.append(c)
                    lite_cols.append("%s.%s" % (aliases[0], c))
                    continue
                al = r.choice(aliases)
                if r.random() < 0.12:
                    t = r.choice(self.tables)
                    cols.append("(select max(s.b) from %s s where s.k = %s.a)" % (t, al))
                else:
                    cols.append("%s.%s" % (al, r.choice(["k", "a", "b", "c"])))
                lite_cols.append(cols[-1])
            distinct = "distinct " if r.random() < 0.25 else ""
            ours = "select %s%s from %s" % (distinct, ", ".join(cols), f_ours)
            lite = "select %s%s from %s" % (distinct, ", ".join(lite_cols), f_lite)
            if r.random() < 0.7:
                w = self.condition(aliases)
                ours += " where " + w[0]
                lite += " where " + w[1]
        ordered = False
        if allow_order and (r.random() < 0.5 or not agg_nogroup):
            if r.random() < 0.6:
                o = self.order_by(len(cols))
                ours += o
                lite += o
                ordered = True
                lim = self.limit()
                ours += lim
                lite += lim
        return self.with_ours + ours, self.with_lite + lite, ordered, agg_nogroup, len(cols)

    def set_query(self):
        r = self.rng
        op = r.choice(["union", "union all", "intersect", "except"])
        cols = r.sample(["a", "b", "c", "k"], r.randint(1, 2))
        parts_o, parts_l = [], []
        for _ in range(3 if op == "union all" and r.random() < 0.5 else 2):
            t = r.choice(self.tables)
            w = self.comparison(["x"])
            sel = ", ".join("x." + c for c in cols)
            parts_o.append("select %s from %s x where %s" % (sel, t, w[0]))
            parts_l.append("select %s from %s x where %s" % (sel, t, w[1]))
        ours = (" %s " % op).join(parts_o)
        lite = (" %s " % op).join(parts_l)
        ordered = False
        if r.random() < 0.5:
            o = self.order_by(len(cols))
            lim = self.limit() if op == "union all" or op == "union" else ""
            ours += o + lim
            lite += o + lim
            ordered = True
        return ours, lite, ordered, False, len(cols)


def norm_cell(v):
    if v is None:
        return None
    if isinstance(v, (int, float)):
        return float(v)
    s = str(v)
    if s == "\\N":
        return None
    try:
        return float(s)
    except ValueError:
        return s


def same_cell(a, b):
    if a is None or b is None:
        return a is b
    if isinstance(a, float) and isinstance(b, float):
        return math.isclose(a, b, rel_tol=1e-9, abs_tol=1e-9)
    return a == b


def same_rows(x, y):
    return len(x) == len(y) and all(same_cell(a, b) for a, b in zip(x, y))


def sort_key(row):
    return [(0, "") if c is None else (1, "%.9g" % c) if isinstance(c, float) else (2, c) for c in row]


def run_ours(htcli, tables_path, sql):
    p = subprocess.run([htcli, "sql-select", tables_path, sql], capture_output=True, text=True)
    if p.returncode != 0:
        return None, p.stdout + p.stderr
    rows = []
    for line in p.stdout.split("\n"):
        if line == "":
            continue
        rows.append([norm_cell(c) for c in line.split("\t")])
    return rows, None


def main():
    htcli, work, seed, rounds, per_round = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
    rng = random.Random(seed)
    os.makedirs(work, exist_ok=True)
    compared = 0
    failures = []
    for rnd in range(rounds):
        tables = make_tables(rng)
        path = os.path.join(work, "select_oracle_tables.json")
        write_tables(tables, path)
        db = sqlite_db(tables)
        g = Gen(rng)
        for _ in range(per_round):
            if rng.random() < 0.2:
                ours_sql, lite_sql, ordered, agg_nogroup, ncols = g.set_query()
            else:
                g.start()
                ours_sql, lite_sql, ordered, agg_nogroup, ncols = g.plain()
                g.tables = ["t1", "t2", "t3"]
                g.with_ours = g.with_lite = ""
            expected = [[norm_cell(c) for c in row] for row in db.execute(lite_sql).fetchall()]
            got, err = run_ours(htcli, path, ours_sql)
            compared += 1
            if err is not None:
                failures.append("round %d: %s\n  error: %s" % (rnd, ours_sql, err.strip()))
                continue
            if not ordered:
                got = sorted(got, key=sort_key)
                expected = sorted(expected, key=sort_key)
            if len(got) != len(expected) or not all(same_rows(a, b) for a, b in zip(got, expected)):
                failures.append("round %d: %s\n  sqlite: %s\n  ours:   %s\n  tables: %s" % (
                    rnd, ours_sql, expected, got, json.dumps(tables)))
    if failures:
        print("\n".join(failures[:10]))
        print("%d of %d queries disagree" % (len(failures), compared))
        return 1
    print("ok %d" % compared)
    return 0


if __name__ == "__main__":
    sys.exit(main())
