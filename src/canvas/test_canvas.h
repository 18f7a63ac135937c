// The deterministic test canvas: a canvas class with synthetic fonts, for every
// test of the project that lays out or draws text without depending on installed
// fonts.
//
// Font metrics for a font of height h pixels (any family, any style):
//   every character (UTF-16 code unit) advances 0.5 h, a space 0.25 h;
//   Ascent 0.75 h and Descent 0.25 h, each rounded to whole pixels as the metrics
//   of a font file are (a face of 1000 units with ascender 750 and descender 250,
//   scaled in single precision: 14 px gives 11 + 4, 18 px 13 + 5), and LineHeight
//   their sum; a 16 px font has 12 + 4 = 16; XHeight 0.7 h rounded (the height of
//   the face's letters: 14 at 20 px, 11 at 15 px);
//   letter spacing is added after every character, word spacing after every space.
// So a 16 px font measures "ab c" as 8 + 8 + 4 + 8 = 28.
//
// The canvas draws nothing; it keeps a log of the drawing calls, one line each,
// for tests that look at what was drawn:
//   "FillPath #ff0000ff 0 0 10 5"          brush colour (ARGB hex), path bounds
//   "DrawPath #ff000000 1 0 0 10 5"        pen colour, width, path bounds; then the pen's
//                                          style when not solid ("dash", "dot", "dashdot",
//                                          "dashdotdot", "clear") and "inset" for a pen that
//                                          strokes inside the path
//   "DrawString 'text' 0 0 100 20"         the drawn characters, the rectangle
//   "DrawBitmap 124x124 0 0 124 124 -> -2 -2 122 122 1"  bitmap size, source, target, opacity
//   "BlurRect 0 0 124 124 2"                the rectangle and radius
// Off-screen bitmaps are plain memory bitmaps (THtMemoryBitmap); BlurRect blurs
// the pixels of the scene's bitmap with BoxBlur. A picture (PNG, GIF, JPEG) is
// as large as its header says, as a decoded one is; nothing is decoded.
//
// Usage:
//   ht::TestCanvasClass()                   the descriptor
//   ht::UseTestCanvasClass()                makes it DefaultCanvasClass
//   auto c = ht::TestCanvasClass().CreateCanvas();
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "canvas/canvas.h"

namespace ht {

class THtTestFont : public THtFont {
 public:
  THtTestFont(THtFontCollection* AOwner, StringView AFamily, float AHeight, THtFontStyles AStyle);
};

// A pen that keeps whether it strokes inside the shape (the base pen forgets it),
// so that what a border asked for can be read from the log and the records.
class THtTestPen : public THtPen {
 public:
  using THtPen::THtPen;
  bool AlignInset() const override { return FInset; }
  void SetAlignInset(bool V) override { FInset = V; }

 protected:
  std::unique_ptr<THtPen> NewInstance(uint32_t AColor, float AWidth) const override {
    return std::make_unique<THtTestPen>(AColor, AWidth);
  }

 private:
  bool FInset = false;
};

class THtTestCanvasClass : public THtCanvasClass {
 public:
  String ClassName() const override { return u"THtTestCanvas"; }
  std::unique_ptr<THtCanvas> CreateCanvas() const override;
  std::unique_ptr<THtFont> CreateFont(THtFontCollection* AOwner, StringView AFamily, float AHeight,
                                      THtFontStyles AStyle) const override;
  std::unique_ptr<THtPen> CreatePen(uint32_t AColor, float AWidth) const override;
  // Lists a fixed set: Arial, Arial Narrow, Times New Roman, Courier New, Segoe UI.
  void GetFonts(std::vector<String>& List) const override;
  float MeasureString(StringView s, THtFont* Font, const THtTextStyle& TextStyle, float Scale,
                      int32_t AFirstChar, int32_t ALength) const override;
  std::unique_ptr<THtBitmap> CreateBitmap(int32_t AWidth, int32_t AHeight, bool DIB) const override;
  std::unique_ptr<THtImage> CreateImage() const override;
  // The base flags and hcfSupportsSimpleLayouts, as the Qt canvas announces, so
  // that text is drawn the way it is on screen.
  THtCanvasFlags GetFlags() const override;

  // The synthetic advance of one character at a font height.
  static float CharWidth(Char c, float Height) {
    return c == u' ' ? Height * 0.25f : Height * 0.5f;
  }
};

class THtTestCanvas : public THtCanvas {
 public:
  explicit THtTestCanvas(const THtCanvasClass* AClass) : THtCanvas(AClass) {}

  void DrawPath(THtPen* Pen, THtPath* Path) override;
  void FillPath(THtBrush* Brush, THtPath* Path) override;
  void DrawString(StringView s, const TRectF& R, THtFont* Font, const THtTextStyle& TextStyle,
                  int32_t AFirstChar, int32_t ALength) override;
  void DrawBitmap(THtBitmap* B, const TRectF& DestR, const TRect& SrcR, float Opacity) override;
  void BlurRect(const TRectF& R, THtPath* BorderPath, float BlurRadius) override;

  std::vector<std::string> Log;
};

// The one test descriptor of the process.
const THtTestCanvasClass& TestCanvasClass();
// Sets DefaultCanvasClass to the test descriptor.
void UseTestCanvasClass();

}  // namespace ht
