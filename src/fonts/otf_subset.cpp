// Subsetting a font for embedding: dropping the glyphs nobody uses, and completing a
// loaded or converted font into a self-contained TrueType font that carries the family,
// metrics and character map of a font description (PDF embedding, web fonts).
#include <algorithm>
#include <cstdlib>
#include <deque>

#include "canvas/cmap.h"
#include "core/base/math.h"
#include "fonts/otf_cmap.h"
#include "fonts/otf_font.h"
#include "fonts/otf_glyf.h"
#include "fonts/otf_layout.h"
#include "fonts/otf_tables.h"

namespace ht {

namespace {

constexpr uint32_t TAG_DSIG = OTFTag("DSIG");
constexpr uint32_t TAG_CFF = OTFTag("CFF ");
constexpr uint32_t TAG_GSUB = OTFTag("GSUB");

template <class T>
T* NewTable(TOTFFont& Font, const char (&Tag)[5]) {
  T* t = Font.AddTable<T>();
  t->Tag = OTFTag(Tag);
  return t;
}

// The cmap rebuilt from the character map as BuildCMap does, except that records with
// a ligature keep their range. Both subtables are sorted at the end: the format-4 and
// format-12 lookups rely on ranges ordered by their end code.
void RebuildCMap(TOTFFont& Font, const THtCMap& Map) {
  TOTFCMAPTable& cmap = *Font.cmap;
  cmap.KeepFormat(100);
  const bool wide = std::any_of(Map.List().begin(), Map.List().end(),
                                [](const THtCMapRec& r) { return r.CEnd > 0xFFFF; });
  TCMAPFormat4Table* f4 =
      static_cast<TCMAPFormat4Table*>(cmap.AddSubtable(std::make_unique<TCMAPFormat4Table>()));
  TCMAPFormatTable* a = f4;
  if (wide) a = cmap.AddSubtable(std::make_unique<TCMAPFormat12Table>());
  for (const THtCMapRec& r : Map.List()) {
    if (r.CEnd < r.CStart) continue;
    a->AddRange(r.CStart, r.CEnd, r.CBase);
    if (wide && r.CEnd < 0xFFFF) f4->AddRange(r.CStart, r.CEnd, r.CBase);
  }
  f4->AddRange(0xFFFF, 0xFFFF, 0x10000);
  f4->Finish();
  if (wide) a->Finish();
}

// The glyphs a glyph turns into through single and alternate substitutions, as (from,
// to) pairs sorted by the glyph they start from.
std::vector<std::pair<uint16_t, uint16_t>> SubstitutionEdges(const TOTFGPOSTable& GSUB,
                                                             size_t Glyphs) {
  std::vector<std::pair<uint16_t, uint16_t>> out;
  auto edge = [&](uint32_t From, uint32_t To) {
    if (From < Glyphs && To < Glyphs && From != To) out.emplace_back(uint16_t(From), uint16_t(To));
  };
  for (int32_t l = 0; l < GSUB.LookupCount(); ++l) {
    const TLookupTable* lookup = GSUB.Lookup(l);
    for (int32_t s = 0; s < lookup->SubtableCount(); ++s) {
      const TLookupSubtable* sub = lookup->Subtable(s);
      if (auto* single = dynamic_cast<const TSingleSubLookupTable*>(sub)) {
        const std::vector<uint16_t>& covered = single->Coverage.Glyphs;
        for (size_t i = 0; i < covered.size(); ++i) {
          if (single->Format == 1)
            edge(covered[i], uint16_t(covered[i] + single->Delta));
          else if (i < single->Substitutes.size())
            edge(covered[i], single->Substitutes[i]);
        }
      } else if (auto* alt = dynamic_cast<const TAlternateSubAdjustmentTable*>(sub)) {
        const std::vector<uint16_t>& covered = alt->Coverage.Glyphs;
        for (size_t i = 0; i < covered.size() && i < alt->Sets.size(); ++i)
          for (uint16_t g : alt->Sets[i]) edge(covered[i], g);
      }
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

void TOTFFont::ResetTables() {
  for (const auto& t : FTables) t->Reset();
}

void TOTFFont::Subset(const THtBaseFont& Description, const THtCMap* Map) {
  // 1. A TrueType font without a signature (its bytes change).
  sfntVersion = OTF_TRUETYPE;
  RemoveTable(TAG_DSIG);
  // 2, 3. The character map.
  if (!cmap) cmap = NewTable<TOTFCMAPTable>(*this, "cmap");
  if (Map) RebuildCMap(*this, *Map);
  // 4. The tables every TrueType font needs.
  if (!head) {
    head = NewTable<TOTFFontHeaderTable>(*this, "head");
    head->flags = 11;
    head->unitsPerEm = 2048;
    head->lowestRecPPEM = 8;
    head->fontDirectionHint = 2;
  }
  if (!hhea) {
    hhea = NewTable<TOTFHHeaderTable>(*this, "hhea");
    hhea->caretSlopeRise = 1;
  }
  if (!post) {
    post = NewTable<TOTFPostScriptTable>(*this, "post");
    post->underlinePosition = int16_t(Description.UnderlinePosition);
    post->underlineThickness = int16_t(Description.UnderlineThickness);
    post->italicAngle = int32_t(uint32_t(Description.ItalicAngle) << 16);
  }
  if (!OS2) {
    OS2 = NewTable<TOTFOS2Table>(*this, "OS/2");
    OS2->version = 4;
    OS2->usWeightClass = 400;
    OS2->usWidthClass = 5;
    OS2->xAvgCharWidth = int16_t(hhea->advanceWidthMax / 2);
    OS2->ulCodePageRange1 = 1;
    OS2->sxHeight = int16_t(Description.Ascent / 2);
    OS2->sCapHeight = 0;
    OS2->usDefaultChar = 32;
    OS2->usBreakChar = 32;
    OS2->panose = {2, 0, 10, 3, 0, 0, 0, 0, 0, 0};
  }
  // 5. Character ranges: Latin only, up to the last mapped code (the field holds 16 bits).
  OS2->ulUnicodeRange1 = 0x80000001;
  OS2->ulUnicodeRange2 = OS2->ulUnicodeRange3 = OS2->ulUnicodeRange4 = 0;
  OS2->usFirstCharIndex = 0;
  OS2->usLastCharIndex = uint16_t(std::min<uint32_t>(cmap->LastCharCode(), 0xFFFF));
  // 6. Vertical metrics from the description (thousandths of the em).
  const int64_t em = head->unitsPerEm;
  const int64_t ascent = Description.Ascent * em / 1000;
  const int64_t descent = Description.Descent * em / 1000;
  hhea->ascender = int16_t(ascent);
  hhea->descender = int16_t(descent);
  OS2->sTypoAscender = int16_t(ascent);
  OS2->sTypoDescender = hhea->descender;
  OS2->usWinAscent = uint16_t(ascent);
  OS2->usWinDescent = uint16_t(std::abs(int32_t(hhea->descender)));
  // 7. Older OS/2 tables get the version-4 fields.
  if (OS2->version < 4) {
    OS2->version = 4;
    OS2->sxHeight = hhea->ascender;
    OS2->sCapHeight = int16_t(ascent + std::abs(descent));
    OS2->usDefaultChar = 32;
    OS2->usBreakChar = 32;
    OS2->panose = {2, 0, 10, 3, 0, 0, 0, 0, 0, 0};
    OS2->ulCodePageRange1 = 1;
    OS2->ulCodePageRange2 = 0;
  }
  // 8. The family; a new name table gets the fourteen base records.
  if (name) {
    name->SetFamilyName(Description.FontName);
  } else {
    name = NewTable<TOTFNameTable>(*this, "name");
    const String& family = Description.FontName;
    const String mac[7] = {u"(c)", family, u"Regular", u"Velmaris", family, u"1.0", family};
    const String win[7] = {u"(c)", family, u"Regular", u"Velmaris", family, u"Version 1.0", family};
    for (uint16_t id = 0; id <= 6; ++id) {
      TBytes b;
      for (Char c : mac[id]) b.push_back(uint8_t(c));
      name->AddRecord(1, 0, 0, id, b);
    }
    for (uint16_t id = 0; id <= 6; ++id) {
      TBytes b;
      for (Char c : win[id]) {
        b.push_back(uint8_t(c >> 8));
        b.push_back(uint8_t(c));
      }
      name->AddRecord(3, 1, 0x409, id, b);
    }
  }
  // 9, 10.
  if (!maxp) maxp = NewTable<TOTFMaxProfileTable>(*this, "maxp");
  if (CFF || FindTable(TAG_CFF)) {
    RemoveTable(TAG_CFF);
    CFF = nullptr;
  }
  // 11. A glyph selection keeps what the kept tables can reach from it.
  if (GlyphUsed.empty()) return;
  size_t glyphs = glyf ? size_t(glyf->GlyphCount()) : 0;
  if (maxp) glyphs = std::max<size_t>(glyphs, maxp->numGlyphs);
  // The set covers every glyph, so that the glyphs marked below fit in it.
  if (GlyphUsed.size() < glyphs / 8 + 1) GlyphUsed.resize(glyphs / 8 + 1, 0);
  std::deque<uint16_t> work;
  auto mark = [&](uint32_t G) {
    if (G >= glyphs || IsGlyphUsed(int32_t(G))) return;
    SetGlyphUsed(int32_t(G));
    work.push_back(uint16_t(G));
  };
  MarkSubstitutedGlyphs(glyphs);
  // The components of used composite glyphs, at any depth.
  if (!glyf) return;
  work.clear();
  const size_t count = size_t(glyf->GlyphCount());
  for (size_t g = 0; g < count; ++g)
    if (IsGlyphUsed(int32_t(g))) work.push_back(uint16_t(g));
  while (!work.empty()) {
    const uint16_t g = work.front();
    work.pop_front();
    for (uint16_t c : glyf->ComponentsOf(g))
      if (c < count) mark(c);
  }
}

void TOTFFont::MarkSubstitutedGlyphs(size_t Glyphs) {
  if (GlyphUsed.empty()) return;
  auto* gsub = dynamic_cast<TOTFGSUBTable*>(FindTable(TAG_GSUB));
  if (!gsub) return;
  // A table kept as its bytes (KeepLayoutRaw) is written back whole: the ligatures the
  // kept glyphs can form, and their substitutes, need their outlines all the same, so it
  // is parsed here for the walk.
  TOTFGSUBTable parsed(nullptr);
  const bool raw = !gsub->Parsed;
  if (raw) {
    if (gsub->Data.empty()) return;
    try {
      TOTFReader r(gsub->Data);
      parsed.LoadFromStream(r, uint32_t(gsub->Data.size()), TAG_GSUB);
      gsub = &parsed;
    } catch (const EHtFontException&) {
      return;  // a table that does not parse lays nothing out
    }
  }
  if (!gsub->LookupCount()) return;
  if (GlyphUsed.size() < Glyphs / 8 + 1) GlyphUsed.resize(Glyphs / 8 + 1, 0);
  std::deque<uint16_t> work;
  size_t marked = 0;
  auto mark = [&](uint32_t G) {
    if (G >= Glyphs || IsGlyphUsed(int32_t(G))) return;
    SetGlyphUsed(int32_t(G));
    work.push_back(uint16_t(G));
    ++marked;
  };
  auto used = [&](uint32_t G) { return G < Glyphs && IsGlyphUsed(int32_t(G)); };
  const std::vector<std::pair<uint16_t, uint16_t>> edges = SubstitutionEdges(*gsub, Glyphs);
  // A parsed table keeps every ligature glyph, so that ligatures survive the subset; the
  // bytes of a raw one keep those whose glyphs are all kept. Ligatures of substitutes and
  // substitutes of ligatures take a few rounds (a font's chains are short).
  // The queue starts with every used glyph and takes each glyph marked since.
  work.clear();
  for (size_t g = 0; g < Glyphs; ++g)
    if (IsGlyphUsed(int32_t(g))) work.push_back(uint16_t(g));
  for (int round = 0; round < (raw ? 16 : 1); ++round) {
    marked = 0;
    for (int32_t l = 0; l < gsub->LookupCount(); ++l) {
      const TLookupTable* lookup = gsub->Lookup(l);
      for (int32_t s = 0; s < lookup->SubtableCount(); ++s) {
        auto* lig = dynamic_cast<const TLigatureSubAdjustmentTable*>(lookup->Subtable(s));
        if (!lig) continue;
        for (size_t c = 0; c < lig->Sets.size(); ++c) {
          if (raw && (c >= lig->Coverage.Glyphs.size() || !used(lig->Coverage.Glyphs[c])))
            continue;
          for (const TLigature& l2 : lig->Sets[c])
            if (!raw || std::all_of(l2.Components.begin(), l2.Components.end(), used))
              mark(l2.LigGlyph);
        }
      }
    }
    // The forms the used glyphs (ligatures included) turn into.
    if (edges.empty()) {
      work.clear();
    } else {
      while (!work.empty()) {
        const uint16_t g = work.front();
        work.pop_front();
        auto it =
            std::lower_bound(edges.begin(), edges.end(), std::pair<uint16_t, uint16_t>(g, 0));
        for (; it != edges.end() && it->first == g; ++it) mark(it->second);
      }
    }
    if (!marked) break;
  }
}

TBytes SubsetFontToWOFF(const TBytes& Bytes, THtBaseFont& Description) {
  TOTFFont font;
  font.KeepLayoutRaw = true;
  // The bytes outlive the font: its glyphs stay where they are.
  font.LazyGlyphs = true;
  // The layout tables, written back whole, deflate while the outlines convert.
  font.PackWhileLoading = true;
  // The glyphs of the map, chosen before loading so that outlines needing conversion are
  // converted only for them (glyph ids are 16-bit: the set covers every one).
  if (const THtCMap* map = Description.ToUnicode(); map && !map->List().empty()) {
    font.GlyphUsed.assign(65536 / 8, 0);
    font.SetGlyphUsed(0);
    for (const THtCMapRec& r : map->List()) {
      if (r.CEnd < r.CStart) continue;
      const uint64_t last = std::min<uint64_t>(uint64_t(r.CBase) + (r.CEnd - r.CStart), 0xFFFF);
      for (uint64_t g = r.CBase; g <= last; ++g) font.SetGlyphUsed(int32_t(g));
    }
  }
  font.LoadFromBytes(Bytes);
  font.Subset(Description, Description.ToUnicode());
  return font.SaveAsWOFFBytes();
}

void SubsetFontToText(TOTFFont& Font, StringView Text, StringView Family) {
  THtBaseFont d;
  d.FontName = String(Family);
  const double em = Font.UnitsPerEm() > 0 ? Font.UnitsPerEm() : 1000;
  auto thousandths = [&](double V) { return int32_t(RoundHalfEven(V * 1000 / em)); };
  if (Font.hhea) {
    d.Ascent = thousandths(Font.hhea->ascender);
    d.Descent = thousandths(Font.hhea->descender);
  }
  if (Font.post) {
    d.UnderlinePosition = Font.post->underlinePosition;
    d.UnderlineThickness = Font.post->underlineThickness;
    d.ItalicAngle = Font.post->italicAngle >> 16;
  }
  // The text's code points, in order, each once.
  std::vector<uint32_t> codes;
  for (size_t i = 0; i < Text.size(); ++i) {
    uint32_t c = Text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < Text.size() && Text[i + 1] >= 0xDC00 &&
        Text[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (Text[++i] - 0xDC00);
    codes.push_back(c);
  }
  std::sort(codes.begin(), codes.end());
  codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
  size_t glyphs = Font.glyf ? size_t(Font.glyf->GlyphCount()) : 0;
  if (Font.maxp) glyphs = std::max<size_t>(glyphs, Font.maxp->numGlyphs);
  Font.GlyphUsed.assign(glyphs / 8 + 1, 0);
  Font.SetGlyphUsed(0);
  // Runs of consecutive codes on consecutive glyphs make one range each.
  THtCMapRecs runs;
  for (uint32_t c : codes) {
    const uint32_t g = Font.cmap ? Font.cmap->GlyphIndex(c) : 0;
    if (g == 0) continue;
    Font.SetGlyphUsed(int32_t(g));
    if (!runs.empty() && runs.back().CEnd + 1 == c &&
        runs.back().CBase + (c - runs.back().CStart) == g)
      runs.back().CEnd = c;
    else
      runs.push_back(THtCMapRec{c, c, g, u"", u""});
  }
  THtCMap map;
  for (const THtCMapRec& r : runs) map.AddRec(r.CStart, r.CEnd, int32_t(r.CBase), u"", u"");
  map.Sort();
  Font.Subset(d, &map);
}

}  // namespace ht
