"""Screenshots of a corpus of painted boxes (borders, backgrounds, gradients,
outlines, shadows, list markers) as headless Chromium paints them, for
comparison with `htcli doc-png` pixel by pixel.

Usage: chromium_paint.py CORPUS OUTDIR
  CORPUS: cases, each a line "=== NAME WIDTH HEIGHT BUDGET" followed by the
          body's HTML (up to the next "===" line); BUDGET is the number of
          pixels allowed to differ.
  OUTDIR: receives NAME.html, the whole page of each case, and NAME.png,
          Chromium's screenshot of a WIDTH x HEIGHT view of it.
Prints the "=== NAME WIDTH HEIGHT BUDGET" line of each case.
"""
import os
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'oracle_py'))
import chromium  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import chromium_lines  # noqa: E402


def read_corpus(path):
    """The cases of the corpus, their "style" field read as HEIGHT BUDGET."""
    cases = chromium_lines.read_corpus(path)
    for c in cases:
        c['height'], c['budget'] = c.pop('style').split(' ')[:2]
    return cases


def page(case):
    return ('<!DOCTYPE html><html><head><meta charset="utf-8"><style>html,body{margin:0;'
            'background:#fff}body{font:16px Arial}</style></head><body>%s</body>'
            '</html>\n' % case['html'].strip('\n'))


def main():
    cases = read_corpus(sys.argv[1])
    outdir = sys.argv[2]

    def run(c):
        text = page(c)
        with open(os.path.join(outdir, c['name'] + '.html'), 'w', encoding='utf-8') as f:
            f.write(text)
        # A window taller than the view: headless Chromium's view is shorter
        # than its window; the screenshot is cut to the view asked for.
        png = os.path.join(outdir, c['name'] + '.png')
        chromium.screenshot(text, png, c['width'] + ',' + str(int(c['height']) + 200))
        subprocess.run(['convert', png, '-crop', '%sx%s+0+0' % (c['width'], c['height']), '+repage',
                        png], check=True)

    with ThreadPoolExecutor(max_workers=4) as pool:
        list(pool.map(run, cases))
    chromium.write_lines('=== %s %s %s %s' % (c['name'], c['width'], c['height'], c['budget'])
                         for c in cases)


if __name__ == '__main__':
    main()
