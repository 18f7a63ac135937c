"""Text painting against headless Chromium screenshots, in the font of the test
canvas's metrics (built by chromium_lines.py: every glyph a box from 0.05 to
0.45 em across and from the baseline to 0.7 em up, advancing 0.5 em; the space
0.25 em; ascent 0.75 em, descent 0.25 em).

Usage:
  chromium_text_paint.py CORPUS OUTDIR
      CORPUS: cases, each a line "=== NAME WIDTH [BODY-STYLE]" followed by the
              body's HTML. Writes NAME.html (the page) and NAME.chromium.png
              (Chromium's screenshot of it, WIDTH x 200) to OUTDIR; prints
              "=== NAME WIDTH" per case.
  chromium_text_paint.py --render RECORDS OUT.png WIDTH HEIGHT
      Paints the drawing records of a recording (its dump: "Text" and "Rect"
      lines) with the same glyph boxes onto white and writes the PNG.
"""
import base64
import math
import os
import re
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import chromium_lines  # noqa: E402

HEIGHT = 200


def screenshot(page, path, width):
    with tempfile.TemporaryDirectory() as d:
        src = os.path.join(d, 'page.html')
        with open(src, 'w', encoding='utf-8') as f:
            f.write(page)
        args = ['chromium', '--headless', '--no-sandbox', '--disable-gpu', '--hide-scrollbars',
                '--disable-background-networking', '--force-device-scale-factor=1',
                '--user-data-dir=' + os.path.join(d, 'profile'), '--virtual-time-budget=3000',
                '--window-size=%d,%d' % (width, HEIGHT), '--screenshot=' + path, 'file://' + src]
        subprocess.run(args, capture_output=True, timeout=120)
    if not os.path.exists(path):
        sys.exit('no screenshot from chromium')


def run_corpus(corpus, outdir):
    cases = chromium_lines.read_corpus(corpus)
    font_url = 'data:font/ttf;base64,' + base64.b64encode(chromium_lines.build_font()).decode('ascii')
    for c in cases:
        c['page'] = chromium_lines.page(c, font_url)
        with open(os.path.join(outdir, c['name'] + '.html'), 'w', encoding='utf-8') as f:
            f.write(c['page'])

    def run(c):
        screenshot(c['page'], os.path.join(outdir, c['name'] + '.chromium.png'), int(c['width']))

    with ThreadPoolExecutor(max_workers=4) as pool:
        list(pool.map(run, cases))
    chromium_lines.chromium.write_lines(['=== %s %s' % (c['name'], c['width']) for c in cases])


TEXT = re.compile(r'^Text "(.*)" \(([-\d.]+),([-\d.]+),([-\d.]+),([-\d.]+)\) font "[^"]*" ([\d.]+)'
                  r' color #([0-9a-f]{8})(?: opacity ([\d.]+))?')
RECT = re.compile(r'^Rect ([-\d.]+),([-\d.]+) ([-\d.]+)x([-\d.]+) fill #([0-9a-f]{8})')


def argb(hex8, opacity=1.0):
    v = int(hex8, 16)
    return ((v >> 16) & 255, (v >> 8) & 255, v & 255, ((v >> 24) & 255) / 255.0 * opacity)


def render(records, out, width, height):
    """Paints at 4 x 4 samples a pixel and scales down, so that edges at
    fractions of a pixel blend as a browser's antialiasing does; glyphs stand
    on the baseline rounded to a whole pixel, as browsers snap it."""
    from PIL import Image, ImageDraw
    k = 4
    img = Image.new('RGB', (width * k, height * k), (255, 255, 255))

    def fill(x0, y0, x1, y1, color):
        r, g, b, a = color
        layer = Image.new('RGBA', img.size, (0, 0, 0, 0))
        ImageDraw.Draw(layer).rectangle([round(x0 * k), round(y0 * k), round(x1 * k) - 1,
                                         round(y1 * k) - 1], fill=(r, g, b, int(round(a * 255))))
        img.paste(layer, (0, 0), layer)

    with open(records, encoding='utf-8') as f:
        for line in f:
            m = TEXT.match(line)
            if m:
                text = m.group(1)
                # A right-to-left run is drawn from its end.
                if any('\u0590' <= ch <= '\u05ff' for ch in text):
                    text = text[::-1]
                x, top = float(m.group(2)), float(m.group(3))
                size = float(m.group(6))
                color = argb(m.group(7), float(m.group(8) or 1))
                base = math.floor(top + 0.75 * size + 0.5)
                for ch in text:
                    if ch != ' ':
                        fill(x + 0.05 * size, base - 0.7 * size, x + 0.45 * size, base, color)
                    x += 0.25 * size if ch == ' ' else 0.5 * size
                continue
            m = RECT.match(line)
            if m:
                x, y, w, h = (float(m.group(i)) for i in range(1, 5))
                fill(x, y, x + w, y + h, argb(m.group(5)))
    img.resize((width, height), Image.BOX).save(out)


def main():
    if sys.argv[1] == '--render':
        render(sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5]))
    else:
        run_corpus(sys.argv[1], sys.argv[2])


if __name__ == '__main__':
    main()
