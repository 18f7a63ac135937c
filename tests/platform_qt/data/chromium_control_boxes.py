"""Boxes of the controls with an id in a corpus of form pages, as headless
Chromium lays them out (with the test canvas's font, as chromium_lines.py
builds it): "id left top width height MARK" per control, from the page's top
left, in document order:
- a "control" element: its content box; MARK is its "stylesheet" attribute
  (the colour its hosted swatch shows);
- an input, select or textarea shown by a widget: its content box; MARK is its
  "data-swatch" colour (the colour htcli fills the widget with);
- a check box, radio or button input, which the engine draws: its border box;
  MARK is "drawn".

Chromium does not know the "control" element: the corpus styles it as an
inline-block, as the engine lays it out.

The page written for htcli loads the font from the file HtTestMetrics.ttf
beside it (the Qt canvas reads @font-face fonts from files); Chromium's has it
as a data URL.

Usage: chromium_control_boxes.py CORPUS OUTDIR
  CORPUS and OUTDIR as for chromium_lines.py (NAME.html is written for htcli).
Prints "=== NAME WIDTH", then Chromium's boxes, per case.
"""
import os
import re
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
for (const e of document.querySelectorAll("control[id],input[id],select[id],textarea[id]")) {
  const b = e.getBoundingClientRect(), s = getComputedStyle(e);
  const tag = e.tagName.toLowerCase(), type = (e.getAttribute("type") || "").toLowerCase();
  // Check boxes, radios and buttons are drawn in their border box; the
  // others are widgets over their content box.
  const drawn = tag === "input" &&
      ["checkbox", "check", "radio", "button", "submit", "reset", "color"].includes(type);
  let l = 0, t = 0, w = b.width, h = b.height;
  if (!drawn) {
    l = px(s.borderLeftWidth) + px(s.paddingLeft);
    t = px(s.borderTopWidth) + px(s.paddingTop);
    w -= l + px(s.borderRightWidth) + px(s.paddingRight);
    h -= t + px(s.borderBottomWidth) + px(s.paddingBottom);
  }
  const mark = tag === "control" ? e.getAttribute("stylesheet") :
      drawn ? "drawn" : e.getAttribute("data-swatch");
  out.push(e.id + " " + r2(b.left + scrollX + l) + " " + r2(b.top + scrollY + t) + " " + r2(w) +
           " " + r2(h) + " " + (mark || "-").replace(/\s+/g, ""));
}
document.body.setAttribute("data-result", out.join("|"));
});
</script>'''


def main():
    corpus, outdir = sys.argv[1], sys.argv[2]
    chromium_lines.run_corpus(corpus, outdir, SCRIPT)
    with open(os.path.join(outdir, chromium_lines.FAMILY + '.ttf'), 'wb') as f:
        f.write(chromium_lines.build_font())
    for c in chromium_lines.read_corpus(corpus):
        path = os.path.join(outdir, c['name'] + '.html')
        with open(path, encoding='utf-8') as f:
            text = f.read()
        text = re.sub(r'url\(data:font/ttf;base64,[^)]*\)', 'url(%s.ttf)' % chromium_lines.FAMILY,
                      text, count=1)
        with open(path, 'w', encoding='utf-8') as f:
            f.write(text)


if __name__ == '__main__':
    main()
