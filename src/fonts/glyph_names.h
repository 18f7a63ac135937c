// Process-wide tables of the font engine built from its data resources: the glyph list
// (PostScript glyph names to Unicode), three code-to-Unicode maps of symbol fonts and PDF
// text strings, and the Unicode script and joining-type tables of text layout.
//
// The tables are built once (LoadFontResources, which every accessor calls first; the glyph
// list on its own first use) and are read-only afterwards, so any thread may read them
// without a lock.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "canvas/cmap.h"
#include "core/base/string.h"
#include "core/containers/dictionary.h"

namespace ht {

// One entry of the glyph list.
struct TGlyphNameRec {
  String Name;
  uint16_t Code = 0;
  uint16_t Code2 = 0;  // always 0
};

// The glyph list: its records in one array, found by name through a table of pointers
// into it (the array is filled once, to the size it was given, so it never moves).
struct TAdobeGlyphList
    : THtPointerDictionary<TGlyphNameRec, THtMemberKey<TGlyphNameRec, &TGlyphNameRec::Name>> {
  using THtPointerDictionary::THtPointerDictionary;
  std::vector<TGlyphNameRec> Records;
};

// A row of the script table.
struct TScriptRec {
  const char* Name;
  const char* Tag;  // the OpenType script tag, four characters
  bool RightToLeft;
};

inline constexpr int32_t kScriptCount = 70;
// Row 0 (Common, "DFLT") stands for every character outside the listed ranges.
extern const std::array<TScriptRec, kScriptCount> ScriptTable;

// Builds every table below but the glyph list (built by GlyphList's first call); only the
// first call does anything.
void LoadFontResources();
// Frees them (the engine's shutdown; nothing may read them at the same time). A later
// use builds them again.
void FreeFontResources();

const TAdobeGlyphList& GlyphList();
const THtCMap& DingbatsMap();
const THtCMap& PDFDocMap();
const THtCMap& WingdingsMap();
// Each row's tag packed first character lowest (c1 + 256 c2 + 65536 c3 + 16777216 c4).
const std::array<uint32_t, kScriptCount>& ScriptTags();
// Entry c is the script-table row of code point c.
const std::array<uint8_t, 65536>& ScriptOfChar();
// Codes 0 to 65534: the joining-type letter ('D', 'R', 'L', 'C', 'T', 'U'), 0 for none.
const std::array<uint8_t, 65535>& JoiningTypes();

// The script-table row of a code point (0 above the Basic Multilingual Plane).
int32_t ScriptOf(uint32_t CodePoint);
// The joining-type letter of a code point, 0 when none is given.
uint8_t JoiningTypeOf(uint32_t CodePoint);

// The Adobe glyph-name rules: Code is the first UTF-16 unit of the glyph, Text the whole
// sequence (at most four units) when it has more than one unit, empty otherwise.
void GlyphNameToUnicode(StringView Name, uint16_t& Code, String& Text);
// One 16-bit code for a glyph name, 0 when no rule applies.
uint16_t GlyphNameToCode(StringView Name);

}  // namespace ht
