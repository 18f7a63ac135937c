# Shows the first page of our HTML in headless Chromium and compares it with
# pdftoppm's picture of the PDF's first page at 96 dpi. Prints the share of pixels
# whose colour differs from pdftoppm's by more than 32 levels in a channel.
# Usage: pdf_vector_pixels.py OUR_HTML PDF WORK_DIR
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', '..', 'oracle_py'))
import chromium  # noqa: E402
from PIL import Image  # noqa: E402

page_html, pdf, work = sys.argv[1:4]
page = '1'
text = open(page_html, encoding='utf-8').read()
size = re.search(r'class="part pdfpage"[^>]*style="width:(\d+)px;height:(\d+)px', text)
width, height = size.group(1), size.group(2)
# The page block at the window's corner.
text = ('<!DOCTYPE html><html><head><meta charset="utf-8"><style>html,body{margin:0;padding:0}'
        '.pdfpage{margin:0 !important}</style></head><body>' + text + '</body></html>')
ours = os.path.join(work, 'ours-%s.png' % page)
chromium.screenshot(text, ours, '%s,%s' % (width, height))
base = os.path.join(work, 'theirs-%s' % page)
subprocess.run(['pdftoppm', '-r', '96', '-f', page, '-l', page, '-singlefile', '-png', pdf, base],
               check=True)
a = Image.open(ours).convert('RGB')
b = Image.open(base + '.png').convert('RGB')
w, h = min(a.width, b.width), min(a.height, b.height)
pa, pb = a.load(), b.load()
off = 0
for y in range(h):
    for x in range(w):
        p, q = pa[x, y], pb[x, y]
        if max(abs(p[0] - q[0]), abs(p[1] - q[1]), abs(p[2] - q[2])) > 32:
            off += 1
print('%.6f' % (off / float(w * h)))
