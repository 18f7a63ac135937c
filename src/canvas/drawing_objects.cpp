/*
 * Implements the state and arithmetic that every output's brushes, pens, fonts, images and pages
 * share; the actual drawing is left to derived classes. Brushes and pens copy themselves through
 * NewInstance and virtual setters, so a clone has the class of its source. Fonts keep two caches,
 * text widths filled by the caller and pair kerning filled on demand. Images store encoded bytes
 * and take their format from the leading bytes, or hold a recorded drawing whose ownership depends
 * on MetaShared. The header parsers work on raw bytes and check lengths before reading.
 */
#include "canvas/drawing_objects.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "canvas/caches.h"
#include "canvas/canvas.h"
#include "canvas/font_features.h"
#include "canvas/meta_list.h"
#include "core/base/math.h"
#include "core/encoding/codepage.h"

namespace ht {

namespace {

// An angle in degrees brought into [0, 360); angles that are no number turn to 0. Adding 360 in a
// loop never ends for angles far from zero, where 360 is below the float's step.
double AngleIn360(double a) {
  if (!std::isfinite(a)) return 0;
  a = std::fmod(a, 360.0);
  if (a < 0) a += 360;
  // A tiny negative remainder such as -1e-20 becomes exactly 360 when 360 is added, so the upper
  // end is tested again to keep the range half open.
  return a >= 360 ? 0 : a;
}

}  // namespace

// ---------------------------------------------------------------------------
// THtBrush

THtBrush::THtBrush(uint32_t AColor) : FColor(AColor) {}

void THtBrush::CreateGradient(const TRectF& R, uint32_t, uint32_t, float AAngle,
                              const TRectF& AFillRect) {
  Kind = THtBrushKind::hbGradient;
  Angle = AAngle < 0 || !std::isfinite(AAngle) ? float(AngleIn360(AAngle)) : AAngle;
  GradientRect = R;
  FillRect = AFillRect;
  Matrix.Reset();
}

void THtBrush::CreateRadialGradient(float AOffsetX, float AOffsetY, float ACx, float ACy, float AFX,
                                    float AFY, float ARadius, const THtMatrixData& AMatrix) {
  Kind = THtBrushKind::hbRadial;
  OffsetX = AOffsetX;
  OffsetY = AOffsetY;
  CX = ACx;
  CY = ACy;
  FX = AFX;
  FY = AFY;
  Radius = ARadius;
  Matrix = AMatrix;
}

// Completes the stops in place: positions {0.2, 0.8} with colours {A, B} become {0, 0.2, 0.8, 1}
// with {A, A, B, B}. Ends within 0.0001 of 0 or 1 count as present, so passing completed stops
// again adds nothing, which Clone relies on. Empty positions are left empty.
void THtBrush::SetGradientColors(const TSingleArray& Positions, const TCardinalArray& Colors) {
  GradientColors = Colors;
  GradientPositions = Positions;
  if (!GradientPositions.empty() && !SameValueApprox(GradientPositions.back(), 1)) {
    GradientColors.push_back(GradientColors.empty() ? 0 : GradientColors.back());
    GradientPositions.push_back(1);
  }
  if (!GradientPositions.empty() && !SameValueApprox(GradientPositions.front(), 0)) {
    GradientColors.insert(GradientColors.begin(), GradientColors.empty() ? 0 : GradientColors[0]);
    GradientPositions.insert(GradientPositions.begin(), 0.0f);
  }
}

std::unique_ptr<THtBrush> THtBrush::Clone() const {
  std::unique_ptr<THtBrush> b = NewInstance();
  if (Kind == THtBrushKind::hbGradient)
    b->CreateGradient(GradientRect, 0, 0, Angle, FillRect);
  else if (Kind == THtBrushKind::hbRadial)
    b->CreateRadialGradient(OffsetX, OffsetY, CX, CY, FX, FY, Radius, Matrix);
  else
    b->SetColor(Color());
  // The calls above set only the linear and radial kinds, so an image brush gets its kind here.
  // The plain copies also restore what CreateGradient changes on the way: it resets Matrix and
  // normalises a negative Angle.
  b->Kind = Kind;
  b->OffsetX = OffsetX;
  b->OffsetY = OffsetY;
  b->CX = CX;
  b->CY = CY;
  b->FX = FX;
  b->FY = FY;
  b->Radius = Radius;
  b->Matrix = Matrix;
  b->Angle = Angle;
  b->GradientRect = GradientRect;
  if (!GradientColors.empty()) b->SetGradientColors(GradientPositions, GradientColors);
  return b;
}

uint32_t THtBrush::CalcGradientColor(float X, float Y) {
  if (GradientColors.size() < 2) return GradientColors.empty() ? Color() : GradientColors[0];
  // Angle is a public field and may have been written without CreateGradient, so it is normalised
  // again before the quadrant is chosen.
  if (Angle < 0 || !std::isfinite(Angle)) Angle = float(AngleIn360(Angle));
  // The point is measured from the corner of FillRect where a gradient of this angle starts:
  // bottom left up to 90 degrees, then top left, top right and bottom right. Inside the rectangle
  // both coordinates are therefore non-negative.
  TPointF p;
  if (Angle <= 90)
    p = {X - FillRect.Left, FillRect.Bottom - Y};
  else if (Angle <= 180)
    p = {X - FillRect.Left, Y - FillRect.Top};
  else if (Angle <= 270)
    p = {FillRect.Right - X, Y - FillRect.Top};
  else
    p = {FillRect.Right - X, FillRect.Bottom - Y};
  THtMatrixData m;
  m.Rotate(Angle <= 180 ? 90 - Angle : Angle - 90);
  // At 90 degrees the rotation is zero and t is the distance from the left edge: X 50 in a
  // rectangle from 0 to 200 gives c = 0.25. A rectangle without width gives c = 0, the first
  // colour.
  const float t = m.TransformPoint(p).X;
  const float w = std::fabs(FillRect.Right - FillRect.Left);
  const float c = w > 0 ? std::fabs(t) / w : 0;
  // Both arrays are public and can differ in length; only stops that have a colour and a position
  // are used.
  const size_t n = std::min(GradientColors.size(), GradientPositions.size());
  if (n == 0) return GradientColors[0];
  if (c <= GradientPositions[0]) return GradientColors[0];
  // Ends at the last stop whose position is not above c. With a hard edge, positions {0, 0.5, 0.5,
  // 1} and c = 0.5, that is the second 0.5, so the later colour wins.
  size_t i = 0;
  while (i + 1 < n && !(GradientPositions[i + 1] > c)) ++i;
  if (i + 1 >= n) return GradientColors[n - 1];
  // Neighbours this close would make the division below blow up or divide by zero.
  if (SameValueApprox(GradientPositions[i], GradientPositions[i + 1])) return GradientColors[i];
  const float f = (c - GradientPositions[i]) / (GradientPositions[i + 1] - GradientPositions[i]);
  uint32_t res = 0;
  // Each byte, alpha included, is blended on its own. The difference is signed so that a channel
  // can fall: from 0 to 255 at f = 0.25 gives 63.75, stored as 64.
  for (int shift = 24; shift >= 0; shift -= 8) {
    const int32_t a = int32_t((GradientColors[i] >> shift) & 0xFF);
    const int32_t b = int32_t((GradientColors[i + 1] >> shift) & 0xFF);
    const int64_t v = std::clamp<int64_t>(RoundHalfEven(f * float(b - a)) + a, 0, 255);
    res |= uint32_t(v) << shift;
  }
  return res;
}

TRectF THtBrush::CalcGradientRect() const {
  const TPointF centre{(FillRect.Left + FillRect.Right) / 2, (FillRect.Top + FillRect.Bottom) / 2};
  const double w = FillRect.Width(), h = FillRect.Height();
  const double d = std::sqrt(w * w + h * h);
  // CSS angles start upwards and run clockwise; adding 270 turns them into the angle that cos and
  // sin expect with Y pointing down, so 0 becomes 270, straight up.
  const double a = AngleIn360(double(Angle) + 270);
  double f = std::atan2(h, w) * 180 / M_PI;
  if (f < 0) f += 360;
  // The angle between the gradient direction and the diagonal to the corner in the same quadrant.
  double g;
  if (a <= 90)
    g = std::fabs(a - f);
  else if (a <= 180)
    g = std::fabs(a - (180 - f));
  else if (a <= 270)
    g = std::fabs(a - (f + 180));
  else
    g = std::fabs(a - (360 - f));
  // Half the diagonal projected on the direction, so that the perpendicular through the end point
  // meets the corner. A 100 by 100 box at the origin with Angle 90 has a = 0, f = 45 and r = 50:
  // the line runs from (0, 50) to (100, 50).
  const double r = d / 2 * std::fabs(std::cos(g * M_PI / 180));
  auto at = [&](double deg) {
    const double rad = deg * M_PI / 180;
    return TPointF{float(centre.X + r * std::cos(rad)), float(centre.Y + r * std::sin(rad))};
  };
  const TPointF s = at(a + 180), e = at(a);
  return {s.X, s.Y, e.X, e.Y};
}

// ---------------------------------------------------------------------------
// THtPen

THtPen::THtPen(uint32_t AColor, float AWidth) : FColor(AColor), FWidth(AWidth) {}

// Dividing by the width lets the pattern grow with the pen: {6, 4} at width 2 is stored as {3, 2}
// and reads back as {9, 6} once the width is 3.
void THtPen::SetDashes(const TSingleArray& ADashes) {
  const float w = Width();
  Dashes.resize(ADashes.size());
  for (size_t i = 0; i < ADashes.size(); ++i) Dashes[i] = ADashes[i] / w;
}

TSingleArray THtPen::DashesInPixels() const {
  TSingleArray d(Dashes);
  for (float& v : d) v *= Width();
  return d;
}

std::unique_ptr<THtPen> THtPen::Clone() const {
  std::unique_ptr<THtPen> p = NewInstance(Color(), Width());
  p->SetLineJoin(LineJoin());
  p->SetLineCap(LineCap());
  p->SetStyle(Style());
  p->SetDashOffset(DashOffset());
  p->SetMode(Mode());
  p->SetAlignInset(AlignInset());
  // The new pen already has its width, so converting to pixels and back yields the same stored
  // ratios.
  if (!Dashes.empty()) p->SetDashes(DashesInPixels());
  return p;
}

void THtPen::Assign(const THtPen& ASource) {
  SetColor(ASource.Color());
  // Must come before SetDashes, which divides the source's pixel lengths by the width this pen has
  // at that moment.
  SetWidth(ASource.Width());
  SetLineJoin(ASource.LineJoin());
  SetLineCap(ASource.LineCap());
  SetStyle(ASource.Style());
  SetDashOffset(ASource.DashOffset());
  SetMode(ASource.Mode());
  SetAlignInset(ASource.AlignInset());
  if (!ASource.Dashes.empty()) SetDashes(ASource.DashesInPixels());
}

// ---------------------------------------------------------------------------
// THtFont

THtFont::THtFont(THtFontCollection* AOwner, StringView AFamily, float AHeight, THtFontStyles AStyle)
    : FSize(AHeight * 72 / 96),
      FHeight(AHeight),
      FFamily(AFamily),
      FStyle(AStyle),
      FWidths(4095),
      FOwner(AOwner) {
  // DecodeFontFamily rewrites RealName in place; without an owner or canvas class the requested
  // family stays. FFamily keeps the requested name either way.
  RealName = FFamily;
  if (AOwner && AOwner->CanvasClass()) AOwner->CanvasClass()->DecodeFontFamily(RealName);
  FScale = 1.0f;
}

bool THtFont::SetFaceVerticalMetrics(const THtFaceVerticalMetrics& M) {
  float a = 0, d = 0, gap = 0;
  if (!FaceLineMetrics(M, FHeight, a, d, gap)) return false;
  Ascent = a;
  Descent = d;
  LineHeight = a + d + gap;
  return true;
}

void THtFont::TextLineMetrics(StringView, int32_t, int32_t, float& AAscent,
                              float& ALineHeight) const {
  AAscent = Ascent;
  ALineHeight = LineHeight;
}

bool THtFont::FaceLineMetrics(const THtFaceVerticalMetrics& M, float AHeight, float& AAscent,
                              float& ADescent, float& AGap) {
  // UnitsPerEm is a divisor below, so the 0 of a face that does not give it has to be stopped
  // here.
  if (M.UnitsPerEm < 16) return false;
  // The header's descender is negative below the baseline; the sign is turned so that descent
  // counts downwards, as WinDescent already does.
  double ascent = M.HheaAscender, descent = -M.HheaDescender, gap = M.HheaLineGap;
  // Bit 7 of fsSelection is USE_TYPO_METRICS.
  const bool typo = M.HasTypo && (M.FsSelection & 0x80);
  if (typo || (ascent == 0 && descent == 0 && M.HasTypo)) {
    ascent = M.TypoAscender;
    descent = -M.TypoDescender;
    gap = M.TypoLineGap;
  }
  if (ascent == 0 && descent == 0 && M.HasWin) {
    ascent = M.WinAscent;
    descent = M.WinDescent;
    gap = 0;
  }
  if (ascent <= 0) return false;
  // With 2048 units per em at 16 pixels, ascent 1854 gives 14.48 and so 14, descent 434 gives 3
  // and gap 67 gives 1, a line height of 18.
  const auto whole = [&](double Units) {
    return float(std::floor(Units / M.UnitsPerEm * AHeight + 0.5));
  };
  AAscent = whole(ascent);
  ADescent = whole(descent);
  AGap = std::max(0.0f, whole(gap));
  return true;
}

bool THtFont::GetWidth(StringView s, int32_t AFirstChar, int32_t ALength, float& W) const {
  // The sum is formed in size_t, so large arguments cannot overflow int32_t. For "abcd", first
  // character 2 and length 3 reach exactly the end and look up "bcd". The key is the text itself,
  // so an equal word at another place also hits.
  if (AFirstChar < 1 || ALength < 0 || size_t(AFirstChar - 1) + size_t(ALength) > s.size())
    return false;
  THtFontWidthRec* rec = nullptr;
  if (!FWidths.TryGetValue(s.substr(size_t(AFirstChar - 1), size_t(ALength)), rec)) return false;
  W = rec->width;
  return true;
}

// The record owns the text that serves as its key, so it does not depend on the caller's buffer.
void THtFont::AddWidth(StringView s, float W) {
  auto rec = std::make_unique<THtFontWidthRec>();
  rec->s = String(s);
  rec->width = W;
  FWidths.Add(std::move(rec));
}

void THtFont::AddWidth(StringView s, int32_t AFirstChar, int32_t ALength, float W) {
  if (AFirstChar < 1 || ALength < 0 || size_t(AFirstChar - 1) + size_t(ALength) > s.size()) return;
  AddWidth(s.substr(size_t(AFirstChar - 1), size_t(ALength)), W);
}

float THtFont::KerningAfter(StringView s, int32_t AFirstChar, int32_t ALength,
                            const std::function<float(StringView)>& Width) const {
  if (AFirstChar < 1 || ALength <= 0 || KerningOff(FontFeatureSettings)) return 0;
  // Zero-based index of the character after the range: for "AV" with first character 1 and length
  // 1 it is 1, the V.
  const size_t end = size_t(AFirstChar - 1) + size_t(ALength);
  if (end >= s.size()) return 0;
  const Char a = s[end - 1], b = s[end];
  // Controls, the soft hyphen, surrogate halves and the line and paragraph separators take no part
  // in pair kerning.
  const auto plain = [](Char c) {
    return c >= 0x20 && c != 0xAD && !(c >= 0xD800 && c < 0xE000) && c != 0x2028 && c != 0x2029;
  };
  if (!plain(a) || !plain(b)) return 0;
  const uint32_t key = uint32_t(a) << 16 | b;
  if (const auto it = FPairKerning.find(key); it != FPairKerning.end()) return it->second;
  // Kerning is what the pair measures beyond its two characters: 20.5 for the pair against 11 and
  // 10.5 gives -1.
  const Char pair[2] = {a, b};
  float k =
      Width(StringView(pair, 2)) - Width(StringView(pair, 1)) - Width(StringView(pair + 1, 1));
  // What is left of measuring in floats is no kerning.
  if (std::fabs(k) < 0.001f) k = 0;
  // Zero is cached too, so an unkerned pair is not measured again until SetStyle clears the cache.
  FPairKerning.emplace(key, k);
  return k;
}

// ---------------------------------------------------------------------------
// Images

int32_t DetectImageFormat(const uint8_t* p, size_t n) {
  // Shorter data is never read, so p may be null when n is 0.
  if (n > 5) {
    if (p[0] == 0xFF && p[1] == 0xD8) return ifJPEG;
    if (p[0] == 0x89 && p[1] == 'P' && p[2] == 'N' && p[3] == 'G' && p[4] == 0x0D) return ifPNG;
    if (p[0] == 'G' && p[1] == 'I' && p[2] == 'F') return ifGIF;
    if (p[0] == 'B' && p[1] == 'M') return ifBMP;
    // Setting bit 0x20 folds ASCII letters to lower case, so "<SVG" matches as well; the XML
    // declaration below has to be lower case.
    if (p[0] == '<' && (p[1] | 0x20) == 's' && (p[2] | 0x20) == 'v' && (p[3] | 0x20) == 'g')
      return ifSVG;
    if (p[0] == '<' && p[1] == '?' && p[2] == 'x' && p[3] == 'm' && p[4] == 'l') return ifSVG;
  }
  if (n >= 6) {
    if (p[0] == 0 && p[1] == 0 && p[2] == 1 && p[3] == 0) return ifICO;
    // Only the two byte-order letters are tested here; IsImageData also wants the 0x2A that
    // follows them in a TIFF.
    if ((p[0] == 'I' && p[1] == 'I') || (p[0] == 'M' && p[1] == 'M')) return ifTIFF;
  }
  return -1;
}

bool JPEGFrameHeader(const TBytes& B, size_t& At, bool* Adobe) {
  const size_t n = B.size();
  if (Adobe) *Adobe = false;
  if (n < 4 || B[0] != 0xFF || B[1] != 0xD8) return false;
  size_t p = 2;
  while (p + 4 <= n) {
    if (B[p] != 0xFF) return false;
    const uint8_t m = B[p + 1];
    // Extra FF bytes may pad the space before a marker; moving one byte keeps the last FF as the
    // marker's start.
    if (m == 0xFF) {
      ++p;
      continue;
    }
    // These markers stand alone, with no length field to skip by.
    if (m == 0x01 || (m >= 0xD0 && m <= 0xD8)) {
      p += 2;
      continue;
    }
    // The length is big-endian and counts its own two bytes but not the marker: 00 10 means 16, so
    // the walk moves on by 18.
    const size_t len = size_t(B[p + 2]) << 8 | B[p + 3];
    if (Adobe && m == 0xEE && p + 9 <= n && std::memcmp(&B[p + 4], "Adobe", 5) == 0) *Adobe = true;
    // A frame header (SOFn; C4, C8 and CC are other markers).
    if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
      if (p + 9 > n) return false;
      At = p;
      return true;
    }
    if (len < 2) return false;
    p += 2 + len;
  }
  return false;
}

bool ImageDataSize(const TBytes& B, int32_t& Width, int32_t& Height) {
  const size_t n = B.size();
  const auto be16 = [&](size_t At) { return int32_t(B[At]) << 8 | int32_t(B[At + 1]); };
  if (n >= 24 && B[0] == 0x89 && B[1] == 'P' && B[2] == 'N' && B[3] == 'G') {
    // Masking the top bit keeps the result non-negative in int32_t.
    const auto be31 = [&](size_t At) { return (be16(At) & 0x7FFF) << 16 | be16(At + 2); };
    Width = be31(16);
    Height = be31(20);
    return true;
  }
  if (n >= 10 && B[0] == 'G' && B[1] == 'I' && B[2] == 'F') {
    // GIF sizes are little-endian: bytes 40 01 give 320.
    Width = B[6] | B[7] << 8;
    Height = B[8] | B[9] << 8;
    return true;
  }
  size_t at = 0;
  if (!JPEGFrameHeader(B, at)) return false;
  // In a frame header the height precedes the width, after marker, length and one precision byte.
  // JPEGFrameHeader has already ensured that nine bytes are there.
  Height = be16(at + 5);
  Width = be16(at + 7);
  return true;
}

bool IsImageData(const TBytes& Bytes) {
  const size_t n = Bytes.size();
  const uint8_t* p = Bytes.data();
  if (n > 5) {
    if (p[0] == 0xFF && p[1] == 0xD8) return true;
    if (p[0] == 0x89 && p[1] == 'P' && p[2] == 'N' && p[3] == 'G' && p[4] == 0x0D) return true;
    if (p[0] == 'G' && p[1] == 'I' && p[2] == 'F') return true;
    if (p[0] == 'B' && p[1] == 'M') return true;
  }
  if (n >= 10) {
    if (p[0] == 'I' && p[1] == 'I' && p[2] == 0x2A) return true;
    if (p[0] == 'M' && p[1] == 'M' && p[2] == 0 && p[3] == 0x2A) return true;
  }
  return n > 10 && p[0] == 1 && p[1] == 0 && p[2] == 0 && p[3] == 1;
}

THtImage::~THtImage() {
  if (!MetaShared) delete FMeta;
}

std::unique_ptr<THtImage> THtImage::CreateFromBytes(const TBytes& ABytes) {
  auto img = std::make_unique<THtImage>();
  if (!ABytes.empty()) img->SetData(ABytes, false);
  return img;
}

std::unique_ptr<THtImage> THtImage::CreateFromString(StringView s) {
  auto img = std::make_unique<THtImage>();
  if (!s.empty()) img->LoadFromString(s);
  return img;
}

const std::string* THtImage::GetStream() const {
  return HasEncoded() ? &Encoded() : nullptr;
}

void THtImage::LoadFromString(StringView s) {
  const std::string bytes = EncodeCodePage(s, 0);
  TBytes b(bytes.begin(), bytes.end());
  // Keeps one byte per character: a longer conversion is cut and a shorter one filled with zeros.
  b.resize(s.size());
  SetData(b, false);
}

void THtImage::SetData(const TBytes& ABytes, bool) {
  const int32_t f = DetectImageFormat(ABytes.data(), ABytes.size());
  // Unrecognised data is still stored, while Format keeps its earlier value.
  if (f >= 0) Format = uint8_t(f);
  SetEncoded(std::string(ABytes.begin(), ABytes.end()));
}

TBytes THtImage::GetBytes() const {
  const std::string* s = GetStream();
  return s ? TBytes(s->begin(), s->end()) : TBytes();
}

void THtImage::SetMeta(THtMetaList* AMeta, bool AShared) {
  // Passing the current recording again does not free it, so the call can also just change who
  // owns it.
  if (FMeta != AMeta && !MetaShared) delete FMeta;
  FMeta = AMeta;
  MetaShared = AShared;
  IsMeta = AMeta != nullptr;
}

// After this the destructor has nothing to delete; a recording the image owned becomes the
// caller's to free.
THtMetaList* THtImage::DetachMeta() {
  THtMetaList* m = FMeta;
  FMeta = nullptr;
  IsMeta = false;
  return m;
}

// ---------------------------------------------------------------------------
// THtPage

THtPage::THtPage(float AWidthMM, float AHeightMM, int32_t ANumber, int32_t ADPI)
    : Number(ANumber), WidthMM(AWidthMM), HeightMM(AHeightMM), DPI(ADPI) {
  Orientation = AWidthMM > AHeightMM ? TCSSOrientation::coLandscape : TCSSOrientation::coPortrait;
  // There are 25.4 mm to the inch: an A4 width of 210 mm at 96 DPI is 793.7, so 794 pixels.
  WidthPx = RoundToInt(double(ADPI) * double(AWidthMM) / 25.4);
  HeightPx = RoundToInt(double(ADPI) * double(AHeightMM) / 25.4);
}

std::unique_ptr<THtImage> THtPage::AsImage(int32_t, int32_t) {
  return nullptr;
}

TBytes THtPage::AsMetaFileBytes() {
  // ClassName is virtual, so the message names the derived page class that lacks an override.
  throw Exception(u"Metafile is not implemented for class " + ClassName());
}

}  // namespace ht
