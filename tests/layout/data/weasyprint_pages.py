"""Pages of a corpus of paged layouts as WeasyPrint makes them with the test
canvas's font (built by chromium_lines.py), in the spelling of `htcli
doc-pages`: per page, its first word (the cases write each block's id as its
words), read from the PDF through pdftotext.

Usage: weasyprint_pages.py CORPUS OUTDIR
  CORPUS: cases, each a line "=== NAME WIDTH HEIGHT" followed by the body's HTML
          (up to the next "===" line); the pages are WIDTH x HEIGHT pixels
          without margins, orphans and widows 1.
  OUTDIR: receives NAME.html, the whole page of each case, for htcli doc-pages.
Prints "=== NAME WIDTH HEIGHT", then the first word of each page, per case.
"""
import base64
import os
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import chromium_lines  # noqa: E402


def read_corpus(path):
    """The cases of chromium_lines' corpus reader, whose third field (a body
    style there) is the page height here."""
    cases = chromium_lines.read_corpus(path)
    for c in cases:
        c['height'] = c['style'].split(' ')[0]
    return cases


def page(case, font_url):
    return ('<!DOCTYPE html><html><head><meta charset="utf-8"><style>@font-face{font-family:"%s";'
            'src:url(%s) format("truetype")}@page{size:%spx %spx;margin:0}'
            'p{margin:0}</style></head><body style="margin:0;font-family:%s;font-size:20px;'
            'orphans:1;widows:1">%s</body></html>\n'
            % (chromium_lines.FAMILY, font_url, case['width'], case['height'],
               chromium_lines.FAMILY, case['html'].strip('\n')))


def first_words(html_path):
    with tempfile.TemporaryDirectory() as d:
        pdf = os.path.join(d, 'page.pdf')
        subprocess.run(['weasyprint', '-q', html_path, pdf], check=True, timeout=300,
                       stdout=subprocess.DEVNULL)
        text = subprocess.run(['pdftotext', '-enc', 'UTF-8', pdf, '-'], check=True,
                              capture_output=True, text=True, timeout=120).stdout
    pages = text.split('\f')
    if pages and not pages[-1].strip():
        pages.pop()
    return [(p.split() or ['-'])[0] for p in pages]


def main():
    cases = read_corpus(sys.argv[1])
    font_url = 'data:font/ttf;base64,' + base64.b64encode(chromium_lines.build_font()).decode('ascii')
    paths = []
    for c in cases:
        path = os.path.join(sys.argv[2], c['name'] + '.html')
        with open(path, 'w', encoding='utf-8') as f:
            f.write(page(c, font_url))
        paths.append(path)
    with ThreadPoolExecutor(max_workers=4) as pool:
        answers = list(pool.map(first_words, paths))
    out = []
    for c, a in zip(cases, answers):
        out.append('=== %s %s %s' % (c['name'], c['width'], c['height']))
        out += a
    sys.stdout.write('\n'.join(out) + '\n')


if __name__ == '__main__':
    main()
