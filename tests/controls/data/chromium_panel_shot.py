"""A page as headless Chromium shows it at a device scale, scrolled, for
comparison with what a document panel shows (`htcli panel-shot`).

Usage: chromium_panel_shot.py PAGE OUT.png WIDTH HEIGHT SCALE SCROLLY
  PAGE: the HTML file; WIDTH x HEIGHT: the view in CSS pixels; SCALE: the
  device scale; SCROLLY: the vertical scroll position in CSS pixels.
  OUT.png receives the view: (WIDTH x SCALE) x (HEIGHT x SCALE) pixels.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'oracle_py'))
import chromium  # noqa: E402


def main():
    page, out, width, height, scale, scroll_y = sys.argv[1:7]
    with open(page, encoding='utf-8') as f:
        text = f.read()
    # A window taller than the view: headless Chromium's view is shorter than
    # its window; the picture is cut to the view asked for.
    chromium.screenshot(text, out, '%s,%d' % (width, int(height) + 200), scale=scale,
                        scroll=(0, scroll_y))
    w = round(int(width) * float(scale))
    h = round(int(height) * float(scale))
    subprocess.run(['convert', out, '-crop', '%dx%d+0+0' % (w, h), '+repage', out], check=True)


if __name__ == '__main__':
    main()
