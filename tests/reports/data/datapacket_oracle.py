# Data packet tables against sqlite3: seeded sales rows (groups, empty values,
# Cyrillic names, rounding cases) go into a report template and into an in-memory
# sqlite3 table. The report is rendered by htcli, its HTML parsed with html5lib,
# and its group totals, grand totals, pivot cells and row order compared with the
# GROUP BY, conditional-sum and ORDER BY answers written in the "0.####" form.
# Usage: datapacket_oracle.py HTCLI FOLDER SEED DECIMAL ; prints "ok" or the
# differences.
import decimal
import html
import random
import sqlite3
import subprocess
import sys

import html5lib

htcli, folder, seed, dec = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
rnd = random.Random(seed)
problems = []


def fmt(v):
    """A number in the "0.####" form (halves away from zero) with dec as separator."""
    if v is None:
        v = 0
    d = decimal.Decimal(repr(float(v))).quantize(decimal.Decimal("0.0001"),
                                                 rounding=decimal.ROUND_HALF_UP)
    t = format(d, "f")
    if "." in t:
        t = t.rstrip("0").rstrip(".")
    if t in ("-0", ""):
        t = "0"
    return t.replace(".", dec)


def num(text):
    """A cell text read back as a number in the "0.####" form."""
    return fmt(float(text.replace(dec, "."))) if text.strip() else ""


def attr(v):
    return html.escape(str(v), quote=True)


cities = ["Москва", "Омск", "Тверь", "Yekaterinburg", "Санкт-Петербург", "Kazan"]
names = ["Футболка", "Кепка & шарф", "Jeans \"slim\"", "Носки <3", "Свитер", "Hoodie"]
rows = []
for i in range(400):
    r = {"ID": i + 1, "CITY": rnd.choice(cities), "NAME": rnd.choice(names)}
    if rnd.random() > 0.1:
        r["QTY"] = rnd.randint(0, 40)
    if rnd.random() > 0.1:
        r["PRICE"] = rnd.choice([round(rnd.uniform(1, 5000), 2), 2.675, 0.125, 1.00005, 99.995])
    if rnd.random() > 0.15:
        r["DISC"] = round(rnd.uniform(-50, 50), 3)
    if rnd.random() > 0.1:
        r["RATE"] = round(rnd.uniform(0, 10), 2)
    rows.append(r)

db = sqlite3.connect(":memory:")
db.create_collation("ci", lambda a, b: (a.lower() > b.lower()) - (a.lower() < b.lower()))
db.execute("create table t (ID integer, CITY text, NAME text, QTY real, PRICE real, DISC real, "
           "RATE real)")
for r in rows:
    db.execute("insert into t values (?,?,?,?,?,?,?)",
               [r.get(k) for k in ("ID", "CITY", "NAME", "QTY", "PRICE", "DISC", "RATE")])


def value_text(v):
    return repr(v) if isinstance(v, float) else str(v)


fields = ('<field name="CITY"/><field name="ID" total="count(*)"/><field name="NAME"/>'
          '<field name="QTY" total="sum"/><field name="PRICE" total="max"/>'
          '<field name="DISC" total="min"/><field name="RATE" total="avg"/>')
rowdata = "".join("<R " + " ".join('%s="%s"' % (k, attr(value_text(v))) for k, v in r.items()) +
                  "/>" for r in rows)
sales = ('<datapacket id="sales"><metadata group="CITY" alltotals="true"><fields>' + fields +
         '</fields><sql order="CITY,NAME"></sql></metadata><rowdata>' + rowdata +
         "</rowdata></datapacket>")

# Pivot facts: one value per shop and month (some missing).
shops = ["Магазин №1", "Shop B", "Ёлка", "Zeta", "Альфа"]
months = ["2024-01", "2024-02", "2024-03", "2024-04"]
facts = []
for s in shops:
    for m in months:
        if rnd.random() > 0.2:
            facts.append({"SHOP": s, "MONTH": m, "VALUE": round(rnd.uniform(-100, 1000), 2)})
rnd.shuffle(facts)
db.execute("create table f (SHOP text, MONTH text, VALUE real)")
for f in facts:
    db.execute("insert into f values (?,?,?)", [f["SHOP"], f["MONTH"], f["VALUE"]])
pivot = ('<datapacket id="pivot"><metadata transform="MONTH"><fields><field name="SHOP"/>'
         '<field name="*" total="sum"/></fields></metadata><rowdata>' +
         "".join("<R " + " ".join('%s="%s"' % (k, attr(value_text(v))) for k, v in f.items()) +
                 "/>" for f in facts) + "</rowdata></datapacket>")

tpl = folder + "/datapacket_oracle.html"
with open(tpl, "w", encoding="utf-8") as out:
    out.write("<!DOCTYPE html><html><body>" + sales + pivot + "</body></html>")
page = subprocess.run([htcli, "report", tpl, "--decimal", dec], check=True,
                      capture_output=True).stdout
parser = html5lib.HTMLParser(namespaceHTMLElements=False)
doc = parser.parse(page, transport_encoding="utf-8")
tables = doc.findall(".//table")
if len(tables) != 2 or parser.errors:
    print("tables", len(tables), "errors", parser.errors[:3])
    sys.exit(0)


def text(e):
    return "".join(e.itertext())


def cells(tr):
    return {td.get("field"): text(td) for td in tr.findall("td")}


# --- the grouped table
stats = {"ID": "count(*)", "QTY": "sum(QTY)", "PRICE": "max(PRICE)", "DISC": "min(DISC)",
         "RATE": "total(RATE) / count(*)"}


def expect_totals(where, found, sql, args):
    row = db.execute("select " + ", ".join(stats.values()) + " from t " + sql, args).fetchone()
    want = {k: fmt(v) for k, v in zip(stats, row)}
    got = {k: num(found.get(k, "")) for k in stats}
    if got != want:
        # A sum near a rounding boundary may differ in its last bit with the order
        # of addition: the report adds in its row order, so add in that order too.
        ordered = db.execute("select QTY, RATE from t " + sql + " order by CITY collate ci, "
                             "NAME collate ci, rowid", args).fetchall()
        qty = rate = 0.0
        for q, r in ordered:
            qty += q or 0
            rate += r or 0
        exact = {"QTY": qty, "RATE": rate / len(ordered) if ordered else 0.0}
        for k, v in exact.items():
            # Halfway between two "0.####" texts: the two readers of the values may
            # differ in the last bit, so either neighbour is right.
            halfway = abs(abs(v) * 10000 % 1 - 0.5) < 1e-6
            if got[k] != want[k] and halfway and got[k] != "" and abs(
                    float(got[k].replace(dec, ".")) - v) <= 0.00005 + 1e-9:
                want[k] = got[k]
    if got != want:
        problems.append("%s: got %s, want %s" % (where, got, want))


sales_table, pivot_table = tables
order = [r[0] for r in db.execute("select ID from t order by CITY collate ci, NAME collate ci, "
                                  "rowid")]
seen, city, groups = [], None, []
for tr in sales_table.find("tbody").findall("tr"):
    cls = (tr.get("class") or "").split()
    if "group" in cls:
        # The group's first cell spans the row up to the next group column.
        city = text(tr.find("td"))
        groups.append(city)
    elif "total" in cls:
        expect_totals("group " + str(city), cells(tr), "where CITY = ?", [city])
    else:
        c = cells(tr)
        seen.append(int(c["ID"]))
        if c["CITY"] != city:
            problems.append("row %s in group %s" % (c["ID"], city))
if seen != order:
    problems.append("order differs at %s" % next(
        (i for i, (a, b) in enumerate(zip(seen, order)) if a != b), len(seen)))
want_groups = [r[0] for r in db.execute("select CITY from t group by CITY order by CITY collate ci")]
if groups != want_groups:
    problems.append("groups %s, want %s" % (groups, want_groups))
foot = sales_table.find("tfoot").findall("tr")
if len(foot) != 1 or "total_all" not in (foot[0].get("class") or ""):
    problems.append("footer %d rows" % len(foot))
else:
    expect_totals("all rows", cells(foot[0]), "", [])

# --- the pivot table
columns = {th.get("field"): text(th) for th in pivot_table.find("thead").findall(".//th")}
month_of = {f: m for f, m in columns.items() if f.startswith("F") and f != "FTOTAL"}
if sorted(month_of.values()) != sorted(set(f["MONTH"] for f in facts)):
    problems.append("pivot columns %s" % columns)
body = [tr for tr in pivot_table.find("tbody").findall("tr")]
want_shops = [r[0] for r in db.execute("select SHOP from f group by SHOP order by SHOP")]
got_shops = [cells(tr)["SHOP"] for tr in body]
if got_shops != want_shops:
    problems.append("pivot rows %s, want %s" % (got_shops, want_shops))
for tr in body:
    c = cells(tr)
    shop = c["SHOP"]
    for field, month in month_of.items():
        v = db.execute("select sum(case when MONTH = ? then VALUE end) from f where SHOP = ?",
                       [month, shop]).fetchone()[0]
        want = fmt(v) if v is not None else ""
        if num(c.get(field, "")) != want:
            problems.append("pivot %s %s: got %r, want %r" % (shop, month, c.get(field), want))
    total = db.execute("select sum(VALUE) from f where SHOP = ?", [shop]).fetchone()[0]
    if num(c.get("FTOTAL", "")) != fmt(total):
        problems.append("pivot total %s: got %r, want %s" % (shop, c.get("FTOTAL"), fmt(total)))
pfoot = pivot_table.find("tfoot").findall("tr")
if len(pfoot) == 1:
    c = cells(pfoot[0])
    for field, month in month_of.items():
        v = db.execute("select sum(VALUE) from f where MONTH = ?", [month]).fetchone()[0]
        if num(c.get(field, "")) != fmt(v):
            problems.append("pivot month total %s: got %r, want %s" % (month, c.get(field), fmt(v)))
else:
    problems.append("pivot footer %d rows" % len(pfoot))

print("ok" if not problems else "\n".join(problems[:20]))
