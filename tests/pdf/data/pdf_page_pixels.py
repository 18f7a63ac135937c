# Shows pages of our HTML of a PDF file in headless Chromium and compares each with
# pdftoppm's picture of the same page at 96 dpi through ImageMagick's
# `compare -metric AE -fuzz 15%`. Prints, a line per page, the page index (from 0),
# the share of its pixels that differ and the share of the inked pixels (darker
# than 200 of 255 in either picture) that differ by more than 38 levels once both
# pictures are blurred by a pixel: anti-aliasing and hinting go in the blur, a wrong
# glyph or a lost space stays (text pages: 0.1-0.2 when right, 0.6 with spaces
# drawn as letters).
# Usage: pdf_page_pixels.py OUR_HTML PDF WORK_DIR PAGE...
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', '..', 'oracle_py'))
import chromium  # noqa: E402
from PIL import Image, ImageChops, ImageFilter  # noqa: E402


def ink_off(a_path, b_path):
    a = Image.open(a_path).convert('L').filter(ImageFilter.GaussianBlur(1))
    b = Image.open(b_path).convert('L').filter(ImageFilter.GaussianBlur(1))
    ink = ImageChops.darker(a, b).point(lambda v: 255 if v < 200 else 0)
    off = ImageChops.multiply(ImageChops.difference(a, b).point(lambda v: 255 if v > 38 else 0), ink)
    inked = ink.histogram()[255]
    return off.histogram()[255] / float(inked) if inked else 0.0

page_html, pdf, work = sys.argv[1:4]
pages = [int(p) for p in sys.argv[4:]]
text = open(page_html, encoding='utf-8').read()
for page in pages:
    size = re.search(r'id="pdfpage%d" style="width:(\d+)px;height:(\d+)px' % page, text)
    if not size:
        sys.exit('page %d not in the HTML' % page)
    width, height = int(size.group(1)), int(size.group(2))
    # Only this page, at the window's corner; web fonts get time to load.
    shown = ('<!DOCTYPE html><html><head><meta charset="utf-8"><style>html,body{margin:0;padding:0}'
             '.pdfpage{display:none;margin:0 !important}#pdfpage%d{display:block}</style></head>'
             '<body>%s</body></html>' % (page, text))
    ours = os.path.join(work, 'ours-%d.png' % page)
    chromium.screenshot(shown, ours, '%d,%d' % (width, height),
                        extra_args=['--virtual-time-budget=5000', '--font-render-hinting=none'])
    base = os.path.join(work, 'theirs-%d' % page)
    subprocess.run(['pdftoppm', '-r', '96', '-f', str(page + 1), '-l', str(page + 1), '-singlefile',
                    '-png', pdf, base], check=True)
    theirs = base + '.png'
    # Both at the size of the smaller (pdftoppm rounds the page size its own way).
    dims = subprocess.run(['identify', '-format', '%w %h', theirs], capture_output=True,
                          text=True, check=True).stdout.split()
    w, h = min(width, int(dims[0])), min(height, int(dims[1]))
    crop = ['-crop', '%dx%d+0+0' % (w, h), '+repage', '-alpha', 'off']
    a, b = ours + '.c.png', theirs + '.c.png'
    subprocess.run(['convert', ours] + crop + [a], check=True)
    subprocess.run(['convert', theirs] + crop + [b], check=True)
    r = subprocess.run(['compare', '-metric', 'AE', '-fuzz', '15%', a, b,
                        os.path.join(work, 'diff-%d.png' % page)], capture_output=True, text=True)
    m = re.match(r'\s*([0-9.e+]+)', r.stderr)
    if not m:
        sys.exit('compare: ' + r.stderr)
    print('%d %.6f %.6f' % (page, float(m.group(1)) / float(w * h), ink_off(a, b)))
