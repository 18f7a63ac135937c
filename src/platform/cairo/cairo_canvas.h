// THtCanvasCairo: a canvas drawing with Cairo, its text laid out by Pango over
// fontconfig, linking no widget toolkit.
//
// A scene draws into the scene's bitmap (THtCanvasScene::Bitmap, a
// THtBitmapCairo), onto the cairo_t the host gives (THtCanvasScene::Canvas, a
// cairo_t*, as a toolkit's paint event has it) or into the canvas's own ARGB32
// image surface, as large as the view port, which Surface() answers after the
// scene. Bitmaps and the own surface start transparent. Cairo's matrix is kept equal to
// InitialMatrix x FCurrentMatrix, and every SaveState is one cairo_save, undone by RestoreState (or
// by EndScene for the states a scene leaves open).
//
// Text is measured and drawn through Pango layouts at 96 dpi with sizes in
// pixels, without hinting, with unhinted metrics and unrounded glyph positions
// and with kerning on, as the Qt canvas measures it. Letter spacing is added
// after every character.
//
// CairoCanvasClass() is never installed as the process's default canvas class:
// hosts and tools pass it where they want it.
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "canvas/canvas.h"
#include "canvas/font_families.h"
#include "canvas/path.h"
#include "canvas/pixel_buffer.h"

namespace ht {

// Cairo and GLib objects released by their own functions.
struct TCairoDeleter {
  void operator()(cairo_t* P) const { cairo_destroy(P); }
  void operator()(cairo_surface_t* P) const { cairo_surface_destroy(P); }
  void operator()(cairo_pattern_t* P) const { cairo_pattern_destroy(P); }
  void operator()(PangoFontDescription* P) const { pango_font_description_free(P); }
  void operator()(PangoLayout* P) const { g_object_unref(P); }
  void operator()(PangoContext* P) const { g_object_unref(P); }
  void operator()(PangoFont* P) const { g_object_unref(P); }
  void operator()(cairo_scaled_font_t* P) const { cairo_scaled_font_destroy(P); }
};
template <class T>
using TCairoPtr = std::unique_ptr<T, TCairoDeleter>;

// The scaled font that draws a face's glyph g as glyph 4 g + q, q quarters of a device pixel
// right of where Cairo puts it (ShowCairoLayout), made for one matrix's scale; none for a face
// of colour glyphs.
struct TCairoQuarterFonts {
  TCairoPtr<cairo_scaled_font_t> Font;
  double XX = 0, YY = 0;  // the scale it was made for (0: not made)
};

class THtBrushCairo : public THtBrush {
 public:
  using THtBrush::THtBrush;
  // The brush's paint over a shape whose bounds are Bounds (a linear gradient
  // runs over them, as on the Qt canvas).
  TCairoPtr<cairo_pattern_t> Pattern(const TRectF& Bounds) const;

 protected:
  std::unique_ptr<THtBrush> NewInstance() const override {
    return std::make_unique<THtBrushCairo>();
  }
};

// A font of the family ResolveFontFamily answers, loaded by Pango over fontconfig. Ascent and
// Descent are the face's, rounded to whole pixels, and LineHeight their sum with the rounded line
// gap, as on the Qt canvas.
class THtFontCairo : public THtFont {
 public:
  THtFontCairo(THtFontCollection* AOwner, StringView AFamily, float AHeight, THtFontStyles AStyle);
  void SetStyle(THtFontStyles Value) override;
  const PangoFontDescription* Description() const { return FDescription.get(); }
  // The font Pango chose for the description on the measuring context (null when none).
  PangoFont* PangoFontObject() const { return FFont.get(); }
  // Distance from the baseline down to the underline, and its thickness.
  float Underline = 0;
  float UnderlineHeight = 1;
  // Height of the strike-out line over the baseline, and its thickness.
  float Strike = 0;
  float StrikeHeight = 1;
  TFontResolution Resolution;

 private:
  void Resolve();
  TCairoPtr<PangoFontDescription> FDescription;
  TCairoPtr<PangoFont> FFont;
};

// An ARGB32 image surface (premultiplied, native byte order).
class THtBitmapCairo : public THtBitmap {
 public:
  THtBitmapCairo(int32_t AWidth, int32_t AHeight, bool DIB);
  int32_t Height() const override;
  int32_t Width() const override;
  // The surface (cairo_surface_t*).
  void* Canvas() const override { return FSurface.get(); }
  cairo_surface_t* Surface() const { return FSurface.get(); }
  void FillRect(const TRect& R, uint32_t Color) override;
  // Paints the bitmap at R on a cairo_t.
  void DrawOnCanvas(void* Canvas, const TRectF& R, uint8_t Alpha, bool AlphaBlend) override;
  void SetSize(int32_t NewWidth, int32_t NewHeight) override;

 private:
  TCairoPtr<cairo_surface_t> FSurface;
};

// A picture decoded by the canvas library's codecs (PNG, JPEG) into a
// premultiplied ARGB32 surface, within the pixel cap of THtBitmapData.
class THtImageCairo : public THtImage {
 public:
  bool IsLoaded() override;
  void SetData(const TBytes& ABytes, bool Delayed) override;
  // Null for a picture that does not decode.
  cairo_surface_t* Surface();

 private:
  void Decode();
  bool FDecoded = false;
  TCairoPtr<cairo_surface_t> FSurface;
};

// A surface of the pixels of a 24- or 32-bit buffer (blue, green, red[, alpha]
// bytes, alpha not premultiplied); null for other depths or an empty buffer.
TCairoPtr<cairo_surface_t> SurfaceFromBitmapData(const THtBitmapData& Data);
// The path's figures as the current path of Cr (replacing it), with its fill rule.
void SetCairoPath(cairo_t* Cr, const THtPath& Path);

class THtCanvasCairoClass : public THtCanvasClass {
 public:
  String ClassName() const override { return u"THtCanvasCairo"; }
  std::unique_ptr<THtCanvas> CreateCanvas() const override;
  // A THtCairoFontCollection (platform/cairo/cairo_fonts.h): its fonts become application fonts.
  std::unique_ptr<THtFontCollection> CreateFontCollection() const override;
  // The recording class whose reference is this class (platform/cairo/cairo_print.h).
  const THtCanvasClass* PrintCanvasClass() const override;
  std::unique_ptr<THtBrush> CreateBrush(uint32_t AColor) const override;
  std::unique_ptr<THtFont> CreateFont(THtFontCollection* AOwner, StringView AFamily, float AHeight,
                                      THtFontStyles AStyle) const override;
  std::unique_ptr<THtImage> CreateImage() const override;
  std::unique_ptr<THtBitmap> CreateBitmap(int32_t AWidth, int32_t AHeight, bool DIB) const override;
  // hcfCacheTextWidth, hcfSupportsSimpleLayouts, as the Qt canvas answers.
  THtCanvasFlags GetFlags() const override;
  void GetFonts(std::vector<String>& List) const override;
  // Advance width; the font's width cache is used and filled, letter spacing is
  // added per character.
  float MeasureString(StringView s, THtFont* Font, const THtTextStyle& TextStyle, float Scale,
                      int32_t AFirstChar, int32_t ALength) const override;
  bool PointInPath(float X, float Y, THtPath* Path) const override;
  bool PointOnPath(float X, float Y, THtPath* Path, float w) const override;
};

const THtCanvasCairoClass& CairoCanvasClass();

class THtCanvasCairo : public THtCanvas {
 public:
  explicit THtCanvasCairo(const THtCanvasClass* AClass = &CairoCanvasClass());
  ~THtCanvasCairo() override;

  void BeginScene(const THtCanvasScene& AScene) override;
  void EndScene() override;
  void SaveState() override;
  // Raises "Restore from empty Cairo state stack" without a SaveState.
  void RestoreState() override;
  void IntersectClip(const TRectF& R) override;
  void IntersectClip(THtPath* ClipPath) override;
  void SetClip(const TRectF& R) override;
  void SetSmoothingMode(bool Smooth) override;
  void SetCompositingMode(bool ModeOver) override;
  void MatrixTransform(const THtMatrixData& M, bool Add) override;
  void Clear(uint32_t AColor) override;

  void DrawPath(THtPen* Pen, THtPath* Path) override;
  void FillPath(THtBrush* Brush, THtPath* Path) override;
  void DrawLine(THtPen* Pen, float x1, float y1, float x2, float y2) override;
  void FillEllipse(THtBrush* Brush, float X, float Y, float w, float h) override;
  void DrawEllipse(THtPen* Pen, float X, float Y, float w, float h) override;
  void FillRectangle(THtBrush* Brush, float X, float Y, float w, float h) override;
  // The stroke lies inside the rectangle: centred on the edge inset by half the width.
  void DrawRectangle(THtPen* Pen, float X, float Y, float w, float h) override;
  using THtCanvas::DrawRectangle;
  using THtCanvas::FillRectangle;
  // The stroke lies inside R, as a rectangle's does.
  void RoundRect(THtPen* Pen, const TRectF& R, float RadiusX, float RadiusY) override;
  void DrawBitmap(THtBitmap* B, const TRectF& DestR, const TRect& SrcR, float Opacity) override;
  void DrawImage(THtImage* Image, const TRectF& R, float Opacity) override;
  // Blurs the pixels of the scene's image surface under R with the box blur.
  void BlurRect(const TRectF& R, THtPath* BorderPath, float BlurRadius) override;
  // Right-to-left text (TextStyle.RTL) is laid out with a right-to-left base direction and
  // ends at R.Right; underline in the decoration style, strike-out solid.
  void DrawString(StringView s, const TRectF& R, THtFont* Font, const THtTextStyle& TextStyle,
                  int32_t AFirstChar, int32_t ALength) override;
  // The shadow blurred with the box blur in a bitmap of its own within the effect bitmap
  // limits; beyond them, or unblurred, the text drawn offset.
  void DrawTextShadow(StringView s, const TRectF& R, const THtTextStyle& TextStyle, THtFont* Font,
                      float HOffset, float VOffset, float Blur, uint32_t ShadowColor) override;

  // The context of the scene (null outside a scene).
  cairo_t* Context() const { return FCr; }
  // The canvas's own surface of the last scene without a given context.
  cairo_surface_t* Surface() const { return FSurface.get(); }
  // Saved states not yet restored.
  int32_t OpenStates() const { return FSaved; }

 private:
  void ApplyMatrix();
  // A decoration line from X1 to X2 at Y in the text style's decoration style and colour.
  void DrawDecoration(float X1, float X2, float Y, float Width, const THtTextStyle& TextStyle);
  // Moves the current path a 256th of a pixel down and right when drawing without
  // antialiasing, so edges at half pixels round to the pixel the Qt canvas takes.
  void NudgeAliasedPath();
  void Stroke(THtPen* Pen);
  void Fill(THtBrush* Brush);
  // The glyphs of simple text in the font (left to right, from the run's start on its
  // baseline), shaped once and kept for the next frames; null for text Pango must lay out.
  // Quarters: the font's scaled fonts of the quarters of a pixel, kept with its glyphs.
  const std::vector<cairo_glyph_t>* SimpleGlyphs(const THtFontCairo& Font, StringView Text,
                                                 TCairoQuarterFonts*& Quarters);

  // Text shaped before, per Pango font (held, so no other font takes its address): the
  // glyphs of each string, none for a string that is not simple.
  struct TShapedFont {
    TCairoPtr<PangoFont> Font;
    std::unordered_map<String, std::vector<cairo_glyph_t>> Runs;
    TCairoQuarterFonts Quarters;
  };
  std::unordered_map<PangoFont*, TShapedFont> FShaped;
  size_t FShapedCount = 0;

  cairo_t* FCr = nullptr;
  TCairoPtr<cairo_t> FOwnCr;
  TCairoPtr<cairo_surface_t> FSurface;
  cairo_surface_t* FTarget = nullptr;  // the scene's image surface, when it has one
  int32_t FSaved = 0;
  int32_t FHostSaved = 0;  // the cairo_save of a host's context at BeginScene
};

// A PangoLayout of the text in the font, on the measuring context of the
// canvas class (96 dpi, no hinting, unrounded positions), its base direction
// right to left for RTL, else left to right (never guessed from the text).
TCairoPtr<PangoLayout> CairoTextLayout(const THtFontCairo& Font, StringView Text,
                                       float LetterSpacing, bool RTL = false);

// Draws the layout with its top left at the current point of Cr as the canvas draws text: every
// glyph at the quarter of a device pixel nearest its position (Cairo alone puts glyph images on
// whole pixels) under a matrix without turns; the boxes Pango draws for characters no font has,
// and colour glyphs, as Pango draws them.
void ShowCairoLayout(cairo_t* Cr, PangoLayout* Layout);

}  // namespace ht
