"""Lines and word positions of a corpus of inline layouts, as headless Chromium
lays them out with a font of the test canvas's metrics, in the spelling of
`htcli doc-lines` ("LINE X WORD" per word, then "lines N").

The font is built here with fontTools: every character (Latin, Latin-1,
Cyrillic, Hebrew) advances 0.5 em, the space 0.25 em; ascent 0.75 em, descent
0.25 em, no line gap. Each page carries it as a data URL.

Usage: chromium_lines.py CORPUS OUTDIR
  CORPUS: cases, each a line "=== NAME WIDTH [BODY-STYLE]" followed by the body's
          HTML (up to the next "===" line).
  OUTDIR: receives NAME.html, the whole page of each case, for htcli doc-lines.
Prints "=== NAME WIDTH", then Chromium's words and line count, per case.
"""
import base64
import io
import os
import sys
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'oracle_py'))
import chromium  # noqa: E402

from fontTools.fontBuilder import FontBuilder  # noqa: E402
from fontTools.pens.ttGlyphPen import TTGlyphPen  # noqa: E402

FAMILY = 'HtTestMetrics'


def build_font():
    """The TrueType font of the test metrics, as bytes."""
    # Latin, Cyrillic and Hebrew letters, and the punctuation of ordinary texts (dashes, curly
    # quotes, the bullet, the ellipsis), so no character a page uses falls back to another font.
    chars = (list(range(0x21, 0x7F)) + list(range(0xA1, 0x100)) + list(range(0x400, 0x460)) +
             list(range(0x5D0, 0x5EB)) + list(range(0x2010, 0x2028)) + list(range(0x2030, 0x205F)))
    names = ['uni%04X' % c for c in chars]
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(['.notdef', 'space'] + names)
    cmap = {0x20: 'space'}
    cmap.update(dict(zip(chars, names)))
    fb.setupCharacterMap(cmap)
    glyphs = {}
    for name in ['.notdef'] + names:
        pen = TTGlyphPen(None)
        pen.moveTo((50, 0))
        pen.lineTo((50, 700))
        pen.lineTo((450, 700))
        pen.lineTo((450, 0))
        pen.closePath()
        glyphs[name] = pen.glyph()
    glyphs['space'] = TTGlyphPen(None).glyph()
    fb.setupGlyf(glyphs)
    metrics = {name: (500, 50) for name in ['.notdef'] + names}
    metrics['space'] = (250, 0)
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=750, descent=-250, lineGap=0)
    fb.setupOS2(version=4, sTypoAscender=750, sTypoDescender=-250, sTypoLineGap=0, usWinAscent=750,
                usWinDescent=250, fsSelection=0x80)
    fb.setupNameTable({'familyName': FAMILY, 'styleName': 'Regular'})
    fb.setupPost()
    out = io.BytesIO()
    fb.save(out)
    return out.getvalue()


# Words as fragments per line: a word cut over two lines gives two fragments.
# Lines are the bands of fragment tops (a new band 16 px or more below the
# band's first top; shifts by vertical-align stay in the band), counted down
# the page. Lefts are measured from the body's left edge.
SCRIPT = r'''<script>
document.body.style.width = "%WIDTH%px";
document.fonts.load("20px %FAMILY%").then(() => document.fonts.ready).then(() => {
const frags = [];
const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
for (let n; (n = walker.nextNode());) {
  if (n.parentElement.closest("script,style")) continue;
  const re = /[^ \t\n\r]+/g;
  for (let m; (m = re.exec(n.data));) {
    let cur = null;
    for (let i = m.index; i < m.index + m[0].length; i++) {
      const r = document.createRange();
      r.setStart(n, i);
      r.setEnd(n, i + 1);
      const b = r.getBoundingClientRect();
      if (b.width === 0 && b.height === 0) continue;
      if (!cur || Math.abs(b.top - cur.top) > 2) {
        cur = {top: b.top, left: b.left, text: ""};
        frags.push(cur);
      }
      cur.left = Math.min(cur.left, b.left);
      cur.text += n.data[i];
    }
  }
}
const tops = frags.map(f => f.top).sort((a, b) => a - b);
const bands = [];
for (const t of tops) if (!bands.length || t >= bands[bands.length - 1] + 16) bands.push(t);
const line = t => { let k = 0; bands.forEach((b, i) => { if (t >= b - 0.5) k = i; }); return k; };
const x0 = document.body.getBoundingClientRect().left;
const out = frags.map(f => line(f.top) + " " + (Math.round((f.left - x0) * 100) / 100) + " " + f.text);
out.push("lines " + bands.length);
document.body.setAttribute("data-result", out.join("|"));
});
</script>'''


def read_corpus(path):
    cases = []
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = line.rstrip('\n')
            if line.startswith('=== '):
                parts = line[4:].split(' ', 2)
                cases.append({'name': parts[0], 'width': parts[1],
                              'style': parts[2] if len(parts) > 2 else '', 'html': ''})
            elif cases:
                cases[-1]['html'] += line + '\n'
    return cases


def page(case, font_url, quirks=False, root_ids=False):
    """The whole page of CASE; with QUIRKS without the DOCTYPE declaration (the
    document is laid out in quirks mode); with ROOT_IDS the root and the body
    carry the ids "html" and "body", so that their boxes are measured too."""
    ids = (' id=html', ' id=body') if root_ids else ('', '')
    return ('%s<html%s><head><meta charset="utf-8"><style>@font-face{font-family:"%s";'
            'src:url(%s) format("truetype")}</style></head><body%s style="margin:0;'
            'font-family:%s;font-size:20px;%s">%s</body></html>\n'
            % ('' if quirks else '<!DOCTYPE html>', ids[0], FAMILY, font_url, ids[1], FAMILY,
               case['style'], case['html'].strip('\n')))


def run_corpus(corpus, outdir, script, view_width=False, quirks=False, root_ids=False,
               base=None):
    """Writes each case of the file CORPUS to OUTDIR as NAME.html, lays the
    cases out in Chromium with SCRIPT (%WIDTH% and %FAMILY% filled in) and prints
    "=== NAME WIDTH" and the script's items per case. The window is 800 by 600
    pixels, or with VIEW_WIDTH as wide as the case says and tall enough for a
    view 600 pixels high (headless Chromium takes 143 pixels of the window's
    height for itself, and makes no window narrower than 500). QUIRKS and
    ROOT_IDS are as for page(). BASE: the URL Chromium resolves relative URLs
    against (its copy of the page is read elsewhere; NAME.html has none)."""
    cases = read_corpus(corpus)
    font_url = 'data:font/ttf;base64,' + base64.b64encode(build_font()).decode('ascii')
    for c in cases:
        c['page'] = page(c, font_url, quirks, root_ids)
        with open(os.path.join(outdir, c['name'] + '.html'), 'w', encoding='utf-8') as f:
            f.write(c['page'])

    def run(c):
        text = chromium.with_script(c['page'], script.replace('%WIDTH%', c['width']).replace('%FAMILY%', FAMILY))
        if base:
            text = text.replace('<head>', '<head><base href="%s">' % base, 1)
        window = '%s,743' % c['width'] if view_width else '800,600'
        return chromium.results(text, window, ['--virtual-time-budget=3000'])

    with ThreadPoolExecutor(max_workers=4) as pool:
        answers = list(pool.map(run, cases))
    out = []
    for c, a in zip(cases, answers):
        out.append('=== %s %s' % (c['name'], c['width']))
        out += a
    chromium.write_lines(out)


def main():
    run_corpus(sys.argv[1], sys.argv[2], SCRIPT)


if __name__ == '__main__':
    main()
