#!/usr/bin/python3
"""Prints the events Python's xml.sax reports for an XML file, in the form of
`htcli sax FILE`:

    start LEVEL TAG TAGNS [NAME=VALUE]...   (attributes sorted by name)
    end   LEVEL TAG TAGNS
    text  LEVEL TEXT

fields separated by tabs, texts escaped (backslash, \\t, \\n, \\r, \\xHH for other
control characters). Adjacent character data is one text (the streaming reader
runs a text on across comments and CDATA sections). The reader keeps attribute
names in a case-insensitive list, so names are shown with A-Z folded to a-z. A
processing instruction is shown as the reader reports it: a start tag "?target"
whose attributes are the name="value" pairs of its data, and its end; the XML
declaration, which xml.sax does not report, is read from the file the same way.

Usage: sax_events.py FILE
"""
import re
import sys
import xml.sax
from oracle_text import escaped

PSEUDO_ATTR = re.compile(r"""([^\s"'=/>?]+)\s*=\s*(?:"([^"]*)"|'([^']*)')""")


def fold(name):
    return "".join(chr(ord(c) + 32) if "A" <= c <= "Z" else c for c in name)


def tag_ns(tag):
    return tag.split(":", 1)[1] if ":" in tag else tag


class Printer(xml.sax.ContentHandler):
    def __init__(self, out):
        super().__init__()
        self.out = out
        self.depth = 0
        self.text = []

    def flush(self):
        if self.text:
            self.out.append("text\t%d\t%s" % (self.depth, escaped("".join(self.text))))
            self.text = []

    def start(self, tag, attrs):
        self.flush()
        self.depth += 1
        fields = ["start", str(self.depth), escaped(tag), escaped(tag_ns(tag))]
        items = sorted((escaped(fold(n)), escaped(v)) for n, v in attrs)
        fields += ["%s=%s" % nv for nv in items]
        self.out.append("\t".join(fields))

    def end(self, tag):
        self.flush()
        self.depth -= 1
        self.out.append("end\t%d\t%s\t%s" % (self.depth, escaped(tag), escaped(tag_ns(tag))))

    def startElement(self, name, attrs):
        self.start(name, [(n, attrs.getValue(n)) for n in attrs.getNames()])

    def endElement(self, name):
        self.end(name)

    def characters(self, content):
        self.text.append(content)

    def processingInstruction(self, target, data):
        self.start("?" + target, pseudo_attrs(data))
        self.end("?" + target)


def pseudo_attrs(data):
    return [(m.group(1), m.group(2) if m.group(2) is not None else m.group(3))
            for m in PSEUDO_ATTR.finditer(data)]


def main():
    path = sys.argv[1]
    with open(path, "rb") as f:
        head = f.read(4096)
    if head.startswith(b"\xef\xbb\xbf"):
        head = head[3:]
    out = []
    printer = Printer(out)
    if head.startswith(b"<?xml"):
        end = head.find(b"?>")
        printer.start("?xml", pseudo_attrs(head[5:end].decode("latin-1")))
        printer.end("?xml")
    parser = xml.sax.make_parser()
    parser.setContentHandler(printer)
    parser.parse(path)
    printer.flush()
    sys.stdout.buffer.write(("\n".join(out) + "\n").encode("utf-8", "surrogatepass"))


if __name__ == "__main__":
    main()
