// Metafile text and pictures: text out records, stretch-DIB with its transparency
// idiom, block transfers and the WMF DIB records.
#include <algorithm>
#include <cmath>

#include "canvas/document_converter.h"
#include "canvas/gif/gif_image.h"
#include "canvas/gif_stream.h"
#include "canvas/pixel_buffer.h"
#include "core/base/colors.h"
#include "core/base/math.h"
#include "core/encoding/base64.h"
#include "core/html/html_colors.h"
#include "core/html/html_encode.h"
#include "core/values/number_text.h"
#include "office/images/emf_image.h"
#include "office/base/office_routines.h"

namespace ht {

namespace {

// Turns the text and bitmap records of EMF and WMF metafiles into SVG text, image and rect
// elements, which are handed to Body. A record method reads its fields in stored order from a
// TEMFReader, maps the coordinates where its format needs that, and passes the result on. EMF text
// ends in TextElement, WMF text builds its own elements, and every bitmap goes through
// BitmapImage. Font, colour and alignment come from the shared FState. StretchDIBits may hold a
// bitmap back in the FPending fields, so its output can depend on the record that follows.
String Int(int64_t V) { return IntToStr(V); }

String FontStyle(uint8_t Flags) {
  String r;
  if (Flags & 1) r += u"font-weight:bold;";
  if (Flags & 2) r += u"font-style:italic;";
  // Both lines must share one declaration, since a second text-decoration would replace the first.
  // Flags 13 (8 + 4 + 1) gives bold with underline and line-through.
  if ((Flags & 12) == 12)
    r += u"text-decoration:underline line-through;";
  else if (Flags & 4)
    r += u"text-decoration:underline;";
  else if (Flags & 8)
    r += u"text-decoration:line-through;";
  return r;
}

// Reads little-endian pairs, so bytes 41 00 become "A". A trailing odd byte is dropped, and
// surrogates pass through as they are.
String Utf16(std::string_view B) {
  String r;
  r.reserve(B.size() / 2);
  for (size_t i = 0; i + 1 < B.size(); i += 2)
    r += Char(uint8_t(B[i]) | (uint8_t(B[i + 1]) << 8));
  return r;
}

// The bytes [Off, Off + Size) of the record [Start, Limit), or empty when they lie
// outside it.
std::string_view RecordPart(std::string_view Data, size_t Start, size_t Limit, uint32_t Off,
                            uint32_t Size) {
  if (Limit > Data.size() || Start > Limit) return {};
  // Off counts from the start of the record, including its 8-byte type and size header. The sum is
  // 64-bit so that two large 32-bit values cannot wrap back into range. With Start 100 and Limit
  // 200, Off 76 and Size 24 end exactly at 200 and are accepted; Size 25 is not.
  const uint64_t from = uint64_t(Start) + Off, to = from + Size;
  if (to > Limit) return {};
  return Data.substr(size_t(from), Size);
}

}  // namespace

// --- text ------------------------------------------------------------------------------

void THtEMFImage::TextElement(TPoint P, int32_t Size, StringView Text, bool IntegerDy) {
  String e = u"<text x=\"" + Int(P.X) + u"\" y=\"" + Int(P.Y) + u"\" ";
  String attrs;
  // The angle is negated because SVG turns clockwise for positive values. Rotating about P keeps
  // the anchor in place.
  if (FState.FontRotation != 0 && std::isfinite(FState.FontRotation))
    attrs += u"transform=\"rotate(" + Int(RoundClamp32(-FState.FontRotation)) + u", " + Int(P.X) +
             u", " + Int(P.Y) + u")\"";
  if (FState.HAlign == 5 || FState.HAlign == 4) {
    if (!attrs.empty()) attrs += u' ';
    attrs += FState.HAlign == 5 ? u"text-anchor=\"middle\"" : u"text-anchor=\"end\"";
  }
  e += attrs;
  // SVG places text by its baseline, so other vertical alignments need a shift: at size 20, VAlign
  // 1 moves the text down by 16 and VAlign 2 up by 4.
  if (FState.VAlign == 1) {
    e += u" dy=\"" + (IntegerDy ? Int(RoundClamp32(Size * 0.8)) : Num2(Size * 0.8)) + u"\"";
  } else if (FState.VAlign == 2) {
    e += IntegerDy ? u" dy=\"-" + Int(RoundClamp32(Size * 0.2)) + u"\""
                   : u" dy=\"" + Num2(-double(Size) * 0.2) + u"\"";
  }
  const uint32_t color = ColorToAlphaColor(TColor(FState.TextColor & 0xFFFFFF)) | 0xFF000000;
  // HTMLEncode runs last on the text, so that characters such as "<" and "&" reach the output as
  // character data.
  e += u" style=\"" + FontStyle(FState.FontFlags) + u"fill:" + HTMLColortoStr(color) +
       u";font-size: " + Int(Size) + u"px;font-family:'" + EMFFontFamily(FState.FaceName) +
       u"'\">" + HTMLEncode(SafeXMLText(Text)) + u"</text>";
  Body(e);
}

void THtEMFImage::ExtTextOut(uint32_t Type, TEMFReader& R, size_t Start) {
  R.Skip(16);  // bounds
  R.U32();     // graphics mode
  R.F32();
  R.F32();
  const int32_t x = R.I32();
  const int32_t y = R.I32();
  const uint32_t count = R.U32();
  const uint32_t offString = R.U32();
  if (count == 0) return;
  const bool wide = Type == 84;
  // The count is in characters. Taken in 64 bits, a wide count of 0x80000000 gives 0x100000000 and
  // is rejected below; cast to 32 bits it would become 0.
  const uint64_t bytes = uint64_t(count) * (wide ? 2 : 1);
  if (bytes > 0xFFFFFFFFu) return;
  const std::string_view s = RecordPart(FData, Start, R.Limit(), offString, uint32_t(bytes));
  if (s.empty()) return;
  const String text = wide ? Utf16(s) : BytesToStringCP(s, 0);
  const TPoint p = MapPoint(x, y);
  TextElement(p, RoundClamp32(MapLength(std::fabs(FState.FontHeight))), text, false);
}

// Unlike ExtTextOut, the string has no offset: it follows the fixed fields directly, so the reader
// must stand exactly on its first byte.
void THtEMFImage::SmallTextOut(TEMFReader& R) {
  const int32_t x = R.I32();
  const int32_t y = R.I32();
  const uint32_t count = R.U32();
  const uint32_t options = R.U32();
  const uint32_t mode = R.U32();
  R.F32();
  R.F32();
  // With bit 0x100 clear, a 16-byte rectangle lies before the string and has to be passed over.
  if (!(options & 0x100)) R.Skip(16);
  if (count == 0) return;
  const bool narrow = options & 0x200;
  const uint64_t bytes = uint64_t(count) * (narrow ? 1 : 2);
  if (bytes > R.Remaining()) return;
  const std::string_view s = R.Bytes(size_t(bytes));
  const String text = narrow ? BytesToStringCP(s, 0) : Utf16(s);
  // Only mode 2 applies the full mapping; the other modes leave out the world transform.
  const TPoint p = mode == 2 ? MapPoint(x, y) : MapPointNoWorld(x, y);
  TextElement(p, RoundClamp32(MapLength(std::fabs(FState.FontHeight))), text, true);
}

// Handles two layouts. Function 0x0521 stores length, string, y, x; the other stores y, x, length,
// options, an optional rectangle, the string and optional advances. In both, y comes before x.
void THtEMFImage::TextOutWMF(uint16_t Func, TEMFReader& R) {
  std::string_view bytes;
  std::vector<int16_t> dx;
  TPoint p;
  if (Func == 0x0521) {
    const uint16_t len = R.U16();
    if (len == 0 || len > R.Remaining()) return;
    bytes = R.Bytes(len);
    // Strings are padded to an even length, so 5 characters take 6 bytes. Without this skip, the
    // coordinates behind them would be read one byte off.
    if (len & 1) R.Skip(1);
    p.Y = R.I16();
    p.X = R.I16();
  } else {
    p.Y = R.I16();
    p.X = R.I16();
    const uint16_t len = R.U16();
    const uint16_t options = R.U16();
    if (options & 0x06) R.Skip(8);
    if (len == 0 || len > R.Remaining()) return;
    bytes = R.Bytes(len);
    if (len & 1) R.Skip(1);
    // The advances are optional and are taken only when one 16-bit value per string byte is left.
    // Otherwise dx stays empty and the text is written as one element.
    if (R.Remaining() >= size_t(len) * 2) {
      dx.resize(len);
      for (int16_t& d : dx) d = R.I16();
    }
    p.X = RoundClamp32(double(p.X) + FWMFTextOrigin.X);
    p.Y = RoundClamp32(double(p.Y) + FWMFTextOrigin.Y);
  }
  String text;
  if (FState.CharSet == 2) {
    for (const char c : bytes) {
      const uint32_t u = SymbolToUnicode(uint8_t(c));
      // Code points above 0xFFFF need a surrogate pair: 0x1D6FC becomes 0xD835 0xDEFC.
      if (u >= 0x10000) {
        text += Char(0xD800 + ((u - 0x10000) >> 10));
        text += Char(0xDC00 + ((u - 0x10000) & 0x3FF));
      } else {
        text += Char(u);
      }
    }
  } else {
    text = BytesToStringCP(bytes, CharSetToCodePage(FState.CharSet));
  }
  text = SafeXMLText(text);
  const float h = FState.FontHeight;
  // Only a negative height is scaled by MapLength; zero or a positive height is used by its plain
  // magnitude.
  const int32_t size =
      h < 0 ? RoundClamp32(MapLength(std::fabs(h))) : RoundClamp32(std::fabs(double(h)));
  const String face = FState.FaceName == u"Symbol" ? String(u"Times New Roman") : FState.FaceName;
  const String family = EMFFontFamily(face);
  const String color =
      HTMLColortoStr(ColorToAlphaColor(TColor(FState.TextColor & 0xFFFFFF)) | 0xFF000000);
  String common;
  if (FState.HAlign == 5) common += u" text-anchor=\"middle\"";
  if (FState.HAlign == 4) common += u" text-anchor=\"end\"";
  if (FState.VAlign == 1) common += u" dy=\"" + Int(RoundClamp32(size * 0.8)) + u"\"";
  if (FState.VAlign == 2) common += u" dy=\"-0\"";
  // Explicit advances give one element per UTF-16 unit. Starting at 100 with advances 10 and 12,
  // the units land at 100, 110 and 122. The running x is 64-bit, so adding up a long record cannot
  // overflow.
  if (!dx.empty()) {
    int64_t x = p.X;
    for (size_t i = 0; i < text.size(); ++i) {
      Body(u"<text x=\"" + Int(x) + u"\" y=\"" + Int(p.Y) + u"\"" + common +
           u" style=\"font-size: " + Int(size) + u"px;font-family: '" + family + u"';fill:" +
           color + u"\">" + HTMLEncode(text.substr(i, 1)) + u"</text>");
      if (i < dx.size()) x += dx[i];
    }
  } else {
    Body(u"<text x=\"" + Int(p.X) + u"\" y=\"" + Int(p.Y) + u"\"" + common +
         u" style=\"font-size: " + Int(size) + u"px; font-family: '" + family + u"';fill:" +
         color + u"\">" + HTMLEncode(text) + u"</text>");
  }
}

// --- pictures --------------------------------------------------------------------------

void THtEMFImage::BitmapImage(std::string_view Info, std::string_view Bits, TPoint A, TPoint B,
                              bool Flip, bool Transparent, std::string_view MaskInfo,
                              std::string_view MaskBits) {
  if (Info.size() < 40) return;
  const uint32_t compression = LE32(Info, 16);
  String kind;
  TBytes out;
  // These bits are already a complete JPEG or PNG stream and are embedded unchanged, so Flip,
  // Transparent and the mask have no effect here.
  if (compression == 4 || compression == 5) {
    kind = compression == 4 ? u"JPEG" : u"PNG";
    out.assign(Bits.begin(), Bits.end());
  } else {
    try {
      std::string dib(Info);
      dib.append(Bits);
      TGIFInput in(dib);
      std::vector<uint8_t> bits(Bits.begin(), Bits.end());
      // With an image converter the result is a PNG and the mask is honoured. Without one,
      // ConvertDIB replaces the contents of bits with a GIF; only this path uses Transparent, and
      // it ignores the mask.
      auto conv = THtDocumentConverter::ImageConverter();
      if (conv) {
        THtBitmapData bmp;
        bmp.LoadfromDIB(in, bits, 24, Flip);
        if (!MaskInfo.empty()) {
          std::string mdib(MaskInfo);
          mdib.append(MaskBits);
          TGIFInput min(mdib);
          THtBitmapData mask;
          mask.LoadfromDIB(min, std::vector<uint8_t>(MaskBits.begin(), MaskBits.end()), 8, Flip);
          // The picture was loaded with 24 bits, so it is widened to 32 before the mask is
          // applied.
          bmp.Convertto32(nullptr);
          bmp.ApplyMask(mask);
        }
        if (!conv->EncodePNG(bmp, out) || out.empty()) return;
        kind = u"PNG";
      } else {
        THtGifImage::ConvertDIB(in, bits, Flip, Transparent);
        if (bits.empty()) return;
        out = std::move(bits);
        kind = u"GIF";
      }
    } catch (const Exception&) {
      return;  // a picture that cannot be decoded is left out
    }
  }
  if (out.empty()) return;
  // Mapping can swap the corners and SVG allows no negative size: x values 50 and 20 give x 20 and
  // width 30. Subtracting in 64 bits avoids overflow for far-apart corners.
  Body(u"<image x=\"" + Int(std::min(A.X, B.X)) + u"\" y=\"" + Int(std::min(A.Y, B.Y)) +
       u"\" width=\"" + Int(std::llabs(int64_t(B.X) - A.X)) + u"\" height=\"" +
       Int(std::llabs(int64_t(B.Y) - A.Y)) + u"\" preserveAspectRatio=\"none\" xlink:href=\"data:image/" +
       kind + u";base64," + BytesToBase64NoWrap(out) + u"\"/>");
}

// Start is the offset of the record in FData, while R already stands behind its 8-byte header.
// Replay marks a held bitmap being drawn on its own.
void THtEMFImage::StretchDIBits(TEMFReader& R, size_t Start, bool Replay) {
  FlushPath(true, true);
  R.Skip(16);
  const int32_t x = R.I32(), y = R.I32();
  R.Skip(16);  // source x, y, width, height
  const uint32_t offBmi = R.U32(), cbBmi = R.U32(), offBits = R.U32(), cbBits = R.U32();
  R.U32();  // usage
  const uint32_t rop = R.U32();
  const int32_t w = R.I32(), h = R.I32();
  const uint32_t high = (rop >> 16) & 0xFF;
  // A 0xEE bitmap may be the mask half of a transparent picture, so only its place and size are
  // noted until the next record decides. Replay skips this branch, as the bitmap would otherwise
  // be held again and never drawn.
  if (high == 0xEE && !Replay) {
    if (FPendingPos > 0 && size_t(FPendingPos) != Start) PlayPendingBitmap();
    FPendingPos = int64_t(Start);
    FPendingSize = R.Limit() - Start;
    FPendingWidth = w;
    FPendingHeight = h;
    return;
  }
  // A 0x88 record of the same width takes the held bitmap as its mask. In any other case the held
  // one is drawn first, which keeps the record order.
  const bool maskPair = high == 0x88 && FPendingPos > 0 && FPendingWidth == w;
  if (FPendingPos > 0 && size_t(FPendingPos) != Start && !maskPair) PlayPendingBitmap();
  const std::string_view info = RecordPart(FData, Start, R.Limit(), offBmi, cbBmi);
  const std::string_view bits = RecordPart(FData, Start, R.Limit(), offBits, cbBits);
  std::string_view maskInfo, maskBits;
  if (maskPair) {
    // Rereads the held record with the same layout: past the header come 16 bytes of bounds, 8 of
    // target position and 16 of source rectangle, then the four offsets and sizes.
    TEMFReader m(FData, size_t(FPendingPos) + 8, size_t(FPendingPos) + FPendingSize);
    m.Skip(16 + 8 + 16);
    const uint32_t mo = m.U32(), mc = m.U32(), bo = m.U32(), bc = m.U32();
    const size_t limit = size_t(FPendingPos) + FPendingSize;
    maskInfo = RecordPart(FData, size_t(FPendingPos), limit, mo, mc);
    maskBits = RecordPart(FData, size_t(FPendingPos), limit, bo, bc);
    FPendingPos = 0;
  }
  const int32_t srcHeight = int32_t(LE32(info, 8));
  // A positive DIB height means the bottom row is stored first, and a negative target height
  // mirrors the picture. Source 64 with target 100 gives true, source 64 with target -100 gives
  // false.
  const bool flip = (srcHeight > 0) == (h > 0);
  BitmapImage(info, bits, MapPoint(x, y), MapPoint(RoundClamp32(double(x) + w), RoundClamp32(double(y) + h)),
              flip, false, maskInfo, maskBits);
}

void THtEMFImage::PlayPendingBitmap() {
  if (FPendingPos <= 0) return;
  const size_t start = size_t(FPendingPos);
  // Cleared before the replay, so that StretchDIBits finds nothing pending and does not call back
  // here.
  FPendingPos = 0;
  TEMFReader r(FData, start + 8, start + FPendingSize);
  StretchDIBits(r, start, true);
}

void THtEMFImage::BitBlt(uint32_t Type, TEMFReader& R, size_t Start) {
  (void)Type;
  FlushPath(true, true);
  R.Skip(16);
  const int32_t x = R.I32(), y = R.I32(), w = R.I32(), h = R.I32();
  const uint32_t rop = R.U32();
  R.Skip(8 + 24 + 4 + 4);
  const uint32_t offBmi = R.U32(), cbBmi = R.U32(), offBits = R.U32(), cbBits = R.U32();
  const TPoint a = MapPoint(x, y);
  const TPoint b = MapPoint(RoundClamp32(double(x) + w), RoundClamp32(double(y) + h));
  // Offset 0 means the record carries no bitmap; it then becomes a filled rectangle whose colour
  // depends on the raster operation.
  if (offBmi != 0) {
    const std::string_view info = RecordPart(FData, Start, R.Limit(), offBmi, cbBmi);
    const std::string_view bits = RecordPart(FData, Start, R.Limit(), offBits, cbBits);
    const bool png = bool(THtDocumentConverter::ImageConverter());
    BitmapImage(info, bits, a, b, png ? h > 0 : false, !png, {}, {});
    return;
  }
  // Zero stands for "draw nothing" and is kept for operations not listed. For example, 0x00F00021
  // has the high part 0xF0 and takes the brush colour, while 0x00000042 lies below 0x10000 and
  // gives black.
  uint32_t color = 0;
  const uint32_t high = rop >> 16;
  if (rop < 0x10000)
    color = 0xFF000000;
  else if (high == 0xF0 || high == 0xFB)
    color = BrushColor();
  else if (high == 0xFF)
    color = 0xFFFFFFFF;
  if (color == 0) return;
  Body(u"<rect x=\"" + Int(std::min(a.X, b.X)) + u"\" y=\"" + Int(std::min(a.Y, b.Y)) +
       u"\" width=\"" + Int(std::llabs(int64_t(b.X) - a.X)) + u"\" height=\"" +
       Int(std::llabs(int64_t(b.Y) - a.Y)) + u"\"  fill=\"" + HTMLColortoStr(color) + u"\"/>");
}

void THtEMFImage::DIBImageWMF(uint16_t Func, TEMFReader& R) {
  R.U32();  // raster operation
  if (Func == 0x0F43) R.U16();  // colour usage
  int32_t dw, dh, dx, dy;
  // The layouts differ in the source fields to skip, 4 bytes against 8. After them both store
  // height, width, y, x as signed 16-bit values.
  if (Func == 0x0940) {
    R.Skip(4);  // source y, x
    dh = R.I16();
    dw = R.I16();
    dy = R.I16();
    dx = R.I16();
  } else {
    R.Skip(8);  // source height, width, y, x
    dh = R.I16();
    dw = R.I16();
    dy = R.I16();
    dx = R.I16();
  }
  // The rest of the record is one packed DIB: header, colour table, then pixels. No offset to the
  // pixels is stored, so it is worked out from the header.
  const std::string_view dib = R.Bytes(R.Remaining());
  if (dib.size() < 40) return;
  const uint32_t headerSize = LE32(dib, 0);
  if (headerSize < 40 || headerSize > dib.size()) return;
  const uint16_t bitCount = LE16(dib, 14);
  const uint32_t compression = LE32(dib, 16);
  const uint32_t used = LE32(dib, 32);
  size_t palette = 0;
  // Each entry takes 4 bytes. At 8 bits, a used count of 0 means all 256 entries, or 1024 bytes,
  // so pixels after a 40-byte header start at 1064; a used count of 16 takes 64 bytes.
  if (bitCount <= 8 && bitCount > 0) palette = size_t(used != 0 && used < (1u << bitCount) ? used : 1u << bitCount) * 4;
  // Three 32-bit colour masks follow the header here in place of a palette.
  if (compression == 3) palette = 12;
  // Capped at the data size, because substr throws when its start lies past the end.
  const size_t bitsAt = std::min(dib.size(), size_t(headerSize) + palette);
  const TPoint a = MapPoint(dx, dy);
  const TPoint b = MapPoint(dx + dw, dy + dh);
  // Embedded JPEG and PNG data is exempt, since its header may carry a bit count of 0.
  if (compression != 4 && compression != 5 && (bitCount < 1 || bitCount > 32)) return;
  const bool png = bool(THtDocumentConverter::ImageConverter());
  BitmapImage(dib.substr(0, bitsAt), dib.substr(bitsAt), a, b, png ? dh > 0 : false, !png, {}, {});
}

}  // namespace ht
