"""Nearest-neighbour resizing of pixel buffers beside Pillow's NEAREST resize.

Usage: resize_oracle.py HTCLI DIR
Integer enlargements of 8-bit buffers agree pixel for pixel. Otherwise the two rules pick source
pixels differently (we take x*W div NewW, and for 32-bit buffers Round(x*W/NewW);
Pillow takes the pixel under the centre), so every pixel we write must be a source
pixel at most one column and one row away from the one Pillow picks.
"""
import os
import subprocess
import sys

from PIL import Image

HTCLI, DIR = sys.argv[1], sys.argv[2]
os.makedirs(DIR, exist_ok=True)
bmp = os.path.join(DIR, "src.bmp")
subprocess.run(["/usr/bin/convert", "-seed", "4", "-size", "13x9", "plasma:fractal", "-type", "truecolor",
                "-define", "bmp:format=bmp3", bmp], check=True)
grey_bmp = os.path.join(DIR, "grey.bmp")
subprocess.run(["/usr/bin/convert", "-seed", "4", "-size", "13x9", "plasma:fractal", "-colorspace", "gray",
                "-type", "palette", "-compress", "none", "-define", "bmp:format=bmp3", grey_bmp], check=True)
failed = False
for path, mode in ((bmp, ""), (grey_bmp, "grey")):
    src = Image.open(path).convert("RGB")
    w, h = src.size
    for nw, nh in ((26, 18), (39, 27), (13, 9), (20, 7), (6, 4), (31, 30)):
        out = os.path.join(DIR, "o.png")
        subprocess.run([HTCLI, "bitmap-resize", path, out, str(nw), str(nh)] + ([mode] if mode else []), check=True)
        ours = Image.open(out).convert("RGB")
        if mode:
            src_c = Image.merge("RGB", [src.split()[0]] * 3)
        else:
            src_c = src
        pil = src_c.resize((nw, nh), Image.NEAREST)
        # 8-bit buffers take x*W div NewW, which is Pillow's pick on integer enlargements;
        # 32-bit buffers round x*W/NewW half to even and may stand one pixel off.
        exact = mode == "grey" and nw % w == 0 and nh % h == 0
        for y in range(nh):
            for x in range(nw):
                o = ours.getpixel((x, y))
                if exact:
                    ok = o == pil.getpixel((x, y))
                else:
                    px, py = min(int((x + 0.5) * w / nw), w - 1), min(int((y + 0.5) * h / nh), h - 1)
                    ok = any(o == src_c.getpixel((sx, sy))
                             for sx in range(max(px - 1, 0), min(px + 2, w))
                             for sy in range(max(py - 1, 0), min(py + 2, h)))
                if not ok:
                    print("%s %dx%d pixel (%d,%d): ours %s, Pillow %s" % (mode or "rgb", nw, nh, x, y, o,
                                                                         pil.getpixel((x, y))))
                    failed = True
                    break
            if failed:
                break
sys.exit(1 if failed else 0)
