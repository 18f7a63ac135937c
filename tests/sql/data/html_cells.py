# Prints the cell texts of every table of an HTML file, read with lxml: a line
# "table N" before the rows of the N-th table (document order), then one line a row
# (the "tr" children of the table and of its thead, tbody and tfoot), each cell
# ("td", "th") as the hex of its UTF-8 text ("-" when empty): its text content with
# non-breaking spaces as spaces, trimmed.
import sys

import lxml.html


def rows(node):
    for child in node:
        tag = child.tag if isinstance(child.tag, str) else ""
        if tag == "tr":
            yield child
        elif tag in ("thead", "tbody", "tfoot"):
            yield from rows(child)


doc = lxml.html.fromstring(open(sys.argv[1], "rb").read())
for n, table in enumerate(doc.iter("table")):
    print("table", n)
    for tr in rows(table):
        cells = [c for c in tr if c.tag in ("td", "th")]
        texts = [c.text_content().replace("\xa0", " ").strip(" \t\r\n") for c in cells]
        print(" ".join(t.encode("utf-8").hex() or "-" for t in texts))
