"""Prints the structure of an HTML file as html5lib reads it, one line each:
"L depth text" for a list item (the number of ul and ol around it, its own text
without nested lists), "P text" for a paragraph outside lists and tables, per
table "T" and per row the colspan.rowspan of its cells, "C text" per cell, and
"I n" for the number of images. Whitespace runs count as one blank; empty
paragraphs and items are left out.

With --check, the parse errors (a fragment needs no doctype) and an unbalanced
count of "<ul" and "</ul>" in the text are printed as "E" lines. With --images DIR,
each image given as a data address is written decoded to DIR/N (from 0).

Usage: html5lib_rtf_structure.py HTMLFILE [--check] [--images DIR]
"""
import base64
import os
import re
import sys

import html5lib

LISTS = ('ul', 'ol')


def norm(s):
    return re.sub(r'[\s\u00a0]+', ' ', s).strip()


def text(e, skip=LISTS):
    parts = [e.text or '']
    for c in e:
        if c.tag not in skip:
            parts.append(text(c, skip))
        parts.append(c.tail or '')
    return ''.join(parts)


def walk(e, ancestors, out, images):
    tag = e.tag if isinstance(e.tag, str) else ''
    inside = set(ancestors)
    if tag == 'li' and 'td' not in inside:
        t = norm(text(e))
        if t:
            out.append('L %d %s' % (sum(1 for a in ancestors if a in LISTS), t))
    elif tag == 'p' and not inside & {'li', 'td', 'th'}:
        t = norm(text(e))
        if t:
            out.append('P ' + t)
    elif tag == 'table':
        rows, cells = [], []
        for tr in e.iter('tr'):
            row = []
            for td in tr:
                if td.tag in ('td', 'th'):
                    row.append('%s.%s' % (td.get('colspan', '1'), td.get('rowspan', '1')))
                    cells.append('C ' + norm(text(td, ())))
            rows.append(','.join(row))
        out.append('T ' + ';'.join(rows))
        out.extend(cells)
    elif tag == 'img':
        images.append(e.get('src', ''))
    for c in e:
        walk(c, ancestors + [tag], out, images)


def main():
    args = sys.argv[1:]
    path = args[0]
    check = '--check' in args
    folder = args[args.index('--images') + 1] if '--images' in args else None
    with open(path, encoding='utf-8', errors='replace') as f:
        source = f.read()
    parser = html5lib.HTMLParser(tree=html5lib.getTreeBuilder('etree'),
                                 namespaceHTMLElements=False)
    root = parser.parse(source)
    out, images = [], []
    walk(root, [], out, images)
    out.append('I %d' % len(images))
    if check:
        for pos, code, data in parser.errors:
            if code != 'expected-doctype-but-got-start-tag':
                out.append('E %s %s %s' % (pos, code, data))
        if len(re.findall(r'<ul[\s>]', source)) != source.count('</ul>'):
            out.append('E unbalanced ul')
    if folder:
        for i, src in enumerate(images):
            if src.startswith('data:') and ',' in src:
                with open(os.path.join(folder, str(i)), 'wb') as f:
                    f.write(base64.b64decode(re.sub(r'\s', '', src.split(',', 1)[1])))
    print('\n'.join(out))


if __name__ == '__main__':
    main()
