"""Paged layouts as headless Chromium prints them, in the spelling of `htcli
doc-page-boxes`: per page a line "page N", then "id left top width height" for
every element with an id that shows a part of its border box on the page (the
part the page holds), in document order.

Chromium prints each case to PDF (--print-to-pdf) with the page size of the
case set by @page (no page margins); pdftoppm draws the pages at 96 dpi, one
pixel a CSS pixel. A box is found by painting only it: one print per element
with an id, the element black (the root, whose background would fill the
page, by an inset shadow of 2 pixels) and nothing else painted; its part of a
page is the bounding box of the black pixels there. The cases paint nothing of
their own (no text, no backgrounds, no borders).

Usage: chromium_print_boxes.py CORPUS OUTDIR
  CORPUS: cases, each a line "=== NAME WIDTH HEIGHT" (the page in CSS pixels)
          followed by the document from its <html> tag (up to the next "===" line).
  OUTDIR: receives NAME.html, the page of each case, for htcli doc-page-boxes.
Prints "=== NAME WIDTH HEIGHT", then Chromium's pages and boxes, per case.
"""
import glob
import os
import re
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

import numpy
from PIL import Image

PAGE = ('<style>@page {size: %spx %spx; margin: 0} '
        '* {-webkit-print-color-adjust: exact; print-color-adjust: exact}</style>')


def with_page(text, width, height, extra=''):
    """The document TEXT (from its <html> tag) with the page rule and EXTRA in a
    head of its own: nothing stands before the root element."""
    at = text.index('>', text.index('<html')) + 1
    return ('<!DOCTYPE html>' + text[:at] + '<head>' + PAGE % (width, height) + extra +
            '</head>' + text[at:])
ONLY = {
    True: '<style>html {background: #fff !important; box-shadow: inset 0 0 0 2px #000 !important}</style>',
    False: '<style>html {background: #fff !important} #%s {background: #000 !important}</style>',
}


def read_corpus(path):
    cases = []
    with open(path, encoding='utf-8') as f:
        for line in f:
            if line.startswith('=== '):
                name, width, height = line[4:].split()
                cases.append([name, width, height, ''])
            elif cases:
                cases[-1][3] += line
    return cases


def ids_of(text):
    """The ids of the elements of TEXT in document order (the root's first)."""
    return re.findall(r'<[a-zA-Z][^>]*\bid=["\']?([A-Za-z0-9_-]+)', text)


def print_pages(page, d):
    """The pages of the HTML text PAGE printed by Chromium, as arrays of pixels."""
    html = os.path.join(d, 'page.html')
    pdf = os.path.join(d, 'page.pdf')
    with open(html, 'w', encoding='utf-8') as f:
        f.write(page)
    subprocess.run(['chromium', '--headless', '--no-sandbox', '--disable-gpu',
                    '--disable-background-networking', '--no-pdf-header-footer',
                    '--user-data-dir=' + os.path.join(d, 'profile'), '--print-to-pdf=' + pdf,
                    'file://' + html], capture_output=True, timeout=120)
    if not os.path.exists(pdf):
        sys.exit('no PDF from chromium')
    subprocess.run(['pdftoppm', '-r', '96', '-png', pdf, os.path.join(d, 'p')], check=True,
                   timeout=120)
    files = sorted(glob.glob(os.path.join(d, 'p-*.png')),
                   key=lambda p: int(re.search(r'-(\d+)\.png$', p).group(1)))
    return [numpy.asarray(Image.open(p).convert('L')) for p in files]


def box_pages(case, ident, root):
    """Per page, the box of the element IDENT (None where the page shows none of it)."""
    name, width, height, text = case
    page = with_page(text, width, height, ONLY[True] if root else ONLY[False] % ident)
    with tempfile.TemporaryDirectory() as d:
        pages = print_pages(page, d)
    boxes = []
    for a in pages:
        ys, xs = numpy.nonzero(a < 128)
        boxes.append(None if len(xs) == 0 else
                     (int(xs.min()), int(ys.min()), int(xs.max()) + 1 - int(xs.min()),
                      int(ys.max()) + 1 - int(ys.min())))
    return boxes


def run_case(case, outdir):
    name, width, height, text = case
    with open(os.path.join(outdir, name + '.html'), 'w', encoding='utf-8') as f:
        f.write(with_page(text, width, height))
    ids = ids_of(text)
    root = re.match(r'\s*<html[^>]*\bid=["\']?([A-Za-z0-9_-]+)', text)
    found = [(i, box_pages(case, i, root is not None and i == root.group(1))) for i in ids]
    count = max([len(b) for _, b in found] + [0])
    out = ['=== %s %s %s' % (name, width, height)]
    for p in range(count):
        out.append('page %d' % (p + 1))
        for i, boxes in found:
            if p < len(boxes) and boxes[p]:
                out.append('%s %d %d %d %d' % ((i,) + boxes[p]))
    return out


def main():
    corpus, outdir = sys.argv[1], sys.argv[2]
    cases = read_corpus(corpus)
    with ThreadPoolExecutor(max_workers=4) as pool:
        results = list(pool.map(lambda c: run_case(c, outdir), cases))
    sys.stdout.write(''.join(line + '\n' for r in results for line in r))


if __name__ == '__main__':
    main()
