#!/usr/bin/python3
"""Writes a sales report of one long table, about SIZE bytes of UTF-8 HTML (default 2.1 MB):
a caption, a header row repeated on every printed page (thead), then rows of a barcode,
a goods name, a warehouse, a size, a quantity, a price and a sum (numbers right-aligned,
every tenth row a subtotal across the first five cells), and a footer of totals; an A4
@page rule with margins. Seeded, so every run writes the same bytes.

Usage: make_report_table.py OUT.html [SIZE_BYTES]
"""
import random
import sys

NAMES = ("Футболка хлопковая оверсайз", "Кружка керамическая 350 мл", "Рюкзак городской",
         "Зарядное устройство USB-C 65 Вт", "Носки спортивные, 3 пары", "Платье миди с поясом",
         "Джинсы прямые", "Кроссовки беговые", "Куртка утепленная", "Шапка вязаная")
STOCKS = ("Коледино", "Подольск", "Электросталь", "Казань", "Краснодар", "Екатеринбург")
SIZES = ("XS", "S", "M", "L", "XL", "42", "44", "46", "—")

HEAD = """<!DOCTYPE html>
<html lang="ru"><head><meta charset="utf-8"><title>Отчёт о продажах</title><style>
@page { size: A4; margin: 12mm 10mm }
body { font: 10pt Arial, sans-serif; margin: 0 }
table { border-collapse: collapse; width: 100% }
caption { font-weight: bold; font-size: 12pt; padding: 4px }
th, td { border: 1px solid #999; padding: 2px 4px }
th { background: #e8e8e8 }
td.n { text-align: right }
tr.sub td { background: #f4f4f4; font-weight: bold }
tfoot td { font-weight: bold; border-top: 2px solid #333 }
</style></head><body>
<table><caption>Продажи по складам за период</caption>
<thead><tr><th>№</th><th>Баркод</th><th>Товар</th><th>Склад</th><th>Размер</th><th>Кол-во</th><th>Цена, ₽</th><th>Сумма, ₽</th></tr></thead>
<tbody>
"""


def main():
    out = sys.argv[1]
    target = int(sys.argv[2]) if len(sys.argv) > 2 else 2_100_000
    rng = random.Random(124)
    parts = [HEAD]
    size = len(HEAD.encode())
    tail = "</tbody>\n<tfoot><tr><td colspan=5>Итого</td><td class=n>{}</td><td></td><td class=n>{:.2f}</td></tr></tfoot></table></body></html>\n"
    row, qty_total, sum_total, sub = 0, 0, 0.0, 0.0
    while size + 200 < target:
        row += 1
        qty = rng.randint(1, 40)
        price = rng.randint(9900, 899900) / 100
        total = qty * price
        qty_total += qty
        sum_total += total
        sub += total
        line = ("<tr><td class=n>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td>"
                "<td class=n>{}</td><td class=n>{:.2f}</td><td class=n>{:.2f}</td></tr>\n").format(
            row, 2040000000000 + rng.randint(0, 999999999), rng.choice(NAMES), rng.choice(STOCKS),
            rng.choice(SIZES), qty, price, total)
        if row % 10 == 0:
            line += "<tr class=sub><td colspan=5>Промежуточный итог</td><td></td><td></td><td class=n>{:.2f}</td></tr>\n".format(sub)
            sub = 0.0
        parts.append(line)
        size += len(line.encode())
    parts.append(tail.format(qty_total, sum_total))
    with open(out, "w", encoding="utf-8") as f:
        f.write("".join(parts))


if __name__ == "__main__":
    main()
