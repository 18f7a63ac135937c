"""Real pages (a goods card, a 58 x 40 mm label) as headless Chromium lays
them out and paints them with the installed fonts (Arial and Times New Roman
are Liberation Sans and Serif through fontconfig, as for the Qt canvas).

Usage:
  chromium_real_pages.py PAGE VIEW_WIDTH WIDTH HEIGHT OUT.png
      Lays PAGE out in a view VIEW_WIDTH pixels wide; prints the border box of
      every element with an id ("id left top width height", as `htcli
      doc-boxes` prints them) and writes the top left WIDTH x HEIGHT pixels of
      Chromium's screenshot to OUT.png.
  chromium_real_pages.py --regions THEIRS.png OURS.png BOXES
      Compares two pictures of one page region by region: for every box of
      BOXES (lines as printed above) that holds no other box of the file, the
      box grown by 2 pixels is looked for in OURS.png at every shift of up to
      3 pixels across and down; prints "id dx dy differing area" for the
      shift with the fewest differing pixels (a pixel differs when its colour
      distance is over 15 %, as ImageMagick's compare -fuzz 15% counts),
      then "page differing" for the pictures unshifted.
"""
import os
import subprocess
import sys

import numpy
from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'oracle_py'))
import chromium  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import chromium_boxes  # noqa: E402

SHIFT = 3
MARGIN = 2


def shoot(page, view_width, width, height, png):
    with open(page, encoding='utf-8') as f:
        text = f.read()
    # A window taller than the view: headless Chromium's view is shorter than
    # its window.
    window = '%s,%d' % (view_width, int(height) + 200)
    # The boxes script of the corpus oracles; the pages use installed fonts.
    script = (chromium_boxes.SCRIPT.replace('%VIEW%', 'false').replace('%WIDTH%', view_width)
              .replace('%FAMILY%', 'Arial'))
    boxes = chromium.results(chromium.with_script(text, script), window,
                             ['--virtual-time-budget=3000'])
    chromium.screenshot(text, png, window)
    subprocess.run(['convert', png, '-crop', '%sx%s+0+0' % (width, height), '+repage', png],
                   check=True)
    chromium.write_lines(boxes)


def pixels(path):
    return numpy.asarray(Image.open(path).convert('RGB'), dtype=numpy.float64) / 255.0


def differing(a, b):
    return int((numpy.sqrt(((a - b) ** 2).mean(axis=2)) > 0.15).sum())


def read_boxes(path):
    boxes = []
    with open(path, encoding='utf-8') as f:
        for line in f:
            p = line.split()
            if len(p) == 5:
                boxes.append((p[0], float(p[1]), float(p[2]), float(p[3]), float(p[4])))
    return boxes


def inside(inner, outer):
    return (inner is not outer and inner[1] >= outer[1] and inner[2] >= outer[2] and
            inner[1] + inner[3] <= outer[1] + outer[3] and inner[2] + inner[4] <= outer[2] + outer[4])


def regions(theirs_path, ours_path, boxes_path):
    theirs, ours = pixels(theirs_path), pixels(ours_path)
    h, w = theirs.shape[:2]
    if ours.shape != theirs.shape:
        sys.exit('the pictures differ in size')
    boxes = read_boxes(boxes_path)
    out = []
    for box in boxes:
        if any(inside(other, box) for other in boxes):
            continue
        name, left, top, bw, bh = box
        x0 = max(SHIFT, int(left) - MARGIN)
        y0 = max(SHIFT, int(top) - MARGIN)
        x1 = min(w - SHIFT, int(left + bw + 0.999) + MARGIN)
        y1 = min(h - SHIFT, int(top + bh + 0.999) + MARGIN)
        if x1 <= x0 or y1 <= y0:
            out.append('%s 0 0 0 0' % name)
            continue
        region = theirs[y0:y1, x0:x1]
        best = None
        for dy in range(-SHIFT, SHIFT + 1):
            for dx in range(-SHIFT, SHIFT + 1):
                n = differing(region, ours[y0 + dy:y1 + dy, x0 + dx:x1 + dx])
                key = (n, abs(dx) + abs(dy))
                if best is None or key < best[0]:
                    best = (key, dx, dy)
        out.append('%s %d %d %d %d' % (name, best[1], best[2], best[0][0], (x1 - x0) * (y1 - y0)))
    out.append('page %d' % differing(theirs, ours))
    chromium.write_lines(out)


def main():
    if sys.argv[1] == '--regions':
        regions(*sys.argv[2:5])
    else:
        shoot(*sys.argv[1:6])


if __name__ == '__main__':
    main()
