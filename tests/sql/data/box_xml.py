"""Box XML for the XML row-source oracle.

  box_xml.py make FILE N SEED    writes <box> with N <i> items (attributes and a child)
  box_xml.py check FILE TSV      compares htcli sql-xml-rows FILE "" weight count
                                 name tag/@code with xml.etree on the same file
"""
import random
import sys
import xml.etree.ElementTree as ET


def make(path, n, seed):
    rnd = random.Random(seed)
    box = ET.Element("box", {"id": "B%d" % seed})
    for i in range(n):
        a = {"weight": "%g" % round(rnd.uniform(0, 30), 3), "count": str(rnd.randint(1, 9))}
        if rnd.random() < 0.8:
            a["name"] = rnd.choice(["plain", "кофта", "it's", 'say "hi"', "a&b<c>", "x\ty"]) + str(i)
        item = ET.SubElement(box, "i", a)
        if rnd.random() < 0.6:
            ET.SubElement(item, "tag", {"code": str(rnd.randint(10**9, 10**10))})
    ET.ElementTree(box).write(path, encoding="utf-8", xml_declaration=True)


def unescape(s):
    return s.replace("\\t", "\t").replace("\\\\", "\\")


def check(path, tsv):
    items = ET.parse(path).getroot().findall("i")
    rows = [l.split("\t") for l in open(tsv, encoding="utf-8").read().split("\n")[1:] if l]
    bad = 0 if len(rows) == len(items) else 1
    for row, item in zip(rows, items):
        tag = item.find("tag")
        want = [item.get("weight"), item.get("count"), item.get("name"),
                tag.get("code") if tag is not None else ""]
        got = [None if v == "\\N" else unescape(v) for v in row]
        if got != want:
            bad += 1
            if bad < 5:
                print(got, want)
    print("rows %d bad %d" % (len(rows), bad))


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    else:
        check(sys.argv[2], sys.argv[3])
