#!/usr/bin/python3
"""The image converter's decoders and encoders against Pillow, on fixtures made by
ImageMagick.

Usage: image_oracle.py HTCLI DIR
Decoded PNG, TIFF and GIF pixels equal Pillow's (RGBA); JPEG within 1 a channel.
PNGs we encode read back in Pillow exactly; JPEGs we encode read back at their size.
Exit 0 on agreement; otherwise the differences are printed."""
import os
import subprocess
import sys

from PIL import Image

HTCLI, D = sys.argv[1], sys.argv[2]
CONVERT = "/usr/bin/convert"


def run(args):
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout


def make():
    os.makedirs(D, exist_ok=True)
    c = lambda *a: run([CONVERT] + list(a))
    c("-seed", "5", "-size", "61x37", "plasma:fractal", "-quality", "90", os.path.join(D, "photo.jpg"))
    c("-size", "30x20", "gradient:gray10-gray90", "-colorspace", "Gray", os.path.join(D, "grey.jpg"))
    c("-size", "33x17", "gradient:red-blue", "-alpha", "set", "-channel", "A", "-fx", "i/w",
      "-depth", "8", os.path.join(D, "alpha.png"))
    # 16 bits a channel: Pillow cuts to 8 bits, we round (at most 1 apart).
    c("-size", "33x17", "gradient:red-blue", "-alpha", "set", "-channel", "A", "-fx", "j/h",
      "-depth", "16", os.path.join(D, "deep.png"))
    c("-size", "19x11", "gradient:green-yellow", "-colors", "7", "PNG8:" + os.path.join(D, "palette.png"))
    c("-size", "25x13", "gradient:white-black", "-colorspace", "Gray", "-depth", "8",
      os.path.join(D, "grey.png"))
    c("-size", "16x16", "xc:none", "-fill", "orange", "-draw", "circle 8,8 8,2", os.path.join(D, "transparent.gif"))
    c("-seed", "2", "-size", "40x30", "plasma:fractal", "-colors", "64", os.path.join(D, "photo.gif"))
    c("-size", "20x10", "xc:red", "-size", "20x10", "gradient:white-blue", "-size", "7x5", "xc:green",
      "-depth", "8", os.path.join(D, "three.tif"))


def pixels(path):
    return Image.open(path).convert("RGBA")


def frames(path):
    im = Image.open(path)
    out = []
    for i in range(getattr(im, "n_frames", 1)):
        im.seek(i)
        out.append(im.convert("RGBA"))
    return out


def compare(mine, theirs, tol, what):
    if mine.size != theirs.size:
        return "%s: size %s, Pillow %s" % (what, mine.size, theirs.size)
    a, b = mine.tobytes(), theirs.tobytes()
    for i in range(len(a)):
        if abs(a[i] - b[i]) > tol:
            p = i // 4
            return "%s: pixel (%d,%d) %s, Pillow %s" % (what, p % mine.size[0], p // mine.size[0],
                                                        tuple(a[4 * p:4 * p + 4]), tuple(b[4 * p:4 * p + 4]))
    return None


def main():
    make()
    errors = []
    for name, tol in (("photo.jpg", 1), ("grey.jpg", 1), ("alpha.png", 0), ("deep.png", 1), ("palette.png", 0),
                      ("grey.png", 0), ("transparent.gif", 0), ("photo.gif", 0)):
        src = os.path.join(D, name)
        out = os.path.join(D, name + ".out.png")
        run([HTCLI, "image-decode", src, out])
        theirs = frames(src)[0]
        mine = pixels(out)
        if name.endswith(".gif"):
            # Transparent GIF pixels: Pillow keeps the palette colour with alpha 0.
            theirs = Image.frombytes("RGBA", theirs.size, bytes(
                v if (i % 4 == 3 or theirs.tobytes()[i - i % 4 + 3]) else 0
                for i, v in enumerate(theirs.tobytes())))
        errors.append(compare(mine, theirs, tol, name))
    tif = os.path.join(D, "three.tif")
    out = os.path.join(D, "three.out.png")
    pages = run([HTCLI, "image-decode", tif, out]).split()
    if pages != ["pages", "3"]:
        errors.append("three.tif: %s" % pages)
    else:
        for i, theirs in enumerate(frames(tif)):
            page = out if i == 0 else os.path.join(D, "three.out-%d.png" % (i + 1))
            errors.append(compare(pixels(page), theirs, 0, "three.tif page %d" % (i + 1)))
    src = os.path.join(D, "alpha.png")
    for ext in ("png", "jpg"):
        out = os.path.join(D, "encoded." + ext)
        run([HTCLI, "image-encode", src, out])
        back = Image.open(out)
        back.load()
        if ext == "png":
            errors.append(compare(back.convert("RGBA"), pixels(src), 0, "encoded.png"))
        elif back.size != (33, 17) or back.format != "JPEG":
            errors.append("encoded.jpg: %s %s" % (back.format, back.size))
    errors = [e for e in errors if e]
    for e in errors:
        print(e)
    return 1 if errors else 0


sys.exit(main())
