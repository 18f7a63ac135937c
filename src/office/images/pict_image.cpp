/*
 * Turns a picture's opcode stream into one inline SVG element. Parse takes opcodes one after
 * another and gives each to Handle, which either updates the drawing state (colours, pen, font,
 * last rectangle, last polygon) or writes markup into the body writer. Line opcodes share one open
 * path element, so whatever writes other markup or changes the pen or a colour through its own
 * opcode closes that path first. Clip paths collect in a separate string while the body is
 * written. Finish closes what is open and only then writes the svg start tag, because its viewBox
 * can depend on a header read during the walk.
 */
#include "office/images/pict_image.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "core/base/exception.h"
#include "core/encoding/base64.h"
#include "core/html/html_colors.h"
#include "core/html/html_encode.h"
#include "core/io/files.h"
#include "core/values/number_text.h"

namespace ht {

namespace {

constexpr double kPi = 3.14159265358979323846;

String N2(double V) {
  return FloatToStrDigits(V, 2);
}

// A font name inside a single-quoted CSS string inside a double-quoted attribute:
// quotes, backslashes, controls and everything past ASCII become CSS escapes, and
// what is left is attribute-encoded.
String CSSFontName(StringView Name) {
  // An é (0xE9) becomes a backslash, then e9, then a space. Plain ASCII characters pass through
  // unchanged.
  String css;
  static constexpr char16_t kHex[] = u"0123456789abcdef";
  for (char16_t c : Name) {
    if (c < 0x20 || c >= 0x7F || c == u'\'' || c == u'\\' || c == u'"' || c == u'<' || c == u'>' ||
        c == u'&') {
      css += u'\\';
      bool started = false;
      for (int shift = 12; shift >= 0; shift -= 4) {
        const int d = (c >> shift) & 15;
        // Leading zero digits are dropped, but the last digit is written whatever it is, so a NUL
        // still gives one digit.
        if (d != 0 || started || shift == 0) {
          css += kHex[d];
          started = true;
        }
      }
      // The space ends the escape. Without it a following letter such as a or a digit would be
      // read as one more hex digit of the same character.
      css += u' ';
    } else {
      css += c;
    }
  }
  return HTMLEncodeAttr(css);
}

// Maps a font number to a family when the picture gives no name. The ranges are inclusive and
// anything outside them is Arial: 12 gives Tahoma, 13 Times New Roman, 21 Arial. A name record
// (0x002C) replaces the result, and whichever of the two opcodes comes later wins.
String FontForId(int32_t Id) {
  if (Id >= 2 && Id <= 12) return u"Tahoma";
  if (Id >= 13 && Id <= 20) return u"Times New Roman";
  if (Id == 22) return u"Segoe UI";
  return u"Arial";
}

// Both ends are included, so InRange(Op, 0x30, 0x34) accepts five opcodes.
bool InRange(uint16_t Op, uint16_t A, uint16_t B) {
  return Op >= A && Op <= B;
}

}  // namespace

const TOfficeDocumentClass& TPictImage::Class() {
  static const TOfficeDocumentClass c{"TPictImage", [] { return std::make_unique<TPictImage>(); },
                                      /*SupportsTextOnly=*/true, /*PagedMedia=*/false,
                                      /*HTMLBased=*/false};
  return c;
}

void TPictImage::LoadfromFile(StringView AFileName) {
  FileName = String(AFileName);
  // Either separator counts. A name without one is its own short name.
  const size_t slash = FileName.find_last_of(u"/\\");
  ShortName = slash == String::npos ? FileName : FileName.substr(slash + 1);
  std::ifstream file(FileNameToPath(AFileName), std::ios::binary);
  if (!file.is_open())
    throw EFOpenError(u"Cannot open file \"" + FileName + u"\". No such file or directory");
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // A file shorter than the header is skipped whole, so the begin iterator below never passes the
  // end and the parser gets empty data.
  const size_t skip = std::min<size_t>(512, bytes.size());
  LoadfromBytes(TBytes(bytes.begin() + ptrdiff_t(skip), bytes.end()));
}

// Takes the picture without the 512-byte file header, which only LoadfromFile removes. The
// properties are set before loading because Finish and ReadPixMap read them during the parse. The
// document is a local, so calls share no drawing state.
String TPictImage::PICTtoSVG(const TBytes& Bytes, const TRectF& Rect, StringView AStyle,
                             bool TextOnly) {
  TPictImage doc;
  doc.TargetRect = Rect;
  doc.Style = String(AStyle);
  doc.LoadImages = !TextOnly;
  doc.LoadfromBytes(Bytes);
  return doc.FullHTML();
}

String PICTBytestoSVG(const TBytes& Bytes, const TRectF& Rect, StringView Style, bool TextOnly) {
  return TPictImage::PICTtoSVG(Bytes, Rect, Style, TextOnly);
}

// --- drawing -------------------------------------------------------------------------

void TPictImage::BeginLinePath(bool Fill, bool Stroke) {
  // A path already open is continued and the arguments are ignored. Its colour and width were
  // fixed when it was opened, which is why the pen and colour opcodes call EndLinePath: the next
  // line then starts a path with the new values.
  if (FPathOpen) return;
  THtSVGWriter& w = *FSVG;
  w.s(u"\r\n<path fill=\"").s(Fill ? HTMLColortoStr(FForeColor) : String(u"none"));
  w.s(u"\" stroke=\"").s(Stroke ? HTMLColortoStr(FForeColor) : String(u"none")).s(u"\" ");
  if (Stroke) w.s(u"stroke-width=\"").s(IntToStr(FPenWidth)).s(u"\" ");
  // The d attribute stays open here. Until EndLinePath writes its closing quote, only path
  // commands may go to the writer.
  w.s(u"d=\"");
  FPathOpen = true;
}

void TPictImage::EndLinePath() {
  // Does nothing without an open path, so callers need not test first.
  if (!FPathOpen) return;
  FSVG->s(u"\"/>");
  FPathOpen = false;
}

void TPictImage::VerbColors(int32_t Verb, uint32_t& Fill, uint32_t& Stroke, float& Width) const {
  // Both start at 0, an ARGB value with zero alpha, and the verb sets just the side it draws.
  Fill = Stroke = 0;
  Width = 0;
  switch (Verb) {
    case 0:
      Stroke = FForeColor;
      Width = FPenWidth;
      break;
    case 1:
    case 2:
      Fill = FForeColor;
      break;
    case 4:
      Fill = FBackColor;
      break;
    default:
      break;
  }
}

void TPictImage::DrawRect(int32_t Verb) {
  EndLinePath();
  // Verb 3 draws nothing, here and in the other shapes.
  if (Verb == 3) return;
  uint32_t fill, stroke;
  float width;
  VerbColors(Verb, fill, stroke, width);
  const TRect& r = FLastRect;
  FSVG->Rect(float(r.Left), float(r.Top), float(r.Right - r.Left), float(r.Bottom - r.Top), fill,
             stroke, width);
}

void TPictImage::DrawRoundRect(int32_t Verb) {
  EndLinePath();
  if (Verb == 3) return;
  uint32_t fill, stroke;
  float width;
  VerbColors(Verb, fill, stroke, width);
  const TRect& r = FLastRect;
  // The oval size is the corner oval's height and width (a point, vertical first);
  // the radii are their halves.
  FSVG->Rect(float(r.Left), float(r.Top), float(r.Right - r.Left), float(r.Bottom - r.Top), fill,
             stroke, width, {}, FOvalWidth / 2.0f, FOvalHeight / 2.0f);
}

void TPictImage::DrawOval(int32_t Verb) {
  EndLinePath();
  if (Verb == 3) return;
  uint32_t fill, stroke;
  float width;
  VerbColors(Verb, fill, stroke, width);
  const TRect& r = FLastRect;
  // The rectangle gives centre and radii: left 10, right 50 makes a centre x of 30 and a radius of
  // 20.
  FSVG->Ellipse((r.Left + r.Right) / 2.0f, (r.Top + r.Bottom) / 2.0f, (r.Right - r.Left) / 2.0f,
                (r.Bottom - r.Top) / 2.0f, fill, stroke, width);
}

// QuickDraw measures arc angles from twelve o'clock, clockwise, relative to the
// rectangle (45 degrees points at its lower right corner). A frame draws the arc, the
// other verbs the wedge from the centre.
void TPictImage::DrawArc(int32_t Verb, int32_t Start, int32_t Sweep) {
  EndLinePath();
  if (Verb == 3 || Sweep == 0) return;
  // A counter-clockwise arc is turned into the same arc drawn clockwise from its other end: start
  // 90, sweep -30 becomes start 60, sweep 30. The code below can then count on a positive sweep.
  if (Sweep < 0) {
    Start += Sweep;
    Sweep = -Sweep;
  }
  // More than a full turn would cover the same outline again, and the test for a whole turn below
  // compares with exactly 360.
  Sweep = std::min(Sweep, 360);
  uint32_t fill, stroke;
  float width;
  VerbColors(Verb, fill, stroke, width);
  const TRect& r = FLastRect;
  const double cx = (r.Left + r.Right) / 2.0, cy = (r.Top + r.Bottom) / 2.0;
  const double rx = std::fabs(r.Right - r.Left) / 2.0, ry = std::fabs(r.Bottom - r.Top) / 2.0;
  auto at = [&](double deg) {
    // Taking off 90 moves zero from three o'clock, where cosine and sine start, to twelve: 0
    // degrees gives (cx, cy - ry) and 90 gives (cx + rx, cy). SVG's y axis points down, so growing
    // angles run clockwise.
    const double t = (deg - 90) * kPi / 180;
    return TPointF{float(cx + rx * std::cos(t)), float(cy + ry * std::sin(t))};
  };
  THtSVGWriter& w = *FSVG;
  w.s(u"\r\n");
  w.BeginPath(fill, stroke, width);
  const TPointF s = at(Start);
  if (Verb == 0) {
    w.Move(s.X, s.Y);
  } else {
    w.Move(float(cx), float(cy));
    w.LineTo(s.X, s.Y);
  }
  // A whole turn is two half arcs.
  const int parts = Sweep == 360 ? 2 : 1;
  for (int i = 1; i <= parts; ++i) {
    // A sweep of 270 is one segment with the large-arc flag set. A sweep of 360 is two segments of
    // 180, each with the flag clear. The sweep flag is 1 in both cases, since the arc runs
    // clockwise by now.
    const int32_t seg = Sweep / parts;
    const TPointF e = at(Start + seg * i);
    w.Arc(float(rx), float(ry), 0, seg > 180 ? 1 : 0, 1, e.X, e.Y);
  }
  // Closing the path draws the wedge's edge back to the centre. A frame stays an open arc.
  if (Verb != 0) w.Z();
  w.EndPath();
}

void TPictImage::DrawPolygon(int32_t Verb) {
  EndLinePath();
  if (Verb == 3 || FPolygon.empty()) return;
  uint32_t fill = 0, stroke = 0;
  float width = 0;
  if (Verb == 0) {
    stroke = FForeColor;
    width = FPenWidth;
  } else {
    fill = FForeColor;
  }
  THtSVGWriter& w = *FSVG;
  w.s(u"\r\n");
  w.BeginPath(fill, stroke, width);
  w.Move(FPolygon[0].X, FPolygon[0].Y);
  for (size_t i = 1; i < FPolygon.size(); ++i) w.LineTo(FPolygon[i].X, FPolygon[i].Y);
  // Only filled polygons are closed. A framed one ends at its last point, and gets its closing
  // edge only if the data repeats the first point.
  if (Verb != 0) w.Z();
  w.EndPath();
}

String TPictImage::AddClipPath(StringView D) {
  ++FClipCounter;
  // Ids count up from cl1 within one picture and ClipTo refers to them by name. The definitions
  // wait in FClipDefs until Finish writes them after the drawing, which works because SVG resolves
  // a url reference anywhere in the document.
  const String id = u"cl" + IntToStr(FClipCounter);
  FClipDefs += u"<clipPath id=\"" + id + u"\"><path d=\"" + String(D) + u"\"/></clipPath>";
  return id;
}

void TPictImage::ClipTo(StringView D) {
  // The path must be closed before any group tag, or the tag would land inside its d attribute.
  EndLinePath();
  // Closing the previous group makes the new clip replace the old one. Nested groups would
  // intersect the two. At most one clip group is therefore open, and FClipOpen tracks it.
  if (FClipOpen) FSVG->s(u"</g>");
  const String id = AddClipPath(D);
  FSVG->s(u"<g clip-path=\"url(#").s(id).s(u")\">");
  FClipOpen = true;
}

void TPictImage::ClipToPolygon() {
  // An empty polygon leaves the current clip as it is.
  if (FPolygon.empty()) return;
  String d = u"M" + N2(FPolygon[0].X) + u" " + N2(FPolygon[0].Y);
  for (size_t i = 1; i < FPolygon.size(); ++i)
    d += u" L" + N2(FPolygon[i].X) + u" " + N2(FPolygon[i].Y);
  d += u" z";
  ClipTo(d);
}

// --- reading -------------------------------------------------------------------------

TPointF TPictImage::ReadPoint() {
  // The vertical coordinate comes first in the data. The two reads are separate declarators, which
  // C++ evaluates left to right; as arguments of a single call their order would not be fixed.
  const int16_t v = FStream->I16(), h = FStream->I16();
  return TPointF{float(h), float(v)};
}

uint32_t TPictImage::ReadRGB() {
  const uint16_t r = FStream->U16(), g = FStream->U16(), b = FStream->U16();
  return RGBToARGB(r, g, b);
}

void TPictImage::ReadPolygon() {
  const uint16_t size = FStream->U16();
  FStream->ReadRect();
  // The size counts itself (2 bytes) and the bounding rectangle (8), leaving 4 bytes a point: 22
  // means three points. Sizes below 10 give an empty polygon instead of wrapping around.
  const size_t n = size >= 10 ? (size_t(size) - 10) / 4 : 0;
  FPolygon.clear();
  // Reserves no more than the remaining bytes could fill, whatever the size field claims. Points
  // past the end of the data are still added, as zeros.
  FPolygon.reserve(std::min<size_t>(n, FStream->Left() / 4 + 1));
  for (size_t i = 0; i < n; ++i) FPolygon.push_back(ReadPoint());
  if (!FPolygon.empty()) FPoint = FPolygon[0];
}

void TPictImage::Shape(uint16_t Op) {
  // The low three bits are the verb, bit 3 means reuse the last shape, and the higher bits are the
  // kind. 0x59 splits into verb 1, same set and kind 0x58, an oval in the last rectangle. The
  // kinds are tested from the highest down.
  const int32_t verb = Op & 7;
  const uint16_t kind = Op & 0xF8;  // 0x30 rect, 0x38 same rect, 0x40 ...
  const bool same = (Op & 0x08) != 0;
  if (kind >= 0x70) {
    if (!same) ReadPolygon();
    // A polygon painted in opaque black becomes the clip for what follows and is not drawn. Other
    // colours and verbs draw it, and so does the "same polygon" form, which reuses FPolygon
    // without reading data.
    if (!same && verb == 1 && FForeColor == 0xFF000000u)
      ClipToPolygon();
    else
      DrawPolygon(verb);
    return;
  }
  if (kind >= 0x60) {
    if (!same) {
      FLastRect = FStream->ReadRect();
      FPoint = {float(FLastRect.Left), float(FLastRect.Top)};
    }
    // The angles follow in both forms. Only the rectangle is left out when the last one is reused.
    const int16_t start = FStream->I16(), sweep = FStream->I16();
    DrawArc(verb, start, sweep);
    return;
  }
  if (!same) {
    FLastRect = FStream->ReadRect();
    FPoint = {float(FLastRect.Left), float(FLastRect.Top)};
  }
  if (kind < 0x40)
    DrawRect(verb);
  else if (kind < 0x50)
    DrawRoundRect(verb);
  else
    DrawOval(verb);
}

void TPictImage::ReadText(uint16_t Op) {
  // Text is an element of its own and cannot be written inside an open path.
  EndLinePath();
  TPictStream& s = *FStream;
  switch (Op) {
    case 0x28:
      FPoint = ReadPoint();
      break;
    case 0x29:
      // The offsets are unsigned bytes added to the point kept from earlier opcodes, so each moves
      // right or down by 0 to 255. Only 0x28 sets an absolute position.
      FPoint.X += s.U8();
      break;
    case 0x2A:
      FPoint.Y += s.U8();
      break;
    default: {
      const uint8_t dh = s.U8(), dv = s.U8();
      FPoint.X += dh;
      FPoint.Y += dv;
    }
  }
  const uint8_t count = s.U8();
  String text;
  for (uint8_t i = 0; i < count; ++i) {
    const uint8_t c = s.U8();
    // Control characters other than tab are dropped, since most of them are not allowed in XML
    // even when escaped.
    if (c >= 0x20 || c == 9) text += char16_t(c);
  }
  const String style = u"font-family: '" + CSSFontName(FFontName) + u"';font-size:" +
                       IntToStr(FTextSize) + u"px;fill:" + HTMLColortoStr(FForeColor) + u";";
  FSVG->s(u"\r\n");
  FSVG->Text(FPoint.X, FPoint.Y, u"start", text, style);
}

void TPictImage::ReadFontName() {
  TPictStream& s = *FStream;
  const uint16_t len = s.U16();
  // The length does not count its own two bytes, so the record's end is measured from here.
  const size_t start = s.Position();
  FFontId = s.I16();
  const uint8_t n = s.U8();
  String name;
  for (uint8_t i = 0; i < n; ++i) name += char16_t(s.U8());
  FFontName = name;
  // The record's own length decides where the next opcode is (never before what was
  // read).
  s.Seek(std::max(s.Position(), start + len));
}

void TPictImage::ReadPixMap(bool HasColorTable, bool HasRects, bool HasRegion, bool IsDirect) {
  // Reads the data even when the picture will not be shown, because only that brings the stream to
  // the next opcode. The ht:: prefix is needed: inside the class the plain name means this method.
  TPictPixMap m = ht::ReadPixMap(*FStream, HasColorTable, HasRects, HasRegion, IsDirect);
  if (!HasRects || !LoadImages || !m.Bitmap) return;
  auto conv = THtDocumentConverter::ImageConverter();
  if (!conv) return;
  TBytes png;
  // A picture that cannot be encoded is left out and the rest of the drawing goes on.
  if (!conv->EncodePNG(*m.Bitmap, png) || png.empty()) return;
  const TRect& d = m.DstRect;
  THtSVGWriter& w = *FSVG;
  w.s(u"\r\n<image x=\"").s(IntToStr(d.Left)).s(u"\" y=\"").s(IntToStr(d.Top));
  // Widened to 64 bits before subtracting, so no pair of coordinates can overflow.
  w.s(u"\" width=\"").s(IntToStr(int64_t(d.Right) - d.Left)).s(u"\" height=\"");
  w.s(IntToStr(int64_t(d.Bottom) - d.Top)).s(u"\"");
  w.s(u" xlink:href=\"data:image/png;base64,").s(HTMLEncodeAttr(BytesToBase64(png))).s(u"\"/>");
}

// False at the end of the picture.
bool TPictImage::Handle(uint16_t Op) {
  TPictStream& s = *FStream;
  // These opcodes have no operands. The groups that follow are sorted by how their length is
  // found, and the switch takes the single opcodes. Every branch must consume its operands
  // exactly, since the next opcode is read from wherever it stops.
  if (Op == 0x0000 || InRange(Op, 0x17, 0x19) || Op == 0x1C || Op == 0x1E ||
      InRange(Op, 0x3D, 0x3F) || InRange(Op, 0x4D, 0x4F) || InRange(Op, 0x5D, 0x5F) ||
      InRange(Op, 0x7D, 0x7F) || InRange(Op, 0x88, 0x8F) || InRange(Op, 0xB0, 0xCF) ||
      Op == 0x02FF || Op == 0x80FF)
    return true;
  if (InRange(Op, 0x30, 0x34) || InRange(Op, 0x38, 0x3C) || InRange(Op, 0x40, 0x44) ||
      InRange(Op, 0x48, 0x4C) || InRange(Op, 0x50, 0x54) || InRange(Op, 0x58, 0x5C) ||
      InRange(Op, 0x60, 0x64) || InRange(Op, 0x68, 0x6C) || InRange(Op, 0x70, 0x74) ||
      InRange(Op, 0x78, 0x7C)) {
    Shape(Op);
    return true;
  }
  if (InRange(Op, 0x24, 0x27) || Op == 0x2E || Op == 0x2F || InRange(Op, 0x92, 0x97) ||
      InRange(Op, 0x9C, 0x9F) || InRange(Op, 0xA2, 0xAF)) {
    // The length is read before Skip runs, so the skip starts behind the length field and the
    // field does not count itself.
    s.Skip(s.U16());
    return true;
  }
  if (InRange(Op, 0xD0, 0xFE) || Op == 0xFFFF) {
    s.Skip(s.U32());
    return true;
  }
  if (InRange(Op, 0x75, 0x77) || InRange(Op, 0x80, 0x87)) {
    const uint16_t size = s.U16();
    // Here the size includes its own two bytes, already read. A smaller value skips nothing
    // instead of wrapping to a huge count.
    if (size > 2) s.Skip(size - 2u);
    return true;
  }
  if (InRange(Op, 0x35, 0x37) || InRange(Op, 0x45, 0x47) || InRange(Op, 0x55, 0x57)) {
    // The size of one rectangle.
    s.Skip(8);
    return true;
  }
  if (InRange(Op, 0x65, 0x67)) {
    // A rectangle and two angles; the next group has the angles alone.
    s.Skip(12);
    return true;
  }
  if (InRange(Op, 0x6D, 0x6F)) {
    s.Skip(4);
    return true;
  }
  if (InRange(Op, 0x28, 0x2B)) {
    ReadText(Op);
    return true;
  }
  switch (Op) {
    case 0x0001: {
      EndLinePath();
      if (FClipOpen) {
        FSVG->s(u"</g>");
        FClipOpen = false;
      }
      const uint16_t size = s.U16();
      const TRect r = s.ReadRect();
      // The region's size field and bounding box take 10 bytes. Anything beyond is the outline of
      // a region that is not rectangular; it is passed over and the box alone clips. A size of 44
      // skips 34 bytes.
      if (size > 10) s.Skip(size - 10u);
      ClipTo(u"M" + N2(r.Left) + u" " + N2(r.Top) + u" L" + N2(r.Right) + u" " + N2(r.Top) + u" L" +
             N2(r.Right) + u" " + N2(r.Bottom) + u" L" + N2(r.Left) + u" " + N2(r.Bottom) + u" z");
      return true;
    }
    case 0x0002:
    case 0x0009:
    case 0x000A:
    case 0x0010:
      s.Skip(8);
      return true;
    case 0x0003:
      FFontId = s.I16();
      FFontName = FontForId(FFontId);
      return true;
    case 0x0004:
      FTextFace = s.U8();
      return true;
    case 0x000D:
      FTextSize = s.I16();
      return true;
    case 0x0005:
    case 0x0008:
    case 0x0015:
    case 0x0016:
      s.Skip(2);
      return true;
    case 0x0006:
      s.Skip(4);
      return true;
    case 0x0007:
      FPenWidth = s.I16();
      FPenHeight = s.I16();
      EndLinePath();
      return true;
    case 0x000B:
      FOvalHeight = s.I16();
      FOvalWidth = s.I16();
      return true;
    case 0x000C:
      FOriginV += s.I16();
      FOriginH += s.I16();
      return true;
    case 0x000E:
      FForeColor = s.U32();
      EndLinePath();
      return true;
    case 0x000F:
      FBackColor = s.U32();
      EndLinePath();
      return true;
    case 0x0011:
      FVersion = s.U16();
      return true;
    case 0x0012:
    case 0x0013:
    case 0x0014: {
      const uint16_t type = s.U16();
      s.Skip(8);
      if (type == 2) {
        // Type 2 stands for a plain colour, which becomes the foreground. Other types hold a pixel
        // map, read just to get past it.
        FForeColor = ReadRGB();
      } else {
        // The pattern's pixel map carries no base address.
        ht::ReadPixMap(s, /*HasColorTable=*/true, /*HasRects=*/false, /*HasRegion=*/false,
                       /*IsDirect=*/false);
      }
      return true;
    }
    case 0x001A:
      FForeColor = ReadRGB();
      EndLinePath();
      return true;
    case 0x001B:
      FBackColor = ReadRGB();
      EndLinePath();
      return true;
    case 0x001D:
    case 0x001F:
      s.Skip(6);
      return true;
    case 0x0020: {
      BeginLinePath(false, true);
      // Separate declarators again, so the start point is read before the end point.
      const TPointF a = ReadPoint(), b = ReadPoint();
      FPoint = a;
      FSVG->Move(a.X, a.Y).LineTo(b.X, b.Y);
      return true;
    }
    case 0x0021: {
      BeginLinePath(false, true);
      const TPointF p = ReadPoint();
      FPoint = p;
      FSVG->LineTo(p.X, p.Y);
      return true;
    }
    case 0x0022: {
      BeginLinePath(false, true);
      const TPointF p = ReadPoint();
      FPoint = p;
      // The offsets are signed bytes: 0xFE is 2 to the left or up.
      const int8_t dh = int8_t(s.U8()), dv = int8_t(s.U8());
      FSVG->Move(p.X, p.Y).LineRel(dh, dv);
      return true;
    }
    case 0x0023: {
      BeginLinePath(false, true);
      const int8_t dh = int8_t(s.U8()), dv = int8_t(s.U8());
      FSVG->LineRel(dh, dv);
      return true;
    }
    case 0x002C:
      ReadFontName();
      return true;
    case 0x002D:
      s.Skip(10);
      return true;
    // Opcodes 0x90 and 0x98 share a reader, as do 0x91 and 0x99, because the packing is worked out
    // from the row bytes and pack type and not from the opcode. The second pair adds a mask
    // region. 0x9A and 0x9B hold direct colours, with a base address and no colour table.
    case 0x0090:
    case 0x0098:
      EndLinePath();
      ReadPixMap(true, true, false, false);
      return true;
    case 0x0091:
    case 0x0099:
      EndLinePath();
      ReadPixMap(true, true, true, false);
      return true;
    case 0x009A:
      EndLinePath();
      ReadPixMap(false, true, false, true);
      return true;
    case 0x009B:
      EndLinePath();
      ReadPixMap(false, true, true, true);
      return true;
    case 0x00A0:
      s.Skip(2);
      return true;
    case 0x00A1: {
      s.Skip(2);
      s.Skip(s.U16());
      return true;
    }
    case 0x00FF:
      // The end opcode, the one case that stops the loop in Parse.
      return false;
    case 0x01FF:
      s.Skip(2);
      return true;
    case 0x0BFE:
      s.Skip(4);
      return true;
    case 0x0BFF:
      s.Skip(22);
      return true;
    case 0x0C00: {
      const uint16_t version = s.U16();
      // The header takes 24 bytes in either variant: 2 + 10 + 8 + 4. All are consumed before the
      // version decides whether the rectangle is used.
      s.Skip(2 + 4 + 4);
      const TRect r = s.ReadRect();
      s.Skip(4);
      // The original version 2 header (-1) holds fixed-point bounds instead; the
      // picture frame stands for them.
      if (version != 0xFFFF) {
        FSourceRect = r;
        FHasHeader = true;
      }
      return true;
    }
    case 0x7EFF:
      s.Skip(24);
      return true;
    case 0x7FFF:
      s.Skip(254);
      return true;
    default:
      // An unknown opcode has an unknown length, so the next one could not be found.
      throw Exception(u"Opcode " + IntToStr(Op));
  }
}

void TPictImage::Finish() {
  // The order matters: first the path's attribute, then the clip group around it, then the
  // definitions outside that group, and the svg end tag last.
  EndLinePath();
  THtSVGWriter& w = *FSVG;
  if (FClipOpen) {
    w.s(u"</g>");
    FClipOpen = false;
  }
  if (!FClipDefs.empty()) w.s(u"<defs>").s(FClipDefs).s(u"</defs>");
  w.s(u"</svg>");
  const TRect& r = FHasHeader ? FSourceRect : FFrame;
  TFastString& b = Builder();
  b.Add(
      u"<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
      u"fill=\"none\" stroke=\"none\" viewBox=\"");
  b.Add(N2(r.Left) + u" " + N2(r.Top) + u" " + N2(int64_t(r.Right) - r.Left) + u" " +
        N2(int64_t(r.Bottom) - r.Top) + u"\"");
  // A zero target width leaves out both attributes, and the size is then up to the viewBox and the
  // page.
  if (TargetRect.Right - TargetRect.Left != 0) {
    b.Add(u" width=\"" + N2(TargetRect.Right - TargetRect.Left) + u"\" height=\"" +
          N2(TargetRect.Bottom - TargetRect.Top) + u"\"");
  }
  if (!Style.empty()) b.Add(u" style=\"" + HTMLEncodeAttr(Style) + u"\"");
  b.Add(u">");
  b.Add(w.AsString());
}

void TPictImage::Parse() {
  const std::string bytes = RemainingSourceBytes();
  TPictStream s(bytes);
  FStream = &s;
  FSVG = std::make_unique<THtSVGWriter>(65535);
  // FStream points at a local stream. The guard clears it on each way out, including an exception
  // from Handle, so no pointer to a dead object remains.
  struct Reset {
    TPictImage* D;
    ~Reset() { D->FStream = nullptr; }
  } reset{this};
  s.U16();  // picture size
  FFrame = s.ReadRect();
  for (;;) {
    // Version 2 opcodes start at even offsets, so data of odd length, such as a text with an even
    // character count after 0x29, is followed by a pad byte. Offsets count from the size field at
    // the start.
    if (s.Position() % 2 != 0) s.Skip(1);
    // Needed for the loop to end: reads past the end give zeros, and 0x0000 is a valid opcode that
    // does nothing.
    if (s.Left() < 2) break;
    if (!Handle(s.U16())) break;
  }
  Finish();
  FSVG.reset();
}

}  // namespace ht
