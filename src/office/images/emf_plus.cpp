// EMF+ records: objects, filled shapes and paths, strings, images and the world
// transform. EMF+ drawing uses its own transform, not the EMF window mapping.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "canvas/document_converter.h"
#include "core/base/math.h"
#include "core/encoding/base64.h"
#include "core/html/html_colors.h"
#include "core/html/html_encode.h"
#include "core/values/number_text.h"
#include "core/xml_json/xml_node.h"
#include "office/images/emf_image.h"

namespace ht {

namespace {

String Int(int64_t V) { return IntToStr(V); }

uint32_t LE32(const TBytes& D, size_t Off) {
  if (Off + 4 > D.size()) return 0;
  const uint8_t* p = D.data() + Off;
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

float LEF(const TBytes& D, size_t Off) {
  const uint32_t u = LE32(D, Off);
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

// The cast restores the sign: bytes FE FF join to 65534 and come out as -2.
int16_t LE16s(const TBytes& D, size_t Off) {
  if (Off + 2 > D.size()) return 0;
  return int16_t(D[Off] | (D[Off + 1] << 8));
}

// Share of the foreground in the flat colour that PlusBrushColor puts in place of a hatch; the
// background gets the rest. Style 7 mixes 10% with 90%.
float HatchFactor(uint32_t Style) {
  switch (Style) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 11:
      return 0.4f;
    case 6:
      return 0.05f;
    case 7:
      return 0.1f;
    case 8:
      return 0.2f;
    case 9:
    case 18:
    case 19:
    case 24:
    case 25:
      return 0.25f;
    case 10:
      return 0.3f;
    case 13:
      return 0.6f;
    case 14:
      return 0.7f;
    case 15:
    case 20:
    case 21:
    case 22:
    case 23:
      return 0.75f;
    case 16:
      return 0.8f;
    case 17:
      return 0.9f;
    default:
      return 0.5f;
  }
}

}  // namespace

// --- framing ---------------------------------------------------------------------------

void THtEMFImage::PlayEMFPlus(TEMFReader& R, size_t Size) {
  const size_t start = R.Position();
  const size_t end = std::min(R.Limit(), start + std::min(Size, R.Remaining()));
  size_t pos = start;
  while (pos < end && end - pos >= 8) {
    TEMFReader head(FData, pos, end);
    const uint32_t tf = head.U32();
    const uint32_t size = head.U32();
    // The size includes the 8 header bytes. A smaller one could not carry pos past the header, and
    // 0 would repeat the same record for ever.
    if (size < 8) throw EHtOfficeException(u"Incorrect EMFPlus: zero length record");
    // Confines the handler to its own record: size 20 at pos 100 gives it bytes 108 to 119. A size
    // that runs past the block is cut to the block.
    TEMFReader r(FData, pos + 8, pos + std::min<size_t>(size, end - pos));
    PlusRecord(uint16_t(tf & 0xFFFF), uint16_t(tf >> 16), r);
    pos += size;
  }
}

void THtEMFImage::PlusRecord(uint16_t Type, uint16_t Flags, TEMFReader& R) {
  auto readMatrix = [&R]() {
    float f[6];
    for (float& v : f) v = R.F32();
    return THtMatrixData::Make(f[0], f[1], f[2], f[3], f[4], f[5]);
  };
  // The order of the product matters: without flag 0x2000 the given transform acts before the
  // current one. With a current shift of 10 and a given scale of 2, x = 1 becomes 22 with the flag
  // and 12 without it.
  auto apply = [this, Flags](THtMatrixData M) {
    if (Flags & 0x2000) {
      // post-multiplied: the given transform acts after the current one
      M.Multiply(FPlusTransform);
      FPlusTransform = M;
    } else {
      FPlusTransform.Multiply(M);
    }
    FPlusTransform.UpdateFlags();
  };
  switch (Type) {
    case 0x4008:
      PlusObject(Flags, R);
      break;
    case 0x400A:
      PlusFillRects(Flags, R);
      break;
    case 0x400B:
      PlusDrawRects(Flags, R);
      break;
    case 0x400C:
      PlusFillPolygon(Flags, R);
      break;
    case 0x400E:
      PlusFillEllipse(Flags, R);
      break;
    case 0x4014:
      PlusFillPath(Flags, R);
      break;
    case 0x401A:
      PlusDrawImage(Flags, R);
      break;
    case 0x401B:
      PlusDrawImagePoints(Flags, R);
      break;
    case 0x401C:
      PlusDrawString(Flags, R);
      break;
    case 0x402A:
      // PlayEMFPlus consumes only 8 header bytes; this steps over the data size that follows them,
      // as the first Skip(4) of the drawing handlers does.
      R.Skip(4);
      FPlusTransform = readMatrix();
      break;
    case 0x402B:
      FPlusTransform = THtMatrixData::Identity();
      break;
    case 0x402C:
      R.Skip(4);
      apply(readMatrix());
      break;
    case 0x402E: {
      R.Skip(4);
      const float sx = R.F32(), sy = R.F32();
      apply(THtMatrixData::Make(sx, 0, 0, sy, 0, 0));
      break;
    }
    default:
      break;
  }
}

// --- objects ---------------------------------------------------------------------------

TEmfPlusObject* THtEMFImage::PlusObjectAt(uint32_t Id) {
  return Id < FPlusObjects.size() ? &FPlusObjects[Id] : nullptr;
}

void THtEMFImage::PlusObject(uint16_t Flags, TEMFReader& R) {
  const uint32_t id = Flags & 0xFF;
  // The id is one byte, so the table never exceeds 256 entries. Growing it can move them, so the
  // reference o is taken only afterwards, and a pointer from PlusObjectAt must not outlive the
  // record that asked for it.
  if (id >= FPlusObjects.size()) FPlusObjects.resize(id + 1);
  if (Flags & 0x8000) R.U32();
  const uint32_t length = R.U32();
  TEmfPlusObject& o = FPlusObjects[id];
  switch ((Flags >> 8) & 0x7F) {
    case 1:
    case 2:
    case 3:
    case 6: {
      const std::string_view b = R.Bytes(length);
      o.Data.assign(b.begin(), b.end());
      // Needed when an id is reused: PlusImageElement prefers SVG over Data and would go on
      // drawing the former metafile.
      o.SVG.clear();
      break;
    }
    case 5:
      PlusImageObject(o, R, length);
      break;
    default:
      break;
  }
}

void THtEMFImage::PlusImageObject(TEmfPlusObject& O, TEMFReader& R, size_t Length) {
  O.Data.clear();
  O.SVG.clear();
  R.Skip(4);  // version
  const uint32_t type = R.U32();
  if (type == 1) {
    R.Skip(16);  // width, height, stride, pixel format
    // Only compressed bitmaps (PNG, JPEG, GIF ...) can be embedded as they are.
    if (R.U32() != 1) return;
    // The fields before the picture take 4 + 4 + 16 + 4 = 28 bytes, so a Length of 1028 leaves
    // 1000. The test keeps a shorter Length from wrapping in the unsigned subtraction.
    const std::string_view b = R.Bytes(Length >= 28 ? Length - 28 : 0);
    O.Data.assign(b.begin(), b.end());
  } else if (type == 2) {
    const uint32_t mtype = R.U32();
    const uint32_t size = R.U32();
    if (mtype < 3 || mtype > 5) return;
    const std::string_view b = R.Bytes(size);
    O.Data.assign(b.begin(), b.end());
    // An embedded metafile can lead back here through EMFtoSVG and PlayEMFPlus. The outermost
    // picture has depth 0, nested ones get 1 to 4, and this test ends the recursion.
    if (Depth + 1 > kMaxDepth) return;
    // The nested player reads its own copy, which outlives it.
    const std::string_view view(reinterpret_cast<const char*>(O.Data.data()), O.Data.size());
    O.SVG = EMFtoSVG(view, TRect{}, u"", TextOnly, nullptr, Depth + 1);
  }
}

uint32_t THtEMFImage::PlusBrushColor(uint32_t Id) const {
  if (Id >= FPlusObjects.size()) return 0;
  const TBytes& b = FPlusObjects[Id].Data;
  // Twelve bytes reach the end of the first field after the type: the colour of a solid brush or
  // the style of a hatch. Hatch colours at 12 and 16 read as 0 when the object ends before them.
  if (b.size() < 12) return 0;
  const uint32_t type = LE32(b, 4);
  if (type == 0) return LE32(b, 8);
  if (type != 1) return 0;
  const float f = HatchFactor(LE32(b, 8));
  const uint32_t fore = LE32(b, 12), back = LE32(b, 16);
  uint32_t r = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    // Each byte, alpha included, is mixed on its own. With factor 0.2, foreground 255 and
    // background 128 give 51 + 102 = 153.
    const int64_t v = RoundHalfEven(double((fore >> shift) & 0xFF) * f) +
                      RoundHalfEven(double((back >> shift) & 0xFF) * (1 - f));
    // Two halves rounded up each can reach 256: held at 255 rather than wrapped to 0.
    r |= uint32_t(std::min<int64_t>(v, 255)) << shift;
  }
  return r;
}

float THtEMFImage::PlusFontSize(uint32_t Id) const {
  if (Id >= FPlusObjects.size() || FPlusObjects[Id].Data.size() < 12) return 1;
  const TBytes& b = FPlusObjects[Id].Data;
  const float em = LEF(b, 4);
  // Converts the em size to pixels at 96 per inch: 12 in unit 3 gives 16, 300 in unit 5 gives 96.
  // Other units than these four are passed through unchanged.
  switch (LE32(b, 8)) {
    case 3:
      return em * 96 / 72;
    case 4:
      return em * 96;
    case 5:
      return em * 96 / 300;
    case 6:
      return float(em * 96 / 25.4);
    default:
      return em;
  }
}

uint32_t THtEMFImage::PlusFontStyle(uint32_t Id) const {
  if (Id >= FPlusObjects.size() || FPlusObjects[Id].Data.size() < 16) return 0;
  return LE32(FPlusObjects[Id].Data, 12);
}

String THtEMFImage::PlusFontFamily(uint32_t Id) const {
  if (Id >= FPlusObjects.size() || FPlusObjects[Id].Data.size() <= 24) return {};
  const TBytes& b = FPlusObjects[Id].Data;
  // The name starts at byte 24, two bytes per character. An object of 34 bytes yields at most 5
  // characters, whatever its length field says.
  const size_t n = std::min<size_t>(LE32(b, 20), (b.size() - 24) / 2);
  String r;
  for (size_t i = 0; i < n; ++i) r += Char(b[24 + 2 * i] | (b[25 + 2 * i] << 8));
  return r;
}

uint32_t THtEMFImage::PlusColor(uint16_t Flags, uint32_t Brush) const {
  // One field serves two ways: with the top flag bit it is the ARGB colour itself, otherwise the
  // id of a brush object.
  return (Flags & 0x8000) ? Brush : PlusBrushColor(Brush);
}

// --- drawing ---------------------------------------------------------------------------

TRectF THtEMFImage::PlusRect(uint16_t Flags, TEMFReader& R) const {
  float x, y, w, h;
  // Callers choose the item size they give Count32, 8 or 16, by this same flag; the two must stay
  // in step. The last two fields are a size, not a corner.
  if (Flags & 0x4000) {
    x = R.I16();
    y = R.I16();
    w = R.I16();
    h = R.I16();
  } else {
    x = R.F32();
    y = R.F32();
    w = R.F32();
    h = R.F32();
  }
  TRectF r = FPlusTransform.TransformRect(TRectF{x, y, x + w, y + h});
  // A mirroring transform or a negative size can leave the sides reversed, and SVG does not accept
  // a negative width. x = 30 with w = -20 runs from 30 to 10 and is put back as 10 to 30.
  if (r.Right < r.Left) std::swap(r.Left, r.Right);
  if (r.Bottom < r.Top) std::swap(r.Top, r.Bottom);
  return r;
}

void THtEMFImage::PlusFillRects(uint16_t Flags, TEMFReader& R) {
  R.Skip(4);
  const uint32_t brush = R.U32();
  const size_t count = R.Count32((Flags & 0x4000) ? 8 : 16);
  const String fill = HTMLColortoStr(PlusColor(Flags, brush));
  for (size_t i = 0; i < count; ++i) {
    const TRectF r = PlusRect(Flags, R);
    Body(u"<rect x=\"" + Num2(r.Left) + u"\" y=\"" + Num2(r.Top) + u"\" width=\"" +
         Num2(r.Width()) + u"\" height=\"" + Num2(r.Height()) + u"\"  fill=\"" + fill + u"\"/>");
  }
}

void THtEMFImage::PlusDrawRects(uint16_t Flags, TEMFReader& R) {
  R.Skip(4);
  const size_t count = R.Count32((Flags & 0x4000) ? 8 : 16);
  for (size_t i = 0; i < count; ++i) {
    const TRectF r = PlusRect(Flags, R);
    Body(u"<rect x=\"" + Num2(r.Left) + u"\" y=\"" + Num2(r.Top) + u"\" width=\"" +
         Num2(r.Width()) + u"\" height=\"" + Num2(r.Height()) +
         u"\"  stroke=\"#000000\" fill=\"none\"/>");
  }
}

void THtEMFImage::PlusPathElement(uint32_t Color) {
  if (!FPath) return;
  // The text is taken and the writer dropped before the element is added, so the next shape starts
  // with a new path.
  const String d = FPath->AsString();
  FPath.reset();
  String e = u"<path ";
  if (!FSmooth) e += u"style=\"shape-rendering: crispEdges\" ";
  e += u"fill=\"" + HTMLColortoStr(Color) + u"\" d=\"" + d + u"\"/>";
  Body(e);
  FSmooth = false;
}

void THtEMFImage::PlusFillPolygon(uint16_t Flags, TEMFReader& R) {
  R.Skip(4);
  const uint32_t brush = R.U32();
  const bool small = Flags & 0x4000;
  const size_t count = R.Count32(small ? 4 : 8);
  if (count == 0) return;
  // FPath is shared with the EMF records. What they left pending is emitted first; otherwise its
  // segments would join this polygon and take its colour.
  FlushPath(true, true);
  EnsurePath();
  TPointF last{};
  for (size_t i = 0; i < count; ++i) {
    TPointF p;
    if (small) {
      p.X = R.I16();
      p.Y = R.I16();
    } else {
      p.X = R.F32();
      p.Y = R.F32();
    }
    p = FPlusTransform.TransformPoint(p);
    // A NaN or an infinity cannot be written as a number in path data, so the origin stands in for
    // such a point.
    if (!std::isfinite(p.X) || !std::isfinite(p.Y)) p = {};
    if (i == 0) {
      FPath->Move(p.X, p.Y);
    } else {
      // A segment that changes in both x and y is slanted. One such segment turns off crisp edges
      // for the whole element.
      if (p.X != last.X && p.Y != last.Y) FSmooth = true;
      FPath->LineTo(p.X, p.Y);
    }
    last = p;
  }
  FPath->Z();
  PlusPathElement(PlusColor(Flags, brush));
}

void THtEMFImage::PlusFillEllipse(uint16_t Flags, TEMFReader& R) {
  R.Skip(4);
  const uint32_t brush = R.U32();
  const TRectF r = PlusRect(Flags, R);
  Body(u"<ellipse cx=\"" + Num2((r.Left + r.Right) / 2.0) + u"\" cy=\"" +
       Num2((r.Top + r.Bottom) / 2.0) + u"\" rx=\"" + Num2(r.Width() / 2.0) + u"\" ry=\"" +
       Num2(r.Height() / 2.0) + u"\" fill=\"" + HTMLColortoStr(PlusColor(Flags, brush)) +
       u"\"/>");
}

void THtEMFImage::PlusFillPath(uint16_t Flags, TEMFReader& R) {
  R.Skip(4);
  const uint32_t brush = R.U32();
  const TEmfPlusObject* o = PlusObjectAt(Flags & 0xFF);
  if (!o) return;
  const TBytes& b = o->Data;
  const uint32_t pflags = LE32(b, 8);
  const size_t each = (pflags & 0x4000) ? 4 : 8;
  // Each point costs its coordinates plus one type byte. An object of 57 bytes with 8-byte points
  // holds at most (57 - 12) / 9 = 5, and with count 5 the type bytes start at 12 + 5 * 8 = 52.
  const size_t avail = b.size() > 12 ? (b.size() - 12) / (each + 1) : 0;
  const size_t count = std::min<size_t>(LE32(b, 4), avail);
  if (count == 0) return;
  FlushPath(true, true);
  EnsurePath();
  const size_t types = 12 + count * each;
  TPointF prev{}, last{};
  for (size_t i = 0; i < count; ++i) {
    const size_t at = 12 + i * each;
    TPointF p;
    if (pflags & 0x4000) {
      p = {float(LE16s(b, at)), float(LE16s(b, at + 2))};
    } else if (pflags & 0x20000) {
      p = {prev.X + float(int32_t(LE32(b, at))), prev.Y + float(int32_t(LE32(b, at + 4)))};
    } else {
      p = {LEF(b, at), LEF(b, at + 4)};
    }
    // Relative points add up in the path's own units, so prev holds the point before the
    // transform, while last holds the transformed one for the slant test.
    prev = p;
    TPointF q = FPlusTransform.TransformPoint(p);
    if (!std::isfinite(q.X) || !std::isfinite(q.Y)) q = {};
    const uint8_t t = types + i < b.size() ? b[types + i] : 0;
    if (i > 0 && (t & 0x0F)) {
      if (q.X != last.X && q.Y != last.Y) FSmooth = true;
      FPath->LineTo(q.X, q.Y);
    } else {
      FPath->Move(q.X, q.Y);
    }
    if (t & 0x80) FPath->Z();
    last = q;
  }
  FPath->Z();
  PlusPathElement(PlusColor(Flags, brush));
}

void THtEMFImage::PlusImageElement(const TEmfPlusObject& O, const TRect& D) {
  if (!O.SVG.empty()) {
    try {
      std::unique_ptr<THtXMLNode> node = THtXMLNode::Create(O.SVG);
      double width = 0;
      const String w = node->GetAttribute(u"width");
      if (!w.empty()) width = std::atof(StringToUtf8(w).c_str());
      // One factor from the widths serves both axes: a nested picture 200 wide drawn into 100 gets
      // scale 0.5. Without a width it keeps its own size. atof stops at a unit, so "200px" reads
      // as 200.
      const double f = width > 0 ? (double(D.Right) - D.Left) / width : 1.0;
      String fs = std::isfinite(f) && std::fabs(f) < 1e9 ? FloatToStrDigits(f, 4) : String(u"1");
      node->SetTag(u"g");
      node->SetAttr(u"xmlns", u"");
      node->SetAttr(u"transform", u"translate(" + Int(D.Left) + u", " + Int(D.Top) + u") scale(" +
                                      fs + u", " + fs + u")");
      Body(node->Code());
    } catch (const Exception&) {
    }
    return;
  }
  if (O.Data.empty()) return;
  // The picture's own type by its signature; PNG otherwise.
  const TBytes& d = O.Data;
  String kind = u"PNG";
  if (d.size() >= 2 && d[0] == 0xFF && d[1] == 0xD8) kind = u"JPEG";
  if (d.size() >= 3 && d[0] == 'G' && d[1] == 'I' && d[2] == 'F') kind = u"GIF";
  Body(u"<image x=\"" + Int(D.Left) + u"\" y=\"" + Int(D.Top) + u"\" width=\"" +
       Int(int64_t(D.Right) - D.Left) + u"\" height=\"" + Int(int64_t(D.Bottom) - D.Top) +
       u"\" preserveAspectRatio=\"none\" xlink:href=\"data:image/" + kind + u";base64," +
       BytesToBase64NoWrap(O.Data) + u"\"/>");
}

void THtEMFImage::PlusDrawImage(uint16_t Flags, TEMFReader& R) {
  const TEmfPlusObject* o = PlusObjectAt(Flags & 0xFF);
  if (!o) return;
  // Data size, attributes id, source unit and source rectangle: 4 + 4 + 4 + 16 bytes. The
  // destination rectangle follows.
  R.Skip(28);
  const TRectF r = PlusRect(Flags, R);
  PlusImageElement(*o, RectFRound(r));
}

void THtEMFImage::PlusDrawImagePoints(uint16_t Flags, TEMFReader& R) {
  const TEmfPlusObject* o = PlusObjectAt(Flags & 0xFF);
  if (!o) return;
  R.Skip(28);
  R.U32();  // point count
  TPointF p[3];
  for (TPointF& q : p) {
    if (Flags & 0x4000 || Flags & 0x0800) {
      q.X = R.I16();
      q.Y = R.I16();
    } else {
      q.X = R.F32();
      q.Y = R.F32();
    }
  }
  if (Flags & 0x0800) {
    // Here the second and third points are offsets from the first: (10, 20) and (100, 0) give a
    // corner at (110, 20).
    p[1] = {p[0].X + p[1].X, p[0].Y + p[1].Y};
    p[2] = {p[0].X + p[2].X, p[0].Y + p[2].Y};
  }
  // The points are the top left, top right and bottom left corners, so the right side comes from
  // the second and the bottom from the third.
  TRectF d{p[0].X, p[0].Y, p[1].X, p[2].Y};
  d = FPlusTransform.TransformRect(d);
  if (d.Right < d.Left) std::swap(d.Left, d.Right);
  if (d.Bottom < d.Top) std::swap(d.Top, d.Bottom);
  TRect ri{RoundClamp32(d.Left), RoundClamp32(d.Top), RoundClamp32(d.Right),
           RoundClamp32(d.Bottom)};
  PlusImageElement(*o, ri);
}

void THtEMFImage::PlusDrawString(uint16_t Flags, TEMFReader& R) {
  R.Skip(4);
  const uint32_t brush = R.U32();
  R.U32();  // format id
  const uint32_t length = R.U32();
  TPointF p;
  p.X = R.F32();
  p.Y = R.F32();
  R.F32();
  R.F32();
  const size_t n = std::min<size_t>(length, R.Remaining() / 2);
  String text;
  text.reserve(n);
  for (size_t i = 0; i < n; ++i) text += Char(R.U16());
  const uint32_t color = (Flags & 0x8000) ? brush : PlusBrushColor(brush);
  p = FPlusTransform.TransformPoint(p);
  const uint32_t font = Flags & 0xFF;
  const uint32_t style = PlusFontStyle(font);
  String st;
  if (style & 1) st += u"font-weight:bold;";
  if (style & 2) st += u"font-style:italic;";
  // The combined case comes first because a second text-decoration in the same style would replace
  // the first.
  if ((style & 12) == 12)
    st += u"text-decoration:underline line-through;";
  else if (style & 4)
    st += u"text-decoration:underline;";
  else if (style & 8)
    st += u"text-decoration:line-through;";
  st += u"fill:" + HTMLColortoStr(color) + u";";
  const float size = PlusFontSize(font);
  // The record gives the top of the text box, but SVG places the baseline, so dy moves the text
  // down by 0.8 of its size: 16 for size 20.
  Body(u"<text x=\"" + Int(RoundClamp32(p.X)) + u"\" y=\"" + Int(RoundClamp32(p.Y)) + u"\" " +
       u"dy=\"" + Num2(size * 0.8) + u"\" style=\"" + st + u"font-size: " + Num2(size) +
       u"px;font-family:'" + EMFFontFamily(PlusFontFamily(font)) + u"'\">" +
       HTMLEncode(SafeXMLText(text)) + u"</text>");
}

}  // namespace ht
