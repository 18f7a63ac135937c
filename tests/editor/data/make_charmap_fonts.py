"""Writes the two fonts of the symbol picker tests: "Charmap Test 21" covers 21
printable code points (A to U), the space, the control code U+0007 and U+1F600
(beyond the grid's range); "Charmap Test 22" covers A to V. Every glyph is a box.
Run once with fontTools; the fonts are kept beside this script.
"""
import os

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen


def box():
    pen = TTGlyphPen(None)
    pen.moveTo((100, 0))
    pen.lineTo((100, 700))
    pen.lineTo((500, 700))
    pen.lineTo((500, 0))
    pen.closePath()
    return pen.glyph()


def build(family, codes, path):
    names = ['.notdef'] + ['u%04X' % c for c in codes]
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(names)
    fb.setupCharacterMap({c: 'u%04X' % c for c in codes})
    glyphs = {n: box() for n in names}
    glyphs['u0020'] = TTGlyphPen(None).glyph() if 0x20 in codes else None
    glyphs = {n: g for n, g in glyphs.items() if g is not None}
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({n: (600, 100) for n in names})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({'familyName': family, 'styleName': 'Regular'})
    fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200)
    fb.setupPost()
    fb.save(path)


here = os.path.dirname(os.path.abspath(__file__))
build('Charmap Test 21', [0x07, 0x20] + list(range(0x41, 0x56)) + [0x1F600],
      os.path.join(here, 'charmap21.ttf'))
build('Charmap Test 22', list(range(0x41, 0x57)), os.path.join(here, 'charmap22.ttf'))
