"""Printed documents through every print road: the paged corpora (paged_corpus.txt, whose
cases carry an @page rule, and pages_corpus.txt, whose pages are WIDTH x HEIGHT pixels) in
installed fonts, and any further HTML files given, are printed by `htcli print-pdf` (the
font engine's road, the default), `htcli print-pdf --canvas qt` (the Qt printer) and
`htcli html-to-pdf` (the Qt canvas's measures, the PDF writer), and read back by pdftotext.

Per document every road must give the same page count; the HTML files given must also give
the same words on each page (in any order: pdftotext reads the writers' text objects in their
own orders). For the corpora, the words of all pages together must be the document's words,
each once and in order
(the words of running headers and footers, printed on every page, left out; those of boxes
placed with position: absolute, read where they lie, once each in any order).

Usage: paged_roads.py OUTDIR HTCLI ROLE CORPUS... [-- FILE.html...]
  ROLE: the engine role htcli prints in (main or wx).
Prints one line per disagreement, then "N documents, M disagreements"; exits 1 on any.
"""
import html
import os
import re
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

ROADS = (('print-pdf', []), ('print-pdf --canvas qt', ['--canvas', 'qt']), ('html-to-pdf', []))
BODY = ('<body style="margin:0;font-family:Arial;font-size:20px;orphans:1;widows:1">')


def read_corpus(path):
    """[(name, @page rule, body HTML)]: a case is a line "=== NAME" followed by its @page
    rule, or "=== NAME WIDTH HEIGHT" (pages of that many pixels, no margins), then the
    body's HTML up to the next "===" line."""
    cases = []
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = line.rstrip('\n')
            if line.startswith('=== '):
                head = line[4:].split()
                rule = None
                if len(head) == 3:
                    rule = '@page {size: %spx %spx; margin: 0}' % (head[1], head[2])
                cases.append([head[0], rule, ''])
            elif cases and cases[-1][1] is None:
                cases[-1][1] = line
            elif cases:
                cases[-1][2] += line + '\n'
    return [tuple(c) for c in cases]


def document(rule, body):
    return ('<!DOCTYPE html><html><head><meta charset="utf-8"><style>%s p{margin:0}</style>'
            '</head>%s%s</body></html>\n' % (rule, BODY, body.strip('\n')))


def words_of(pattern, body):
    found = []
    for m in re.finditer(r'<(\w+)[^>]*' + pattern + r'[^>]*>(.*?)</\1>', body, re.S):
        found += html.unescape(re.sub(r'<[^>]+>', ' ', m.group(2))).split()
    return found


def source_words(body):
    """The words of the body's text, in order; those of its running elements; those of its
    absolutely placed boxes."""
    text = re.sub(r'<br\s*/?>', ' ', body)
    text = re.sub(r'<[^>]+>', ' ', text)
    return (html.unescape(text).split(), set(words_of(r'position:\s*running\(', body)),
            words_of(r'position:\s*absolute', body))


def printed_pages(htcli, role, road, src, pdf):
    """[words of each page] of the road's PDF of src."""
    command = [htcli] + road[0].split()[:1] + ['--engine', role, src, pdf] + road[1]
    subprocess.run(command, check=True, capture_output=True, timeout=600)
    text = subprocess.run(['pdftotext', '-enc', 'UTF-8', pdf, '-'], check=True,
                          capture_output=True, text=True, timeout=300).stdout
    pages = text.split('\f')
    if pages and not pages[-1].strip():
        pages.pop()
    return [p.split() for p in pages]


def judge(name, roads, want):
    """Disagreement lines: the roads against the first (their pages' words too for a file,
    want None), and for a corpus case (want: (words, running, placed)) the words against the
    source's."""
    bad = []
    first_name, first = roads[0]
    for road_name, pages in roads:
        if want is not None:
            words, running, placed = want
            got = [w for p in pages for w in p if w not in running]
            unordered = sorted(w for w in got if w in placed)
            got = [w for w in got if w not in placed]
            if got != [w for w in words if w not in running and w not in placed] or \
                    unordered != sorted(placed):
                bad.append('%s, %s: words %s, the document %s' % (
                    name, road_name, ' '.join(got)[:400], ' '.join(words)[:400]))
        if road_name == first_name:
            continue
        if len(pages) != len(first):
            bad.append('%s: %d pages through %s, %d through %s' % (
                name, len(pages), road_name, len(first), first_name))
            continue
        for i, (a, b) in enumerate(zip(first, pages)):
            if want is None and sorted(a) != sorted(b):
                bad.append('%s page %d: %s prints %s, %s prints %s' % (
                    name, i + 1, road_name, ' '.join(b)[:300], first_name, ' '.join(a)[:300]))
                break
    return bad


def main():
    outdir, htcli, role = sys.argv[1:4]
    rest = sys.argv[4:]
    corpora, files = (rest[:rest.index('--')], rest[rest.index('--') + 1:]) if '--' in rest \
        else (rest, [])
    jobs = []
    for corpus in corpora:
        for name, rule, body in read_corpus(corpus):
            path = os.path.join(outdir, name + '.html')
            with open(path, 'w', encoding='utf-8') as f:
                f.write(document(rule, body))
            jobs.append((name, path, source_words(body)))
    for path in files:
        jobs.append((os.path.splitext(os.path.basename(path))[0], path, None))

    def run(job):
        name, path, want = job
        roads = []
        for k, road in enumerate(ROADS):
            pdf = os.path.join(outdir, '%s.%d.pdf' % (name, k))
            roads.append((road[0], printed_pages(htcli, role, road, path, pdf)))
        return judge(name, roads, want)

    with ThreadPoolExecutor(max_workers=4) as pool:
        results = list(pool.map(run, jobs))
    bad = [line for r in results for line in r]
    for line in bad:
        print(line)
    print('%d documents, %d disagreements' % (len(jobs), len(bad)))
    sys.exit(1 if bad else 0)


if __name__ == '__main__':
    main()
