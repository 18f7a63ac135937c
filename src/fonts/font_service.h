// The font engine's font service and its start-up and shutdown.
//
// FontEngineInit builds the engine's process-wide tables (glyph list, symbol maps,
// script and joining tables, the PDF encodings) and registers one THtFontService with
// THtCanvas::RegisterFontService. FontEngineDone unregisters the service and frees every
// process-wide table of the engine: the PostScript operator registry, the glyph list and
// symbol maps, the feature registry, the encodings, the CMap cache with every cached
// CMap and Adobe-GB1's table. Both keep a use counter: only the first Init and the
// last Done do the work. Call them on one thread while nothing else uses the engine;
// nothing of the engine may be used before Init or after the last Done.
#pragma once

#include "canvas/canvas.h"
#include "core/base/string.h"

namespace ht {

// Implements the canvas's font service on the font engine; runs on any thread (every
// call creates and frees its own font objects).
class THtFontService : public IHtFontService {
 public:
  // Loads the sfnt, subsets it for the description and its ToUnicode map, writes WOFF.
  TBytes SubsetFontToWOFF(const TBytes& Font, THtBaseFont& Description) override;
  // Loads the WOFF, renames the family when FamilyName is not empty, writes sfnt.
  TBytes WOFFToFont(const TBytes& Data, StringView FamilyName) override;
};

void FontEngineInit();
void FontEngineDone();
// The use counter (0 before the first Init and after the last Done).
int32_t FontEngineUseCount();

}  // namespace ht
