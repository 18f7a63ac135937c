"""Rasterises SVG path data as written and as htcli svg-path writes it back, and
compares the two renderings with librsvg.

Usage: path_raster_check.py HTCLI PATHS WORKDIR. Every line of PATHS is path data.
Both renderings must agree: at most 0.5 % of the pixels may differ by more than 64
in the alpha channel (anti-aliasing along edges moved by the writer's rounding).
Each generated document must also pass xmllint. Prints the failures; exit 1 when any.
"""
import os
import subprocess
import sys

from PIL import Image, ImageChops

SVG = ('<svg xmlns="http://www.w3.org/2000/svg" width="200" height="160" viewBox="0 0 200 160">'
       '<path fill="black" fill-rule="evenodd" stroke="none" d="{}"/></svg>\n')


def render(path, svg, png):
    with open(svg, "w") as f:
        f.write(SVG.format(path.replace("&", "&amp;").replace('"', "&quot;").replace("<", "&lt;")))
    subprocess.run(["xmllint", "--noout", svg], check=True)
    subprocess.run(["rsvg-convert", "-o", png, svg], check=True)
    return Image.open(png).convert("RGBA").getchannel("A")


def main():
    htcli, paths, work = sys.argv[1:4]
    bad = 0
    for n, line in enumerate(open(paths)):
        d = line.strip()
        if not d:
            continue
        ours = subprocess.run([htcli, "svg-path", d], capture_output=True, text=True, check=True)
        written = ours.stdout.strip()
        a = render(d, os.path.join(work, f"in{n}.svg"), os.path.join(work, f"in{n}.png"))
        b = render(written, os.path.join(work, f"out{n}.svg"), os.path.join(work, f"out{n}.png"))
        diff = ImageChops.difference(a, b)
        off = sum(1 for v in diff.getdata() if v > 64)
        total = a.width * a.height
        if off > total * 0.005 or sum(a.getdata()) == 0:
            print(f"line {n + 1}: {off} pixels differ\n  in:  {d}\n  out: {written}")
            bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
