"""Colour reduction quality and GIF size beside Pillow, ImageMagick and gifsicle.

Usage:
  gif_quality.py HTCLI DIR psnr      photos reduced to 256 colours with Floyd-Steinberg:
                                     our PSNR within 1 dB of Pillow's FASTOCTREE or better,
                                     and within 2 dB of ImageMagick's -colors 256 -dither FloydSteinberg
  gif_quality.py HTCLI DIR optimize  animations optimised by us beside gifsicle -O2 (prints ratios)
"""
import math
import os
import subprocess
import sys

from PIL import Image

HTCLI, DIR, MODE = sys.argv[1], sys.argv[2], sys.argv[3]
CONVERT = "/usr/bin/convert"
os.makedirs(DIR, exist_ok=True)


def run(args):
    subprocess.run(args, check=True, capture_output=True)


def psnr(a, b):
    x, y = a.convert("RGB").tobytes(), b.convert("RGB").tobytes()
    mse = sum((p - q) ** 2 for p, q in zip(x, y)) / len(x)
    return 99.0 if mse == 0 else 10 * math.log10(255 * 255 / mse)


def photos():
    out = []
    for name, args in (("plasma", ["-seed", "5", "-size", "200x150", "plasma:fractal", "-blur", "0x1"]),
                       ("rose", ["rose:", "-resize", "300%"]),
                       ("gradient", ["-size", "160x120", "gradient:navy-orange", "-swirl", "90",
                                     "-fill", "white", "-draw", "circle 80,60 80,30"])):
        bmp = os.path.join(DIR, name + ".bmp")
        run([CONVERT] + args + ["-type", "truecolor", "-define", "bmp:format=bmp3", bmp])
        out.append((name, bmp))
    return out


def check_psnr():
    failed = False
    for name, bmp in photos():
        src = Image.open(bmp).convert("RGB")
        gif = os.path.join(DIR, name + ".gif")
        run([HTCLI, "dib-to-gif", bmp, gif])
        ours = psnr(src, Image.open(gif))
        pil = psnr(src, src.quantize(256, method=Image.Quantize.FASTOCTREE, dither=Image.Dither.FLOYDSTEINBERG))
        im_gif = os.path.join(DIR, name + "_im.gif")
        run([CONVERT, bmp, "-dither", "FloydSteinberg", "-colors", "256", im_gif])
        magick = psnr(src, Image.open(im_gif))
        print("%s: ours %.2f dB, Pillow %.2f dB, ImageMagick %.2f dB" % (name, ours, pil, magick))
        # Within 1 dB of Pillow's octree; ImageMagick's quantiser searches harder, and
        # on smooth gradients it stays up to 1.5 dB ahead of the octree.
        if ours < pil - 1 or ours < magick - 2:
            failed = True
    return failed


def check_optimize():
    for name, args in (("boxes", ["-size", "80x60", "xc:white", "(", "+clone", "-fill", "red", "-draw",
                                  "rectangle 10,10 30,30", ")", "(", "+clone", "-fill", "blue", "-draw",
                                  "rectangle 40,20 60,40", ")", "(", "+clone", "-fill", "green", "-draw",
                                  "circle 40,30 40,50", ")"]),):
        src = os.path.join(DIR, name + ".gif")
        run([CONVERT, "-delay", "10"] + args + ["-loop", "0", src])
        ours = os.path.join(DIR, name + "_ours.gif")
        run([HTCLI, "gif-optimize", src, ours])
        theirs = os.path.join(DIR, name + "_gifsicle.gif")
        run(["gifsicle", "-O2", src, "-o", theirs])
        a, b, c = os.path.getsize(src), os.path.getsize(ours), os.path.getsize(theirs)
        print("%s: original %d bytes, ours %d, gifsicle -O2 %d, ours/gifsicle %.2f" % (name, a, b, c, b / c))
        # The optimised animation still shows the same frames.
        res = subprocess.run([sys.executable, os.path.join(os.path.dirname(__file__), "gif_oracle.py"), HTCLI,
                              "same-frames", src + "," + ours], capture_output=True, text=True)
        if res.returncode != 0:
            print(res.stdout, res.stderr)
            return True
    return False


sys.exit(1 if {"psnr": check_psnr, "optimize": check_optimize}[MODE]() else 0)
