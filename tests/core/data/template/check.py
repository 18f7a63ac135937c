"""Judges template output against Python's own readers.

check.py XML HTML_OUT JSON_OUT
  HTML_OUT: one rendered name per line ({{name}}, HTML-escaped); html.unescape of
            each line must give the attribute as ElementTree reads it.
  JSON_OUT: a JSON array of the same names ("{{name}}" in JSON mode); json.loads
            must give them exactly.
Prints "ok" or the first difference.
"""
import html
import json
import sys
import xml.etree.ElementTree as ET

xml_path, html_path, json_path = sys.argv[1:4]
names = [e.get("name") for e in ET.parse(xml_path).getroot().iter("label")]
lines = open(html_path, encoding="utf-8", newline="").read().split("\n")[:-1]
if len(lines) != len(names):
    sys.exit(f"html: {len(lines)} lines for {len(names)} labels")
for got, want in zip(lines, names):
    if html.unescape(got) != want:
        sys.exit(f"html: {got!r} unescapes to {html.unescape(got)!r}, want {want!r}")
    if any(c in got for c in '<>"') or "\t" in got:
        sys.exit(f"html: {got!r} keeps a character that must be escaped")
values = json.loads(open(json_path, encoding="utf-8").read())
if values != names:
    sys.exit(f"json: {values!r} != {names!r}")
print("ok")
