#!/usr/bin/python3
"""Oracle for the HTML parser tests.

  html5lib_tree.py FILE             parse FILE (UTF-8) with html5lib, print its tree
  html5lib_tree.py --entities FILE  write FILE holding every named reference of the
                                    HTML standard (one code point, name of at most
                                    24 characters) and a set of numeric references,
                                    print the tree Python's html.unescape implies

The tree is printed the way `htcli html-tree` prints ours: the document's children
(no document type), one line per node, two spaces per level; an element as <tag>,
its attributes below it sorted by name as name="value", text as "text", comments as
<!-- text -->. Text and values are UTF-8 with backslash escapes for quotes,
backslashes and control characters.
"""
import html
import html.entities
import sys
from oracle_text import escaped


def dump(node, depth, out):
    pad = "  " * depth
    kind = node.nodeType
    if kind == node.ELEMENT_NODE:
        out.append("%s<%s>" % (pad, node.tagName))
        attrs = sorted((a.name, a.value) for a in node.attributes.values())
        for name, value in attrs:
            out.append('%s  %s="%s"' % (pad, escaped(name, quotes=True), escaped(value, quotes=True)))
        for child in node.childNodes:
            dump(child, depth + 1, out)
    elif kind == node.TEXT_NODE:
        out.append('%s"%s"' % (pad, escaped(node.data, quotes=True)))
    elif kind == node.COMMENT_NODE:
        out.append("%s<!-- %s -->" % (pad, escaped(node.data, quotes=True)))


def tree(path):
    import html5lib

    with open(path, "rb") as f:
        data = f.read()
    doc = html5lib.parse(data, treebuilder="dom", transport_encoding="utf-8")
    doc.normalize()  # merge adjacent text nodes
    out = []
    for child in doc.childNodes:
        if child.nodeType != child.DOCUMENT_TYPE_NODE:
            dump(child, 0, out)
    return out


def entities(path):
    refs = []
    for name in sorted({k.rstrip(";") for k in html.entities.html5}):
        if len(name) <= 24 and len(html.entities.html5[name + ";"]) == 1:
            refs.append("&%s;" % name)
    codes = list(range(0x20, 0x7F)) + list(range(0xA0, 0x800, 7))
    codes += list(range(0x800, 0xD800, 997)) + list(range(0xE000, 0xFDD0, 331))
    codes += [0xFFFD] + list(range(0x10000, 0x110000, 40009))
    for i, c in enumerate(codes):
        refs.append(("&#x%X;" if i % 2 else "&#%d;") % c)
    text = " ".join(refs)
    with open(path, "w", encoding="utf-8") as f:
        f.write("<p>" + text + "</p>")
    return ["<p>", '  "%s"' % escaped(html.unescape(text), quotes=True)]


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--entities":
        lines = entities(sys.argv[2])
    elif len(sys.argv) == 2:
        lines = tree(sys.argv[1])
    else:
        sys.stderr.write(__doc__)
        return 2
    sys.stdout.write("".join(line + "\n" for line in lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
