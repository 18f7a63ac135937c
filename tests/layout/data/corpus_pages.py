"""Every page of the Chromium layout corpora, written out as the corpus scripts
write them, for tests that lay the pages out without Chromium.

The case corpora (block, flex, inline, table, positioned, ... and the form
corpus of the Qt tests) become pages as chromium_boxes.py, chromium_paint.py
and chromium_print_boxes.py make them; the whole-page corpora (real_pages,
pages, ordinary_pages) are copied with their pictures.

Usage: corpus_pages.py OUTDIR
Prints "FILE WIDTH [--qt] [--host]" per page (FILE relative to OUTDIR): the
view width the corpus lays the page out in, and the options of `htcli
doc-boxes` its oracle test measures it with.
"""
import os
import re
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import chromium_boxes  # noqa: E402
import chromium_lines  # noqa: E402
import chromium_paint  # noqa: E402
import chromium_print_boxes  # noqa: E402

# Case corpora read by chromium_lines.read_corpus: (file, options, quirks, root ids).
CASE_CORPORA = [
    ('block_corpus.txt', '', False, False),
    ('flex_corpus.txt', '', False, False),
    ('flow_corpus.txt', '', False, False),
    ('hit_corpus.txt', '', False, False),
    ('inline_corpus.txt', '', False, False),
    ('picture_corpus.txt', '--qt', False, False),
    ('positioned_corpus.txt', '--host', False, False),
    ('qt_boxes_corpus.txt', '--qt', False, False),
    ('quirks_corpus.txt', '--host', True, True),
    ('root_corpus.txt', '--host', False, True),
    ('table_corpus.txt', '', False, False),
    ('text_paint_corpus.txt', '', False, False),
    ('transform_corpus.txt', '', False, False),
    ('restyle_corpus.txt', '', False, False),
    (os.path.join('..', '..', 'platform_qt', 'data', 'form_corpus.txt'), '--qt', False, False),
]

# Whole pages: (folder, options, width of every page or None for its list).
PAGE_FOLDERS = [
    ('real_pages', '--qt', 500),
    ('pages', '', 800),
    ('ordinary_pages', '--qt', None),
]


def fill_pictures(text):
    return re.sub(r'\{png (\d+) (\d+)\}', chromium_boxes.png_url, text)


def main():
    outdir = sys.argv[1]
    font_url = 'data:font/ttf;base64,' + chromium_lines.base64.b64encode(
        chromium_lines.build_font()).decode('ascii')
    lines = []
    for corpus, options, quirks, root_ids in CASE_CORPORA:
        stem = os.path.basename(corpus).replace('_corpus.txt', '')
        for c in chromium_lines.read_corpus(os.path.join(HERE, corpus)):
            c['html'] = fill_pictures(c['html'])
            name = '%s_%s.html' % (stem, c['name'])
            with open(os.path.join(outdir, name), 'w', encoding='utf-8') as f:
                f.write(chromium_lines.page(c, font_url, quirks, root_ids))
            lines.append('%s %s %s' % (name, c['width'], options))
    for c in chromium_paint.read_corpus(os.path.join(HERE, 'paint_corpus.txt')):
        name = 'paint_%s.html' % c['name']
        with open(os.path.join(outdir, name), 'w', encoding='utf-8') as f:
            f.write(chromium_paint.page(c))
        lines.append('%s %s' % (name, c['width']))
    for name, width, height, text in chromium_print_boxes.read_corpus(
            os.path.join(HERE, 'print_root_corpus.txt')):
        file = 'print_root_%s.html' % name
        with open(os.path.join(outdir, file), 'w', encoding='utf-8') as f:
            f.write(chromium_print_boxes.with_page(text, width, height))
        lines.append('%s %s' % (file, width))
    for folder, options, width in PAGE_FOLDERS:
        shutil.copytree(os.path.join(HERE, folder), os.path.join(outdir, folder))
        if width:
            pages = [(p, width) for p in sorted(os.listdir(os.path.join(HERE, folder)))
                     if p.endswith('.html')]
        else:
            pages = [tuple(line.split()) for line in
                     open(os.path.join(HERE, folder, 'pages.txt'), encoding='utf-8')
                     if line.strip() and not line.startswith('#')]
        for page, w in pages:
            lines.append('%s/%s %s %s' % (folder, page, w, options))
    sys.stdout.write(''.join(line.rstrip() + '\n' for line in lines))


if __name__ == '__main__':
    main()
