"""Judges our CFF and Type 1 conversion with fontTools and Pillow.

points FONT[#N] HTCLI   glyph order (names or CIDs) and each glyph's on-curve points
                        (htcli cff-dump) against fontTools' RecordingPen, rounded; for a
                        Type 1 font the glyphs its Encoding reaches and their hsbw advances
tables OURS ORIGINAL[#N] our converted font: one table per tag, maxp 1.0, no CFF, the
                        original's cmap and advances
render OURS ORIGINAL[#N] TEXT
                        TEXT drawn at 64 px with ours and with the original's outlines
                        turned quadratic by fontTools' cu2qu (a TrueType font too: FreeType
                        hints CFF outlines its own way, so even cu2qu's font differs from
                        the CFF one by more than 1%): at most 1% of the pixels differ by
                        more than 64 levels
Prints "ok" or the differences."""
import subprocess
import sys

from fontTools.pens.recordingPen import RecordingPen
from fontTools.ttLib import TTFont


def split(arg):
    if "#" in arg and arg.rsplit("#", 1)[1].isdigit():
        path, n = arg.rsplit("#", 1)
        return path, int(n)
    return arg, 0


def open_font(arg):
    path, n = split(arg)
    return TTFont(path, fontNumber=n) if path.endswith(".ttc") else TTFont(path)


def contours(recording):
    """On-curve points per contour, rounded; empty contours dropped."""
    out, cur = [], []
    for op, args in recording.value:
        if op == "moveTo":
            if cur:
                out.append(cur)
            cur = [args[0]]
        elif op in ("lineTo", "curveTo", "qCurveTo"):
            cur.append(args[-1])
        elif op in ("closePath", "endPath"):
            if cur:
                out.append(cur)
            cur = []
    if cur:
        out.append(cur)
    return [[(round(x), round(y)) for x, y in c] for c in out]


def ours_dump(htcli, arg):
    text = subprocess.run([htcli, "cff-dump", arg], capture_output=True, text=True, check=True)
    glyphs = []
    for line in text.stdout.splitlines()[1:]:
        words = line.split(" ")
        name, adv, rest = words[1], int(words[2]), " ".join(words[3:])
        if rest.startswith("composite"):
            glyphs.append((name, adv, None))
            continue
        cs = []
        for part in rest.split("|"):
            pts = [tuple(int(v) for v in p.split(",")) for p in part.split()]
            if pts:
                cs.append(pts)
        glyphs.append((name, adv, cs))
    return glyphs


def close(a, b):
    if len(a) != len(b):
        return False
    for ca, cb in zip(a, b):
        if len(ca) != len(cb):
            return False
        for (x1, y1), (x2, y2) in zip(ca, cb):
            if abs(x1 - x2) > 1 or abs(y1 - y2) > 1:
                return False
    return True


def points(arg, htcli):
    path, _ = split(arg)
    ours = ours_dump(htcli, arg)
    problems = []
    if path.endswith(".t1") or path.endswith(".pfb") or path.endswith(".pfa"):
        from fontTools import t1Lib

        font = t1Lib.T1Font(path)
        font.parse()
        cs = font["CharStrings"]
        order = []
        for name in font["Encoding"]:
            if name in cs and name not in order:
                order.append(name)
        theirs = []
        for name in order:
            pen = RecordingPen()
            cs[name].draw(pen)
            theirs.append((name, cs[name].width, contours(pen)))
    else:
        font = open_font(arg)
        gs = font.getGlyphSet()
        hmtx = font["hmtx"]
        cff = font["CFF "].cff
        top = cff[cff.fontNames[0]]
        cid = hasattr(top, "ROS")
        theirs = []
        for name in font.getGlyphOrder():
            pen = RecordingPen()
            gs[name].draw(pen)
            shown = name
            if cid:
                shown = "cid0" if name == ".notdef" else "cid%d" % int(name[3:])
            theirs.append((shown, hmtx[name][0], contours(pen)))
    if len(ours) != len(theirs):
        problems.append("glyph count %d, fontTools %d" % (len(ours), len(theirs)))
    for (n1, a1, c1), (n2, a2, c2) in zip(ours, theirs):
        if n1 != n2:
            problems.append("name %s, fontTools %s" % (n1, n2))
        elif a1 != round(a2):
            problems.append("%s advance %d, fontTools %s" % (n1, a1, a2))
        elif c1 is not None and not close(c1, c2):
            problems.append("%s points %s, fontTools %s" % (n1, c1[:3], c2[:3]))
        if len(problems) > 20:
            break
    print("\n".join(problems) if problems else "ok")


def tables(ours_path, original):
    problems = []
    with open(ours_path, "rb") as f:
        data = f.read()
    n = int.from_bytes(data[4:6], "big")
    tags = [data[12 + 16 * i:16 + 16 * i].decode("latin-1") for i in range(n)]
    if len(set(tags)) != len(tags):
        problems.append("duplicate tags %s" % tags)
    if "CFF " in tags:
        problems.append("CFF table kept")
    ours = TTFont(ours_path)
    theirs = open_font(original)
    if ours["maxp"].tableVersion != 0x00010000:
        problems.append("maxp version %x" % ours["maxp"].tableVersion)
    # By glyph index: our font carries no glyph names (post 3.0).
    def ids(font):
        return {c: font.getGlyphID(n) for c, n in font.getBestCmap().items()}

    if ids(ours) != ids(theirs):
        problems.append("cmap differs")
    h1, h2 = ours["hmtx"].metrics, theirs["hmtx"].metrics
    order1, order2 = ours.getGlyphOrder(), theirs.getGlyphOrder()
    if len(order1) != len(order2):
        problems.append("glyph count %d, original %d" % (len(order1), len(order2)))
    bad = [i for i in range(min(len(order1), len(order2)))
           if h1[order1[i]][0] != h2[order2[i]][0]]
    if bad:
        problems.append("%d advances differ, first glyph %d" % (len(bad), bad[0]))
    print("\n".join(problems) if problems else "ok")


def cu2qu_font(original, out_path, text=None):
    """The original with its CFF outlines turned quadratic by fontTools; with TEXT only
    the glyphs its characters reach keep outlines (the others are left empty, which
    keeps a font of 65,000 glyphs quick)."""
    from fontTools.pens.cu2quPen import Cu2QuPen
    from fontTools.pens.ttGlyphPen import TTGlyphPen
    from fontTools.ttLib import newTable

    font = open_font(original)
    gs = font.getGlyphSet()
    wanted = None
    if text is not None:
        cmap = font.getBestCmap()
        wanted = {".notdef"} | {cmap[ord(c)] for c in text if ord(c) in cmap}
    glyphs = {}
    for name in font.getGlyphOrder():
        pen = TTGlyphPen(None)
        if wanted is None or name in wanted:
            gs[name].draw(Cu2QuPen(pen, 1.0, reverse_direction=True))
        glyphs[name] = pen.glyph()
    del font["CFF "]
    if "VORG" in font:
        del font["VORG"]
    font["glyf"] = newTable("glyf")
    font["glyf"].glyphOrder = font.getGlyphOrder()
    font["glyf"].glyphs = glyphs
    font["loca"] = newTable("loca")
    maxp = font["maxp"]
    maxp.tableVersion = 0x00010000
    for a in ("maxZones", "maxTwilightPoints", "maxStorage", "maxFunctionDefs",
              "maxInstructionDefs", "maxStackElements", "maxSizeOfInstructions",
              "maxComponentElements", "maxPoints", "maxContours", "maxCompositePoints",
              "maxCompositeContours", "maxComponentDepth"):
        setattr(maxp, a, 0)
    maxp.maxZones = 2
    font["head"].glyphDataFormat = 0
    font.sfntVersion = "\0\1\0\0"
    font.save(out_path)


def render(ours_path, original, text):
    import os
    import tempfile

    from PIL import Image, ImageChops, ImageDraw, ImageFont

    folder = tempfile.TemporaryDirectory()
    reference = os.path.join(folder.name, "reference.ttf")
    cu2qu_font(original, reference, text)

    def draw(font):
        img = Image.new("L", (64 * len(text) + 64, 128), 0)
        ImageDraw.Draw(img).text((16, 16), text, font=font, fill=255)
        return img

    a = draw(ImageFont.truetype(ours_path, 64))
    b = draw(ImageFont.truetype(reference, 64))
    hist = ImageChops.difference(a, b).histogram()
    over = sum(hist[65:])
    total = a.size[0] * a.size[1]
    if not any(b.getdata()):
        print("nothing drawn")
    elif over > total * 0.01:
        print("%d of %d pixels differ by more than 64" % (over, total))
    else:
        print("ok")


if __name__ == "__main__":
    mode = sys.argv[1]
    if mode == "points":
        points(sys.argv[2], sys.argv[3])
    elif mode == "tables":
        tables(sys.argv[2], sys.argv[3])
    elif mode == "render":
        render(sys.argv[2], sys.argv[3], sys.argv[4])
