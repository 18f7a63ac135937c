#!/usr/bin/python3
"""Prints what fontTools reads from a font, in the text form of htcli's font commands.

Usage: fonttools_dump.py info|cmap|glyphs|records FILE
  info     the tables ("FFTM" dropped), head, hhea, maxp, OS/2, post, name records, hmtx
  cmap     getBestCmap(): "code glyph" for every code mapped to a glyph other than 0
  glyphs   every simple glyph's contour ends and absolute points with the on-curve bit
  records  the cmap encoding records as "platform encoding format offset", file order
  raw      every table as "tag hex-bytes", sorted by tag
  xml FILE NAMES TAG...  ttx's XML of the tables, glyphs named as in the font NAMES
                         (a written font has a version-3 post table without names)
"""
import io
import struct
import sys

from fontTools.misc.fixedTools import floatToFixed
from fontTools.ttLib import TTFont


def info(font):
    out = ["sfnt 0x%08x" % struct.unpack(">I", bytes(font.reader.sfntVersion, "latin-1"))[0]]
    out.append("tables " + " ".join(sorted(t for t in font.reader.keys() if t != "FFTM")))
    if "head" in font:
        h = font["head"]
        vals = [floatToFixed(h.tableVersion, 16), floatToFixed(h.fontRevision, 16)]
        vals += [getattr(h, k) for k in (
            "checkSumAdjustment magicNumber flags unitsPerEm created modified xMin yMin xMax yMax "
            "macStyle lowestRecPPEM fontDirectionHint indexToLocFormat glyphDataFormat").split()]
        # fontTools moves dates that look like Unix times to 1904-based ones: the file's own.
        vals[6:8] = struct.unpack(">QQ", font.reader["head"][20:36])
        out.append("head " + " ".join(str(v) for v in vals))
    if "hhea" in font:
        h = font["hhea"]
        vals = [h.tableVersion] + [getattr(h, k) for k in (
            "ascent descent lineGap advanceWidthMax minLeftSideBearing minRightSideBearing "
            "xMaxExtent caretSlopeRise caretSlopeRun caretOffset reserved0 reserved1 reserved2 "
            "reserved3 metricDataFormat numberOfHMetrics").split()]
        out.append("hhea " + " ".join(str(v) for v in vals))
    if "maxp" in font:
        m = font["maxp"]
        vals = [m.tableVersion, m.numGlyphs]
        if m.tableVersion == 0x00010000:
            vals += [getattr(m, k) for k in (
                "maxPoints maxContours maxCompositePoints maxCompositeContours maxZones "
                "maxTwilightPoints maxStorage maxFunctionDefs maxInstructionDefs maxStackElements "
                "maxSizeOfInstructions maxComponentElements maxComponentDepth").split()]
        out.append("maxp " + " ".join(str(v) for v in vals))
    if "OS/2" in font:
        o = font["OS/2"]
        g = lambda k: getattr(o, k, 0)
        vals = [g(k) for k in (
            "version xAvgCharWidth usWeightClass usWidthClass fsType ySubscriptXSize "
            "ySubscriptYSize ySubscriptXOffset ySubscriptYOffset ySuperscriptXSize "
            "ySuperscriptYSize ySuperscriptXOffset ySuperscriptYOffset yStrikeoutSize "
            "yStrikeoutPosition sFamilyClass").split()]
        p = o.panose
        vals += [getattr(p, k) for k in (
            "bFamilyType bSerifStyle bWeight bProportion bContrast bStrokeVariation bArmStyle "
            "bLetterForm bMidline bXHeight").split()]
        vals += [g(k) for k in "ulUnicodeRange1 ulUnicodeRange2 ulUnicodeRange3 ulUnicodeRange4".split()]
        vals.append(o.achVendID)
        vals += [g(k) for k in (
            "fsSelection usFirstCharIndex usLastCharIndex sTypoAscender sTypoDescender sTypoLineGap "
            "usWinAscent usWinDescent ulCodePageRange1 ulCodePageRange2 sxHeight sCapHeight "
            "usDefaultChar usBreakChar usMaxContext usLowerOpticalPointSize "
            "usUpperOpticalPointSize").split()]
        out.append("OS/2 " + " ".join(str(v) for v in vals))
    if "post" in font:
        p = font["post"]
        vals = [floatToFixed(p.formatType, 16), floatToFixed(p.italicAngle, 16)]
        vals += [getattr(p, k) for k in (
            "underlinePosition underlineThickness isFixedPitch minMemType42 maxMemType42 "
            "minMemType1 maxMemType1").split()]
        out.append("post " + " ".join(str(v) for v in vals))
    if "name" in font:
        for n in font["name"].names:
            out.append("name %d %d %d %d %s" % (n.platformID, n.platEncID, n.langID, n.nameID,
                                                n.toBytes().hex()))
    if "hmtx" in font:
        metrics = font["hmtx"].metrics
        out.append("hmtx " + " ".join("%d,%d" % metrics[g] for g in font.getGlyphOrder()))
    return out


def cmap(font):
    best = font.getBestCmap() or {}
    out = []
    for code in sorted(best):
        gid = font.getGlyphID(best[code])
        if gid:
            out.append("%d %d" % (code, gid))
    return out


def glyphs(font):
    out = []
    glyf = font["glyf"]
    for gid, name in enumerate(font.getGlyphOrder()):
        g = glyf[name]
        if g.numberOfContours <= 0:
            continue
        pts = " ".join("%d,%d,%d" % (x, y, f & 1) for (x, y), f in zip(g.coordinates, g.flags))
        out.append("glyph %d ends %s points %s" % (
            gid, ",".join(str(e) for e in g.endPtsOfContours), pts))
    return out


def records(font):
    raw = font.reader["cmap"]
    n = struct.unpack(">H", raw[2:4])[0]
    out = []
    for i in range(n):
        pid, eid, off = struct.unpack(">HHI", raw[4 + 8 * i:12 + 8 * i])
        fmt = struct.unpack(">H", raw[off:off + 2])[0]
        out.append("%d %d %d %d" % (pid, eid, fmt, off))
    return out


def raw(font):
    return ["%s %s" % (tag, font.reader[tag].hex()) for tag in sorted(font.reader.keys())]


def xml(path, names, tags):
    font = TTFont(path)
    font.setGlyphOrder(TTFont(names).getGlyphOrder())
    buf = io.BytesIO()
    font.saveXML(buf, tables=tags)
    return buf.getvalue().decode("utf-8").splitlines()[1:]  # past the version line


def main():
    mode, path = sys.argv[1], sys.argv[2]
    if mode == "xml":
        sys.stdout.write("".join(line + "\n" for line in xml(path, sys.argv[3], sys.argv[4:])))
        return
    font = TTFont(path)
    lines = {"info": info, "cmap": cmap, "glyphs": glyphs, "records": records, "raw": raw}[mode](font)
    sys.stdout.write("".join(line + "\n" for line in lines))


if __name__ == "__main__":
    main()
