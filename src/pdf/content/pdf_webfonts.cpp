// The web fonts of a converted document: every embedded font program becomes a
// WOFF font in an @font-face rule, one rule per font that got a name of its own.
// The program is rebuilt as TrueType whose Unicode character map sends exactly
// the characters the page text carries (the font's mapping mode) to the glyphs
// the codes select, keeping only the glyphs that were drawn where it can. A code
// whose ToUnicode text is several characters (a ligature: "fi") is written as those
// letters, so the font gets a GSUB 'liga' substitution of their glyphs into the
// ligature's glyph: the page shows the glyph the file drew and keeps the letters
// for search and copy. A program with substitutions of its own keeps those.
//
// Outside data: a program whose rebuild fails (a charstring operator the engine
// does not know) gets no rule and goes to OnObjectError; the conversion goes on.
// Rule families are made CSS-safe as the page's font classes are.
#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <vector>

#include "canvas/cmap.h"
#include "core/base/fast_string.h"
#include "fonts/cff_font.h"
#include "fonts/otf_cmap.h"
#include "fonts/otf_font.h"
#include "fonts/otf_glyf.h"
#include "fonts/otf_layout.h"
#include "fonts/otf_stream.h"
#include "pdf/content/pdf_fonts.h"
#include "pdf/syntax/pdf_document.h"
#include "pdf/syntax/pdf_objects.h"

namespace ht {

namespace {

constexpr uint32_t kTabReplacement = 0x2005;

void Mark(TBytes& Set, uint32_t Glyph) {
  if (Glyph / 8 >= Set.size()) Set.resize(Glyph / 8 + 1, 0);
  Set[Glyph / 8] |= uint8_t(1u << (Glyph % 8));
}

// The character a map gives a code: CBase + code - CStart; Ligature set (and
// false) when the record stands for several characters; Found false without one.
uint32_t MapCode(const THtCMap* Map, uint32_t Code, bool& Found, bool& Ligature) {
  Found = Ligature = false;
  const THtCMapRec* r = Map ? Map->Find(Code) : nullptr;
  if (r == nullptr) return 0;
  Found = true;
  if (!r->Ligature.empty()) {
    Ligature = true;
    return 0;
  }
  return r->CBase + Code - r->CStart;
}

// The characters of a ligature text (surrogate pairs joined); empty when one of them
// cannot stand in a character map.
std::vector<uint32_t> CodePoints(StringView Text) {
  std::vector<uint32_t> r;
  for (size_t i = 0; i < Text.size(); ++i) {
    uint32_t c = Text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < Text.size() && Text[i + 1] >= 0xDC00 &&
        Text[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (Text[++i] - 0xDC00);
    if (c == 0 || (c >= 0xD800 && c < 0xE000)) return {};
    r.push_back(c);
  }
  return r;
}

// Longer ligatures first in every set: a shaper takes the first that matches, so "ff"
// listed before "ffi" would never let "ffi" form.
void OrderLigatures(TOTFFont& Font) {
  auto* gsub = dynamic_cast<TOTFGSUBTable*>(Font.FindTable(OTFTag("GSUB")));
  if (gsub == nullptr) return;
  for (const auto& lookup : gsub->Lookups)
    for (const auto& sub : lookup->Subtables)
      if (auto* l = dynamic_cast<TLigatureSubAdjustmentTable*>(sub.get()))
        for (std::vector<TLigature>& set : l->Sets)
          std::stable_sort(set.begin(), set.end(), [](const TLigature& a, const TLigature& b) {
            return a.Components.size() > b.Components.size();
          });
}

class TFaceBuilder {
 public:
  TFaceBuilder(TPDFFont& AFont, TPDFFontStream& AProgram) : F(AFont), P(AProgram) {}

  // Appends the rule of the font (and CR LF) to CSS.
  void Build(TFastString& CSS) {
    if (P.Kind == 1 || P.Kind == 2) {
      if (P.CFF) BuildCFF(CSS);
    } else if (P.Kind == 0 && P.OTF) {
      // A program that did not parse when the font loaded has nothing to give.
      BuildSfnt(CSS);
    }
  }

 private:
  void Add(uint32_t Char, uint32_t Glyph) {
    if (Char == 0 || Char > 0x10FFFF) return;
    Map.AddRec(Char, Char, int32_t(Glyph), {}, {});
  }

  // A code whose record stands for several characters: the page text carries those
  // characters, so the glyph is reached from them through a ligature substitution.
  void KeepLigature(const THtCMap* M, uint32_t Code, uint32_t Glyph) {
    const THtCMapRec* r = M ? M->Find(Code) : nullptr;
    if (r != nullptr && !r->Ligature.empty()) Ligatures.push_back({r->Ligature, Glyph});
  }

  // Gives every ligature's characters a glyph (a character no code of the font gives
  // only ever appears inside a ligature: it takes the ligature's glyph, which the
  // substitution then replaces), names the ligature text on the glyph for the
  // conversion's GSUB table, and keeps the glyph.
  void MapLigatures(TCFFFont& CFF, TBytes& Set) {
    if (Ligatures.empty()) return;
    Map.Sort();
    for (const auto& [text, glyph] : Ligatures) {
      const std::vector<uint32_t> chars = CodePoints(text);
      // The conversion looks the letters up one UTF-16 unit at a time.
      if (chars.size() < 2 || glyph >= CFF.Glyphs.size() ||
          std::any_of(chars.begin(), chars.end(), [](uint32_t c) { return c > 0xFFFF; }))
        continue;
      for (uint32_t c : chars)
        if (Map.Find(c) == nullptr) {
          Add(c, glyph);
          Map.Sort();
        }
      CFF.Glyphs[glyph].Ligature = text;
      Mark(Set, glyph);
    }
  }

  // The same for a TrueType program without substitutions of its own: a GSUB table
  // with a ligature of the characters' glyphs for each.
  void AddSfntLigatures(TOTFFont& TTF, int32_t Count, TBytes& Set) {
    Map.Sort();
    TOTFGSUBTable* gsub = nullptr;
    for (const auto& [text, glyph] : Ligatures) {
      const std::vector<uint32_t> chars = CodePoints(text);
      if (chars.size() < 2 || int32_t(glyph) >= Count || glyph > 0xFFFF) continue;
      std::vector<uint16_t> parts;
      for (uint32_t c : chars) {
        const THtCMapRec* r = Map.Find(c);
        if (r == nullptr) {
          Add(c, glyph);
          Map.Sort();
          r = Map.Find(c);
        }
        const uint32_t g = r ? uint32_t(r->CBase) + c - r->CStart : 0;
        if (g == 0 || int32_t(g) >= Count) break;
        parts.push_back(uint16_t(g));
        if (!Set.empty()) Mark(Set, g);
      }
      if (parts.size() != chars.size()) continue;
      if (gsub == nullptr) {
        gsub = TTF.AddTable<TOTFGSUBTable>();
        gsub->Tag = OTFTag("GSUB");
        gsub->Loaded = true;
      }
      gsub->AddLigature(OTFScriptKey("DFLT"), parts, uint16_t(glyph));
      if (!Set.empty()) Mark(Set, glyph);
    }
    if (gsub) OrderLigatures(TTF);
  }

  // The glyph of a code in the program's own encoding (a Type 1 program's, a CFF
  // program's Encoding or StandardEncoding), -1 without one.
  int32_t ProgramGlyph(const TCFFFont& CFF, uint32_t Code) {
    if (CodeGlyphs.empty()) {
      CodeGlyphs.assign(256, -1);
      auto put = [&](uint32_t C, int32_t G) {
        if (C < CodeGlyphs.size() && CodeGlyphs[C] < 0) CodeGlyphs[C] = G;
      };
      const int32_t n = std::min<int32_t>(CFF.GlyphCount(), int32_t(CFF.Glyphs.size()));
      for (int32_t g = 0; g < n; ++g) {
        if (!CFF.IsCFF) {
          // Glyphs the encoding does not list come after those it does, with code 0.
          if (CFF.Glyphs[size_t(g)].Code != 0 || g == 0) put(CFF.Glyphs[size_t(g)].Code, g);
        } else if (g > 0 && size_t(g) < CFF.EncodingCodes.size()) {
          put(CFF.EncodingCodes[size_t(g)], g);
        }
      }
      if (CFF.IsCFF && CFF.EncodingCodes.empty())
        for (int32_t c = 32; c < 252; ++c)
          put(uint32_t(c), CFF.FindGlyphByName(StandardGlyphName(c)));
    }
    return Code < CodeGlyphs.size() ? CodeGlyphs[Code] : -1;
  }

  uint32_t Shifted(uint32_t Code) const {
    uint32_t c = Code + uint32_t(F.Shift);
    if (c > 65520) c -= uint32_t(F.Shift);
    return c;
  }

  void BuildCFF(TFastString& CSS) {
    TCFFFont& cff = *P.CFF;
    const int32_t count = cff.GlyphCount();
    cff.Widths.assign(size_t(std::max(count, 0)), 0);
    TBytes set(size_t(std::max(count, 0)) / 8 + 1, 0);
    auto width = [&](int32_t Code) { return uint16_t(std::clamp(F.GetWidths(Code), 0, 65535)); };
    const bool names = !cff.GlyphNames.empty();
    const uint8_t mode = F.Mapping;
    const int32_t glyphs = std::min<int32_t>(count, int32_t(cff.Glyphs.size()));
    if (F.Kind == pfkType0) {
      for (int32_t i = 0; i < glyphs; ++i) {
        const uint32_t code = cff.IsCID ? cff.Glyphs[size_t(i)].Code : uint32_t(i);
        cff.Widths[size_t(i)] = width(int32_t(code));
        uint32_t ch = 0;
        bool found = false, lig = false;
        if (mode == pfmEncoding || mode == pfmToUnicode) {
          const THtCMap* m = mode == pfmEncoding ? F.EncodingMap : F.ToUnicodeMap;
          ch = MapCode(m, code, found, lig);
          if (lig) {
            if (mode == pfmToUnicode) KeepLigature(m, code, uint32_t(i));
            continue;
          }
          if (!found) ch = Shifted(code);
        } else {
          ch = (code + uint32_t(F.Shift)) & 0xFFFF;
        }
        if (ch == 0 && i != 0) continue;
        if (ch == 9) ch = kTabReplacement;
        Add(ch, uint32_t(i));
        Mark(set, uint32_t(i));
      }
    } else if (F.EncodingMap != nullptr && (names || cff.EncodingCodes.empty())) {
      const THtCMap& enc = *F.EncodingMap;
      for (int32_t k = 0; k < enc.Count(); ++k) {
        const THtCMapRec& r = enc.List()[size_t(k)];
        for (uint32_t code = r.CStart; code <= r.CEnd && code < 0x10000; ++code) {
          int32_t glyph = names ? cff.FindGlyphByName(r.Name) : int32_t(code);
          // A record without a glyph name (a map made from ToUnicode, as for a TeX
          // font whose ToUnicode gives a character several codes) takes the glyph the
          // program's own encoding gives the code.
          if (glyph < 0 && names && r.Name.empty()) glyph = ProgramGlyph(cff, code);
          if (glyph < 0 || glyph >= count) continue;
          if (cff.Widths[size_t(glyph)] == 0) cff.Widths[size_t(glyph)] = width(int32_t(code));
          uint32_t ch;
          if (mode == pfmEncoding) {
            ch = r.CBase + code - r.CStart;
          } else if (mode == pfmToUnicode) {
            bool found = false, lig = false;
            ch = MapCode(F.ToUnicodeMap, code, found, lig);
            if (lig) KeepLigature(F.ToUnicodeMap, code, uint32_t(glyph));
            if (lig || (ch == 32 && code == 160)) continue;
            if (!found) ch = code;
          } else {
            ch = code + uint32_t(F.Shift);
          }
          Add(ch, uint32_t(glyph));
          Mark(set, uint32_t(glyph));
        }
      }
    } else {
      for (int32_t i = 0; i < glyphs; ++i) {
        const uint32_t code = size_t(i) < cff.EncodingCodes.size() ? cff.EncodingCodes[size_t(i)]
                                                                   : cff.Glyphs[size_t(i)].Code;
        cff.Widths[size_t(i)] = width(int32_t(code));
        uint32_t ch = code;
        if (mode == pfmToUnicode) {
          bool found = false, lig = false;
          ch = MapCode(F.ToUnicodeMap, code, found, lig);
          if (lig) {
            KeepLigature(F.ToUnicodeMap, code, uint32_t(i));
            continue;
          }
          // A code the map leaves out is written as itself on the page (pdfTeX's
          // builtin maps of the math extension fonts name few of their codes).
          if (!found) ch = code;
        } else if (mode == pfmDirect) {
          ch = code + uint32_t(F.Shift);
        }
        if (ch != 0 || i == 0) {
          Add(ch, uint32_t(i));
          Mark(set, uint32_t(i));
        }
      }
    }
    const float scale = cff.FontMatrix[0] * 1000;
    const double ascent = F.Ascent == 0 ? 900 : F.Ascent;
    if (scale > 0) {
      cff.Ascent = uint16_t(std::clamp<double>(std::round(ascent / scale), 0, 65535));
      cff.Descent = int32_t(std::round(F.Descent / scale));
    }
    cff.FontName = F.FontName;
    MapLigatures(cff, set);
    Map.Sort();
    cff.CMap = Map.Count() ? &Map : nullptr;
    TOTFFont ttf;
    ttf.GlyphUsed = set;
    ttf.ConvertFromCFF(cff, mode == pfmToUnicode);
    cff.CMap = nullptr;
    OrderLigatures(ttf);
    ttf.AsFontFaceCSS(PDFFontFamilyName(F.FontName), CSS);
    CSS.Add(u"\r\n");
  }

  void BuildSfnt(TFastString& CSS) {
    // Fonts sharing a program each subset a copy of it (their maps differ); a lone
    // font subsets the program itself, which the document keeps.
    std::unique_ptr<TOTFFont> copy;
    if (Snapshot && !Snapshot->empty()) {
      copy = std::make_unique<TOTFFont>();
      copy->LoadFromBytes(*Snapshot);
    }
    TOTFFont& ttf = copy ? *copy : *P.OTF;
    const int32_t count = ttf.glyf ? int32_t(ttf.glyf->Glyphs.size()) : 0;
    TBytes set;
    const uint8_t mode = F.Mapping;
    auto passes = [&](int32_t G) { return G < count; };
    if (F.Kind == pfkType0) {
      auto* t0 = dynamic_cast<TPDFType0Font*>(&F);
      const std::string cidToGid = t0 ? t0->CIDToGIDMap : std::string();
      if (mode == pfmEncoding) {
        for (int32_t g = 0; g < count; ++g) {
          bool found = false, lig = false;
          uint32_t ch = MapCode(F.EncodingMap, uint32_t(g), found, lig);
          if (!found || lig) ch = uint32_t(g + F.Shift);
          if (ch == 9) ch = kTabReplacement;
          if (F.IsUsed(uint32_t(g))) Mark(set, uint32_t(g));
          Add(ch, uint32_t(g));
        }
      } else if (mode == pfmToUnicode && cidToGid.size() >= 2) {
        for (size_t c = 0; c + 1 < cidToGid.size(); c += 2) {
          const uint32_t cid = uint32_t(c / 2);
          const uint32_t glyph = uint32_t(uint8_t(cidToGid[c])) << 8 | uint8_t(cidToGid[c + 1]);
          bool found = false, lig = false;
          uint32_t ch = MapCode(F.ToUnicodeMap, cid, found, lig);
          if (!found || lig) ch = cid + uint32_t(F.Shift);
          if (int32_t(glyph) >= count) continue;
          if (lig && glyph != 0) KeepLigature(F.ToUnicodeMap, cid, glyph);
          Mark(set, glyph);
          if (glyph != 0) Add(ch, glyph);
        }
      } else if (mode == pfmToUnicode) {
        for (int32_t g = 0; g < count; ++g) {
          bool found = false, lig = false;
          uint32_t ch = MapCode(F.ToUnicodeMap, uint32_t(g), found, lig);
          if (!found || lig) ch = uint32_t(g + F.Shift);
          if (lig && g != 0) KeepLigature(F.ToUnicodeMap, uint32_t(g), uint32_t(g));
          if (ch == 9) ch = kTabReplacement;
          if (F.IsUsed(uint32_t(g))) Mark(set, uint32_t(g));
          Add(ch, uint32_t(g));
        }
      } else {
        for (int32_t g = 0; g < count; ++g)
          if (F.IsUsed(uint32_t(g)) && passes(g)) Add(uint32_t(g + F.Shift), uint32_t(g));
        set.clear();
      }
    } else if (F.Kind == pfkTrueType && ttf.cmap) {
      // A program without a Unicode subtable (a symbolic font's (3,0) or (1,0) map,
      // as LibreOffice's subsets carry) maps codes, not characters: its map is asked
      // for the code first, or a space (code 6, character 32) became glyph 32.
      bool unicode = false;
      for (int32_t i = 0; i < ttf.cmap->Count(); ++i) {
        const TCMAPFormatTable* t = ttf.cmap->Subtable(i);
        if (t->platformID == 0 || (t->platformID == 3 && (t->encodingID == 1 || t->encodingID == 10)))
          unicode = true;
      }
      const uint32_t last = F.LastChar == 0 ? 0xFF : uint32_t(std::min(F.LastChar, 0xFFFF));
      for (uint32_t code = uint32_t(std::max(F.FirstChar, 0)); code <= last; ++code) {
        bool found = false, lig = false;
        uint32_t ch = code;
        if (mode == pfmToUnicode) {
          ch = MapCode(F.ToUnicodeMap, code, found, lig);
        } else if (mode == pfmEncoding) {
          ch = MapCode(F.EncodingMap, code, found, lig);
        } else {
          ch = code + uint32_t(F.Shift);
          found = true;
        }
        if (!found || lig) ch = code;
        // The program's own map: by the character, the code, or the symbol area.
        uint32_t glyph = unicode ? ttf.cmap->GlyphIndex(ch) : 0;
        if (glyph == 0) glyph = ttf.cmap->GlyphIndex(code);
        if (glyph == 0) glyph = ttf.cmap->GlyphIndex(0xF000 + code);
        if (glyph == 0 && !unicode) glyph = ttf.cmap->GlyphIndex(ch);
        if (glyph == 0 || int32_t(glyph) >= count) continue;
        if (lig && mode == pfmToUnicode) KeepLigature(F.ToUnicodeMap, code, glyph);
        Add(ch, glyph);
        Mark(set, glyph);
      }
    }
    if (ttf.FindTable(OTFTag("GSUB")) != nullptr) {
      // The program's own substitutions stay as they are, with every glyph.
      set.clear();
    } else if (!Ligatures.empty()) {
      AddSfntLigatures(ttf, count, set);
    }
    ttf.GlyphUsed = set;
    Map.Sort();
    ttf.Subset(F, Map.Count() ? &Map : nullptr);
    ttf.AsFontFaceCSS(PDFFontFamilyName(F.FontName), CSS);
    CSS.Add(u"\r\n");
  }

  TPDFFont& F;
  TPDFFontStream& P;
  THtCMap Map;
  // The glyph of each one-byte code in the program's own encoding (ProgramGlyph).
  std::vector<int32_t> CodeGlyphs;
  // Ligature texts and their glyphs, in the order met.
  std::vector<std::pair<String, uint32_t>> Ligatures;

 public:
  // The program as loaded, for fonts that share it (nullptr or empty: none).
  const TBytes* Snapshot = nullptr;
};

}  // namespace

void TPDFDocument::BuildFontFaces(TFastString& CSS) {
  // The rules of one program, in the order of its fonts: a rule, or the error that cost
  // the font its rule.
  struct TFace {
    String Rule;
    std::exception_ptr Error;
  };
  std::vector<std::vector<TFace>> faces(FontPrograms.size());
  auto build = [&](size_t Index) {
    const std::shared_ptr<TPDFFontStream>& program = FontPrograms[Index];
    if (!program) return;
    TBytes snapshot;
    if (program->Kind == 0 && program->OTF && program->Fonts.size() > 1) {
      try {
        snapshot = program->OTF->SaveToBytes();
      } catch (const std::exception&) {
        snapshot.clear();
      }
    }
    for (TPDFFont* font : program->Fonts) {
      if (font == nullptr) continue;
      TFastString rule(4096);
      try {
        TFaceBuilder builder(*font, *program);
        builder.Snapshot = &snapshot;
        builder.Build(rule);
        faces[Index].push_back({rule.AsString(), nullptr});
      } catch (const std::exception&) {
        faces[Index].push_back({String(), std::current_exception()});
      }
    }
  };
  // Programs are rebuilt each on its own (the fonts sharing one in turn, as they change
  // it), on a few threads when they are large enough to pay for them.
  size_t bytes = 0;
  for (const std::shared_ptr<TPDFFontStream>& program : FontPrograms)
    if (program) bytes += program->Size * program->Fonts.size();
  ForEachOnThreads(FontPrograms.size(), bytes, build);
  for (size_t i = 0; i < faces.size(); ++i) {
    for (const TFace& face : faces[i]) {
      if (!face.Error) {
        CSS.Add(face.Rule);
        continue;
      }
      // A font that cannot be rebuilt costs its own text, never the document: it
      // gets no rule (its text shows in the reader's fallback font, as the text
      // of a font the page cannot use) and OnObjectError is told.
      try {
        std::rethrow_exception(face.Error);
      } catch (const std::exception& e) {
        if (OnObjectError) OnObjectError(this, e);
      }
    }
  }
}

}  // namespace ht
