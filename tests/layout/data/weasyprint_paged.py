"""Paged documents judged by WeasyPrint: a corpus of documents with an @page
rule (size, margins), forced breaks, running headers and footers, boxes of
declared height across the page's end and avoided breaks is printed by
WeasyPrint into PDF and paginated by `htcli paginate`; per case the page count,
each page's size (within 0.2 mm) and each page's words must agree, and since
WeasyPrint prints every case whole, htcli must report no overflow.

Usage: weasyprint_paged.py CORPUS OUTDIR HTCLI [ROLE]
  ROLE:   the engine role htcli paginates in (main, the default, or wx).
  CORPUS: cases, each a line "=== NAME", a line with the @page rule, then the
          body's HTML (up to the next "===" line). Text is in the test canvas's
          font, 20 px, orphans and widows 1, paragraphs without margins.
Prints one line per disagreement and exits 1 when there is any.

The running elements are placed by the document engine itself; WeasyPrint
gets the same document plus margin boxes that show them (content: element()).
"""
import base64
import os
import re
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import chromium_lines  # noqa: E402

MARGIN_BOXES = ('@page { @top-center { content: element(heading); vertical-align: top }'
                ' @bottom-center { content: element(footer); vertical-align: top } }')


def read_corpus(path):
    cases = []
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = line.rstrip('\n')
            if line.startswith('=== '):
                cases.append({'name': line[4:].strip(), 'rule': None, 'html': ''})
            elif cases and cases[-1]['rule'] is None:
                cases[-1]['rule'] = line
            elif cases:
                cases[-1]['html'] += line + '\n'
    return cases


def document(case, font_url, theirs):
    extra = MARGIN_BOXES if theirs else ''
    return ('<!DOCTYPE html><html><head><meta charset="utf-8"><style>@font-face{font-family:"%s";'
            'src:url(%s) format("truetype")}%s%s p{margin:0}</style></head><body style="margin:0;'
            'font-family:%s;font-size:20px;orphans:1;widows:1">%s</body></html>\n'
            % (chromium_lines.FAMILY, font_url, case['rule'], extra, chromium_lines.FAMILY,
               case['html'].strip('\n')))


def weasyprint_pages(html_path):
    """[(width mm, height mm, sorted words)] of WeasyPrint's PDF."""
    with tempfile.TemporaryDirectory() as d:
        pdf = os.path.join(d, 'out.pdf')
        subprocess.run(['weasyprint', '-q', html_path, pdf], check=True, timeout=300,
                       stdout=subprocess.DEVNULL)
        info = subprocess.run(['pdfinfo', '-f', '1', '-l', '1000', pdf], check=True,
                              capture_output=True, text=True, timeout=60).stdout
        text = subprocess.run(['pdftotext', '-enc', 'UTF-8', pdf, '-'], check=True,
                              capture_output=True, text=True, timeout=60).stdout
    sizes = [(float(w) * 25.4 / 72, float(h) * 25.4 / 72)
             for w, h in re.findall(r'Page\s+\d+ size:\s*([0-9.]+) x ([0-9.]+) pts', info)]
    texts = text.split('\f')
    if texts and not texts[-1].strip():
        texts.pop()
    return [(w, h, sorted(t.split())) for (w, h), t in zip(sizes, texts)]


def our_pages(htcli, html_path, role):
    """([(width mm, height mm, sorted words)], overflow) of `htcli paginate`."""
    out = subprocess.run([htcli, 'paginate', '--engine', role, html_path], check=True,
                         capture_output=True, text=True, timeout=120).stdout.splitlines()
    pages = []
    for i, line in enumerate(out):
        m = re.match(r'page \d+ ([0-9.]+)x([0-9.]+) ', line)
        if m:
            words = out[i + 1][len('text'):].split()
            pages.append((float(m.group(1)), float(m.group(2)), sorted(words)))
    return pages, 'overflow yes' in out


def main():
    cases = read_corpus(sys.argv[1])
    outdir, htcli = sys.argv[2], sys.argv[3]
    role = sys.argv[4] if len(sys.argv) > 4 else 'main'
    font_url = 'data:font/ttf;base64,' + base64.b64encode(chromium_lines.build_font()).decode('ascii')
    jobs = []
    for c in cases:
        ours = os.path.join(outdir, c['name'] + '.html')
        theirs = os.path.join(outdir, c['name'] + '.weasyprint.html')
        with open(ours, 'w', encoding='utf-8') as f:
            f.write(document(c, font_url, False))
        with open(theirs, 'w', encoding='utf-8') as f:
            f.write(document(c, font_url, True))
        jobs.append((c['name'], ours, theirs))
    with ThreadPoolExecutor(max_workers=4) as pool:
        answers = list(pool.map(lambda j: (weasyprint_pages(j[2]), our_pages(htcli, j[1], role)), jobs))
    bad = 0
    for (name, _, _), (want, (got, overflow)) in zip(jobs, answers):
        if overflow:
            print('%s: overflow yes, WeasyPrint prints it whole' % name)
            bad += 1
        if len(want) != len(got):
            print('%s: %d pages, WeasyPrint %d' % (name, len(got), len(want)))
            bad += 1
            continue
        for i, ((ww, wh, wt), (gw, gh, gt)) in enumerate(zip(want, got)):
            # Either way up: a landscape page may be recorded turned.
            if not ((abs(ww - gw) <= 0.2 and abs(wh - gh) <= 0.2) or
                    (abs(ww - gh) <= 0.2 and abs(wh - gw) <= 0.2)):
                print('%s page %d: %.2f x %.2f mm, WeasyPrint %.2f x %.2f' % (name, i + 1, gw, gh,
                                                                           ww, wh))
                bad += 1
            if wt != gt:
                print('%s page %d: words %s, WeasyPrint %s' % (name, i + 1, ' '.join(gt),
                                                              ' '.join(wt)))
                bad += 1
    print('%d cases, %d disagreements' % (len(cases), bad))
    sys.exit(1 if bad else 0)


if __name__ == '__main__':
    main()
