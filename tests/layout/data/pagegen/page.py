"""The whole page of a generated body or of a corpus case, the pictures it
names, and the script that reads Chromium's boxes from it.

The page is the one the other Chromium corpora make (chromium_lines.page): the
test metrics font as a data URL, the body in that font at 20 px with the case's
body style after it. The font is declared under the other family names the
generator uses as well, so every family has the test canvas's metrics.
"""
import base64
import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import chromium_lines  # noqa: E402

ALIASES = ['HtSans', 'HtSerif', 'Ht Mono']
_FONT_URL = None


def font_url():
    global _FONT_URL
    if _FONT_URL is None:
        _FONT_URL = ('data:font/ttf;base64,' +
                     base64.b64encode(chromium_lines.build_font()).decode('ascii'))
    return _FONT_URL


def whole_page(width, body_style, body_html):
    """The page of a case as chromium_lines.page writes it, with the aliases."""
    case = {'name': '', 'width': str(width), 'style': body_style, 'html': body_html}
    text = chromium_lines.page(case, font_url())
    faces = ''.join('@font-face{font-family:"%s";src:url(%s) format("truetype")}'
                    % (a, font_url()) for a in ALIASES)
    return text.replace('</style></head>', faces + '</style></head>', 1)


PICTURE = re.compile(r'img/(\d+)-(\d+)\.png')


def write_pictures(text, outdir):
    """Writes the pictures "img/W-H.png" that TEXT names into OUTDIR/img."""
    from PIL import Image
    for w, h in set(PICTURE.findall(text)):
        path = os.path.join(outdir, 'img', '%s-%s.png' % (w, h))
        if not os.path.exists(path):
            os.makedirs(os.path.dirname(path), exist_ok=True)
            Image.new('RGB', (int(w), int(h)), (40, 90, 200)).save(path, 'PNG')


def write_page(outdir, name, width, body_style, body_html):
    """Writes NAME.html (and its pictures) into OUTDIR; its path."""
    text = whole_page(width, body_style, body_html)
    write_pictures(text, outdir)
    path = os.path.join(outdir, name + '.html')
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text)
    return path


# The engine's default presentation where it differs from Chromium's on purpose
# (the list of the layout corpora's README): given to Chromium as the page's first
# style sheet, of no specificity, so that every rule of the page still wins over
# it as over a default. Pages then differ where the layout does, not where the two
# default sheets do; run with --browser-defaults to compare against Chromium's own.
ENGINE_DEFAULTS = (':where(h2){margin:.75em 0}'
                   ':where(h3){margin:.83em 0}'
                   ':where(blockquote){margin:1em 40px 1em 0;padding-left:40px}'
                   ':where(hr){border-style:solid none;border-width:1px 0 .5px;'
                   'border-color:gray silver;margin:8px 0}'
                   ':where(small,sub,sup){font-size:.83em}')
_engine_defaults = True


def use_browser_defaults():
    """Chromium lays the pages out with its own default sheet alone."""
    global _engine_defaults
    _engine_defaults = False


# Once the page has loaded and its fonts are in: "id left top width height" per
# element with an id, from the page's top left, as htcli doc-boxes writes them.
MEASURE = r'''(async () => {
%DEFAULTS%
document.body.offsetWidth;
await Promise.all([...document.fonts].map(f => f.load().catch(() => null)));
await document.fonts.ready;
const r2 = v => Math.round(v * 100) / 100;
const out = [];
for (const e of document.querySelectorAll("[id]")) {
  const b = e.getBoundingClientRect();
  out.push(e.id + " " + r2(b.left + scrollX) + " " + r2(b.top + scrollY) + " " + r2(b.width) +
           " " + r2(b.height));
}
return out.join("\n");
})()'''


def chromium_boxes(tab, path, width):
    """Chromium's boxes of the page file PATH in a view WIDTH wide, as text."""
    tab.set_view(int(width))
    tab.load('file://' + os.path.abspath(path))
    defaults = ''
    if _engine_defaults:
        defaults = ('const d = document.createElement("style"); d.textContent = %s; '
                    'document.head.prepend(d);' % json.dumps(ENGINE_DEFAULTS))
    return tab.evaluate(MEASURE.replace('%DEFAULTS%', defaults))
