"""Border boxes of the pictures of a corpus, as headless Chromium lays them out
once their data has loaded, in the spelling of `htcli doc-boxes` (see
chromium_boxes.py).

In the corpus, "{png W H}" stands for the data URL of a W x H PNG picture of
one colour, made here with Pillow: the same page goes to Chromium and, as
NAME.html in OUTDIR, to htcli.

Usage: chromium_picture_boxes.py CORPUS OUTDIR
Prints "=== NAME WIDTH", then Chromium's boxes, per case.
"""
import base64
import io
import os
import re
import sys

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import chromium_lines  # noqa: E402

SCRIPT = r'''<script>
document.documentElement.style.width = "%WIDTH%px";
new Promise(r => document.readyState === "complete" ? r() : addEventListener("load", r))
.then(() => document.fonts.load("20px %FAMILY%")).then(() => document.fonts.ready).then(() => {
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


def png_url(m):
    b = io.BytesIO()
    Image.new('RGB', (int(m.group(1)), int(m.group(2))), (40, 90, 200)).save(b, 'PNG')
    return 'data:image/png;base64,' + base64.b64encode(b.getvalue()).decode('ascii')


def main():
    corpus, outdir = sys.argv[1], sys.argv[2]
    with open(corpus, encoding='utf-8') as f:
        text = re.sub(r'\{png (\d+) (\d+)\}', png_url, f.read())
    filled = os.path.join(outdir, 'corpus.txt')
    with open(filled, 'w', encoding='utf-8') as f:
        f.write(text)
    chromium_lines.run_corpus(filled, outdir, SCRIPT)
    os.remove(filled)


if __name__ == '__main__':
    main()
