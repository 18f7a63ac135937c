"""The element headless Chromium finds under each point of a grid over a
corpus of pages (document.elementFromPoint), or with --all every element it
lists there (document.elementsFromPoint), laid out with the test canvas's
font (built by chromium_lines.py) in a view as wide as the case and 600 pixels
high. Points are every 5 pixels from (3, 3) down to the body's bottom; a point closer than 2 pixels (in x
or y) to an edge of any element's box is left out, so rounding never decides.

Usage: chromium_hits.py [--all] CORPUS OUTDIR
  CORPUS and OUTDIR as for chromium_lines.py (NAME.html is written for the test).
Prints "=== NAME WIDTH", then "X Y NAME" per point (NAME: the element's id, else
its tag in lower case; "-" for none), per case; with --all "X Y NAMES" (the listed
elements, topmost first, joined by ",").
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import chromium_lines  # noqa: E402

SCRIPT = r'''<script>
document.documentElement.style.width = "%WIDTH%px";
document.fonts.load("20px %FAMILY%").then(() => document.fonts.ready).then(() => {
const xs = [], ys = [];
for (const e of document.querySelectorAll("body, body *")) {
  for (const r of e.getClientRects()) { xs.push(r.left, r.right); ys.push(r.top, r.bottom); }
}
const near = (v, list) => list.some(e => Math.abs(v - e) < 2);
const W = %WIDTH%, H = Math.min(document.body.getBoundingClientRect().bottom, 590);
const out = [];
for (let y = 3; y < H; y += 5) {
  if (near(y, ys)) continue;
  for (let x = 3; x < W; x += 5) {
    if (near(x, xs)) continue;
    const e = ALL ? document.elementsFromPoint(x, y) : [document.elementFromPoint(x, y)].filter(n => n);
    out.push(x + " " + y + " " + (e.length ? e.map(n => n.id || n.tagName.toLowerCase()).join(",") : "-"));
  }
}
document.body.setAttribute("data-result", out.join("|"));
});
</script>'''


def main():
    args = sys.argv[1:]
    every = args[:1] == ['--all']
    if every:
        args = args[1:]
    script = SCRIPT.replace('ALL ?', 'true ?' if every else 'false ?')
    chromium_lines.run_corpus(args[0], args[1], script, view_width=True)


if __name__ == '__main__':
    main()
