"""With "make FILE": writes an 8-bit palette BMP of 7 x 5 pixels (every pixel its
own palette entry). With "pixels FILE": prints the picture's mode, its size and
the SHA-256 of its pixels as RGB, as Pillow reads them."""
import hashlib
import sys

from PIL import Image


def main():
    what, path = sys.argv[1], sys.argv[2]
    if what == "make":
        img = Image.new("P", (7, 5))
        img.putpalette([(i * 37 + c * 91) % 256 for i in range(256) for c in range(3)])
        img.putdata([(i * 11) % 256 for i in range(35)])
        img.save(path, "BMP")
        return
    img = Image.open(path)
    rgb = img.convert("RGB")
    print(img.mode, img.size[0], img.size[1], hashlib.sha256(rgb.tobytes()).hexdigest())


if __name__ == "__main__":
    main()
