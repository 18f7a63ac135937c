// The device-independent drawing objects the canvas operations take: brushes, pens,
// fonts (with their width cache), images, pages, off-screen bitmaps and text
// layout objects.
//
// Each output derives its own classes from these and creates them through its
// canvas class descriptor (THtCanvasClass::CreateBrush, CreatePen, ...); drawing
// code never names a concrete class. Colours are 32-bit ARGB, lengths float pixels.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "canvas/css_types.h"
#include "canvas/matrix.h"
#include "core/base/geometry.h"
#include "core/base/math.h"
#include "core/base/string.h"
#include "core/containers/dictionary.h"
#include "core/system/encoded_image.h"
#include "core/system/font_style.h"

namespace ht {

class THtFontCollection;
class THtMetaList;
class THtCanvasClass;

using TSingleArray = std::vector<float>;
using TPointFArray = std::vector<TPointF>;

// Two floats are approximately equal: |a - b| <= max(0.0001 * min(|a|, |b|), 0.0001).
inline bool SameValueApprox(float a, float b) {
  return SameValueF(a, b);
}

// ---------------------------------------------------------------------------
// Brushes

enum class THtBrushKind : uint8_t { hbSolid, hbGradient, hbRadial, hbImage };

class THtImage;

class THtBrush {
 public:
  // A solid brush.
  explicit THtBrush(uint32_t AColor = 0);
  virtual ~THtBrush() = default;

  // The constructors of the gradient kinds, on an existing (new) brush.
  // StartColor and EndColor are not stored: the stops come with SetGradientColors.
  void CreateGradient(const TRectF& R, uint32_t StartColor, uint32_t EndColor, float AAngle,
                      const TRectF& AFillRect);
  void CreateRadialGradient(float AOffsetX, float AOffsetY, float ACx, float ACy, float AFX,
                            float AFY, float ARadius, const THtMatrixData& AMatrix);

  virtual uint32_t Color() const { return FColor; }
  virtual void SetColor(uint32_t AColor) { FColor = AColor; }
  // Stores the stops and completes them to cover 0 .. 1.
  virtual void SetGradientColors(const TSingleArray& Positions, const TCardinalArray& Colors);
  // A new brush of the same class with the same paint (not the image, and for the
  // gradient kinds not the solid colour).
  virtual std::unique_ptr<THtBrush> Clone() const;

  // The colour of a linear gradient at (X, Y); makes Angle non-negative.
  uint32_t CalcGradientColor(float X, float Y);
  // Start and end of the CSS gradient line over FillRect as (x1, y1, x2, y2).
  TRectF CalcGradientRect() const;

  THtBrushKind Kind = THtBrushKind::hbSolid;
  float OffsetX = 0, OffsetY = 0, CX = 0, CY = 0, FX = 0, FY = 0, Radius = 0;
  THtMatrixData Matrix;
  float Angle = 0;
  TRectF GradientRect;
  TRectF FillRect;
  TCardinalArray GradientColors;
  TSingleArray GradientPositions;
  THtImage* Image = nullptr;  // not owned

 protected:
  // An empty brush of this object's class; outputs override it.
  virtual std::unique_ptr<THtBrush> NewInstance() const { return std::make_unique<THtBrush>(); }

  uint32_t FColor = 0;
};

// ---------------------------------------------------------------------------
// Pens

enum class THtLineJoin : uint8_t { ljMiter, ljBevel, ljRound };
enum class THtLineCap : uint8_t { lcFlat, lcSquare, lcRound };
enum class THtPenStyle : uint8_t { hpsSolid, hpsDash, hpsDot, hpsDashDot, hpsDashDotDot, hpsClear };
enum class THtLineDrawMode : uint8_t { ldmCopy, ldmXOR };

class THtPen {
 public:
  THtPen(uint32_t AColor = 0, float AWidth = 1);
  virtual ~THtPen() = default;

  virtual uint32_t Color() const { return FColor; }
  virtual float Width() const { return FWidth; }
  virtual bool AlignInset() const { return false; }
  virtual THtPenStyle Style() const { return FPenStyle; }
  virtual THtLineJoin LineJoin() const { return FLineJoin; }
  virtual float DashOffset() const { return FDashOffset; }
  virtual THtLineCap LineCap() const { return FLineCap; }
  virtual THtLineDrawMode Mode() const { return FMode; }
  virtual void SetColor(uint32_t V) { FColor = V; }
  virtual void SetWidth(float V) { FWidth = V; }
  virtual void SetAlignInset(bool) {}
  virtual void SetStyle(THtPenStyle V) { FPenStyle = V; }
  virtual void SetLineJoin(THtLineJoin V) { FLineJoin = V; }
  virtual void SetDashOffset(float V) { FDashOffset = V; }
  virtual void SetLineCap(THtLineCap V) { FLineCap = V; }
  virtual void SetMode(THtLineDrawMode V) { FMode = V; }

  // Lengths in pixels; stored divided by the current width.
  virtual void SetDashes(const TSingleArray& ADashes);
  // The dash pattern in pixels (each stored value times the width).
  TSingleArray DashesInPixels() const;
  virtual std::unique_ptr<THtPen> Clone() const;
  virtual void Assign(const THtPen& ASource);

  // Custom dash pattern in units of the line width; empty = none.
  TSingleArray Dashes;

 protected:
  virtual std::unique_ptr<THtPen> NewInstance(uint32_t AColor, float AWidth) const {
    return std::make_unique<THtPen>(AColor, AWidth);
  }

  THtLineJoin FLineJoin = THtLineJoin::ljMiter;
  THtLineCap FLineCap = THtLineCap::lcFlat;
  uint32_t FColor = 0;
  float FWidth = 0;
  THtPenStyle FPenStyle = THtPenStyle::hpsSolid;
  float FDashOffset = 0;
  THtLineDrawMode FMode = THtLineDrawMode::ldmCopy;
};

// ---------------------------------------------------------------------------
// Fonts

struct THtFontWidthRec {
  String s;  // the measured text, the key
  float width = 0;
};

// A face's vertical metrics in its own units, as its tables give them (the
// values of a table it lacks stay 0).
struct THtFaceVerticalMetrics {
  int32_t UnitsPerEm = 0;
  int32_t HheaAscender = 0, HheaDescender = 0, HheaLineGap = 0;  // hhea (descender < 0)
  bool HasTypo = false;                                            // OS/2 up to its line gap
  uint16_t FsSelection = 0;
  int32_t TypoAscender = 0, TypoDescender = 0, TypoLineGap = 0;
  bool HasWin = false;  // OS/2 up to its Windows descent
  int32_t WinAscent = 0, WinDescent = 0;
};

class THtFont {
 public:
  // Family, height in pixels and style; RealName is the family passed through the
  // DecodeFontFamily of the collection's canvas class.
  THtFont(THtFontCollection* AOwner, StringView AFamily, float AHeight, THtFontStyles AStyle);
  virtual ~THtFont() = default;

  const String& FontKey() const { return FFontKey; }
  void SetFontKey(StringView K) { FFontKey = String(K); }
  float Size() const { return FSize; }
  float Height() const { return FHeight; }
  const String& Family() const { return FFamily; }
  float Scale() const { return FScale; }
  THtFontStyles Style() const { return FStyle; }
  THtFontCollection* Owner() const { return FOwner; }
  virtual void SetScale(float V) { FScale = V; }
  virtual void SetStyle(THtFontStyles V) {
    FStyle = V;
    FPairKerning.clear();
  }

  // Ascent, Descent and LineHeight at the font's height from a face's vertical
  // metrics as the browsers take them: the typographic ones when the face asks
  // for them (USE_TYPO_METRICS), else the horizontal header's (where it has
  // none, the typographic and then the Windows ones); ascent, descent and line
  // gap each rounded to whole pixels, LineHeight their sum (the normal line
  // height). False, and nothing set, when they give no ascent.
  bool SetFaceVerticalMetrics(const THtFaceVerticalMetrics& M);
  // The same rounded ascent, descent and line gap at AHeight pixels, set
  // nowhere; false when the metrics give no ascent.
  static bool FaceLineMetrics(const THtFaceVerticalMetrics& M, float AHeight, float& AAscent,
                              float& ADescent, float& AGap);
  // The ascent and the normal line height of a line of ALength characters of
  // s from the 1-based AFirstChar: the font's own, or taller where a character
  // the font lacks is drawn from a fallback font whose line reaches higher
  // above the baseline or lower below it (each font's half line gap counted
  // with it). Here: the font's own.
  virtual void TextLineMetrics(StringView s, int32_t AFirstChar, int32_t ALength, float& AAscent,
                               float& ALineHeight) const;

  // The cached width of ALength characters of s from the 1-based AFirstChar.
  virtual bool GetWidth(StringView s, int32_t AFirstChar, int32_t ALength, float& W) const;
  virtual void AddWidth(StringView s, float W);
  virtual void AddWidth(StringView s, int32_t AFirstChar, int32_t ALength, float W);
  int32_t CachedWidthCount() const { return FWidths.Count(); }
  // The font's kerning between the last of ALength characters of s from the
  // 1-based AFirstChar and the character after them (0 at the end of s, and
  // across line breaks and surrogates): a range's width takes it, as a shaper
  // gives a pair's kerning to the advance of its first glyph, so that a text
  // measured in pieces (words, the spaces between them) is as wide as the
  // whole. Width measures a text with the font; the pairs are cached.
  float KerningAfter(StringView s, int32_t AFirstChar, int32_t ALength,
                     const std::function<float(StringView)>& Width) const;

  String RealName;
  std::vector<String> FontFeatureSettings;
  float FixedCharWidth = 0;
  float MinCharWidth = 0;
  float SpaceWidth = 0;
  bool Custom = false;
  bool Fixed = false;
  float Ascent = 0, Descent = 0, LineHeight = 0;
  // The height of the face's lowercase letters above the baseline, in pixels;
  // 0 where the face does not tell it.
  float XHeight = 0;
  float UnderlinePosition = 0, UnderlineThikness = 0, StrikeoutPosition = 0;

 protected:
  using TWidthKey = THtMemberKey<THtFontWidthRec, &THtFontWidthRec::s>;

  String FFontKey;
  float FSize = 0;
  float FHeight = 0;
  String FFamily;
  float FScale = 1;
  THtFontStyles FStyle;
  THtObjectDictionary<THtFontWidthRec, TWidthKey, true> FWidths;
  mutable std::unordered_map<uint32_t, float> FPairKerning;  // first << 16 | second
  THtFontCollection* FOwner = nullptr;
};

// ---------------------------------------------------------------------------
// Images

// Image formats found by SetData.
enum THtImageFormat : uint8_t {
  ifUnknown = 0,
  ifBMP = 2,
  ifJPEG = 3,
  ifPNG = 4,
  ifGIF = 5,
  ifSVG = 6,
  ifICO = 7,
  ifTIFF = 8
};

// Width, height and the shared mark of an image (an image kept by another owner
// is not freed by an image store).
class TBaseHtImage {
 public:
  virtual ~TBaseHtImage() = default;
  int32_t Width = 0;
  int32_t Height = 0;
  bool Shared = false;
};

// The canvas's image: encoded picture data (kept in the encoded-image holder the
// clipboard also takes) or a recorded drawing. Outputs decode the bytes.
class THtImage : public TBaseHtImage, public THtEncodedImage {
 public:
  THtImage() = default;
  ~THtImage() override;
  THtImage(const THtImage&) = delete;
  THtImage& operator=(const THtImage&) = delete;

  static std::unique_ptr<THtImage> CreateFromBytes(const TBytes& ABytes);
  static std::unique_ptr<THtImage> CreateFromString(StringView s);

  // The encoded bytes; null when the image holds none.
  virtual const std::string* GetStream() const;
  virtual bool IsLoaded() { return Loaded; }
  // Each character taken as one byte of the system code page.
  virtual void LoadFromString(StringView s);
  // Keeps the bytes and detects Format from the first bytes; outputs decode them,
  // now or, with Delayed, on the first IsLoaded.
  virtual void SetData(const TBytes& ABytes, bool Delayed);
  virtual bool NextFrame(int32_t /*Step*/) { return false; }
  virtual void FrameChanged() {}
  TBytes GetBytes() const;

  // The recording of a vector image; owned unless MetaShared.
  THtMetaList* Meta() const { return FMeta; }
  void SetMeta(THtMetaList* AMeta, bool AShared);
  THtMetaList* DetachMeta();

  bool Loaded = false;
  bool IsMeta = false;
  bool MetaShared = false;
  bool Animated = false;
  uint8_t SourceKind = 0;
  uint8_t Format = ifUnknown;
  // 0 not loading, 1 loading (queued or being fetched), 2 loaded, 3 failed; the
  // background loader writes it from its thread.
  std::atomic<uint8_t> LoadState{0};
  String URL;

 protected:
  THtMetaList* FMeta = nullptr;
};

// True for data that starts with a JPEG, PNG, GIF, BMP or TIFF signature (and the
// bytes 01 00 00 01); SVG and XML text is not image data for this test.
bool IsImageData(const TBytes& Bytes);
// The Format byte for the first bytes, or -1 when no test matches.
int32_t DetectImageFormat(const uint8_t* p, size_t n);
// The pixel size a PNG, GIF or JPEG gives in its header (the JPEG's first frame
// header); false for other or truncated data.
bool ImageDataSize(const TBytes& Bytes, int32_t& Width, int32_t& Height);
// The offset of a JPEG's first frame header (its SOFn marker) with at least its
// first nine bytes (up to the width) in the data, and whether an Adobe APP14 marker comes before
// it; false when there is none.
bool JPEGFrameHeader(const TBytes& Bytes, size_t& At, bool* Adobe = nullptr);

// ---------------------------------------------------------------------------
// Pages, bitmaps and text objects

class THtPage {
 public:
  THtPage(float AWidthMM, float AHeightMM, int32_t ANumber, int32_t ADPI);
  virtual ~THtPage() = default;

  // The page as an image (recording canvases); null here.
  virtual std::unique_ptr<THtImage> AsImage(int32_t AWidth, int32_t DPI);
  virtual TBytes AsMetaFileBytes();
  virtual String ClassName() const { return u"THtPage"; }

  int32_t Number = 0;
  float WidthMM = 0, HeightMM = 0;
  int32_t WidthPx = 0, HeightPx = 0, DPI = 96;
  TCSSOrientation Orientation = TCSSOrientation::coPortrait;
  bool Disabled = false;
};

class THtBitmapData;

class THtBitmap {
 public:
  THtBitmap(int32_t /*AWidth*/, int32_t /*AHeight*/, bool /*DIB*/) {}
  virtual ~THtBitmap() = default;

  virtual int32_t Height() const = 0;
  virtual int32_t Width() const = 0;
  // The native drawing surface.
  virtual void* Canvas() const = 0;
  virtual void FillRect(const TRect& /*R*/, uint32_t /*Color*/) {}
  virtual void CopyFromCanvas(const void* /*Canvas*/, const TRect& /*R*/) {}
  virtual void DrawOnCanvas(void* Canvas, const TRectF& R, uint8_t Alpha, bool AlphaBlend) = 0;
  virtual void SetSize(int32_t NewWidth, int32_t NewHeight) = 0;
  // The pixels as a 32-bit buffer (blue, green, red, alpha in memory, alpha not
  // premultiplied); false for an output whose bitmaps keep none (base) or an
  // empty bitmap.
  virtual bool ReadPixels(THtBitmapData& Res) const {
    (void)Res;
    return false;
  }

  int32_t VerticalInverted = 1;
};

// A laid-out paragraph made by an output that supports text layouts.
class THtTextObject {
 public:
  virtual ~THtTextObject() = default;
  virtual void SetColor(uint32_t Color, int32_t FirstChar, int32_t Length) = 0;
  virtual void SetStyle(THtFontStyles Style, int32_t FirstChar, int32_t Length,
                        uint32_t AUnderlineColor, TCSSTextDecorationStyle AUnderlineStyle) = 0;
  virtual void SetAlignment(THAlign Align) = 0;

  bool Ellipsis = false;
  bool Shadow = false;
  float ShadowX = 0, ShadowY = 0;
  uint32_t ShadowColor = 0;
};

}  // namespace ht
