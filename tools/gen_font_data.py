#!/usr/bin/python3
"""Builds the data resources of the font engine (run by the build, see
src/fonts/data/font_data.cmake; the sources and their licences are listed in
src/fonts/data/SOURCES.md).

Writes into OUTDIR:
  font_data.bin          every resource, one after the other
  font_data_index.inc    the resource names with their offsets and sizes (sorted by
                         name) and a hash of font_data.bin
  font_encoding_tables.inc  the Latin and Symbol encoding tables as constant arrays

Resources:
  ADOBEGLYPH      "name;XXXX" lines (CR LF) from fontTools' copy of the Adobe Glyph List
                  (a name standing for several characters keeps the first)
  DINGBATS        "XX<tab>XXXX" lines from the ZapfDingbats encoding of xfonts-encodings
  PDFDOCENCODING  src/fonts/data/pdfdocencoding.txt as it is
  WINGDINGS       src/fonts/data/wingdings.txt as it is
  UNICODEPOINTS   5-byte records (first, last: 16-bit little-endian; script number) of
                  the Basic Multilingual Plane from Unicode's Scripts.txt
  UNICODEJOIN     3-byte records (code: 16-bit little-endian; joining-type letter) from
                  Unicode's DerivedJoiningType.txt
  GB2312          (CID, code point) pairs of 32-bit little-endian numbers from
                  poppler-data's Adobe-GB1-UCS2
  C<NAME>         each of the predefined CMaps, in the binary form the font engine
                  decodes (see EncodeCMap)

Everything is read in a fixed order and written without time stamps, so the same
inputs give the same bytes.

Usage: gen_font_data.py OUTDIR DATADIR [--cmaps DIR] [--unicode DIR] [--encodings DIR]
"""
import argparse
import gzip
import hashlib
import os
import re
import struct
import sys

# The predefined CMaps the program carries.
CMAP_NAMES = """
78-EUC-H 78-EUC-V 78-H 78-RKSJ-H 78-RKSJ-V 78-V 78MS-RKSJ-H 78MS-RKSJ-V 83PV-RKSJ-H 90MS-RKSJ-H
90MS-RKSJ-V 90MSP-RKSJ-H 90MSP-RKSJ-V 90PV-RKSJ-H 90PV-RKSJ-V ADD-H ADD-RKSJ-H ADD-RKSJ-V ADD-V
ADOBE-CNS1-0 ADOBE-CNS1-1 ADOBE-CNS1-2 ADOBE-CNS1-3 ADOBE-CNS1-4 ADOBE-CNS1-5 ADOBE-CNS1-6
ADOBE-CNS1-UCS2 ADOBE-GB1-0 ADOBE-GB1-1 ADOBE-GB1-2 ADOBE-GB1-3 ADOBE-GB1-4 ADOBE-GB1-5
ADOBE-GB1-UCS2 ADOBE-JAPAN1-0 ADOBE-JAPAN1-1 ADOBE-JAPAN1-2 ADOBE-JAPAN1-3 ADOBE-JAPAN1-4
ADOBE-JAPAN1-5 ADOBE-JAPAN1-6 ADOBE-JAPAN1-UCS2 ADOBE-KOREA1-0 ADOBE-KOREA1-1 ADOBE-KOREA1-2
ADOBE-KOREA1-UCS2 B5-H B5-V B5PC-H B5PC-V CNS-EUC-H CNS-EUC-V CNS1-H CNS1-V CNS2-H CNS2-V
ETEN-B5-H ETEN-B5-V ETENMS-B5-H ETENMS-B5-V ETHK-B5-H ETHK-B5-V EUC-H EUC-V EXT-H EXT-RKSJ-H
EXT-RKSJ-V EXT-V GB-EUC-H GB-H GB-V GBK-EUC-H GBK-EUC-V GBK2K-H GBK2K-V GBKP-EUC-H GBKP-EUC-V
GBPC-EUC-H GBPC-EUC-V GBT-EUC-H GBT-EUC-V GBT-H GBT-V GBTPC-EUC-H GBTPC-EUC-V H HANKAKU HIRAGANA
HKDLA-B5-H HKDLA-B5-V HKDLB-B5-H HKDLB-B5-V HKGCCS-B5-H HKGCCS-B5-V HKM314-B5-H HKM314-B5-V
HKM471-B5-H HKM471-B5-V HKSCS-B5-H HKSCS-B5-V KATAKANA KSC-EUC-H KSC-EUC-V KSC-H KSC-JOHAB-H
KSC-JOHAB-V KSC-V KSCMS-UHC-H KSCMS-UHC-HW-H KSCMS-UHC-HW-V KSCMS-UHC-V KSCPC-EUC-H KSCPC-EUC-V
NWP-H NWP-V RKSJ-H RKSJ-V ROMAN UNICNS-UCS2-H UNICNS-UCS2-V UNICNS-UTF16-H UNICNS-UTF16-V
UNICNS-UTF32-H UNICNS-UTF32-V UNICNS-UTF8-H UNICNS-UTF8-V UNIGB-UCS2-H UNIGB-UCS2-V
UNIGB-UTF16-H UNIGB-UTF16-V UNIGB-UTF32-H UNIGB-UTF32-V UNIGB-UTF8-H UNIGB-UTF8-V UNIJIS-UCS2-H
UNIJIS-UCS2-HW-H UNIJIS-UCS2-HW-V UNIJIS-UCS2-V UNIJIS-UTF16-H UNIJIS-UTF16-V UNIJIS-UTF32-H
UNIJIS-UTF32-V UNIJIS-UTF8-H UNIJIS-UTF8-V UNIJIS2004-UTF16-H UNIJIS2004-UTF16-V
UNIJIS2004-UTF32-H UNIJIS2004-UTF32-V UNIJIS2004-UTF8-H UNIJIS2004-UTF8-V UNIJISPRO-UCS2-HW-V
UNIJISPRO-UCS2-V UNIJISPRO-UTF8-V UNIJISX0213-UTF32-H UNIJISX0213-UTF32-V
UNIJISX02132004-UTF32-H UNIJISX02132004-UTF32-V UNIKS-UCS2-H UNIKS-UCS2-V UNIKS-UTF16-H
UNIKS-UTF16-V UNIKS-UTF32-H UNIKS-UTF32-V UNIKS-UTF8-H UNIKS-UTF8-V V WP-SYMBOL
""".split()

# The scripts of the font engine's script table after Common, in its order: script
# number n is row n + 1.
SCRIPTS = """Latin Cyrillic Greek Armenian Hebrew Arabic Syriac Thaana Devanagari Bengali Gurmukhi
Gujarati Oriya Tamil Telugu Kannada Malayalam Sinhala Thai Lao Tibetan Myanmar Georgian Hangul
Ethiopic Cherokee Canadian_Aboriginal Ogham Runic Khmer Mongolian Hiragana Katakana Bopomofo Han
Yi Tagalog Hanunoo Buhid Tagbanwa Limbu Tai_Le Braille Buginese Coptic New_Tai_Lue Glagolitic
Tifinagh Syloti_Nagri Balinese Phags_Pa Nko Sundanese Lepcha Ol_Chiki Vai Saurashtra Kayah_Li
Rejang Cham Tai_Tham Tai_Viet Samaritan Lisu Bamum Javanese Meetei_Mayek Batak Mandaic""".split()


def fail(msg):
    sys.stderr.write("gen_font_data: %s\n" % msg)
    sys.exit(1)


# ---------------------------------------------------------------------------
# Text CMaps.

TOKEN = re.compile(rb"<[0-9A-Fa-f\s]*>|/[^\s/\[\]<>(){}%]*|\[|\]|[^\s/\[\]<>(){}%]+|\([^)]*\)")


def hexbytes(tok):
    return bytes.fromhex(tok[1:-1].decode().replace(" ", "").replace("\n", ""))


class TextCMap:
    def __init__(self):
        self.parent = None
        self.wmode = 0
        # (kind, items) blocks in file order; kind is one of codespace, notdef,
        # cidchar, cidrange, bfchar, bfrange.
        self.blocks = []


def ParseTextCMap(data):
    data = re.sub(rb"%[^\r\n]*", b"", data)
    toks = TOKEN.findall(data)
    cm = TextCMap()
    i = 0
    n = len(toks)
    while i < n:
        t = toks[i]
        if t == b"usecmap" and i > 0:
            cm.parent = toks[i - 1][1:].decode()
        elif t == b"/WMode" and i + 1 < n:
            cm.wmode = int(toks[i + 1])
        elif t.startswith(b"begin") and t[5:] in (b"codespacerange", b"notdefrange", b"cidchar",
                                                   b"cidrange", b"bfchar", b"bfrange"):
            kind = {b"codespacerange": "codespace", b"notdefrange": "notdef"}.get(t[5:], t[5:].decode())
            end = b"end" + t[5:]
            j = i + 1
            body = []
            while j < n and toks[j] != end:
                body.append(toks[j])
                j += 1
            cm.blocks.append((kind, ParseBlock(kind, body)))
            i = j
        i += 1
    return cm


def ParseBlock(kind, body):
    items = []
    i = 0
    if kind == "codespace":
        for i in range(0, len(body) - 1, 2):
            lo, hi = hexbytes(body[i]), hexbytes(body[i + 1])
            items.append((int.from_bytes(lo, "big"), int.from_bytes(hi, "big"), len(lo)))
    elif kind in ("notdef", "cidrange"):
        for i in range(0, len(body) - 2, 3):
            lo, hi = hexbytes(body[i]), hexbytes(body[i + 1])
            items.append((int.from_bytes(lo, "big"), int.from_bytes(hi, "big"), int(body[i + 2]),
                          len(lo)))
    elif kind == "cidchar":
        for i in range(0, len(body) - 1, 2):
            c = hexbytes(body[i])
            items.append((int.from_bytes(c, "big"), int(body[i + 1]), len(c)))
    elif kind == "bfchar":
        while i + 1 < len(body):
            c = hexbytes(body[i])
            d = body[i + 1]
            i += 2
            if d.startswith(b"<"):
                items.append((int.from_bytes(c, "big"), hexbytes(d)))
    elif kind == "bfrange":
        while i + 2 < len(body):
            lo = int.from_bytes(hexbytes(body[i]), "big")
            hi = int.from_bytes(hexbytes(body[i + 1]), "big")
            d = body[i + 2]
            i += 3
            if d == b"[":
                dsts = []
                while i < len(body) and body[i] != b"]":
                    dsts.append(body[i])
                    i += 1
                i += 1
                # A list of destinations: one character record per code.
                for k, dd in enumerate(dsts):
                    if dd.startswith(b"<") and lo + k <= hi:
                        items.append(("char", lo + k, hexbytes(dd)))
            elif d.startswith(b"<"):
                items.append(("range", lo, hi, hexbytes(d)))
    return items


# ---------------------------------------------------------------------------
# The binary form.


def VarNum(v):
    if v < 0:
        raise ValueError("negative number")
    out = [v & 0x7F]
    v >>= 7
    while v:
        out.append(0x80 | (v & 0x7F))
        v >>= 7
    return bytes(reversed(out))


def SignedNum(v):
    return VarNum(2 * v if v >= 0 else -2 * v - 1)


def Wrapped(d, n):
    """A delta of n-byte values as the signed number nearest zero that gives the same
    value modulo 2^(8n) (the decoder wraps at the field's width)."""
    m = 1 << (8 * n)
    d %= m
    return d - m if d >= m // 2 else d


def Fixed(v, n):
    return v.to_bytes(n, "big")


class Writer:
    """Groups items into records: a record holds consecutive items of one type and
    one data size whose codes ascend."""

    def __init__(self):
        self.out = bytearray()
        self.key = None
        self.items = []
        self.dropped = 0

    def Add(self, rtype, size, first, further, code_lo, code_hi):
        # further(prev) gives the bytes of this item after prev, or None when the
        # item cannot follow prev (codes not ascending).
        if self.key == (rtype, size) and self.items:
            b = further(self.items[-1])
            if b is not None:
                self.items.append((code_lo, code_hi, b, self.items[-1]))
                self._last = (code_lo, code_hi)
                return
        self.Flush()
        self.key = (rtype, size)
        self.items = [(code_lo, code_hi, first, None)]

    def Flush(self):
        if not self.items:
            return
        rtype, size = self.key
        self.out.append((rtype << 5) | (size - 1))
        self.out += VarNum(len(self.items))
        for it in self.items:
            self.out += it[2]
        self.items = []
        self.key = None


def EncodeCMap(cm):
    """The binary form: a header byte (the writing mode), a parent record when the
    CMap names one, then the mapping records in file order."""
    w = Writer()
    w.out.append(cm.wmode & 1)
    if cm.parent:
        name = cm.parent.encode()
        w.out.append(0xE1)
        w.out += VarNum(len(name)) + name
    for kind, items in cm.blocks:
        for it in items:
            if kind == "codespace":
                lo, hi, n = it
                w.Add(0, n, Fixed(lo, n) + VarNum(hi - lo),
                      lambda p, lo=lo, hi=hi: (VarNum(lo - p[1]) + VarNum(hi - lo))
                      if lo >= p[1] else None, lo, hi)
            elif kind == "notdef":
                lo, hi, cid, n = it
                w.Add(1, n, Fixed(lo, n) + VarNum(hi - lo) + VarNum(cid),
                      lambda p, lo=lo, hi=hi, cid=cid: (VarNum(lo - p[1]) + VarNum(hi - lo) +
                                                        VarNum(cid)) if lo >= p[1] else None,
                      lo, hi)
            elif kind == "cidchar":
                code, cid, n = it
                w.Add(2, n, Fixed(code, n) + VarNum(cid),
                      lambda p, code=code, cid=cid: (VarNum(code - p[0] - 1) +
                                                     SignedNum(cid - p[4] - 1))
                      if code > p[0] else None, code, code)
                w.items[-1] = w.items[-1][:3] + (w.items[-1][3], cid)
            elif kind == "cidrange":
                lo, hi, cid, n = it
                w.Add(3, n, Fixed(lo, n) + VarNum(hi - lo) + VarNum(cid),
                      lambda p, lo=lo, hi=hi, cid=cid: (VarNum(lo - p[1] - 1) + VarNum(hi - lo) +
                                                        VarNum(cid)) if lo > p[1] else None,
                      lo, hi)
            elif kind in ("bfchar", "bfrange"):
                if kind == "bfchar":
                    it = ("char",) + it
                if it[0] == "char":
                    code, dst = it[1], it[2]
                    n = len(dst)
                    # Values of up to eight UTF-16 units.
                    if n not in (1, 2, 3, 4, 6, 8, 10, 12, 14, 16) or code > 0xFFFF:
                        w.dropped += 1
                        continue
                    v = int.from_bytes(dst, "big")
                    w.Add(4, n, Fixed(code, 2) + Fixed(v, n),
                          lambda p, code=code, v=v: (VarNum(code - p[0] - 1) +
                                                     SignedNum(Wrapped(v - p[4] - 1, n)))
                          if code > p[0] else None, code, code)
                    w.items[-1] = w.items[-1][:4] + (v,)
                else:
                    lo, hi, dst = it[1], it[2], it[3]
                    n = len(dst)
                    if n < 1 or n > 4 or hi > 0xFFFF:
                        w.dropped += 1
                        continue
                    v = int.from_bytes(dst, "big")
                    w.Add(5, n, Fixed(lo, 2) + VarNum(hi - lo) + Fixed(v, n),
                          lambda p, lo=lo, hi=hi, v=v: (VarNum(lo - p[1] - 1) + VarNum(hi - lo) +
                                                        Fixed(v, n)) if lo > p[1] else None,
                          lo, hi)
    w.Flush()
    return bytes(w.out), w.dropped


# ---------------------------------------------------------------------------


def FindCMaps(root):
    files = {}
    for d in sorted(os.listdir(root)):
        sub = os.path.join(root, d)
        if not os.path.isdir(sub):
            continue
        for f in sorted(os.listdir(sub)):
            files.setdefault(f.upper(), os.path.join(sub, f))
    return files


def CodePoint(dst):
    """The one character a UTF-16BE destination stands for, or None."""
    if len(dst) == 2:
        return int.from_bytes(dst, "big")
    if len(dst) == 4:
        hi, lo = struct.unpack(">HH", dst)
        if 0xD800 <= hi < 0xDC00 and 0xDC00 <= lo < 0xE000:
            return 0x10000 + ((hi - 0xD800) << 10) + (lo - 0xDC00)
    return None


def GB2312(cm):
    pairs = {}
    for kind, items in cm.blocks:
        for it in items:
            if kind == "bfchar":
                cp = CodePoint(it[1])
                if cp is not None:
                    pairs[it[0]] = cp
            elif kind == "bfrange":
                if it[0] == "char":
                    cp = CodePoint(it[2])
                    if cp is not None:
                        pairs[it[1]] = cp
                else:
                    cp = CodePoint(it[3])
                    if cp is not None:
                        for k in range(it[2] - it[1] + 1):
                            pairs[it[1] + k] = cp + k
    return b"".join(struct.pack("<II", c, pairs[c]) for c in sorted(pairs))


def Ranges(path, keep):
    """(first, last, value) from a Unicode data file, for the values keep() accepts."""
    out = []
    for line in open(path, encoding="utf-8"):
        line = line.split("#")[0].strip()
        if not line:
            continue
        cps, val = [x.strip() for x in line.split(";")[:2]]
        a, _, b = cps.partition("..")
        a = int(a, 16)
        b = int(b, 16) if b else a
        if keep(val):
            out.append((a, b, val))
    return sorted(out)


def UnicodePoints(path):
    number = {s: i for i, s in enumerate(SCRIPTS)}
    recs = []
    for a, b, s in Ranges(path, lambda v: v in number):
        if a > 0xFFFF:
            continue
        b = min(b, 0xFFFF)
        if recs and recs[-1][2] == number[s] and recs[-1][1] + 1 == a:
            recs[-1] = (recs[-1][0], b, number[s])
        else:
            recs.append((a, b, number[s]))
    missing = set(SCRIPTS) - {s for _, _, s in Ranges(path, lambda v: v in number)}
    if missing:
        fail("scripts not in %s: %s" % (path, " ".join(sorted(missing))))
    return b"".join(struct.pack("<HHB", *r) for r in recs)


def UnicodeJoin(path):
    out = bytearray()
    for a, b, t in Ranges(path, lambda v: v in "DRLCTU" and len(v) == 1):
        for c in range(a, min(b, 0xFFFE) + 1):
            out += struct.pack("<HB", c, ord(t))
    return bytes(out)


def AdobeGlyph():
    from fontTools import agl
    lines = []
    for name in sorted(agl.LEGACY_AGL2UV):
        v = agl.LEGACY_AGL2UV[name]
        if not isinstance(v, int):
            v = v[0]
        if v <= 0xFFFF:
            lines.append("%s;%04X\r\n" % (name, v))
    return "".join(lines).encode("ascii")


def Dingbats(path):
    text = gzip.open(path, "rt", encoding="ascii").read()
    body = text.split("STARTMAPPING unicode", 1)[1].split("ENDMAPPING", 1)[0]
    lines = []
    for line in body.splitlines():
        f = line.split("#")[0].split()
        if len(f) >= 2 and f[0].startswith("0x"):
            lines.append("%02X\t%04X\r\n" % (int(f[0], 16), int(f[1], 16)))
    return "".join(lines).encode("ascii")


def EncodingTables(datadir):
    out = ["// Generated by tools/gen_font_data.py from src/fonts/data/latin_encodings.txt and",
           "// src/fonts/data/symbol_encoding.txt; do not edit.", "",
           "// glyph name, Unicode value, code in StandardEncoding, MacRomanEncoding,",
           "// WinAnsiEncoding and PDFDocEncoding (0: none)",
           "static const TLatinEncodingRow kLatinEncodingRows[] = {"]
    for line in open(os.path.join(datadir, "latin_encodings.txt"), encoding="ascii"):
        f = line.split()
        if not f or f[0].startswith("#"):
            continue
        out.append('    {u"%s", 0x%s, %s, %s, %s, %s},' % tuple(f))
    out += ["};", "", "// code, Unicode value, glyph name",
            "static const TSymbolEncodingRow kSymbolEncodingRows[] = {"]
    for line in open(os.path.join(datadir, "symbol_encoding.txt"), encoding="ascii"):
        f = line.split()
        if not f or f[0].startswith("#"):
            continue
        out.append('    {%s, 0x%s, u"%s"},' % (f[0], f[2], f[1]))
    out += ["};", ""]
    return "\n".join(out)


def WriteIfChanged(path, data):
    if isinstance(data, str):
        data = data.encode()
    try:
        if open(path, "rb").read() == data:
            # Touch it so the build sees the rule as done.
            os.utime(path)
            return
    except OSError:
        pass
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("outdir")
    ap.add_argument("datadir")
    ap.add_argument("--cmaps", default="/usr/share/poppler/cMap")
    ap.add_argument("--unicode", default="/usr/share/unicode")
    ap.add_argument("--encodings", default="/usr/share/fonts/X11/encodings")
    a = ap.parse_args()

    res = {}
    res["ADOBEGLYPH"] = AdobeGlyph()
    res["DINGBATS"] = Dingbats(os.path.join(a.encodings, "adobe-dingbats.enc.gz"))
    res["PDFDOCENCODING"] = open(os.path.join(a.datadir, "pdfdocencoding.txt"), "rb").read()
    res["WINGDINGS"] = open(os.path.join(a.datadir, "wingdings.txt"), "rb").read()
    res["UNICODEPOINTS"] = UnicodePoints(os.path.join(a.unicode, "Scripts.txt"))
    res["UNICODEJOIN"] = UnicodeJoin(os.path.join(a.unicode, "extracted", "DerivedJoiningType.txt"))
    files = FindCMaps(a.cmaps)
    if "ADOBE-GB1-UCS2" not in files:
        fail("Adobe-GB1-UCS2 not found under %s (Debian package poppler-data)" % a.cmaps)
    res["GB2312"] = GB2312(ParseTextCMap(open(files["ADOBE-GB1-UCS2"], "rb").read()))
    for name in CMAP_NAMES:
        if name not in files:
            fail("CMap %s not found under %s (Debian package poppler-data)" % (name, a.cmaps))
        data, _ = EncodeCMap(ParseTextCMap(open(files[name], "rb").read()))
        res["C" + name] = data

    os.makedirs(a.outdir, exist_ok=True)
    blob = bytearray()
    index = []
    for name in sorted(res):
        index.append((name, len(blob), len(res[name])))
        blob += res[name]
    digest = hashlib.sha256(blob).hexdigest()[:16]
    inc = ["// Generated by tools/gen_font_data.py; do not edit.",
           "#define HT_FONT_DATA_HASH \"%s\"" % digest,
           "static const TFontResourceEntry kFontResourceIndex[] = {"]
    inc += ['    {u"%s", %d, %d},' % e for e in index]
    inc += ["};", ""]
    WriteIfChanged(os.path.join(a.outdir, "font_data.bin"), bytes(blob))
    WriteIfChanged(os.path.join(a.outdir, "font_data_index.inc"), "\n".join(inc))
    WriteIfChanged(os.path.join(a.outdir, "font_encoding_tables.inc"), EncodingTables(a.datadir))


if __name__ == "__main__":
    main()
