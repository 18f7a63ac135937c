"""Border boxes of the elements with an id in a corpus of block layouts, as
headless Chromium lays them out with the test canvas's font (built by
chromium_lines.py), in the spelling of `htcli doc-boxes` ("id left top width
height" per element, from the page's top left, in document order).

The view is as wide as the case says: the root element is given that width,
and with --view the window too (the view is the containing block of fixed
boxes and of absolute ones without a positioned ancestor); the first line of a
case is then "view WIDTH HEIGHT", the size of the view Chromium had.

Boxes are read once the page has loaded (pictures have their size then). In the
corpus, "{png W H}" stands for the data URL of a W x H PNG picture of one colour,
made here with Pillow, and "{pngfile W H}" for such a picture in a file of its
own, named relative to the page (img/W-H.png in OUTDIR): the same page goes to
Chromium and, as NAME.html in OUTDIR, to htcli.

With --quirks the pages have no DOCTYPE declaration: Chromium lays them out in
quirks mode. With --root-ids the root and the body have the ids "html" and
"body" (their boxes are listed first).

Usage: chromium_boxes.py [--view] [--quirks] [--root-ids] CORPUS OUTDIR
  CORPUS and OUTDIR as for chromium_lines.py (NAME.html is written for htcli).
Prints "=== NAME WIDTH", then Chromium's boxes, per case.
"""
import base64
import io
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import chromium_lines  # noqa: E402
from PIL import Image  # noqa: E402

SCRIPT = r'''<script>
document.documentElement.style.width = "%WIDTH%px";
new Promise(r => document.readyState === "complete" ? r() : addEventListener("load", r))
.then(() => document.fonts.load("20px %FAMILY%")).then(() => document.fonts.ready).then(() => {
const r2 = v => Math.round(v * 100) / 100;
const out = %VIEW% ? ["view " + innerWidth + " " + innerHeight] : [];
for (const e of document.querySelectorAll("[id]")) {
  const b = e.getBoundingClientRect();
  out.push(e.id + " " + r2(b.left + scrollX) + " " + r2(b.top + scrollY) + " " + r2(b.width) +
           " " + r2(b.height));
}
document.body.setAttribute("data-result", out.join("|"));
});
</script>'''


def png_picture(m):
    return Image.new('RGB', (int(m.group(1)), int(m.group(2))), (40, 90, 200))


def png_url(m):
    b = io.BytesIO()
    png_picture(m).save(b, 'PNG')
    return 'data:image/png;base64,' + base64.b64encode(b.getvalue()).decode('ascii')


def png_file(m, outdir):
    name = 'img/%s-%s.png' % (m.group(1), m.group(2))
    os.makedirs(os.path.join(outdir, 'img'), exist_ok=True)
    png_picture(m).save(os.path.join(outdir, name), 'PNG')
    return name


def main():
    args = sys.argv[1:]
    view = quirks = root_ids = False
    while args and args[0] in ('--view', '--quirks', '--root-ids'):
        view = view or args[0] == '--view'
        quirks = quirks or args[0] == '--quirks'
        root_ids = root_ids or args[0] == '--root-ids'
        args = args[1:]
    corpus, outdir = args[0], args[1]
    script = SCRIPT.replace('%VIEW%', 'true' if view else 'false')
    with open(corpus, encoding='utf-8') as f:
        text = re.sub(r'\{png (\d+) (\d+)\}', png_url, f.read())
    files = re.search(r'\{pngfile \d+ \d+\}', text) is not None
    text = re.sub(r'\{pngfile (\d+) (\d+)\}', lambda m: png_file(m, outdir), text)
    filled = os.path.join(outdir, 'corpus.txt')
    with open(filled, 'w', encoding='utf-8') as f:
        f.write(text)
    base = 'file://' + os.path.abspath(outdir) + '/' if files else None
    chromium_lines.run_corpus(filled, outdir, script, view_width=view, quirks=quirks,
                             root_ids=root_ids, base=base)
    os.remove(filled)


if __name__ == '__main__':
    main()
