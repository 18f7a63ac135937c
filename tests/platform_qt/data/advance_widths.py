"""Prints the advance width of each character of TEXT in the font file at SIZE
pixels, from the font's own tables: python3 advance_widths.py FONT SIZE TEXT"""
import sys

from fontTools.ttLib import TTFont

font = TTFont(sys.argv[1])
size = float(sys.argv[2])
cmap = font.getBestCmap()
upem = font["head"].unitsPerEm
hmtx = font["hmtx"]
for ch in sys.argv[3]:
    glyph = cmap[ord(ch)]
    print(f"{hmtx[glyph][0] * size / upem:.6f}")
