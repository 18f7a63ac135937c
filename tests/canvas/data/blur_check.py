"""Compares htcli blur with Pillow's box blur.

Usage: blur_check.py HTCLI WORKDIR. Our blur runs two cycles of a horizontal and a
vertical box average of 2r + 1 pixels, edge pixels repeated; Pillow's BoxBlur(r)
runs one such cycle, so Pillow is applied twice. Every channel of every pixel must
agree within 1 (the two round their averages differently). Exit 1 on a mismatch.
"""
import os
import random
import subprocess
import sys

from PIL import Image, ImageFilter


def main():
    htcli, work = sys.argv[1:3]
    random.seed(7)
    bad = 0
    for w, h, r in ((64, 48, 1), (64, 48, 3), (101, 37, 8), (40, 40, 19)):
        im = Image.new("RGBA", (w, h))
        im.putdata([tuple(random.randrange(256) for _ in range(4)) for _ in range(w * h)])
        src, dst = os.path.join(work, "in.raw"), os.path.join(work, "out.raw")
        with open(src, "wb") as f:
            f.write(im.tobytes())
        subprocess.run([htcli, "blur", str(w), str(h), str(r), src, dst], check=True)
        ours = Image.frombytes("RGBA", (w, h), open(dst, "rb").read())
        # Pillow limits nothing: keep r within the rectangle as ours does.
        rr = min(r, w // 2 - 1, h // 2 - 1)
        theirs = im.filter(ImageFilter.BoxBlur(rr)).filter(ImageFilter.BoxBlur(rr))
        worst = max(abs(a - b) for pa, pb in zip(ours.getdata(), theirs.getdata())
                    for a, b in zip(pa, pb))
        print(f"{w}x{h} r={r}: largest difference {worst}")
        if worst > 1:
            bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
