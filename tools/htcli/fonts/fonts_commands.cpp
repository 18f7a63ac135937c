// Font commands: the loaded tables of an sfnt or WOFF file, its character map and
// glyph outlines as text for comparing with fontTools, and writing it back.
#include <cinttypes>
#include <cstdio>
#include <optional>
#include <string>

#include "command.h"
#include "core/base/string.h"
#include "fonts/otf_cmap.h"
#include "fonts/otf_font.h"
#include "fonts/otf_glyf.h"
#include "fonts/otf_tables.h"

namespace htcli {
// Reads a font file and prints its contents as lines of text, or writes the font out again as sfnt
// or WOFF. The commands at the end pass their arguments straight to the Font functions, which
// return 2 on a wrong argument list before they open a file. The three printing functions load
// through LoadFontFile, collect the whole text in one string and write it once at the end, so an
// exception on the way leaves no half-printed result. Options on the font object are set before
// the load call.
void WriteOutputFile(const std::string& path, const std::string& bytes);

// Loads an sfnt or (by its signature) a WOFF file.
void LoadFontFile(ht::TOTFFont& Font, const std::string& Path) {
  const std::string raw = ReadFileBytes(Path);
  const ht::TBytes bytes(raw.begin(), raw.end());
  // This reader serves the signature test alone; the loaders get the complete buffer and start
  // again at its first byte.
  ht::TOTFReader r(bytes);
  if (r.ReadUInt32() == ht::WOFF_SIGNATURE)
    Font.LoadWOFF(bytes);
  else
    Font.LoadFromBytes(bytes);
}
}  // namespace htcli

namespace {

using htcli::Args;

std::string Tag(uint32_t T) {
  return ht::StringToUtf8(ht::TagToString(T));
}

// The space goes in front of the value, so a line begins with its label and has no trailing space.
// int64_t holds each int32_t and each uint32_t value unchanged, so signed and unsigned fields can
// share this function.
void Add(std::string& Out, int64_t V) {
  Out += " " + std::to_string(V);
}

// Two digits per byte, high half first: 0x4F gives "4f". No bytes give an empty string.
std::string Hex(const ht::TBytes& B) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (uint8_t b : B) {
    s += d[b >> 4];
    s += d[b & 15];
  }
  return s;
}

int FontInfo(const Args& args) {
  if (args.size() != 1) return 2;
  ht::TOTFFont f;
  htcli::LoadFontFile(f, args[0]);
  char buf[64];
  // Padded to eight digits, so version 0x00010000 keeps its leading zeros.
  std::snprintf(buf, sizeof buf, "sfnt 0x%08" PRIx32 "\n", f.sfntVersion);
  std::string out = buf;
  out += "tables";
  for (int32_t i = 0; i < f.TableCount(); ++i) out += " " + Tag(f.Table(i)->Tag);
  out += "\n";
  // Each block below hangs on its table pointer: a font without the table simply has no such line.
  if (const auto* h = f.head) {
    out += "head";
    // A braced list in a range-for needs a single element type, hence the casts. Major and minor
    // version are joined into one number, so 1.0 prints as 1 << 16 = 65536.
    for (int64_t v :
         {int64_t(uint32_t(h->majorVersion) << 16 | h->minorVersion), int64_t(h->fontRevision),
          int64_t(h->checkSumAdjustment), int64_t(h->magicNumber), int64_t(h->flags),
          int64_t(h->unitsPerEm), h->created, h->modified, int64_t(h->xMin), int64_t(h->yMin),
          int64_t(h->xMax), int64_t(h->yMax), int64_t(h->macStyle), int64_t(h->lowestRecPPEM),
          int64_t(h->fontDirectionHint), int64_t(h->indexToLocFormat), int64_t(h->glyphDataFormat)})
      Add(out, v);
    out += "\n";
  }
  if (const auto* h = f.hhea) {
    out += "hhea";
    Add(out, int64_t(uint32_t(h->majorVersion) << 16 | h->minorVersion));
    // The fields listed together share one type and so need no casts. advanceWidthMax and
    // numberOfHMetrics are added by themselves at their places, which keeps the values in the
    // order of the table.
    for (int64_t v : {h->ascender, h->descender, h->lineGap}) Add(out, v);
    Add(out, h->advanceWidthMax);
    for (int64_t v : {h->minLeftSideBearing, h->minRightSideBearing, h->xMaxExtent,
                      h->caretSlopeRise, h->caretSlopeRun, h->caretOffset, h->reserved[0],
                      h->reserved[1], h->reserved[2], h->reserved[3], h->metricDataFormat})
      Add(out, v);
    Add(out, h->numberOfHMetrics);
    out += "\n";
  }
  if (const auto* m = f.maxp) {
    out += "maxp";
    Add(out, m->version);
    Add(out, m->numGlyphs);
    // The further limits belong to version 1.0 alone. A version 0.5 table, as CFF fonts have, ends
    // after the glyph count.
    if (m->version == 0x00010000)
      for (int64_t v : {m->maxPoints, m->maxContours, m->maxCompositePoints,
                        m->maxCompositeContours, m->maxZones, m->maxTwilightPoints, m->maxStorage,
                        m->maxFunctionDefs, m->maxInstructionDefs, m->maxStackElements,
                        m->maxSizeOfInstructions, m->maxComponentElements, m->maxComponentDepth})
        Add(out, v);
    out += "\n";
  }
  if (const auto* o = f.OS2) {
    out += "OS/2";
    for (int64_t v :
         {int64_t(o->version), int64_t(o->xAvgCharWidth), int64_t(o->usWeightClass),
          int64_t(o->usWidthClass), int64_t(o->fsType), int64_t(o->ySubscriptXSize),
          int64_t(o->ySubscriptYSize), int64_t(o->ySubscriptXOffset), int64_t(o->ySubscriptYOffset),
          int64_t(o->ySuperscriptXSize), int64_t(o->ySuperscriptYSize),
          int64_t(o->ySuperscriptXOffset), int64_t(o->ySuperscriptYOffset),
          int64_t(o->yStrikeoutSize), int64_t(o->yStrikeoutPosition), int64_t(o->sFamilyClass)})
      Add(out, v);
    // Widened to int64_t by Add, so each panose byte prints as a number and not as a character.
    for (uint8_t p : o->panose) Add(out, p);
    for (int64_t v : {int64_t(o->ulUnicodeRange1), int64_t(o->ulUnicodeRange2),
                      int64_t(o->ulUnicodeRange3), int64_t(o->ulUnicodeRange4)})
      Add(out, v);
    out += " " + Tag(o->achVendID);
    // Unlike maxp, there is no test of the version here: the line has the same fields whatever
    // version the table states.
    for (int64_t v :
         {int64_t(o->fsSelection), int64_t(o->usFirstCharIndex), int64_t(o->usLastCharIndex),
          int64_t(o->sTypoAscender), int64_t(o->sTypoDescender), int64_t(o->sTypoLineGap),
          int64_t(o->usWinAscent), int64_t(o->usWinDescent), int64_t(o->ulCodePageRange1),
          int64_t(o->ulCodePageRange2), int64_t(o->sxHeight), int64_t(o->sCapHeight),
          int64_t(o->usDefaultChar), int64_t(o->usBreakChar), int64_t(o->usMaxContext),
          int64_t(o->usLowerOpticalPointSize), int64_t(o->usUpperOpticalPointSize)})
      Add(out, v);
    out += "\n";
  }
  if (const auto* p = f.post) {
    out += "post";
    for (int64_t v :
         {int64_t(p->version), int64_t(p->italicAngle), int64_t(p->underlinePosition),
          int64_t(p->underlineThickness), int64_t(p->isFixedPitch), int64_t(p->minMemType42),
          int64_t(p->maxMemType42), int64_t(p->minMemType1), int64_t(p->maxMemType1)})
      Add(out, v);
    out += "\n";
  }
  // Strings runs parallel to Records: entry i of one belongs to entry i of the other, and only the
  // length of Records bounds the loop. The text stays in hex as raw bytes, because its encoding
  // depends on the platform and encoding IDs.
  if (const auto* n = f.name)
    for (size_t i = 0; i < n->Records.size(); ++i) {
      const ht::TOTFNameRec& r = n->Records[i];
      out += "name";
      for (int64_t v : {r.platformID, r.encodingID, r.languageID, r.nameID}) Add(out, v);
      out += " " + Hex(n->Strings[i]) + "\n";
    }
  if (const auto* m = f.hmtx) {
    out += "hmtx";
    const size_t n = m->hMetrics.size();
    // hMetrics may be shorter than the font's glyph count, so the count comes from maxp, and from
    // hMetrics only when there is no maxp.
    const size_t glyphs = f.maxp ? f.maxp->numGlyphs : n;
    for (size_t g = 0; g < glyphs; ++g) {
      // Glyphs past hMetrics have just a side bearing, in a list that starts again at 0. With 3
      // metrics, 2 further bearings and 6 glyphs, glyphs 0 to 2 use hMetrics, 3 and 4 use
      // leftSideBearing[0] and [1], and 5 prints 0. g - n is reached only when g >= n, so it can't
      // wrap.
      const int32_t lsb = g < n                               ? m->hMetrics[g].lsb
                          : g - n < m->leftSideBearing.size() ? m->leftSideBearing[g - n]
                                                              : 0;
      // The advance is asked of the font, so the line shows the result of its lookup and not a
      // field copied from the table.
      out += " " + std::to_string(f.GetAdvanceWidth(int32_t(g))) + "," + std::to_string(lsb);
    }
    out += "\n";
  }
  htcli::WriteStdout(out);
  return 0;
}

// The subtables, then "code glyph" for every code the cmap maps to a glyph other than 0.
int FontCmap(const Args& args) {
  if (args.size() != 1) return 2;
  ht::TOTFFont f;
  htcli::LoadFontFile(f, args[0]);
  std::string out;
  // A font without a cmap gives empty output and still returns 0.
  if (f.cmap) {
    for (int32_t i = 0; i < f.cmap->Count(); ++i) {
      const ht::TCMAPFormatTable* t = f.cmap->Subtable(i);
      out += "subtable " + std::to_string(t->platformID) + " " + std::to_string(t->encodingID) +
             " " + std::to_string(t->format) + "\n";
    }
    // Each code is put to GlyphIndex, so the list shows what a lookup through the whole cmap
    // answers and doesn't tell which subtable supplied it.
    for (uint32_t c = 0; c <= 0x10FFFF; ++c)
      if (const uint32_t g = f.cmap->GlyphIndex(c))
        out += std::to_string(c) + " " + std::to_string(g) + "\n";
  }
  htcli::WriteStdout(out);
  return 0;
}

// Every simple glyph unpacked: "glyph G ends E,E,... points x,y,on ..." in absolute
// coordinates.
int FontGlyphs(const Args& args) {
  if (args.size() != 1) return 2;
  ht::TOTFFont f;
  // Set ahead of the load so that it is in force while the glyphs are read; the loop below needs
  // their points.
  f.UnpackOutlines = true;
  htcli::LoadFontFile(f, args[0]);
  std::string out;
  if (f.glyf)
    for (int32_t g = 0; g < f.glyf->GlyphCount(); ++g) {
      const ht::TOTFGlyph& gl = f.glyf->Glyphs[size_t(g)];
      // In the glyf format a composite glyph has a negative contour count, so this skips it along
      // with the empty ones. The printed glyph numbers are the font's own and may therefore have
      // gaps.
      if (gl.Empty || gl.numberOfContours <= 0) continue;
      out += "glyph " + std::to_string(g) + " ends";
      for (size_t i = 0; i < gl.endPtsOfContours.size(); ++i)
        out += (i ? "," : " ") + std::to_string(gl.endPtsOfContours[i]);
      out += " points";
      // Points are stored as steps from the point before. The sum starts at 0,0 for each glyph but
      // runs on from one contour to the next: dx of 100 and then -30 gives x 100 and 70.
      int32_t x = 0, y = 0;
      for (const ht::TOTFGlyphPoint& p : gl.points) {
        x += p.dx;
        y += p.dy;
        out += " " + std::to_string(x) + "," + std::to_string(y) + "," + (p.onCurve ? "1" : "0");
      }
      out += "\n";
    }
  htcli::WriteStdout(out);
  return 0;
}

// sfnt to WOFF and WOFF to sfnt go through the conversions the font service uses.
int FontSave(const Args& args) {
  if (args.size() < 2) return 2;
  bool woff = false;
  std::optional<ht::String> name;
  // "--name" takes the next argument whatever it looks like, so "--name --woff" sets the name
  // "--woff". As the last argument it has no value and ends in the return 2 below. When repeated,
  // the last name counts.
  for (size_t i = 2; i < args.size(); ++i) {
    if (args[i] == "--woff")
      woff = true;
    else if (args[i] == "--name" && i + 1 < args.size())
      name = ht::Utf8ToString(args[++i]);
    else
      return 2;
  }
  const std::string raw = htcli::ReadFileBytes(args[0]);
  const ht::TBytes bytes(raw.begin(), raw.end());
  // The input's format is told from its first four bytes, not from the file name.
  const bool isWoff = ht::TOTFReader(bytes).ReadUInt32() == ht::WOFF_SIGNATURE;
  ht::TBytes out;
  if (woff && !isWoff) {
    out = ht::FontToWOFF(bytes, name);
  } else if (!woff && isWoff) {
    out = ht::WOFFToFont(bytes, name);
  } else {
    // Reached when input and output have the same format, so no conversion applies: the font is
    // loaded from the path and saved again in its own format.
    ht::TOTFFont f;
    f.KeepLayoutRaw = true;
    htcli::LoadFontFile(f, args[0]);
    // SetFamilyName works on the loaded name table; a font without one is saved with no new name.
    if (name && f.name) f.name->SetFamilyName(*name);
    out = woff ? f.SaveAsWOFFBytes() : f.SaveToBytes();
  }
  // FILE has been read and the result is complete before OUT is touched.
  htcli::WriteOutputFile(args[1], std::string(out.begin(), out.end()));
  return 0;
}

}  // namespace

HTCLI_NAMED_COMMAND(font_info, "font-info", "FILE",
                    "the tables of an sfnt or WOFF font: header fields, names, metrics") {
  return FontInfo(args);
}
HTCLI_NAMED_COMMAND(font_cmap, "font-cmap", "FILE",
                    "a font's cmap subtables and every code it maps to a glyph") {
  return FontCmap(args);
}
HTCLI_NAMED_COMMAND(font_glyphs, "font-glyphs", "FILE",
                    "every simple glyph's contour ends and points (absolute coordinates)") {
  return FontGlyphs(args);
}
HTCLI_NAMED_COMMAND(font_save, "font-save", "FILE OUT [--woff] [--name N]",
                    "load a font and write it as sfnt (or WOFF), renamed when asked") {
  return FontSave(args);
}
