// The metafile player: header detection, state, mapping, colours, path flushing and
// the SVG document.
#include "office/images/emf_image.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "canvas/document_converter.h"
#include "core/base/colors.h"
#include "core/base/math.h"
#include "core/html/html_colors.h"
#include "core/values/number_text.h"

namespace ht {

// --- TEMFReader ----------------------------------------------------------------------

uint8_t TEMFReader::U8() {
  // Reading past the limit gives 0 and does not throw, so record handlers need no check before
  // each field.
  if (FPos >= FLimit) return 0;
  return uint8_t(FData[FPos++]);
}

uint16_t TEMFReader::U16() {
  // A value cut off by the limit uses up what is left, so the reads after it also give 0 instead
  // of picking up stray bytes.
  if (FLimit - FPos < 2) {
    FPos = FLimit;
    return 0;
  }
  const auto* p = reinterpret_cast<const uint8_t*>(FData.data() + FPos);
  FPos += 2;
  return uint16_t(p[0] | (p[1] << 8));
}

uint32_t TEMFReader::U32() {
  if (FLimit - FPos < 4) {
    FPos = FLimit;
    return 0;
  }
  const auto* p = reinterpret_cast<const uint8_t*>(FData.data() + FPos);
  FPos += 4;
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

float TEMFReader::F32() {
  const uint32_t u = U32();
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

// Caps a declared count at what the remaining bytes can hold: 1000000 items of 8 bytes with 80
// bytes left gives 10. Loops and allocations sized by it stay in proportion to the data. ItemSize
// must not be 0.
size_t TEMFReader::Count32(size_t ItemSize) {
  const size_t declared = U32();
  return std::min(declared, Remaining() / ItemSize);
}

size_t TEMFReader::Count16(size_t ItemSize) {
  const size_t declared = U16();
  return std::min(declared, Remaining() / ItemSize);
}

// Returns a view into the metafile data, not a copy, and a shorter one if fewer bytes remain.
std::string_view TEMFReader::Bytes(size_t Count) {
  const size_t n = std::min(Count, Remaining());
  std::string_view r = FData.substr(FPos, n);
  FPos += n;
  return r;
}

// --- helpers -------------------------------------------------------------------------

namespace {

uint8_t At(std::string_view D, size_t Off) { return Off < D.size() ? uint8_t(D[Off]) : 0; }

}  // namespace

// Reads at an absolute offset, independent of any reader position. Data that is too short gives 0,
// which the constructor relies on for truncated headers.
uint32_t LE32(std::string_view D, size_t Off) {
  if (Off + 4 > D.size()) return 0;
  const auto* p = reinterpret_cast<const uint8_t*>(D.data() + Off);
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint16_t LE16(std::string_view D, size_t Off) {
  if (Off + 2 > D.size()) return 0;
  const auto* p = reinterpret_cast<const uint8_t*>(D.data() + Off);
  return uint16_t(p[0] | (p[1] << 8));
}

String Num2(double V) {
  // SVG numbers have no form for NaN or infinity, so these and absurdly large values are written
  // as 0.
  if (!std::isfinite(V) || std::fabs(V) > 1e12) return u"0";
  return FloatToStrDigits(V, 2);
}

// Replaces what XML 1.0 does not allow in text: lone surrogates become U+FFFD and control
// characters other than tab become spaces, line breaks included. Valid surrogate pairs pass
// unchanged. Markup characters such as & are not escaped here.
String SafeXMLText(StringView S) {
  String r;
  r.reserve(S.size());
  for (size_t i = 0; i < S.size(); ++i) {
    const Char c = S[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < S.size() && S[i + 1] >= 0xDC00 && S[i + 1] <= 0xDFFF) {
      r += c;
      r += S[++i];
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      r += Char(0xFFFD);
    } else if ((c < 0x20 && c != u'\t') || c == 0xFFFE || c == 0xFFFF) {
      r += u' ';
    } else {
      r += c;
    }
  }
  return r;
}

// Converting a double outside the int32_t range is undefined in C++, so such values are pinned to
// the nearest limit first and NaN or infinity becomes 0. Ties go to the even number: 2.5 gives 2.
int32_t RoundClamp32(double V) {
  if (!std::isfinite(V)) return 0;
  if (V >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (V <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return int32_t(RoundHalfEven(V));
}

// Translates the charset number of a Windows font to a code page, for example 204 to 1251. An
// unlisted number gives 0.
int32_t CharSetToCodePage(int32_t CharSet) {
  switch (CharSet) {
    case 0:
    case 1:
      return 1252;
    case 77:
      return 10007;
    case 128:
      return 932;
    case 129:
      return 949;
    case 130:
      return 1361;
    case 134:
      return 936;
    case 136:
      return 950;
    case 161:
      return 1253;
    case 162:
      return 1254;
    case 163:
      return 1258;
    case 177:
      return 1255;
    case 178:
      return 1256;
    case 186:
      return 1257;
    case 204:
      return 1251;
    case 222:
      return 874;
    case 238:
      return 1250;
    case 255:
      return 866;
    default:
      return 0;
  }
}

String EMFFontFamily(StringView Face) {
  // CSS string escapes first (the name sits between single quotes), then the
  // attribute encoding of the double-quoted style attribute.
  String r;
  r.reserve(Face.size());
  for (const Char c : Face) {
    // The backslash is for the CSS string, the entities below for the attribute around it: O'Neil
    // & Co becomes O\'Neil &amp; Co.
    if (c == u'\'' || c == u'\\') {
      r += u'\\';
      r += c;
    } else if (c < 0x20 || c == 0x7F) {
      r += u' ';
    } else if (c == u'&') {
      r += u"&amp;";
    } else if (c == u'<') {
      r += u"&lt;";
    } else if (c == u'>') {
      r += u"&gt;";
    } else if (c == u'"') {
      r += u"&quot;";
    } else {
      r += c;
    }
  }
  return r;
}

// --- conversion entry points -----------------------------------------------------------

String THtEMFImage::EMFtoSVG(const TBytes& Data, const TRect& Rect, StringView Style,
                             bool ATextOnly, String* Error) {
  return EMFtoSVG(std::string_view(reinterpret_cast<const char*>(Data.data()), Data.size()), Rect,
                  Style, ATextOnly, Error, 0);
}

String THtEMFImage::EMFtoSVG(std::string_view Data, const TRect& Rect, StringView Style,
                             bool ATextOnly, String* Error, int32_t ADepth) {
  // The image keeps only a view of Data, which is enough because it does not outlive this call.
  // TextOnly and Depth are set before GetSVG because playing happens in there.
  THtEMFImage image(Data);
  image.TextOnly = ATextOnly;
  image.Depth = ADepth;
  String r = image.GetSVG(Rect, Style);
  if (Error) *Error = image.LastError();
  return r;
}

// Only works out the format and the range of records to play, and never rejects the data: short
// headers read as zeros, and GetSVG compares FEnd with the real size. The caller's bytes must stay
// alive as long as the object, since FData is a view.
THtEMFImage::THtEMFImage(std::string_view AStream) : FData(AStream) {
  size_t p = 0;
  const uint8_t first = At(FData, 0);
  if (first == 0xD7) {
    // Placeable header: key, handle, box (16-bit signed), units per inch.
    const int32_t upi = LE16(FData, 14);
    auto scale = [upi](int16_t v) {
      // Works out to 96 / upi, which turns the box into pixels at 96 per inch: 2880 units at 1440
      // per inch give 192. A zero resolution gives 0 instead of a division by zero.
      return upi == 0 ? 0 : RoundClamp32(double(v) * 1440.0 / (double(upi) * 15.0));
    };
    FBounds = {scale(int16_t(LE16(FData, 6))), scale(int16_t(LE16(FData, 8))),
               scale(int16_t(LE16(FData, 10))), scale(int16_t(LE16(FData, 12)))};
    // The standard header follows the 22 bytes of the placeable one, so the reads below are
    // relative to p.
    p = 22;
    FIsWMF = true;
  } else if (first == 1 && LE16(FData, 4) == 0x0300) {
    FIsWMF = true;
  }
  if (FIsWMF) {
    // WMF sizes count 16-bit words. A header of 9 words puts the first record at byte 18, or at
    // byte 40 after a placeable header.
    FWMFHeaderWords = LE16(FData, p + 2);
    FWMFFileWords = LE32(FData, p + 6);
    FHandles = LE16(FData, p + 10);
    FStart = p + size_t(FWMFHeaderWords) * 2;
    FEnd = p + size_t(FWMFFileWords) * 2;
  } else {
    // EMF sizes are in bytes, and the header is itself the first record, so playing starts right
    // behind it.
    FHeaderSize = LE32(FData, 4);
    FHeaderBounds = {int32_t(LE32(FData, 8)), int32_t(LE32(FData, 12)), int32_t(LE32(FData, 16)),
                     int32_t(LE32(FData, 20))};
    FTotalSize = LE32(FData, 48);
    FHandles = LE16(FData, 56);
    FStart = FHeaderSize;
    FEnd = FTotalSize;
    FBounds = FHeaderBounds;
  }
}

THtEMFImage::~THtEMFImage() = default;

void THtEMFImage::Body(StringView S) {
  // A fragment that would pass kMaxBody is dropped whole, which never leaves half an element in
  // the output. A shorter one may still fit later.
  if (FBody && FBody->TotalLength() + int64_t(S.size()) <= kMaxBody) FBody->Add(S);
}

String THtEMFImage::GetSVG(const TRect& Rect, StringView Style) {
  FLastError.clear();
  try {
    // Makes sure the record range lies within the data before a player walks it.
    if (FEnd == 0 || FData.size() < FEnd) {
      FLastError = u"The metafile is shorter than its header says";
      return {};
    }
    FState = TEMFState();
    FState.TextColor = 0;
    FState.ClipRect = {0, 0, 2147483647, 2147483647};
    FState.FontHeight = 16.0f;
    FState.WorldTransform = THtMatrixData::Identity();
    FState.VAlign = 1;
    FPlusTransform = THtMatrixData::Identity();
    FBody = std::make_unique<TFastString>(4096);
    if (FIsWMF)
      PlayWMF();
    else
      PlayEMF();
    // The last path may still be pending, and it has to reach FBody before the body is read below.
    FlushPath(true, true);

    // b becomes the viewBox and FBounds the output size. An EMF starts from its header bounds, a
    // WMF from its window extent, and a Rect with a width overrides the output size. Whichever is
    // still empty borrows from the other: a WMF with an 800 by 600 window and no bounds is shown
    // at 800 by 600, and with a 400 by 300 Rect it is scaled to half.
    TRect b = FIsWMF ? TRect{} : FHeaderBounds;
    if (b.Left >= b.Right) b = {0, 0, FState.WindowExt.X, FState.WindowExt.Y};
    if (Rect.Right != Rect.Left) FBounds = Rect;
    if (b.Right == b.Left || b.Bottom == b.Top) b = FBounds;
    if (FBounds.Right == FBounds.Left && FBounds.Bottom == FBounds.Top) FBounds = b;

    // 64-bit arithmetic, because the difference of two int32_t edges can overflow. The absolute
    // value covers mirrored extents.
    auto absw = [](const TRect& r) { return std::llabs(int64_t(r.Right) - int64_t(r.Left)); };
    auto absh = [](const TRect& r) { return std::llabs(int64_t(r.Bottom) - int64_t(r.Top)); };
    String r = u"<svg xmlns=\"http://www.w3.org/2000/svg\" "
               u"xmlns:xlink=\"http://www.w3.org/1999/xlink\"";
    // A style that sets the width takes charge of the size, so no width and height attributes are
    // written.
    if (Style.find(u"width:") != StringView::npos) {
      r += u" viewBox=\"" + IntToStr(b.Left) + u" " + IntToStr(b.Top) + u" " + IntToStr(absw(b)) +
           u" " + IntToStr(absh(b)) + u"\" style=\"" + String(Style) + u"\">";
    } else {
      r += u" width=\"" + IntToStr(absw(FBounds)) + u"\" height=\"" + IntToStr(absh(FBounds)) +
           u"\" viewBox=\"" + IntToStr(b.Left) + u" " + IntToStr(b.Top) + u" " +
           IntToStr(absw(b)) + u" " + IntToStr(absh(b)) + u"\" style=\"" + String(Style) + u"\">";
    }
    if (!FDefs.empty()) r += u"<defs>" + FDefs + u"</defs>";
    r += FBody->AsString();
    r += u"</svg>";
    FBody.reset();
    return r;
  } catch (const Exception& e) {
    FLastError = e.Message();
  } catch (const std::bad_alloc&) {
    FLastError = u"Out of memory";
  } catch (const std::exception& e) {
    FLastError = Utf8ToString(e.what());
  }
  // A failure comes back as an empty string with the reason in FLastError. Both buffers are
  // dropped so that a half-built path cannot leak into the next call.
  FBody.reset();
  FPath.reset();
  return {};
}

// --- players ---------------------------------------------------------------------------

void THtEMFImage::PlayEMF() {
  size_t pos = FStart;
  while (pos < FEnd && FEnd - pos >= 8) {
    TEMFReader head(FData, pos, FEnd);
    const uint32_t type = head.U32();
    const uint32_t size = head.U32();
    if (type == 0xFFFFFFFF) break;
    // The size includes the 8 bytes of type and size. Anything smaller is invalid, and 0 would
    // keep the loop on the same record forever.
    if (size < 8) throw EHtOfficeException(u"Incorrect EMF: zero length record");
    TEMFReader r(FData, pos + 8, pos + size_t(size));
    EMFRecord(type, r, pos);
    // Moves on by the declared size, however much of the record its handler read.
    pos += size_t(size);
  }
}

void THtEMFImage::PlayWMF() {
  size_t pos = FStart;
  while (pos < FEnd && FEnd - pos >= 6) {
    TEMFReader head(FData, pos, FEnd);
    const uint32_t size = head.U32();
    const uint16_t func = head.U16();
    if (func == 0) break;
    // The size counts words and includes the 6-byte record header, so 3 is the smallest valid
    // value.
    if (size < 3) throw EHtOfficeException(u"Incorrect WMF: zero length record");
    const size_t bytes = size_t(size) * 2;
    // A last record that claims more than is left is cut at FEnd.
    TEMFReader r(FData, pos + 6, pos + std::min(bytes, FEnd - pos));
    WMFRecord(func, r, pos);
    pos += bytes;
  }
}

// --- mapping ---------------------------------------------------------------------------

namespace {

// Maps window units to viewport units on one axis: with V 50, window 0 to 100, viewport origin 10
// and extent 200 the result is 200 * 50 / 100 + 10 = 110. If either extent is 0 there is no scale
// and only the origins shift the value, here to 60. V is 64 bits wide so that subtracting the
// origin cannot overflow.
int32_t MapAxis(int64_t V, int32_t WinOrg, int32_t WinExt, int32_t VpOrg, int32_t VpExt) {
  if (VpExt != 0 && WinExt != 0)
    return RoundClamp32(double(VpExt) * double(V - WinOrg) / double(WinExt) + double(VpOrg));
  return RoundClamp32(double(V) + double(VpOrg) - double(WinOrg));
}

}  // namespace

// The world transform comes first and its result is rounded to whole units before the window and
// viewport mapping.
TPoint THtEMFImage::MapPoint(int32_t X, int32_t Y) const {
  const THtMatrixData& m = FState.WorldTransform;
  const int32_t x = RoundClamp32(double(float(X) * m.m11() + float(Y) * m.m21() + m.dx()));
  const int32_t y = RoundClamp32(double(float(X) * m.m12() + float(Y) * m.m22() + m.dy()));
  return MapPointNoWorld(x, y);
}

TPoint THtEMFImage::MapPointNoWorld(int32_t X, int32_t Y) const {
  return {MapAxis(X, FState.WindowOrg.X, FState.WindowExt.X, FState.ViewportOrg.X,
                  FState.ViewportExt.X),
          MapAxis(Y, FState.WindowOrg.Y, FState.WindowExt.Y, FState.ViewportOrg.Y,
                  FState.ViewportExt.Y)};
}

// A length takes the scale but no origin: 20 with m22 at 1, a viewport extent of 200 and a window
// extent of 100 gives 40.
float THtEMFImage::MapLength(float H) const {
  float r = H * FState.WorldTransform.m22();
  if (FState.ViewportExt.X != 0 && FState.WindowExt.X != 0)
    r = float(double(r) * FState.ViewportExt.X / FState.WindowExt.X);
  return r;
}

float THtEMFImage::MapModeLength(float W) const {
  // Each listed mode comes out at 96 pixels per inch: 254 units in mode 2, 1000 in mode 5 and 1440
  // in mode 6 all give 96. Other modes leave the value unchanged.
  switch (FState.MapMode) {
    case 2:
      return float(W * 9.6 / 25.4);
    case 3:
      return float(W * 9.6 / 254);
    case 4:
      return float(W * 96.0 / 100);
    case 5:
      return float(W * 96.0 / 1000);
    case 6:
      return W / 15;
    default:
      return W;
  }
}

// --- colours ---------------------------------------------------------------------------

uint32_t THtEMFImage::Blend(uint32_t A, uint32_t B, float F) {
  // F is the share of A. The four bytes are mixed separately, alpha included: 0x00 and 0xFF at 0.5
  // give 127.5, which rounds to 0x80.
  uint32_t r = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const double v = double((A >> shift) & 0xFF) * F + double((B >> shift) & 0xFF) * (1 - F);
    r |= uint32_t(std::min<int64_t>(255, RoundHalfEven(v))) << shift;
  }
  return r;
}

// Stands in for a hatch pattern with one flat colour. With a transparent background the hatch
// colour gets half alpha, so 0xFFFF0000 becomes 0x80FF0000; with an opaque one it is mixed with
// the background colour. The value -1, set for stock objects, reaches the default and leaves the
// colour as it is.
uint32_t THtEMFImage::HatchColor(int32_t Hatch, uint32_t Color) const {
  const bool transparent = FState.BkMode < 2;
  const uint32_t bk = ColorToAlphaColor(TColor(FState.BkColor));
  const uint32_t text = ColorToAlphaColor(TColor(FState.TextColor));
  switch (Hatch) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 7:
      return transparent ? (Color & 0xFFFFFF) | 0x80000000 : Blend(bk, Color, 0.5f);
    case 8:
      return text;
    case 9:
      return transparent ? (text & 0xFFFFFF) | 0x80000000 : Blend(text, bk, 0.5f);
    case 10:
      return bk;
    case 11:
      return transparent ? (bk & 0xFFFFFF) | 0x80000000 : bk;
    default:
      return Color;
  }
}

uint32_t THtEMFImage::BrushColor() const { return HatchColor(FState.BrushHatch, FState.BrushColor); }

uint32_t THtEMFImage::PenColor() const {
  // Colour and width both 0 stand for no pen, as stock object 8 sets them; the 0 returned makes
  // StrokeAttributes write "none".
  if (FState.PenColor == 0 && FState.PenWidth == 0) return 0;
  return HatchColor(FState.PenHatch, FState.PenColor);
}

String THtEMFImage::FillAttributes() const {
  const uint32_t c = BrushColor();
  // 0 is fully transparent and means no fill. Opaque black is 0xFF000000, so the two do not
  // collide.
  if (c == 0) return u" fill=\"none\" ";
  return u" fill=\"" + HTMLColortoStr(c) + u"\" ";
}

String THtEMFImage::StrokeAttributes() const {
  const uint32_t c = PenColor();
  if (c == 0 || FState.PenStyle == 5) return u" stroke=\"none\" ";
  float w = FState.PenWidth;
  // A pen of width 0 still draws a line, one unit wide.
  if (w == 0) w = 1;
  String r = u" stroke=\"" + HTMLColortoStr(c) + u"\" " + u" stroke-width=\"" +
             FloatToStrDigits(std::isfinite(w) && std::fabs(w) < 1e9 ? w : 1, 1) + u"\"";
  switch (FState.PenStyle) {
    case 1:
      r += u" stroke-dasharray=\"8\"";
      break;
    case 2:
      r += u" stroke-dasharray=\"1\"";
      break;
    case 3:
      r += u" stroke-dasharray=\"8,1,1,1\"";
      break;
    case 4:
      r += u" stroke-dasharray=\"8,1,1,1,1,1\"";
      break;
    default:
      break;
  }
  return r;
}

// --- path ------------------------------------------------------------------------------

THtSVGWriter& THtEMFImage::EnsurePath() {
  // Created on first use and kept until FlushPath writes it out, so later drawing can extend the
  // same path.
  if (!FPath) FPath = std::make_unique<THtSVGWriter>(4096);
  return *FPath;
}

// Writes the collected path as one element, styled from FState as it is at this moment. A pending
// path must therefore be flushed before pen, brush or fill rule change, or it takes the new ones.
void THtEMFImage::FlushPath(bool Stroke, bool Fill) {
  if (FPath) {
    String d = FPath->AsString();
    FPath.reset();
    // In text-only mode the path is discarded, not kept for later.
    if (!d.empty() && !TextOnly) {
      String e = u"<path ";
      if (!FSmooth) e += u"style=\"shape-rendering: crispEdges\" ";
      // Only a path that ends with a close command is filled; an open one gets fill "none" even if
      // Fill is set.
      if (Fill && d.back() == u'z') {
        e += FillAttributes();
        e += FState.Winding ? u" fill-rule=\"nonzero\" " : u" fill-rule=\"evenodd\" ";
      } else {
        e += u"fill=\"none\" ";
      }
      if (Stroke) e += StrokeAttributes();
      e += u" d=\"" + d + u"\"/>";
      Body(e);
    }
    FWMFTextOrigin = {};
  }
  // Smoothing lasts for one flush and is cleared even if there was no path.
  FSmooth = false;
}

// --- state stack and objects -----------------------------------------------------------

void THtEMFImage::SaveDC() {
  FlushPath(true, true);
  // Further saves are ignored at this depth, which bounds the memory a file can claim through
  // nesting.
  if (FStack.size() < 65536) FStack.push_back(FState);
}

void THtEMFImage::RestoreDC() {
  // Has to come before FState is replaced, since the path belongs to the state it was drawn in.
  FlushPath(true, true);
  if (FStack.empty()) return;
  FState = FStack.back();
  FStack.pop_back();
}

// Gives access to a slot by zero-based index, growing the table as needed. The handle count from
// the header, at most 65535, is the limit: with 10 handles, index 10 gives null. InUse is left as
// it was, unlike in FreeObjectSlot.
TEMFObject* THtEMFImage::NewObject(uint32_t Index) {
  const uint32_t limit = std::min<uint32_t>(FHandles, 65535);
  if (Index >= limit) return nullptr;
  if (Index >= FObjects.size()) FObjects.resize(size_t(Index) + 1);
  return &FObjects[Index];
}

// WMF records do not name a slot for a new object; it takes the lowest free one, and later records
// count on that number. The search must therefore start at 0 each time. Returns -1 when the table
// is full.
int32_t THtEMFImage::FreeObjectSlot() {
  for (size_t i = 0; i < FObjects.size(); ++i)
    if (!FObjects[i].InUse) {
      FObjects[i].InUse = true;
      return int32_t(i);
    }
  if (FObjects.size() >= std::min<uint32_t>(FHandles, 65535)) return -1;
  FObjects.emplace_back();
  FObjects.back().InUse = true;
  return int32_t(FObjects.size() - 1);
}

void THtEMFImage::SelectObject(uint32_t Index) {
  // The high bit selects a built-in object instead of one from the file: 0x80000004 is stock
  // object 4, a black brush.
  if (Index & 0x80000000u) {
    const uint32_t stock = Index & 0x7FFFFFFF;
    static const uint32_t kBrushes[] = {0xFFFFFF, 0xAAAAAA, 0x808080, 0x666666, 0x000000};
    if (stock <= 4) {
      // The alpha byte is needed because a colour of 0 means no brush; without it the black entry
      // would turn into no fill.
      FState.BrushColor = 0xFF000000 | kBrushes[stock];
    } else if (stock == 5) {
      FState.BrushColor = 0;
    } else if (stock == 6 || stock == 7) {
      FState.PenColor = stock == 6 ? 0xFFFFFFFF : 0xFF000000;
      FState.PenWidth = 1;
      FState.PenHatch = -1;
      FState.PenStyle = 0;  // the stock pens are solid
    } else if (stock == 8) {
      FState.PenColor = 0;
      FState.PenWidth = 0;
    }
    FState.BrushHatch = -1;
    return;
  }
  // Handles count from 1 here, so handle 1 is FObjects[0]. Handle 0 and those beyond the table
  // change nothing.
  if (Index == 0 || Index > FObjects.size()) return;
  const TEMFObject& o = FObjects[Index - 1];
  // The values are copied into FState, so reusing the slot later does not alter what is already
  // selected.
  switch (o.Kind) {
    case 1: {
      const THtMatrixData& m = FState.WorldTransform;
      FState.PenColor = o.PenColor;
      // The width is scaled once, by the transform in force at selection: width 2 with m11 at 0.5
      // and m12 at 0 gives 1. A later change of transform does not touch it. The absolute values
      // keep a mirrored axis from making it negative.
      FState.PenWidth = o.PenWidth * (std::fabs(m.m11()) + std::fabs(m.m12()));
      FState.PenStyle = o.PenStyle;
      FState.PenHatch = o.PenHatch;
      break;
    }
    case 2:
      FState.BrushColor = o.BrushColor;
      FState.BrushHatch = o.BrushHatch;
      break;
    case 6:
      FState.FaceName = o.FaceName;
      FState.FontHeight = o.FontHeight;
      FState.FontFlags = o.FontFlags;
      FState.CharSet = o.CharSet;
      FState.FontRotation = o.Rotation;
      break;
    default:
      break;
  }
}

}  // namespace ht
