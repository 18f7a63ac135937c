// CFF and Type 1 commands: the glyphs of a CFF, OpenType-CFF or Type 1 font with their
// converted outlines (for comparing with fontTools' pens), and converting such a font
// to TrueType.
#include <algorithm>
#include <string>

#include "command.h"
#include "core/base/string.h"
#include "fonts/cff_convert.h"
#include "fonts/cff_font.h"
#include "fonts/otf_font.h"
#include "fonts/otf_glyf.h"
#include "fonts/otf_tables.h"

namespace htcli {
void WriteOutputFile(const std::string& path, const std::string& bytes);
}

namespace {

using htcli::Args;

// The bytes of face Index of a TrueType collection, as a font file of its own.
ht::TBytes CollectionFace(const ht::TBytes& B, uint32_t Index) {
  ht::TOTFReader r(B);
  r.Seek(8);
  const uint32_t faces = r.ReadUInt32();
  if (Index >= faces) throw ht::EHtFontException(u"No such face in the collection");
  r.Seek(12 + 4 * size_t(Index));
  const uint32_t at = r.ReadUInt32();
  r.Seek(at);
  const uint32_t version = r.ReadUInt32();
  const uint16_t n = r.ReadUInt16();
  ht::TOTFWriter w;
  w.WriteUInt32BE(version);
  w.WriteUInt16BE(n);
  r.Skip(6);
  w.WriteZeros(6);
  struct Rec {
    uint32_t tag, sum, offset, length;
  };
  std::vector<Rec> recs(r.Fit(n, 16));
  for (Rec& e : recs) e = {r.ReadUInt32(), r.ReadUInt32(), r.ReadUInt32(), r.ReadUInt32()};
  const size_t dir = w.Position();
  w.WriteZeros(16 * recs.size());
  for (Rec& e : recs) {
    w.PadTo4(0);
    const uint32_t to = uint32_t(w.Position());
    ht::TOTFReader t = r.Window(e.offset, e.length);
    w.Write(t.ReadAvailable(e.length));
    e.offset = to;
  }
  w.PadTo4(0);
  ht::TOTFWriter d;
  for (const Rec& e : recs)
    for (uint32_t v : {e.tag, e.sum, e.offset, e.length}) d.WriteUInt32BE(v);
  w.WriteAt(d.Bytes().data(), d.Size(), dir);
  return w.Bytes();
}

enum class Kind { Sfnt, CFF, Type1 };

// The file's bytes ("PATH#N" names face N of a collection) and what they hold.
ht::TBytes ReadFont(const std::string& Arg, Kind& K) {
  std::string path = Arg;
  uint32_t face = 0;
  const size_t hash = Arg.rfind('#');
  if (hash != std::string::npos && hash + 1 < Arg.size() &&
      Arg.find_first_not_of("0123456789", hash + 1) == std::string::npos) {
    face = uint32_t(std::stoul(Arg.substr(hash + 1)));
    path = Arg.substr(0, hash);
  }
  const std::string raw = htcli::ReadFileBytes(path);
  ht::TBytes b(raw.begin(), raw.end());
  if (raw.compare(0, 4, "ttcf") == 0) b = CollectionFace(b, face);
  const std::string head(b.begin(), b.begin() + std::min<size_t>(4, b.size()));
  if (head == "OTTO" || head == std::string("\0\1\0\0", 4) || head == "true" || head == "wOFF")
    K = Kind::Sfnt;
  else if (head.compare(0, 2, "%!") == 0 || (b.size() > 1 && b[0] == 0x80 && b[1] == 1))
    K = Kind::Type1;
  else
    K = Kind::CFF;
  // A .pfb: the segments without their headers.
  if (K == Kind::Type1 && b[0] == 0x80) {
    ht::TBytes plain;
    size_t p = 0;
    while (p + 6 <= b.size() && b[p] == 0x80 && b[p + 1] != 3) {
      const size_t len = size_t(b[p + 2]) | size_t(b[p + 3]) << 8 | size_t(b[p + 4]) << 16 |
                         size_t(b[p + 5]) << 24;
      const size_t from = p + 6, to = std::min(b.size(), from + len);
      plain.insert(plain.end(), b.begin() + ptrdiff_t(from), b.begin() + ptrdiff_t(to));
      p = to;
    }
    b = plain;
  }
  return b;
}

// Loads and converts: the TrueType font, and the CFF font its glyphs came from.
void Convert(const std::string& Arg, ht::TOTFFont& Out, ht::TCFFFont& C) {
  Kind k;
  const ht::TBytes b = ReadFont(Arg, k);
  if (k == Kind::Sfnt) {
    ht::TOTFReader r(b);
    if (r.ReadUInt32() == ht::WOFF_SIGNATURE) {
      Out.LoadWOFF(b);
    } else {
      Out.LoadFromBytes(b);
    }
    // The glyph names of the CFF table (the loaded font has dropped it).
    ht::TOTFReader s(b);
    s.Seek(4);
    const uint16_t n = s.ReadUInt16();
    s.Seek(12);
    for (uint16_t i = 0; i < n; ++i) {
      const uint32_t tag = s.ReadUInt32();
      s.Skip(4);
      const uint32_t off = s.ReadUInt32(), len = s.ReadUInt32();
      if (tag == ht::OTFTag("CFF ")) {
        ht::TOTFReader t = s.Window(off, len);
        const ht::TBytes cff = t.ReadAvailable(len);
        C.LoadFromBytes(cff);
      }
    }
    return;
  }
  if (k == Kind::Type1)
    C.LoadType1(b);
  else
    C.LoadFromBytes(b);
  const ht::THtCMap map = ht::UnicodeCMap(C);
  C.CMap = &map;
  Out.ConvertFromCFF(C, false);
  C.CMap = nullptr;
  // Without a PDF font descriptor the outlines give ascent and descent.
  int32_t top = 0, bottom = 0;
  for (const ht::TOTFGlyph& g : Out.glyf->Glyphs)
    if (g.numberOfContours != 0) {
      top = std::max<int32_t>(top, g.yMax);
      bottom = std::min<int32_t>(bottom, g.yMin);
    }
  Out.hhea->ascender = Out.OS2->sTypoAscender = int16_t(top);
  Out.hhea->descender = Out.OS2->sTypoDescender = int16_t(bottom);
  Out.OS2->usWinAscent = uint16_t(top);
  Out.OS2->usWinDescent = uint16_t(-bottom);
}

// Each contour's on-curve points without the midpoints the conversion adds.
std::string Outline(const ht::TOTFGlyph& G) {
  if (G.numberOfContours <= 0) return "";
  ht::TOTFGlyph g = G;
  g.Unpack();
  std::string out;
  size_t start = 0;
  int32_t x = 0, y = 0;
  std::vector<std::pair<int32_t, int32_t>> abs;
  for (const auto& p : g.points) {
    x += p.dx;
    y += p.dy;
    abs.emplace_back(x, y);
  }
  for (uint16_t end : g.endPtsOfContours) {
    if (end >= g.points.size() || end < start) break;
    const size_t n = end - start + 1;
    out += out.empty() ? "" : " |";
    // From the first point: a line end is on-curve; a curve is off, midpoint, off, end.
    for (size_t i = 0; i < n; ++i) {
      if (i > 0 && !g.points[start + i].onCurve) {
        i += 3;  // past the midpoint and the second control point to the end
        if (i >= n) break;
      }
      out +=
          " " + std::to_string(abs[start + i].first) + "," + std::to_string(abs[start + i].second);
    }
    start = end + 1;
  }
  return out;
}

HTCLI_NAMED_COMMAND(cff_dump, "cff-dump", "FILE[#FACE]",
                    "glyphs of a CFF, OpenType-CFF or Type 1 font: name (or cid), advance and "
                    "the converted outline's on-curve points without split midpoints") {
  if (args.size() != 1) return 2;
  ht::TOTFFont f;
  ht::TCFFFont c;
  Convert(args[0], f, c);
  std::string out = "font " + ht::StringToUtf8(c.FontName) + " cid " +
                    std::to_string(c.IsCID ? 1 : 0) + " glyphs " +
                    std::to_string(f.glyf ? f.glyf->GlyphCount() : 0) + " upem " +
                    std::to_string(f.UnitsPerEm()) + "\n";
  if (!f.glyf) return htcli::WriteStdout(out), 1;
  for (int32_t i = 0; i < f.glyf->GlyphCount(); ++i) {
    std::string name;
    if (size_t(i) < c.Glyphs.size())
      name = c.IsCID ? "cid" + std::to_string(c.Glyphs[size_t(i)].Code)
                     : ht::StringToUtf8(c.Glyphs[size_t(i)].Name);
    if (name.empty()) name = "#" + std::to_string(i);
    out += "glyph " + name + " " + std::to_string(f.GetAdvanceWidth(i));
    const ht::TOTFGlyph& g = f.glyf->Glyphs[size_t(i)];
    if (g.numberOfContours < 0) {
      out += " composite";
      for (uint16_t part : g.ComponentGlyphs()) out += " " + std::to_string(part);
    } else {
      out += Outline(g);
    }
    out += "\n";
  }
  htcli::WriteStdout(out);
  return 0;
}

HTCLI_NAMED_COMMAND(font_convert, "font-convert", "FILE[#FACE] OUT",
                    "convert an OpenType-CFF, bare CFF or Type 1 font to a TrueType font file") {
  if (args.size() != 2) return 2;
  ht::TOTFFont f;
  ht::TCFFFont c;
  Convert(args[0], f, c);
  const ht::TBytes out = f.SaveToBytes();
  htcli::WriteOutputFile(args[1], std::string(out.begin(), out.end()));
  return 0;
}

}  // namespace
