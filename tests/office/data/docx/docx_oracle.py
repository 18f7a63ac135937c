"""Compares the DOCX reader with pandoc, mammoth and python-docx on one fixture.

Usage: docx_oracle.py HTCLI FIXTURE [MAMMOTH_DIR]

Prints one line per difference and "OK" when there is none:
- heading levels and texts, in order, equal pandoc's HTML and mammoth's;
- each list item's depth (open ol/ul elements around it) and its own text equal
  theirs (pandoc nests a sub-list inside the item, we inside the list: the depth
  is counted the same way for both);
- each cell's rowspan and colspan equal mammoth's, and pandoc's when pandoc reads
  spans at all (it reports a span greater than 1 somewhere);
- our paragraph texts (body and cells, in order) equal python-docx's, with the tab
  and line-break characters python-docx adds for w:tab and w:br removed (our text
  output writes nothing for them).
"""
import json
import os
import re
import subprocess
import sys
from html.parser import HTMLParser

import docx
from docx.oxml.ns import qn
from docx.text.paragraph import Paragraph


def norm(s):
    return re.sub(r"\s+", " ", s).strip()


class Shape(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.headings, self.items, self.cells = [], [], []
        self.lists = 0
        self.stack = []  # open heading / li records
        self.skip = 0

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag in ("style", "script"):
            self.skip += 1
        elif tag in ("ol", "ul"):
            self.lists += 1
        elif re.fullmatch(r"h[1-6]", tag):
            self.headings.append([int(tag[1]), ""])
            self.stack.append(self.headings[-1])
        elif tag == "li":
            self.items.append([self.lists, ""])
            self.stack.append(self.items[-1])
        elif tag in ("td", "th"):
            self.cells.append((int(a.get("rowspan") or 1), int(a.get("colspan") or 1)))

    def handle_endtag(self, tag):
        if tag in ("style", "script"):
            self.skip -= 1
        elif tag in ("ol", "ul"):
            self.lists -= 1
        elif (re.fullmatch(r"h[1-6]", tag) or tag == "li") and self.stack:
            rec = self.stack.pop()
            rec[1] = norm(rec[1])

    def handle_data(self, data):
        if self.skip == 0 and self.stack:
            self.stack[-1][1] += data


def shape(html):
    p = Shape()
    p.feed(html)
    p.close()
    return p


def run(args):
    return subprocess.run(args, check=True, capture_output=True).stdout.decode("utf-8")


def main():
    htcli, fixture = sys.argv[1], os.path.abspath(sys.argv[2])
    mammoth_dir = sys.argv[3] if len(sys.argv) > 3 else ""
    ours = shape(run([htcli, "docx-html", fixture]))
    problems = []
    peers = [("pandoc", run(["pandoc", "-f", "docx", "-t", "html", fixture]))]
    if mammoth_dir and os.path.isdir(os.path.join(mammoth_dir, "node_modules", "mammoth")):
        script = ("require('mammoth').convertToHtml({path: process.argv[1]})"
                  ".then(r => process.stdout.write(r.value))")
        peers.append(("mammoth", subprocess.run(
            ["node", "-e", script, fixture], check=True, capture_output=True,
            cwd=mammoth_dir).stdout.decode("utf-8")))
    for name, html in peers:
        theirs = shape(html)
        if ours.headings != theirs.headings:
            problems.append("%s headings: ours %s theirs %s" % (name, ours.headings, theirs.headings))
        if ours.items != theirs.items:
            problems.append("%s list items: ours %s theirs %s" % (name, ours.items, theirs.items))
        reads_spans = name == "mammoth" or any(s != (1, 1) for s in theirs.cells)
        if reads_spans and ours.cells != theirs.cells:
            problems.append("%s cells: ours %s theirs %s" % (name, ours.cells, theirs.cells))
    d = docx.Document(fixture)
    expected = [Paragraph(p, d).text.replace("\t", "").replace("\n", "")
                for p in d.element.body.iter(qn("w:p"))]
    got = run([htcli, "docx-text", fixture]).split("\r\n")
    if got and got[-1] == "":
        got.pop()
    if got != expected:
        problems.append("texts: ours %s python-docx %s" % (json.dumps(got), json.dumps(expected)))
    print("\n".join(problems) if problems else "OK")


main()
