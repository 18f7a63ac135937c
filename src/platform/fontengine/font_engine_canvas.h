// THtCanvasFontEngine: a print road on the project's own font engine, without Cairo, Pango or
// Qt. Documents paginate into its recording class (MetaCanvasFontEngineClass), and the PDF
// writer writes the recorded pages.
//
// Text is measured on the very font programs the PDF writer embeds: the installed file the
// font manager selects for the family and style (as PDFFontFile), the Arial program where it has
// none, loaded by the font engine as LoadPDFFontProgram loads it, except that a TrueType file's
// outlines are left unread (its glyph table a view of the file's bytes). A run's width is the sum
// of the hmtx advances of the glyphs the engine's layout gives it (substitutions applied), as the
// writer shows them; characters the program lacks are measured in the installed family the font
// manager falls back on for them, as the writer draws them. Ascent, descent and line height come
// from the program's vertical metrics as on the writer's fonts. Letter spacing is added after every
// character. Under font-kerning: none (the font's features) the glyphs keep their own advances,
// as the writer then shows them.
//
// Programs are loaded once per process and family and style, and shared by every size. The
// class measures only: its canvas is a PDF page canvas, its bitmaps memory bitmaps, and it is
// never installed as the process's default class. Document fonts (@font-face data) are not
// drawn on this road: their families resolve as installed families do.
#pragma once

#include <memory>

#include "canvas/canvas.h"
#include "canvas/meta_canvas.h"
#include "fonts/otf_font.h"

namespace ht {

class THtFontEngineFont : public THtFont {
 public:
  THtFontEngineFont(THtFontCollection* AOwner, StringView AFamily, float AHeight,
                    THtFontStyles AStyle);
  void SetStyle(THtFontStyles Value) override;
  // The program the font measures with (null when no font file and no Arial is installed: then
  // every width is 0).
  TOTFFont* Program() const { return FProgram; }
  // The family whose program it is: the one asked for, or "Arial" in its place.
  const String& ProgramFamily() const { return FProgramFamily; }

 private:
  void Resolve();
  TOTFFont* FProgram = nullptr;
  String FProgramFamily;
  bool FUnkerned = false;  // the widths measured without the font's kerning
};

class THtCanvasFontEngineClass : public THtCanvasClass {
 public:
  String ClassName() const override { return u"THtCanvasFontEngine"; }
  // A PDF page canvas (the class draws nothing of its own).
  std::unique_ptr<THtCanvas> CreateCanvas() const override;
  // The recording class whose reference is this class.
  const THtCanvasClass* PrintCanvasClass() const override;
  std::unique_ptr<THtFont> CreateFont(THtFontCollection* AOwner, StringView AFamily, float AHeight,
                                      THtFontStyles AStyle) const override;
  // A picture as large as its header says (nothing is decoded).
  std::unique_ptr<THtImage> CreateImage() const override;
  std::unique_ptr<THtBitmap> CreateBitmap(int32_t AWidth, int32_t AHeight, bool DIB) const override;
  // hcfCacheTextWidth, hcfSupportsSimpleLayouts, as the Cairo and Qt canvases answer.
  THtCanvasFlags GetFlags() const override;
  // Whether the name (or the name without a style suffix) is an installed family, asked of the
  // font manager (whose answers a host may keep between processes).
  bool HasFont(StringView FontName) const override;
  // Advance width; the font's width cache is used and filled.
  float MeasureString(StringView s, THtFont* Font, const THtTextStyle& TextStyle, float Scale,
                      int32_t AFirstChar, int32_t ALength) const override;
};
const THtCanvasFontEngineClass& CanvasFontEngineClass();

// The recording class of the font-engine canvas: every measure, font and drawing object comes
// from CanvasFontEngineClass().
class THtMetaCanvasFontEngineClass : public THtMetaCanvasClass {
 public:
  String ClassName() const override { return u"THtMetaCanvasFontEngine"; }
  const THtCanvasClass* RefCanvas() const override { return &CanvasFontEngineClass(); }
};
const THtMetaCanvasFontEngineClass& MetaCanvasFontEngineClass();

}  // namespace ht
