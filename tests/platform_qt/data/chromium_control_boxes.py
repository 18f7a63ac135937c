"""Content boxes of the "control" elements with an id in a corpus of form
pages, as headless Chromium lays them out (with the test canvas's font, as
chromium_lines.py builds it): "id left top width height STYLESHEET" per
control, from the page's top left, in document order, where STYLESHEET is the
element's "stylesheet" attribute (the colour its hosted swatch shows).

Chromium does not know the element: the corpus styles it as an inline-block,
as the engine lays it out.

Usage: chromium_control_boxes.py CORPUS OUTDIR
  CORPUS and OUTDIR as for chromium_lines.py (NAME.html is written for htcli).
Prints "=== NAME WIDTH", then Chromium's boxes, per case.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'layout',
                                'data'))
import chromium_lines  # noqa: E402

SCRIPT = r'''<script>
document.documentElement.style.width = "%WIDTH%px";
new Promise(r => document.readyState === "complete" ? r() : addEventListener("load", r))
.then(() => document.fonts.load("20px %FAMILY%")).then(() => document.fonts.ready).then(() => {
const r2 = v => Math.round(v * 100) / 100;
const px = v => parseFloat(v) || 0;
const out = [];
for (const e of document.querySelectorAll("control[id]")) {
  const b = e.getBoundingClientRect(), s = getComputedStyle(e);
  const l = px(s.borderLeftWidth) + px(s.paddingLeft), t = px(s.borderTopWidth) + px(s.paddingTop);
  const w = b.width - l - px(s.borderRightWidth) - px(s.paddingRight);
  const h = b.height - t - px(s.borderBottomWidth) - px(s.paddingBottom);
  out.push(e.id + " " + r2(b.left + scrollX + l) + " " + r2(b.top + scrollY + t) + " " + r2(w) +
           " " + r2(h) + " " + (e.getAttribute("stylesheet") || "-").replace(/\s+/g, ""));
}
document.body.setAttribute("data-result", out.join("|"));
});
</script>'''


def main():
    chromium_lines.run_corpus(sys.argv[1], sys.argv[2], SCRIPT)


if __name__ == '__main__':
    main()
