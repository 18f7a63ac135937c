"""Prints the element tree html5lib builds of a page, in the form of
`htcli doc-parse --tree`: tags, attributes sorted by name, non-blank texts; no
comments."""
import sys

import html5lib


def esc(s):
    out = []
    for ch in s:
        if ch == "\\":
            out.append("\\\\")
        elif ch == "\t":
            out.append("\\t")
        elif ch == "\n":
            out.append("\\n")
        elif ch == "\r":
            out.append("\\r")
        elif ch == '"':
            out.append('\\"')
        elif ord(ch) < 0x20:
            out.append("\\x%02X" % ord(ch))
        else:
            out.append(ch)
    return "".join(out)


def text(out, s, depth):
    if s and s.strip():
        out.append("  " * depth + '"' + esc(s) + '"')


def walk(out, e, depth):
    if not isinstance(e.tag, str):  # comments
        text(out, e.tail, depth)
        return
    # SVG and MathML elements by their local names, as doc-parse prints them.
    out.append("  " * depth + "<" + e.tag.rsplit("}", 1)[-1] + ">")
    for k in sorted(e.attrib):
        out.append("  " * (depth + 1) + esc(k) + '="' + esc(e.attrib[k]) + '"')
    text(out, e.text, depth + 1)
    for c in e:
        walk(out, c, depth + 1)
    if depth > 0:
        text(out, e.tail, depth)


def main():
    with open(sys.argv[1], "rb") as f:
        doc = html5lib.parse(f.read(), treebuilder="etree", namespaceHTMLElements=False)
    out = []
    walk(out, doc, 0)
    sys.stdout.buffer.write(("\n".join(out) + "\n").encode("utf-8"))


main()
