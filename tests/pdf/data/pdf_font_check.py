"""Checks the embedded fonts of a PDF against their source files.

Usage: pdf_font_check.py PDF OUTDIR BASEFONT=SOURCE.ttf ...

For every Type0 font whose BaseFont (without a subset tag) is named: the FontFile2 program is written to
OUTDIR/<n>.ttf and must open in fontTools; every glyph the W array lists that has an
outline keeps the source's outline (same coordinates, same components); W equals the
source advances x 1000 / unitsPerEm rounded. Prints one line per font ("ok NAME
GLYPHS"), or "error ..." lines.
"""
import sys

import pikepdf
from fontTools.ttLib import TTFont


def main():
    pdf = pikepdf.open(sys.argv[1])
    outdir = sys.argv[2]
    sources = dict(a.split("=", 1) for a in sys.argv[3:])
    seen = set()
    n = 0
    for page in pdf.pages:
        fonts = page.Resources.get("/Font", {})
        for key in fonts.keys():
            f = fonts[key]
            base = str(f.BaseFont)[1:]
            # A subset's tag ("ABCDEF+") is not part of the family.
            if len(base) > 7 and base[6] == "+" and base[:6].isupper():
                base = base[7:]
            if base in seen:
                continue
            seen.add(base)
            if base not in sources:
                continue
            desc = f.DescendantFonts[0]
            data = desc.FontDescriptor.FontFile2.read_bytes()
            path = "%s/%d.ttf" % (outdir, n)
            n += 1
            with open(path, "wb") as out:
                out.write(data)
            sub = TTFont(path)
            src = TTFont(sources[base])
            upem = src["head"].unitsPerEm
            w = desc.W
            # Runs of a first glyph and its widths.
            listed = []
            for k in range(0, len(w) - 1, 2):
                first = int(w[k])
                listed += [(first + i, int(x)) for i, x in enumerate(w[k + 1])]
            sg = sub.getGlyphOrder()
            og = src.getGlyphOrder()
            glyphs = 0
            for gid, width in listed:
                adv = src["hmtx"][og[gid]][0]
                expect = int(adv * 1000 / upem + 0.5)
                if width != expect:
                    print("error %s W of glyph %d is %d, source %d" % (base, gid, width, expect))
                a = sub["glyf"][sg[gid]]
                if a.numberOfContours == 0:
                    continue
                b = src["glyf"][og[gid]]
                glyphs += 1
                if a.isComposite():
                    # By glyph id: a subset names its glyphs by number.
                    if [sub.getGlyphID(c.glyphName) for c in a.components] != [
                        src.getGlyphID(c.glyphName) for c in b.components
                    ]:
                        print("error %s glyph %d components differ" % (base, gid))
                    continue
                ca = a.getCoordinates(sub["glyf"])[0]
                cb = b.getCoordinates(src["glyf"])[0]
                if list(ca) != list(cb):
                    print("error %s glyph %d outline differs" % (base, gid))
            print("ok %s %d %s" % (base, glyphs, path))


main()
