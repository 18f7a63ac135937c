#!/usr/bin/python3
"""Writes the real-size inputs of bench_tree_files into OUT_DIR (a build folder):

  pages.html  the HTML documentation pages Debian installs under /usr/share/doc,
              concatenated (in path order, each file whole) to about 5 MB of UTF-8
  goods.xml   100,000 goods records with attributes and text, seeded generator
  cards.json  about 21 MB of marketplace content cards shaped like the answer in
              tests/core/data/json/wb_cards.json, seeded generator

Usage: make_tree_inputs.py OUT_DIR. Files already there are kept, so a rerun is cheap.
"""
import json
import os
import random
import sys

HTML_TARGET = 5 << 20
GOODS = 100_000
JSON_TARGET = 18 << 20  # counted per card; the indentation of the whole file brings it near 21 MB

WORDS = ("футболка оверсайз хлопок платье миди пояс джинсы прямые кроссовки беговые рюкзак "
         "городской куртка утепленная шапка вязаная носки набор подарочный кружка керамика "
         "чехол силикон зарядка быстрая лампа настольная полотенце махровое cotton slim "
         "premium classic eco soft black white navy beige").split()
COLORS = ("черный", "белый", "синий", "бежевый", "красный", "зеленый", "серый")
SUBJECTS = ("Футболки", "Платья", "Джинсы", "Кроссовки", "Рюкзаки", "Куртки", "Кружки")
TAGS = ("Новинка", "Хит", "Распродажа", "Лето", "Подарок")


def sentence(rng, lo, hi):
    words = [rng.choice(WORDS) for _ in range(rng.randint(lo, hi))]
    return " ".join(words).capitalize() + "."


def write_html(path):
    files = []
    for root, _, names in os.walk("/usr/share/doc"):
        files += [os.path.join(root, n) for n in names if n.endswith((".html", ".htm"))]
    files.sort()
    out, size = [], 0
    for name in files:
        if size >= HTML_TARGET:
            break
        with open(name, "rb") as f:
            text = f.read().decode("utf-8", errors="replace")
        out.append(text)
        size += len(text.encode("utf-8"))
    if size < HTML_TARGET // 4:
        sys.exit("make_tree_inputs: only %d bytes of HTML under /usr/share/doc" % size)
    with open(path, "w", encoding="utf-8") as f:
        f.write("".join(out))


def write_xml(path):
    rng = random.Random(13)
    esc = lambda s: s.replace("&", "&amp;").replace("<", "&lt;").replace("\"", "&quot;")
    with open(path, "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<goods seller="123456" mp="wb">\n')
        for i in range(GOODS):
            nm = 150_000_000 + i
            f.write(
                '  <item id="%d" barcode="20%011d" vendorcode="ART-%05d/%s" color="%s" '
                'size="%d">\n    <name>%s %d</name>\n    <description>%s</description>\n'
                '    <price currency="RUB">%d.%02d</price>\n    <stock warehouse="Коледино">%d'
                '</stock>\n    <image>https://basket-%02d.example/vol%d/images/big/1.webp</image>\n'
                '  </item>\n' %
                (nm, rng.randrange(10**11), rng.randrange(100000), rng.choice("SML"),
                 rng.choice(COLORS), 40 + 2 * rng.randrange(8), esc(sentence(rng, 2, 4)[:-1]),
                 i, esc(sentence(rng, 6, 14)) + (" Размер &amp; посадка: &lt;M&gt;." if i % 7 == 0
                                                  else ""),
                 rng.randrange(100, 20000), rng.randrange(100), rng.randrange(500),
                 rng.randrange(1, 21), nm // 100000))
        f.write("</goods>\n")


def card(rng, i):
    nm = 155_000_000 + i
    return {
        "nmID": nm,
        "imtID": nm - 1000 + rng.randrange(900),
        "nmUUID": "018c%04x-5f3e-7a2b-9c1d-%012x" % (i & 0xFFFF, rng.randrange(1 << 48)),
        "subjectID": rng.randrange(100, 9000),
        "subjectName": rng.choice(SUBJECTS),
        "vendorCode": "ART-%05d/%s" % (rng.randrange(100000), rng.choice("SML")),
        "brand": rng.choice(("Nord & Co", "Лето", "Urban \"Line\"", "Домашний уют")),
        "title": sentence(rng, 3, 6)[:-1] + " — модель %d" % i,
        "description": sentence(rng, 10, 40) + "\nУход: стирка при 30°C.\tДоставка 1–3 дня 🚚",
        "photos": [{
            "big": "https://basket-%02d.example/vol%d/part%d/%d/images/big/%d.webp" %
                   (rng.randrange(1, 21), nm // 100000, nm // 1000, nm, k + 1),
            "c246x328": "https://basket.example/c246x328/%d-%d.webp" % (nm, k + 1),
            "tm": None,
        } for k in range(rng.randint(1, 5))],
        "video": None if rng.random() < 0.7 else "https://video.example/%d.mp4" % nm,
        "dimensions": {
            "length": rng.randrange(5, 60), "width": rng.randrange(5, 40),
            "height": rng.randrange(1, 20), "weightBrutto": round(rng.random() * 3, 3),
            "isValid": rng.random() < 0.8,
        },
        "characteristics": [
            {"id": 14177449, "name": "Цвет", "value": [rng.choice(COLORS), rng.choice(COLORS)]},
            {"id": 50, "name": "Вес товара без упаковки (г)", "value": rng.randrange(50, 3000)},
            {"id": 90630, "name": "Высота упаковки", "value": round(rng.random() * 40, 1)},
        ],
        "sizes": [{
            "chrtID": 200_000_000 + rng.randrange(10**8), "techSize": t, "wbSize": str(40 + 2 * k),
            "price": rng.randrange(300, 9000), "skus": ["20%011d" % rng.randrange(10**11)],
        } for k, t in enumerate(("S", "M", "L", "XL")[:rng.randint(1, 4)])],
        "tags": [{"id": rng.randrange(1, 20), "name": rng.choice(TAGS), "color": "D1CFD7"}
                 for _ in range(rng.randrange(3))],
        "needKiz": rng.random() < 0.1,
        "createdAt": "2023-%02d-%02dT08:40:11.123456Z" % (rng.randint(1, 12), rng.randint(1, 28)),
        "updatedAt": "2024-11-29T19:04:%02d.2Z" % rng.randrange(60),
    }


def write_json(path):
    rng = random.Random(21)
    cards, size = [], 0
    while size < JSON_TARGET:
        c = card(rng, len(cards))
        size += len(json.dumps(c, ensure_ascii=False, indent=2).encode("utf-8")) + 6
        cards.append(c)
    doc = {"cards": cards,
           "cursor": {"updatedAt": "2024-11-29T19:04:33.2Z", "nmID": cards[-1]["nmID"],
                      "total": len(cards)}}
    with open(path, "w", encoding="utf-8") as f:
        json.dump(doc, f, ensure_ascii=False, indent=2)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_tree_inputs.py OUT_DIR")
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, write in (("pages.html", write_html), ("goods.xml", write_xml),
                        ("cards.json", write_json)):
        path = os.path.join(out, name)
        if not os.path.exists(path):
            write(path + ".tmp")
            os.replace(path + ".tmp", path)


if __name__ == "__main__":
    main()
