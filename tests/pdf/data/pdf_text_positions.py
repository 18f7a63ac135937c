# Judges the text elements of our SVG pages by pdftotext -bbox: the first word of
# each element (up to a blank, a zero-width space or a shift of more than a sixth of
# the font size) must be a word pdftotext finds with the same text, its left edge
# within 2 px of the element's start and the element's baseline inside the word's
# box. Prints "matched compared" and the first misses.
# An element may start inside a pdftotext word (a word going on in another font):
# then its first word must lie inside that word, at its place. Fonts named in
# SKIP (comma-separated families) show their codes, not text, and are passed over.
# Usage: pdf_text_positions.py OUR_HTML PDF [SKIP]
import html
import re
import subprocess
import sys

LIGATURES = {"\ufb00": "ff", "\ufb01": "fi", "\ufb02": "fl", "\ufb03": "ffi", "\ufb04": "ffl"}
PX = 96.0 / 72.0


def norm(t):
    for a, b in LIGATURES.items():
        t = t.replace(a, b)
    return t


ours = open(sys.argv[1], encoding="utf-8").read()
sizes = {m.group(1): float(m.group(2))
         for m in re.finditer(r"\.(\w+)\{font-size:([\d.]+)px", ours)}
families = {m.group(1): m.group(2)
            for m in re.finditer(r"\.(\w+)\{font-size:[\d.]+px;font-family:'([^']*)'", ours)}
skip = set(sys.argv[3].split(",")) if len(sys.argv) > 3 and sys.argv[3] else set()
pages = ours.split('<div class="part pdfpage"')[1:]
bbox = subprocess.run(["pdftotext", "-bbox", sys.argv[2], "-"], capture_output=True,
                      check=True).stdout.decode("utf-8", "replace")
their_pages = []
for p in bbox.split("<page ")[1:]:
    words = []
    for m in re.finditer(r'<word xMin="([\d.-]+)" yMin="([\d.-]+)" xMax="([\d.-]+)" '
                         r'yMax="([\d.-]+)">([^<]*)</word>', p):
        words.append((float(m.group(1)) * PX, float(m.group(2)) * PX, float(m.group(3)) * PX,
                      float(m.group(4)) * PX, norm(html.unescape(m.group(5)))))
    their_pages.append(words)

matched = compared = 0
misses = []
for n, page in enumerate(pages):
    words = their_pages[n] if n < len(their_pages) else []
    for m in re.finditer(r"<text ([^>]*)>([^<]*)", page):
        attrs, text = m.group(1), html.unescape(m.group(2))
        if "transform" in attrs:
            continue
        cls = re.search(r'class="(\w+)"', attrs)
        y = re.search(r' y="([\d.-]+)"', attrs)
        dx = re.search(r'dx="([^"]*)"', attrs)
        x0 = re.search(r' x="([\d.-]+)"', attrs)
        if not cls or not y or cls.group(1) not in sizes or families.get(cls.group(1)) in skip:
            continue
        shifts = [float(v) for v in dx.group(1).split()] if dx else []
        x = (float(x0.group(1)) if x0 else 0) + (shifts[0] if shifts else 0)
        fs = sizes[cls.group(1)]
        first = ""
        for k, ch in enumerate(text):
            if k > 0 and k < len(shifts) and shifts[k] > fs / 6:
                break
            if ch.isspace() or ch == "\u200b":
                if first:
                    break
                continue
            first += ch
        first = norm(first)
        if not first:
            continue
        compared += 1
        base = float(y.group(1))
        def inside(w):
            if not (w[1] - 0.5 <= base <= w[3] + 0.5):
                return False
            if abs(w[0] - x) <= 2:
                return w[4].startswith(first)
            return w[0] < x <= w[2] and first in w[4][1:]
        hit = any(inside(w) for w in words)
        if hit:
            matched += 1
        elif len(misses) < 10:
            near = [w for w in words if w[4] == first]
            misses.append("page %d %r x=%.1f y=%.1f near=%s" % (
                n + 1, first, x, base, ["%.1f,%.1f-%.1f" % (w[0], w[1], w[3]) for w in near[:3]]))
print(matched, compared)
for m in misses:
    print(m)
