/*
 * Supplies a canvas class whose results depend only on its inputs, so layout and drawing can be
 * compared exactly in tests. The descriptor creates fonts, pens, bitmaps and images and measures
 * text by a fixed rule per character. Canvases made by it keep a pointer to that descriptor and
 * turn each drawing call handled here into one line of Log, in call order. Only BlurRect also
 * touches pixels, and only when the scene holds a memory bitmap.
 */
#include "canvas/test_canvas.h"

#include <cmath>
#include <cstdio>
#include <iterator>

#include "canvas/box_blur.h"
#include "canvas/memory_bitmap.h"
#include "canvas/pixel_buffer.h"

namespace ht {

namespace {

// %g keeps six significant digits and drops trailing zeros: 10.0 is logged as "10" and 0.5 as
// "0.5", but 1234567 as "1.23457e+06".
std::string Num(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", double(v));
  return buf;
}

std::string Hex(uint32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%08x", c);
  return buf;
}

std::string Bounds(const THtPath* Path) {
  TRectF r;
  if (Path) Path->GetBounds(r, nullptr);
  return Num(r.Left) + " " + Num(r.Top) + " " + Num(r.Right) + " " + Num(r.Bottom);
}

}  // namespace

THtTestFont::THtTestFont(THtFontCollection* AOwner, StringView AFamily, float AHeight,
                         THtFontStyles AStyle)
    : THtFont(AOwner, AFamily, AHeight, AStyle) {
  FixedCharWidth = AHeight * 0.5f;
  MinCharWidth = AHeight * 0.25f;
  SpaceWidth = AHeight * 0.25f;
  // The face the browsers are given for these metrics has 1000 units per em; its
  // ascent and descent are scaled in single precision and rounded, as a font
  // engine does (at 18 px the ascent 13.4999990 rounds down).
  const float scale = AHeight / 1000.0f;
  Ascent = std::round(750.0f * scale);
  Descent = std::round(250.0f * scale);
  // Summing the rounded parts can exceed the font height: at 14 px, 10.5 rounds to 11 and 3.5 to
  // 4, giving 15.
  LineHeight = Ascent + Descent;
  // Its letters are 700 units high, the x-height a font engine reads off the
  // outline of "x" (rounded as the outline's top is).
  XHeight = std::round(700.0f * scale);
  UnderlinePosition = AHeight * 0.85f;
  UnderlineThikness = AHeight / 16;
  StrikeoutPosition = AHeight * 0.5f;
}

std::unique_ptr<THtCanvas> THtTestCanvasClass::CreateCanvas() const {
  return std::make_unique<THtTestCanvas>(this);
}

std::unique_ptr<THtFont> THtTestCanvasClass::CreateFont(THtFontCollection* AOwner,
                                                        StringView AFamily, float AHeight,
                                                        THtFontStyles AStyle) const {
  return std::make_unique<THtTestFont>(AOwner, AFamily, AHeight, AStyle);
}

void THtTestCanvasClass::GetFonts(std::vector<String>& List) const {
  for (const char16_t* n :
       {u"Arial", u"Arial Narrow", u"Times New Roman", u"Courier New", u"Segoe UI"})
    List.push_back(n);
}

// AFirstChar is 1-based, and a negative ALength means up to the end. The unnamed scale argument
// has no effect, and a null Font is measured at 16 px. Example at 16 px without extra spacing: "ab
// c" from 2 for 2 characters covers "b" and the space, 8 + 4 = 12.
float THtTestCanvasClass::MeasureString(StringView s, THtFont* Font, const THtTextStyle& TextStyle,
                                        float, int32_t AFirstChar, int32_t ALength) const {
  const float h = Font ? Font->Height() : 16;
  if (AFirstChar < 1) AFirstChar = 1;
  size_t from = size_t(AFirstChar - 1);
  if (from > s.size()) from = s.size();
  // With from already held within the text, this minimum keeps from + n inside it, so a length
  // that is too large stops at the last character.
  size_t n = ALength < 0 ? s.size() - from : std::min(size_t(ALength), s.size() - from);
  float w = 0;
  for (size_t i = from; i < from + n; ++i) {
    w += CharWidth(s[i], h) + TextStyle.LetterSpacing;
    // A space gets this on top of the letter spacing added above.
    if (s[i] == u' ') w += TextStyle.WordSpacing;
  }
  return w;
}

std::unique_ptr<THtPen> THtTestCanvasClass::CreatePen(uint32_t AColor, float AWidth) const {
  return std::make_unique<THtTestPen>(AColor, AWidth);
}

void THtTestCanvas::DrawPath(THtPen* Pen, THtPath* Path) {
  // Indexed by the numeric value of the pen style, so the order here must follow THtPenStyle. The
  // first entry is empty, and a value past the table adds no suffix.
  static const char* const kStyles[] = {"", " dash", " dot", " dashdot", " dashdotdot", " clear"};
  std::string line = "DrawPath " + Hex(Pen ? Pen->Color() : 0) + " " + Num(Pen ? Pen->Width() : 0) +
                     " " + Bounds(Path);
  if (Pen && size_t(Pen->Style()) < std::size(kStyles)) line += kStyles[size_t(Pen->Style())];
  if (Pen && Pen->AlignInset()) line += " inset";
  Log.push_back(std::move(line));
}

void THtTestCanvas::FillPath(THtBrush* Brush, THtPath* Path) {
  Log.push_back("FillPath " + Hex(Brush ? Brush->Color() : 0) + " " + Bounds(Path));
}

void THtTestCanvas::DrawString(StringView s, const TRectF& R, THtFont*, const THtTextStyle&,
                               int32_t AFirstChar, int32_t ALength) {
  if (AFirstChar < 1) AFirstChar = 1;
  // A negative length is replaced by the size of the whole text, enough to reach the end from any
  // start.
  const String part = Copy(s, AFirstChar, ALength < 0 ? int64_t(s.size()) : ALength);
  Log.push_back("DrawString '" + StringToUtf8(part) + "' " + Num(R.Left) + " " + Num(R.Top) + " " +
                Num(R.Right) + " " + Num(R.Bottom));
}

std::unique_ptr<THtBitmap> THtTestCanvasClass::CreateBitmap(int32_t AWidth, int32_t AHeight,
                                                            bool DIB) const {
  return std::make_unique<THtMemoryBitmap>(AWidth, AHeight, DIB);
}

namespace {

// A picture sized by its header (one too large to be decoded counts as none).
class THtTestImage : public THtImage {
 public:
  void SetData(const TBytes& ABytes, bool Delayed) override {
    THtImage::SetData(ABytes, Delayed);
    int32_t w = 0, h = 0;
    // The tests run left to right, so the size limit is asked only about positive dimensions. If
    // one fails, Width and Height become 0 and no earlier size survives a second SetData.
    Loaded = ImageDataSize(ABytes, w, h) && w > 0 && h > 0 && ImageSizeAllowed(w, h);
    Width = Loaded ? w : 0;
    Height = Loaded ? h : 0;
  }
};

}  // namespace

std::unique_ptr<THtImage> THtTestCanvasClass::CreateImage() const {
  return std::make_unique<THtTestImage>();
}

THtCanvasFlags THtTestCanvasClass::GetFlags() const {
  THtCanvasFlags f = THtCanvasClass::GetFlags();
  f.include(THtCanvasFlag::hcfSupportsSimpleLayouts);
  return f;
}

void THtTestCanvas::DrawBitmap(THtBitmap* B, const TRectF& DestR, const TRect& SrcR,
                               float Opacity) {
  // A null bitmap is logged as 0x0; no pixels are copied for any bitmap.
  Log.push_back("DrawBitmap " + std::to_string(B ? B->Width() : 0) + "x" +
                std::to_string(B ? B->Height() : 0) + " " + std::to_string(SrcR.Left) + " " +
                std::to_string(SrcR.Top) + " " + std::to_string(SrcR.Right) + " " +
                std::to_string(SrcR.Bottom) + " -> " + Num(DestR.Left) + " " + Num(DestR.Top) +
                " " + Num(DestR.Right) + " " + Num(DestR.Bottom) + " " + Num(Opacity));
}

void THtTestCanvas::BlurRect(const TRectF& R, THtPath*, float BlurRadius) {
  Log.push_back("BlurRect " + Num(R.Left) + " " + Num(R.Top) + " " + Num(R.Right) + " " +
                Num(R.Bottom) + " " + Num(BlurRadius));
  // The log line above is written in every case and keeps the fractional values, while the blur
  // works on the rectangle and radius rounded to whole pixels. Without a scene bitmap, or with one
  // of another class, nothing is blurred.
  if (auto* bmp = static_cast<THtBitmap*>(Scene.Bitmap))
    if (auto* mem = dynamic_cast<THtMemoryBitmap*>(bmp))
      BoxBlur(reinterpret_cast<uint8_t*>(mem->Pixels()), mem->Width(), mem->Height(), mem->Pitch(),
              RectFRound(R), RoundToInt(BlurRadius));
}

const THtTestCanvasClass& TestCanvasClass() {
  // Built on the first call and kept until the process ends, so the pointers held by canvases and
  // by DefaultCanvasClass stay valid.
  static const THtTestCanvasClass instance;
  return instance;
}

void UseTestCanvasClass() {
  DefaultCanvasClass = &TestCanvasClass();
}

}  // namespace ht
