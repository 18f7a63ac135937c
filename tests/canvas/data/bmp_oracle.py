"""Bitmaps of every depth made by ImageMagick decode through our pixel buffer to the
pixels Pillow reads from them.

Usage: bmp_oracle.py HTCLI DIR
16-bit 5-5-5 pixels may differ by one level: we expand v to (v*527+23)>>6, the rounded
v*255/31, where Pillow truncates.
"""
import os
import subprocess
import sys

from PIL import Image

HTCLI, DIR = sys.argv[1], sys.argv[2]
CONVERT = "/usr/bin/convert"
os.makedirs(DIR, exist_ok=True)
SRC = ["-seed", "2", "-size", "41x29", "plasma:fractal", "-fill", "green", "-draw", "point 3,3"]
CASES = {
    "bits1": (["-type", "bilevel"], 0),
    "bits4": (["-colors", "16", "-type", "palette", "-compress", "none"], 0),
    "bits8": (["-colors", "200", "-type", "palette", "-compress", "none"], 0),
    "bits16": (["-define", "bmp:subtype=RGB555"], 1),
    "bits24": (["-type", "truecolor"], 0),
    "bits32": (["-alpha", "set", "-define", "bmp3:alpha=true"], 0),
}
failed = False
for name, (opts, tolerance) in CASES.items():
    bmp = os.path.join(DIR, name + ".bmp")
    png = os.path.join(DIR, name + ".png")
    fmt = [] if name == "bits16" else ["-define", "bmp:format=bmp3"]
    subprocess.run([CONVERT] + SRC + opts + fmt + [bmp], check=True)
    subprocess.run([HTCLI, "dib-to-png", bmp, png], check=True)
    ours = Image.open(png).convert("RGB")
    theirs = Image.open(bmp).convert("RGB")
    if ours.size != theirs.size:
        print(name, "size", ours.size, theirs.size)
        failed = True
        continue
    a, b = ours.tobytes(), theirs.tobytes()
    worst = max(abs(x - y) for x, y in zip(a, b))
    if worst > tolerance:
        k = next(i for i in range(len(a)) if abs(a[i] - b[i]) > tolerance) // 3
        print(name, "pixel", (k % ours.size[0], k // ours.size[0]), "differs by", worst)
        failed = True
sys.exit(1 if failed else 0)
