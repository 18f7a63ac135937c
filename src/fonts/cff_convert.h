// Conversion of CFF and Type 1 outlines to TrueType: every glyph program is run into a
// path, each cubic curve becomes two quadratic ones, and the TrueType tables are built.
//
// The entry point is TOTFFont::ConvertFromCFF (declared in otf_font.h):
//
//   TCFFFont cff;                 // loaded with LoadFromBytes (CFF) or LoadType1
//   cff.CMap = &codeToGlyph;      // optional: the cmap's character codes
//   cff.Widths = pdfWidths;       // optional: advances in thousandths of the em
//   cff.Ascent = ...;             // metrics of the PDF font descriptor
//   TOTFFont ttf;
//   ttf.ConvertFromCFF(cff, false);
//   TBytes sfnt = ttf.SaveToBytes();
//
// On an empty font it creates head, hhea, hmtx, maxp (1.0), OS/2, post (3.0), name, cmap,
// loca and glyf; on a font that already has glyf it rebuilds cmap, metrics and names but
// leaves the outlines. Errors of the glyph programs (EHtFontException) propagate; the
// font is then incomplete.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "canvas/path.h"
#include "fonts/cff_font.h"
#include "fonts/otf_glyf.h"

namespace ht {

// Runs one glyph program into the glyph: a simple glyph from its path, a composite of
// base and accent for endchar with accented-character arguments, or an empty glyph.
// Local may be null (the global subroutines then serve as both).
void ConvertGlyph(TOTFGlyph& Glyph, TCharstring Charstring, const TPSSubroutines& Global,
                  const TPSSubroutines* Local, bool Type2, const TCFFFont& Font);
// Fills a simple glyph from a path of move, line, cubic and close records.
void PathToGlyph(TOTFGlyph& Glyph, const THtCustomPath& Path);
// The cubic split in halves, each one quadratic: P0, C1, M, C2, P3. Inputs of three
// points or fewer come back unchanged.
std::vector<TPointF> CubicToQuadratic(const std::vector<TPointF>& Points);
// A character map of the glyphs' Unicode values (the first glyph of a value wins), for
// fonts that carry no character codes of their own.
THtCMap UnicodeCMap(const TCFFFont& Font);
// Appends one component record (flags, glyph, dx, dy as words) to a composite glyph.
void AddComponent(TOTFGlyph& Glyph, uint16_t GlyphIndex, int16_t DX, int16_t DY, bool Last);

}  // namespace ht
