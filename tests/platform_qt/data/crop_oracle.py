#!/usr/bin/env python3
"""Pictures of the crop oracle, read by Pillow.

make DIR: writes DIR/wide.png and DIR/wide.tif, 40x20, left half blue, right
half red.
read FILE: for each <img> of the saved HTML FILE prints its id, the MIME type
of its data URL, the decoded picture's format and size, the colour of its pixel
(10, 10) and the MD5 of the decoded bytes.
"""
import base64
import hashlib
import html.parser
import io
import sys

from PIL import Image


def make(folder):
    im = Image.new("RGB", (40, 20), (255, 0, 0))
    im.paste((0, 0, 255), (0, 0, 20, 20))
    im.save(folder + "/wide.png", "PNG")
    im.save(folder + "/wide.tif", "TIFF")


class Pictures(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.found = []

    def handle_starttag(self, tag, attrs):
        if tag == "img":
            self.found.append(dict(attrs))


def read(path):
    p = Pictures()
    with open(path, encoding="utf-8-sig") as f:
        p.feed(f.read())
    for a in p.found:
        src = a.get("src", "")
        head, _, payload = src.partition(",")
        if not head.startswith("data:") or not head.endswith(";base64"):
            print(a.get("id"), "not-embedded")
            continue
        data = base64.b64decode("".join(payload.split()))
        im = Image.open(io.BytesIO(data))
        r, g, b = im.convert("RGB").getpixel((10, 10))
        print(a.get("id"), head[5:-7], im.format, "%dx%d" % im.size,
              "%02x%02x%02x" % (r, g, b), hashlib.md5(data).hexdigest())


def md5(path):
    with open(path, "rb") as f:
        print(hashlib.md5(f.read()).hexdigest())


if __name__ == "__main__":
    {"make": make, "read": read, "md5": md5}[sys.argv[1]](sys.argv[2])
