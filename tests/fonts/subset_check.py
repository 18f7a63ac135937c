#!/usr/bin/python3
"""Compares the outlines of a subset font with those of its source, as fontTools reads them.

Usage: subset_check.py SOURCE SUBSET GID...
For every glyph id given, and every component of a composite at any depth, prints
"missing G" when the subset has no outline where the source has one and "differs G"
when the two outlines are not the same; then "kept K of N": the glyphs with an outline
in the subset, of all the glyphs of the source.
"""
import sys

from fontTools.ttLib import TTFont


def glyph_bytes(font, gid):
    table = font["glyf"]
    g = table[font.getGlyphOrder()[gid]]
    if g.numberOfContours == 0:
        return None
    g.expand(table)
    return g.compile(table, recalcBBoxes=False)


def components(font, gid):
    table = font["glyf"]
    g = table[font.getGlyphOrder()[gid]]
    if not g.isComposite():
        return []
    return [font.getGlyphID(c.glyphName) for c in g.components]


def main():
    source, subset = TTFont(sys.argv[1]), TTFont(sys.argv[2])
    todo = [int(a) for a in sys.argv[3:]]
    seen = set()
    out = []
    while todo:
        gid = todo.pop()
        if gid in seen:
            continue
        seen.add(gid)
        theirs, ours = glyph_bytes(source, gid), glyph_bytes(subset, gid)
        if theirs is not None and ours is None:
            out.append("missing %d" % gid)
        elif theirs != ours:
            out.append("differs %d" % gid)
        todo += components(source, gid)
    order = subset.getGlyphOrder()
    kept = sum(1 for n in order if subset["glyf"][n].numberOfContours != 0)
    out.append("kept %d of %d" % (kept, len(source.getGlyphOrder())))
    print("\n".join(out))


main()
