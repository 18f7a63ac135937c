#!/usr/bin/python3
"""Writes the EPUB fixtures of the book reader's tests into OUT_DIR with ebooklib.

  book.epub     package at OEBPS/content.opf (opf:metadata: title "Book", creators A
                and B), a style sheet Styles/style.css whose @font-face rules name
                ../Fonts/x.ttf and ../Fonts/y.woff, chapters Text/c1.xhtml (with the
                picture ../Images/p.png and an SVG image of it) and Text/c2.xhtml
  plain.epub    ebooklib's own layout (EPUB/content.opf, unprefixed metadata), three
                chapters of text only
  nocontainer.epub  book.epub without META-INF/container.xml
  p.png, x.ttf, y.woff   the picture and fonts as stored in book.epub

Usage: epub_fixtures.py OUT_DIR FONT.ttf
"""

import copy
import io
import os
import shutil
import struct
import subprocess
import sys
import zipfile
import zlib

from ebooklib import epub


def png(width, height, rgb):
    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + bytes(rgb) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def chapter(file_name, title, body):
    c = epub.EpubHtml(title=title, file_name=file_name, lang="en")
    c.content = body
    return c


def book_epub(out, font):
    picture = png(3, 2, (200, 30, 40))
    with open(os.path.join(out, "p.png"), "wb") as f:
        f.write(picture)
    shutil.copy(font, os.path.join(out, "x.ttf"))
    subprocess.run(["sfnt2woff", os.path.join(out, "x.ttf")], check=True)
    os.replace(os.path.join(out, "x.woff"), os.path.join(out, "y.woff"))
    with open(os.path.join(out, "x.ttf"), "rb") as f:
        ttf = f.read()
    with open(os.path.join(out, "y.woff"), "rb") as f:
        woff = f.read()

    b = epub.EpubBook()
    b.FOLDER_NAME = "OEBPS"
    b.set_identifier("id-book")
    b.set_title("Book")
    b.set_language("en")
    b.add_author("A")
    b.add_author("B")
    css = epub.EpubItem(uid="style", file_name="Styles/style.css", media_type="text/css",
                        content=("@font-face { font-family: X; src: url(\"../Fonts/x.ttf\"); }\n"
                                 "@font-face { font-family: Y; src: url(../Fonts/y.woff) format('woff'); }\n"
                                 "p { margin: 0 }\n").encode())
    b.add_item(css)
    b.add_item(epub.EpubItem(uid="x", file_name="Fonts/x.ttf", media_type="application/x-font-ttf", content=ttf))
    b.add_item(epub.EpubItem(uid="y", file_name="Fonts/y.woff", media_type="application/font-woff", content=woff))
    b.add_item(epub.EpubItem(uid="p", file_name="Images/p.png", media_type="image/png", content=picture))
    c1 = chapter("Text/c1.xhtml", "One",
                 "<h1>Chapter one</h1><p>First <em>words</em> here.</p>"
                 "<p><img src=\"../Images/p.png\" alt=\"pic\"/></p>"
                 "<p><img src=\"../Images/missing.png\" alt=\"gone\"/></p>"
                 "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                 "width=\"3\" height=\"2\"><image width=\"3\" height=\"2\" xlink:href=\"../Images/p.png\"/></svg>")
    c1.add_item(css)
    c2 = chapter("Text/c2.xhtml", "Two", "<h2>Chapter two</h2><p>Second chapter text.</p><ul><li>item</li></ul>")
    b.add_item(c1)
    b.add_item(c2)
    b.spine = [c1, c2]
    b.toc = [c1, c2]
    b.add_item(epub.EpubNcx())
    path = os.path.join(out, "book.epub")
    epub.write_epub(path, b, {})

    # The metadata element written with its prefix.
    src = zipfile.ZipFile(path)
    buf = io.BytesIO()
    dst = zipfile.ZipFile(buf, "w")
    bare = zipfile.ZipFile(os.path.join(out, "nocontainer.epub"), "w")
    for info in src.infolist():
        data = src.read(info.filename)
        if info.filename == "OEBPS/content.opf":
            text = data.decode()
            # ebooklib declares the opf prefix on the element already.
            text = text.replace("<metadata", "<opf:metadata", 1).replace("</metadata>", "</opf:metadata>", 1)
            data = text.encode()
        # Each archive gets its own record: writing one fills in its offsets.
        dst.writestr(copy.copy(info), data)
        if info.filename != "META-INF/container.xml":
            bare.writestr(copy.copy(info), data)
    dst.close()
    bare.close()
    src.close()
    with open(path, "wb") as f:
        f.write(buf.getvalue())


def plain_epub(out):
    b = epub.EpubBook()
    b.set_identifier("id-plain")
    b.set_title("Plain")
    b.set_language("en")
    b.add_author("C")
    chapters = [
        chapter("c1.xhtml", "One", "<h1>Alpha</h1><p>The first chapter says <strong>hello</strong> to the reader.</p>"
                "<p>A second paragraph, with a <a href=\"c2.xhtml\">link</a>.</p>"),
        chapter("c2.xhtml", "Two", "<h1>Beta</h1><p>Numbers 1, 2 and 3.</p><ol><li>one</li><li>two</li></ol>"),
        chapter("c3.xhtml", "Three", "<h2>Gamma</h2><blockquote><p>Quoted words.</p></blockquote><p>The end.</p>"),
    ]
    for c in chapters:
        b.add_item(c)
    b.spine = chapters
    b.toc = chapters
    b.add_item(epub.EpubNcx())
    epub.write_epub(os.path.join(out, "plain.epub"), b, {})


def main():
    out, font = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    book_epub(out, font)
    plain_epub(out)


if __name__ == "__main__":
    main()
