"""Scroll boxes as headless Chromium lays them out with 17-pixel scroll bars
(::-webkit-scrollbar), for comparison with `htcli doc-events --engine wx`.

For each element of class "box" of a case (width from the corpus, test font of
chromium_lines.py), in order: its measures, then scrollTop set to 10000 and to
40 (each as it reads back), its measures again, then scrollTop 0. Measures are
"client ID W H" (clientWidth and clientHeight), for each bar that takes room
"vbar|hbar ID LEFT TOP RIGHT BOTTOM" (the room between the padding box and the
border, where Chromium draws the bar) and "rect ID LEFT TOP RIGHT BOTTOM" for
each descendant with an id (getBoundingClientRect); whole pixels.

Usage: chromium_scroll_bars.py CORPUS OUTDIR
  CORPUS and OUTDIR as for chromium_lines.py (NAME.html is written for the test,
  with the scroll bars' style). Prints "=== NAME WIDTH" and the lines per case.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import chromium_lines  # noqa: E402

BAR_STYLE = '<style>::-webkit-scrollbar{width:17px;height:17px}</style>'

SCRIPT = r'''<script>
document.documentElement.style.width = "%WIDTH%px";
document.fonts.load("20px %FAMILY%").then(() => document.fonts.ready).then(() => {
const out = [], R = Math.round;
const measure = (e) => {
  const cs = getComputedStyle(e), r = e.getBoundingClientRect();
  const bl = parseFloat(cs.borderLeftWidth), br = parseFloat(cs.borderRightWidth);
  const bt = parseFloat(cs.borderTopWidth), bb = parseFloat(cs.borderBottomWidth);
  out.push(["client", e.id, e.clientWidth, e.clientHeight].join(" "));
  const vw = R(r.width - bl - br - e.clientWidth), hh = R(r.height - bt - bb - e.clientHeight);
  if (vw > 0) {
    const l = R(r.left + bl + e.clientWidth), t = R(r.top + bt);
    out.push(["vbar", e.id, l, t, l + vw, t + e.clientHeight].join(" "));
  }
  if (hh > 0) {
    const l = R(r.left + bl), t = R(r.top + bt + e.clientHeight);
    out.push(["hbar", e.id, l, t, l + e.clientWidth, t + hh].join(" "));
  }
  for (const c of e.querySelectorAll("[id]")) {
    const q = c.getBoundingClientRect();
    out.push(["rect", c.id, R(q.left), R(q.top), R(q.right), R(q.bottom)].join(" "));
  }
};
for (const e of document.querySelectorAll(".box")) {
  measure(e);
  for (const top of [10000, 40]) { e.scrollTop = top; out.push("scrolltop " + e.id + " " + e.scrollTop); }
  measure(e);
  e.scrollTop = 0;
}
document.body.setAttribute("data-result", out.join("|"));
});
</script>'''


def main():
    corpus, outdir = sys.argv[1], sys.argv[2]
    cases = chromium_lines.read_corpus(corpus)
    path = os.path.join(outdir, 'corpus.txt')
    with open(path, 'w', encoding='utf-8') as f:
        for c in cases:
            f.write('=== %s %s %s\n%s%s' % (c['name'], c['width'], c['style'], BAR_STYLE, c['html']))
    chromium_lines.run_corpus(path, outdir, SCRIPT, view_width=True)


if __name__ == '__main__':
    main()
