"""Border boxes of the elements with an id on whole pages, as headless
Chromium lays them out with the installed fonts (Arial, Times New Roman and
Courier New are the Liberation fonts through fontconfig, as for the Qt canvas),
in the spelling of `htcli doc-boxes` ("id left top width height" per element,
from the page's top left, in document order).

All pages go to one Chromium: a frame page holds each page (with a script put
before its closing body tag) in a frame as wide as its view and 600 pixels
high, without scroll bars (htcli's view has none); each page, once loaded with
its pictures and fonts, sends its boxes to the frame page. The frames' base is
the pages' folder, so their relative links hold as their author wrote them
(a frame's page is in standards mode, as every one of these pages declares).

Usage: chromium_ordinary_pages.py LIST
  LIST: lines "FILE WIDTH" (files relative to the list's folder; blank lines
        and lines starting with "#" are skipped).
Prints "=== FILE WIDTH", then Chromium's boxes, per page.
"""
import html
import json
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'oracle_py'))
import chromium  # noqa: E402

VIEW_HEIGHT = 600

# Put into each page: waits for the page's pictures and fonts, then posts the
# boxes to the frame page.
PAGE_SCRIPT = r'''<script>
new Promise(r => document.readyState === "complete" ? r() : addEventListener("load", r))
.then(() => document.fonts.ready).then(() => {
const r2 = v => Math.round(v * 100) / 100;
const out = [];
for (const e of document.querySelectorAll("[id]")) {
  const b = e.getBoundingClientRect();
  out.push(e.id.replace(/ /g, "\\x20") + " " + r2(b.left + scrollX) + " " + r2(b.top + scrollY) +
           " " + r2(b.width) + " " + r2(b.height));
}
parent.postMessage({page: %INDEX%, boxes: out}, "*");
});
</script>'''

FRAME_PAGE = r'''<!DOCTYPE html><html><head><meta charset="utf-8"><base href="%BASE%">
<script>
// Listening before the frames come: a frame may answer while the page still loads.
const answers = {};
let left = %COUNT%;
addEventListener("message", m => {
  if (m.data && typeof m.data.page === "number" && !(m.data.page in answers)) {
    answers[m.data.page] = m.data.boxes;
    if (--left === 0) document.body.setAttribute("data-result", JSON.stringify(answers));
  }
});
</script></head>
<body style="margin:0">
%FRAMES%
</body></html>'''


def read_list(path):
    pages = []
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith('#'):
                name, width = line.split()
                pages.append((name, int(width)))
    return pages


def main():
    listing = sys.argv[1]
    folder = os.path.dirname(os.path.abspath(listing))
    pages = read_list(listing)
    with tempfile.TemporaryDirectory() as d:
        # The frames' pages take the frame page's base: the pages' folder, so
        # their relative links hold.
        frames = []
        for i, (name, width) in enumerate(pages):
            with open(os.path.join(folder, name), encoding='utf-8') as f:
                text = chromium.with_script(f.read(), PAGE_SCRIPT.replace('%INDEX%', str(i)))
            frames.append('<iframe srcdoc="%s" style="position:absolute;left:0;top:0;border:0;'
                          'width:%dpx;height:%dpx"></iframe>'
                          % (html.escape(text), width, VIEW_HEIGHT))
        frame_page = os.path.join(d, 'frames.html')
        with open(frame_page, 'w', encoding='utf-8') as f:
            f.write(FRAME_PAGE.replace('%FRAMES%', '\n'.join(frames))
                    .replace('%COUNT%', str(len(pages)))
                    .replace('%BASE%', html.escape('file://' + folder + '/')))
        args = ['chromium', '--headless', '--no-sandbox', '--disable-gpu', '--hide-scrollbars',
                '--disable-background-networking', '--user-data-dir=' + os.path.join(d, 'profile'),
                '--window-size=1100,800', '--virtual-time-budget=20000', '--dump-dom',
                'file://' + frame_page]
        out = subprocess.run(args, capture_output=True, text=True, timeout=300).stdout
    m = re.search(r'data-result="([^"]*)"', out)
    if not m:
        sys.exit('no result from chromium')
    answers = json.loads(html.unescape(m.group(1)))
    lines = []
    for i, (name, width) in enumerate(pages):
        lines.append('=== %s %d' % (name, width))
        lines += answers[str(i)]
    chromium.write_lines(lines)


if __name__ == '__main__':
    main()
