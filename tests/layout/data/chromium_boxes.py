"""Border boxes of the elements with an id in a corpus of block layouts, as
headless Chromium lays them out with the test canvas's font (built by
chromium_lines.py), in the spelling of `htcli doc-boxes` ("id left top width
height" per element, from the page's top left, in document order).

The view is as wide as the case says: the root element is given that width.

Usage: chromium_boxes.py CORPUS OUTDIR
  CORPUS and OUTDIR as for chromium_lines.py (NAME.html is written for htcli).
Prints "=== NAME WIDTH", then Chromium's boxes, per case.
"""
import base64
import os
import sys
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'oracle_py'))
import chromium  # noqa: E402
import chromium_lines  # noqa: E402

SCRIPT = r'''<script>
document.documentElement.style.width = "%WIDTH%px";
document.fonts.load("20px %FAMILY%").then(() => document.fonts.ready).then(() => {
const r2 = v => Math.round(v * 100) / 100;
const out = [];
for (const e of document.querySelectorAll("[id]")) {
  const b = e.getBoundingClientRect();
  out.push(e.id + " " + r2(b.left + scrollX) + " " + r2(b.top + scrollY) + " " + r2(b.width) +
           " " + r2(b.height));
}
document.body.setAttribute("data-result", out.join("|"));
});
</script>'''


def main():
    cases = chromium_lines.read_corpus(sys.argv[1])
    outdir = sys.argv[2]
    font = chromium_lines.build_font()
    font_url = 'data:font/ttf;base64,' + base64.b64encode(font).decode('ascii')
    for c in cases:
        c['page'] = chromium_lines.page(c, font_url)
        with open(os.path.join(outdir, c['name'] + '.html'), 'w', encoding='utf-8') as f:
            f.write(c['page'])

    def run(c):
        script = SCRIPT.replace('%WIDTH%', c['width']).replace('%FAMILY%', chromium_lines.FAMILY)
        return chromium.results(chromium.with_script(c['page'], script), '800,600',
                                ['--virtual-time-budget=3000'])

    with ThreadPoolExecutor(max_workers=4) as pool:
        answers = list(pool.map(run, cases))
    out = []
    for c, a in zip(cases, answers):
        out.append('=== %s %s' % (c['name'], c['width']))
        out += a
    chromium.write_lines(out)


if __name__ == '__main__':
    main()
