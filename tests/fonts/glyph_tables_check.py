#!/usr/bin/python3
"""The font engine's glyph names, encodings, Unicode tables and CMaps against outside
sources, through htcli:

  names HTCLI      every Adobe Glyph List name and generated uniXXXX / uXXXXX names
                   against fontTools.agl.toUnicode
  encodings HTCLI  StandardEncoding and MacRomanEncoding glyph names against
                   fontTools.encodings, WinAnsiEncoding values against Python's cp1252,
                   PDFDocEncoding (the table and the map) against pikepdf's pdfdoc codec
  scripts HTCLI    the script row and joining type of every BMP code point against
                   Scripts.txt and DerivedJoiningType.txt of unicode-data
  cmaps HTCLI      every predefined CMap (parents merged) against poppler-data's text
                   CMaps read by the parser below
  pdfjs HTCLI DIR  the binary CMaps of npm pdfjs-dist (installed into DIR) decoded by
                   htcli against the same text CMaps' own mappings

Every difference must fall into a class the engine intends; each class is listed
with its count and examples. Exit status 1 on any other difference.
"""
import collections
import os
import subprocess
import sys

CMAP_ROOT = "/usr/share/poppler/cMap"
UNICODE = "/usr/share/unicode"


class Report:
    def __init__(self):
        self.known = collections.OrderedDict()
        self.bad = []

    def Known(self, cls, example):
        self.known.setdefault(cls, []).append(example)

    def Bad(self, what):
        self.bad.append(what)

    def Finish(self, checked):
        print("checked %d" % checked)
        for cls, ex in self.known.items():
            print("difference (intended): %s: %d, e.g. %s" % (cls, len(ex), ", ".join(map(str, ex[:6]))))
        for b in self.bad[:40]:
            print("UNEXPECTED: %s" % b)
        if self.bad:
            print("%d unexpected differences" % len(self.bad))
            sys.exit(1)


def Run(htcli, args):
    p = subprocess.run([htcli] + args, capture_output=True)
    if p.returncode != 0:
        sys.exit("htcli %s ... failed (%d): %s" % (args[0], p.returncode, p.stderr.decode()[:500]))
    return p.stdout.decode("utf-8")


# ---------------------------------------------------------------------------


def Unquote(s):
    return s[1:-1].encode("ascii").decode("unicode_escape").encode("utf-16", "surrogatepass").decode(
        "utf-16", "surrogatepass")


def Names(htcli):
    from fontTools import agl
    names = sorted(agl.LEGACY_AGL2UV)
    names += ["uni%04X" % v for v in range(0x10000)]
    names += ["uni%04X%04X" % (v, 0x41 + v % 26) for v in range(0x20, 0x10000, 251)]
    names += ["u%04X" % v for v in range(0, 0x10000, 7)]
    names += ["u%05X" % v for v in range(0x10000, 0x110000, 509)]
    names += ["u%06X" % v for v in range(0x100000, 0x110000, 4093)]
    names += ["Char%02X" % v for v in range(0x20, 0x100)]
    rep = Report()
    ours = {}
    for i in range(0, len(names), 4000):
        for line in Run(htcli, ["glyph-name"] + names[i:i + 4000]).split("\n"):
            if line:
                name, code, text, tocode = line.split("\t")
                t = Unquote(text)
                ours[name] = t if t else chr(int(code))
    for name in names:
        mine = ours[name]
        theirs = agl.toUnicode(name)
        mine_cp = mine.encode("utf-16", "surrogatepass").decode("utf-16", "surrogatepass")
        if mine_cp == theirs or (mine_cp == "\0" and theirs == ""):
            continue
        v = agl.LEGACY_AGL2UV.get(name)
        if name.startswith("Char"):
            rep.Known("\"Char\" and two hex digits: the code (fontTools: none)", name)
        elif isinstance(v, (tuple, list)) and mine_cp == chr(v[0]):
            rep.Known("an AGL name of several characters keeps the first", name)
        elif name.startswith("u") and not name.startswith("uni") and not name[1].isdigit():
            rep.Known("\"u\" then a hex letter is no code point name (fontTools: the code point)", name)
        elif (name.startswith("uni") and theirs == "" and
              any(0xD800 <= int(name[k:k + 4], 16) < 0xE000 for k in range(3, len(name), 4))):
            rep.Known("\"uni\" groups of surrogates give those units (fontTools: none)", name)
        elif (name.startswith("u") and not name.startswith("uni") and theirs == "" and
              0xD800 <= int(name[1:], 16) < 0xE000):
            rep.Known("\"u\" surrogate code points give that unit (fontTools: none)", name)
        else:
            rep.Bad("%s: ours %r, fontTools %r" % (name, mine, theirs))
    rep.Finish(len(names))


# ---------------------------------------------------------------------------


def Records(text):
    """code -> (value, name) of htcli's record lines."""
    out = {}
    for line in text.split("\n"):
        f = line.split()
        if len(f) < 3 or f[0] in ("codespacebytes", "records"):
            continue
        lo, hi, base = int(f[0], 16), int(f[1], 16), int(f[2], 16)
        for c in range(lo, hi + 1):
            out[c] = (base + c - lo, f[3] if len(f) > 3 else "")
    return out


def Encodings(htcli):
    from fontTools.encodings.StandardEncoding import StandardEncoding
    from fontTools.encodings.MacRoman import MacRoman
    rep = Report()
    n = 0
    std = Records(Run(htcli, ["pdf-encoding", "Standard"]))
    for code in range(256):
        n += 1
        theirs = StandardEncoding[code]
        mine = std.get(code, (0, ".notdef"))[1]
        if mine != theirs:
            rep.Bad("StandardEncoding %d: ours %s, fontTools %s" % (code, mine, theirs))
    mac = Records(Run(htcli, ["pdf-encoding", "MacRoman"]))
    for code in range(256):
        n += 1
        theirs = MacRoman[code]
        mine = mac.get(code, (0, ".notdef"))[1]
        if mine == theirs:
            continue
        if mine == ".notdef" and code < 32:
            rep.Known("names fontTools gives the control codes of MacRoman", "%d %s" % (code, theirs))
        elif mine == ".notdef":
            rep.Known("MacRoman glyphs outside the Latin character set (math, apple, nbspace)",
                      "%d %s" % (code, theirs))
        else:
            rep.Bad("MacRomanEncoding %d: ours %s, fontTools %s" % (code, mine, theirs))
    win = Records(Run(htcli, ["pdf-encoding", "WinAnsi"]))
    for code in range(256):
        n += 1
        try:
            theirs = ord(bytes([code]).decode("cp1252"))
        except UnicodeDecodeError:
            theirs = None
        mine = win.get(code, (None, ""))[0]
        if mine == theirs:
            continue
        if code < 32 and mine is None:
            rep.Known("WinAnsi control codes have no glyph", code)
        elif code == 173 and mine is None:
            rep.Known("WinAnsi 173, the second code of hyphen, has no row", code)
        elif 127 <= code <= 160 and mine == 8226:
            rep.Known("unused codes 127 to 160 show a bullet (cp1252: %s)" %
                      ("undefined" if theirs is None else "defined"), code)
        else:
            rep.Bad("WinAnsiEncoding %d: ours %s, cp1252 %s" % (code, mine, theirs))
    try:
        import pikepdf.codec  # noqa: F401 (registers "pdfdoc")
        for which in ("PDFDoc", "PDFDocMap"):
            m = Records(Run(htcli, ["pdf-encoding", which]))
            for code in range(256):
                n += 1
                try:
                    theirs = ord(bytes([code]).decode("pdfdoc"))
                except UnicodeDecodeError:
                    theirs = None
                mine = m.get(code, (None, ""))[0]
                if mine == theirs:
                    continue
                if mine is None and (code < 0x18 or code in (0x7F, 0x9F, 0xAD)):
                    rep.Known("%s: codes PDFDocEncoding leaves undefined (pikepdf: %s)" %
                              (which, "the same code" if theirs == code else theirs), code)
                elif which == "PDFDoc" and mine is None and code in (9, 10, 13):
                    rep.Known("PDFDoc: tab, line feed and return are not in the Latin table", code)
                else:
                    rep.Bad("%s %d: ours %s, pikepdf %s" % (which, code, mine, theirs))
    except ImportError:
        print("pikepdf missing: PDFDocEncoding not checked")
    rep.Finish(n)


# ---------------------------------------------------------------------------


def UnicodeRanges(path):
    for line in open(path, encoding="utf-8"):
        line = line.split("#")[0].strip()
        if not line:
            continue
        cps, val = [x.strip() for x in line.split(";")[:2]]
        a, _, b = cps.partition("..")
        yield int(a, 16), int(b or a, 16), val


def Scripts(htcli):
    script = {}
    for a, b, s in UnicodeRanges(os.path.join(UNICODE, "Scripts.txt")):
        for c in range(a, min(b, 0xFFFF) + 1):
            script[c] = s
    join = {}
    for a, b, t in UnicodeRanges(os.path.join(UNICODE, "extracted", "DerivedJoiningType.txt")):
        for c in range(a, min(b, 0xFFFE) + 1):
            join[c] = t
    rep = Report()
    rows = Run(htcli, ["unicode-script", "--all"]).split("\n")
    names = set()
    n = 0
    for line in rows:
        if not line:
            continue
        f = line.split()
        f[5] = f[-1]  # a tag may hold spaces
        c = int(f[0][2:], 16)
        names.add(f[2])
        n += 1
        theirs = script.get(c, "Common")
        if f[2] != theirs:
            if f[2] == "Common":
                rep.Known("scripts outside the 70 of the table are Common", "U+%04X %s" % (c, theirs))
            else:
                rep.Bad("U+%04X script ours %s, Scripts.txt %s" % (c, f[2], theirs))
        tj = join.get(c, "-")
        if f[5] != tj:
            rep.Bad("U+%04X joining ours %s, DerivedJoiningType.txt %s" % (c, f[5], tj))
    if n != 0x10000:
        rep.Bad("%d code points listed" % n)
    rep.Finish(n)


# ---------------------------------------------------------------------------
# An independent reader of Adobe's text CMaps: a PostScript-ish token stream walked
# by a small state machine, giving code -> value dictionaries.


def Tokens(data):
    i, n = 0, len(data)
    while i < n:
        ch = data[i]
        if ch in b" \t\r\n\f":
            i += 1
        elif ch == ord("%"):
            while i < n and data[i] not in b"\r\n":
                i += 1
        elif ch == ord("<"):
            j = data.index(b">", i)
            yield ("hex", bytes.fromhex(data[i + 1:j].decode()))
            i = j + 1
        elif ch == ord("("):
            j = data.index(b")", i)
            i = j + 1
        elif ch in b"[]":
            yield (chr(ch), None)
            i += 1
        else:
            j = i + 1
            while j < n and data[j] not in b" \t\r\n\f%<>[]()/":
                j += 1
            if ch == ord("/") and j == i + 1:
                j += 1
                while j < n and data[j] not in b" \t\r\n\f%<>[]()/":
                    j += 1
            word = data[i:j].decode("latin-1")
            if word.startswith("/"):
                yield ("name", word[1:])
            elif word.lstrip("-").isdigit():
                yield ("int", int(word))
            else:
                yield ("op", word)
            i = j


class OracleCMap:
    def __init__(self, path):
        self.parent = None
        self.map = {}        # code -> CID or Unicode code point
        self.notdef = []     # not-defined ranges: (first, last, CID)
        self.long = 0        # destinations of more than two UTF-16 units
        self.wide = False    # a code space range reaching 256 or more
        stack = []
        mode = None
        for kind, val in Tokens(open(path, "rb").read()):
            if kind == "op":
                if val == "usecmap":
                    self.parent = stack[-1][1]
                elif val.startswith("begin") and val != "begin" and val != "begincmap":
                    mode = val[5:]
                    stack = []
                    continue
                elif val.startswith("end") and mode and val == "end" + mode:
                    self.Block(mode, stack)
                    mode = None
                stack = [] if mode is None else stack
                continue
            if kind == "name" and mode is None:
                stack = [(kind, val)]
                continue
            stack.append((kind, val))

    def Dest(self, b):
        if len(b) == 2:
            return int.from_bytes(b, "big")
        if len(b) == 4:
            hi, lo = int.from_bytes(b[:2], "big"), int.from_bytes(b[2:], "big")
            if 0xD800 <= hi < 0xDC00 and 0xDC00 <= lo < 0xE000:
                return 0x10000 + (hi - 0xD800) * 1024 + (lo - 0xDC00)
            return (hi, lo)  # two characters
        if len(b) == 1:
            return b[0]
        if len(b) in (6, 8, 10, 12, 14, 16):
            return tuple(int.from_bytes(b[k:k + 2], "big") for k in range(0, len(b), 2))
        self.long += 1
        return None

    def Block(self, mode, items):
        i = 0
        if mode == "codespacerange":
            for k in range(0, len(items) - 1, 2):
                if int.from_bytes(items[k + 1][1], "big") >= 256:
                    self.wide = True
        elif mode == "cidrange":
            for k in range(0, len(items) - 2, 3):
                lo = int.from_bytes(items[k][1], "big")
                hi = int.from_bytes(items[k + 1][1], "big")
                for c in range(lo, hi + 1):
                    self.map[c] = items[k + 2][1] + c - lo
        elif mode == "notdefrange":
            for k in range(0, len(items) - 2, 3):
                lo = int.from_bytes(items[k][1], "big")
                hi = int.from_bytes(items[k + 1][1], "big")
                self.notdef.append((lo, hi, items[k + 2][1]))
        elif mode == "cidchar":
            for k in range(0, len(items) - 1, 2):
                self.map[int.from_bytes(items[k][1], "big")] = items[k + 1][1]
        elif mode == "bfchar":
            for k in range(0, len(items) - 1, 2):
                v = self.Dest(items[k + 1][1]) if items[k + 1][0] == "hex" else None
                if v is not None:
                    self.map[int.from_bytes(items[k][1], "big")] = v
        elif mode == "bfrange":
            while i + 2 < len(items):
                lo = int.from_bytes(items[i][1], "big")
                hi = int.from_bytes(items[i + 1][1], "big")
                if items[i + 2][0] == "[":
                    j = i + 3
                    c = lo
                    while items[j][0] != "]":
                        v = self.Dest(items[j][1])
                        if v is not None and c <= hi:
                            self.map[c] = v
                        c += 1
                        j += 1
                    i = j + 1
                else:
                    v = self.Dest(items[i + 2][1])
                    if v is not None:
                        for c in range(lo, hi + 1):
                            self.map[c] = v + c - lo
                    i += 3


def OracleFiles():
    files = {}
    for d in sorted(os.listdir(CMAP_ROOT)):
        if not os.path.isdir(os.path.join(CMAP_ROOT, d)):
            continue
        for f in sorted(os.listdir(os.path.join(CMAP_ROOT, d))):
            files.setdefault(f.upper(), os.path.join(CMAP_ROOT, d, f))
    return files


def OwnMapping(cm):
    """What the binary form holds of a CMap: its mappings, and each not-defined range
    as its start code."""
    m = dict(cm.map)
    for lo, hi, cid in cm.notdef:
        m.setdefault(lo, cid)
    return m


def NotdefNote(rep, name, cm):
    if any(hi > lo for lo, hi, _ in cm.notdef):
        rep.Known("a not-defined range maps its first code only", name)


def Merged(name, files, cache, depth=0):
    if name in cache:
        return cache[name]
    cm = OracleCMap(files[name])
    m = OwnMapping(cm)
    wide = cm.wide
    if cm.parent and depth < 8 and cm.parent.upper() in files:
        pm, pw, _, pc = Merged(cm.parent.upper(), files, cache, depth + 1)
        for c, v in pm.items():
            m.setdefault(c, v)
        wide = wide or pw
    cache[name] = (m, wide, cm.long, cm)
    return cache[name]


def ParseAll(text, head):
    out = {}
    cur = None
    for line in text.split("\n"):
        if line.startswith(head + " "):
            cur = line[len(head) + 1:]
            out[cur] = {"recs": [], "error": None, "wide": None, "parent": ""}
        elif cur is None or not line:
            continue
        elif line.startswith("error"):
            out[cur]["error"] = line[6:] or "null"
        elif line.startswith("parent"):
            out[cur]["parent"] = line[7:]
        elif line.startswith("codespacebytes"):
            out[cur]["wide"] = line.split()[1] == "2"
        elif not line.startswith("records"):
            f = line.split()
            lig = None
            if len(f) > 3 and f[3].startswith("lig="):
                lig = tuple(int(x, 16) for x in f[3][4:].split(","))
            out[cur]["recs"].append((int(f[0], 16), int(f[1], 16), int(f[2], 16), lig))
    return out


def Expand(recs):
    m = {}
    for lo, hi, base, lig in recs:
        for c in range(lo, hi + 1):
            m[c] = lig if lig else base + c - lo
    return m


def Compare(rep, name, mine, theirs, long_count, other_release=False):
    missing = [c for c in theirs if c not in mine]
    extra = [c for c in mine if c not in theirs]
    wrong = [c for c in mine if c in theirs and mine[c] != theirs[c]]
    # pdf.js carries Adobe's CMaps of 2009, poppler-data those of 2020 to 2023: some
    # characters moved (the same in the UTF-8, UTF-16 and UTF-32 forms), and the 2023
    # Adobe-Japan1-UCS2 remapped some 1,600 of its 23,000 CIDs.
    limit = 2000 if name == "Adobe-Japan1-UCS2.bcmap" else 200
    if other_release and 0 < len(missing) + len(extra) + len(wrong) <= min(limit, len(theirs) // 10):
        rep.Known("pdf.js's release of the data (2009) differs in some codes (at most a tenth of a file)",
                  "%s %d" % (name, len(missing) + len(extra) + len(wrong)))
        return
    if wrong or extra:
        rep.Bad("%s: %d codes with other values (e.g. %s), %d codes only ours (e.g. %s)" %
                (name, len(wrong), ["%x:%s/%s" % (c, mine[c], theirs[c]) for c in wrong[:3]],
                 len(extra), ["%x" % c for c in extra[:3]]))
    if missing:
        rep.Bad("%s: %d codes missing (e.g. %s)" % (name, len(missing), ["%x" % c for c in missing[:3]]))
    if long_count:
        rep.Known("destinations of more than eight UTF-16 units are left out", "%s %d" % (name, long_count))


def CMaps(htcli):
    files = OracleFiles()
    ours = ParseAll(Run(htcli, ["pdf-cmap", "--all"]), "cmap")
    rep = Report()
    cache = {}
    gb1 = OracleCMap(files["ADOBE-GB1-UCS2"]).map
    codes = 0
    if len(ours) != 167:
        rep.Bad("%d CMaps" % len(ours))
    for name, got in sorted(ours.items()):
        if got["error"]:
            rep.Bad("%s does not decode" % name)
            continue
        theirs, wide, long_count, cm = Merged(name, files, cache)
        NotdefNote(rep, name, cm)
        if name.startswith("GB"):
            two = [c for c, cid in theirs.items() if isinstance(gb1.get(cid), tuple)]
            if two:
                rep.Known("GB codes whose Adobe-GB1 character is two characters have no value",
                          "%s %d" % (name, len(two)))
            theirs = {c: gb1[cid] for c, cid in theirs.items()
                      if gb1.get(cid) and not isinstance(gb1[cid], tuple)}
        mine = Expand(got["recs"])
        codes += len(mine)
        Compare(rep, name, mine, theirs, long_count)
        if got["wide"] != wide:
            rep.Bad("%s: two-byte code space ours %s, text %s" % (name, got["wide"], wide))
    rep.Finish(codes)


def PdfJs(htcli, npmdir):
    pkg = os.path.join(npmdir, "node_modules", "pdfjs-dist", "cmaps")
    if not os.path.isdir(pkg):
        subprocess.run(["npm", "install", "--silent", "--no-audit", "--no-fund", "--prefix", npmdir,
                        "pdfjs-dist@4.10.38"], check=True, stdout=subprocess.DEVNULL)
    names = sorted(f for f in os.listdir(pkg) if f.endswith(".bcmap"))
    ours = ParseAll(Run(htcli, ["pdf-cmap", "--file"] + [os.path.join(pkg, f) for f in names]),
                    "file")
    files = OracleFiles()
    rep = Report()
    codes = 0
    for f in names:
        got = ours[os.path.join(pkg, f)]
        name = f[:-len(".bcmap")].upper()
        if got["error"]:
            rep.Bad("%s: %s" % (f, got["error"]))
            continue
        cm = OracleCMap(files[name])
        mine = Expand(got["recs"])
        codes += len(mine)
        if (cm.parent or "").upper() != got["parent"].upper():
            rep.Bad("%s: parent ours %r, text %r" % (f, got["parent"], cm.parent))
        Compare(rep, f, mine, OwnMapping(cm), cm.long, other_release=True)
        NotdefNote(rep, f, cm)
        if cm.map and got["wide"] != cm.wide:
            rep.Bad("%s: two-byte code space ours %s, text %s" % (f, got["wide"], cm.wide))
    rep.Finish(codes)


if __name__ == "__main__":
    what = sys.argv[1]
    if what == "names":
        Names(sys.argv[2])
    elif what == "encodings":
        Encodings(sys.argv[2])
    elif what == "scripts":
        Scripts(sys.argv[2])
    elif what == "cmaps":
        CMaps(sys.argv[2])
    elif what == "pdfjs":
        PdfJs(sys.argv[2], sys.argv[3])
    else:
        sys.exit("unknown check " + what)
