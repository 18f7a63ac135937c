// What each EMF and WMF record does: state, objects and vector drawing.
#include <algorithm>
#include <cmath>

#include "canvas/document_converter.h"
#include "core/base/colors.h"
#include "core/base/math.h"
#include "core/html/html_colors.h"
#include "core/values/number_text.h"
#include "office/images/emf_image.h"
#include "office/base/office_routines.h"

namespace ht {

namespace {

String Int(int64_t V) { return IntToStr(V); }

// Reads a point as two 32-bit or two 16-bit signed values.
TPoint ReadPoint(TEMFReader& R, bool Wide) {
  if (Wide) {
    const int32_t x = R.I32();
    return {x, R.I32()};
  }
  const int32_t x = R.I16();
  return {x, int32_t(R.I16())};
}

// The colour text of a fill colour, "none" for 0.
String FillText(uint32_t C) { return C == 0 ? String(u"none") : HTMLColortoStr(C); }

}  // namespace

// --- dispatch --------------------------------------------------------------------------

void THtEMFImage::EMFRecord(uint32_t Type, TEMFReader& R, size_t Start) {
  // Text-only mode skips shape and picture records, while state, object and text records still
  // run, because text depends on the mapping, font and colour they set.
  const bool draw = !TextOnly;
  switch (Type) {
    case 2:
    case 5:
    case 85:
    case 88:
      if (draw) PolyBezier(Type, R);
      break;
    case 3:
    case 4:
    case 6:
    case 86:
    case 87:
    case 89:
      if (draw) Poly(Type, R);
      break;
    case 7:
    case 8:
    case 90:
    case 91:
      if (draw) PolyPoly(Type, R);
      break;
    case 9:
      // The window and viewport fields change without a flush: points are mapped as their record
      // is read, so a pending path already holds device coordinates.
      FState.WindowExt.X = R.I32();
      FState.WindowExt.Y = R.I32();
      break;
    case 10:
      FState.WindowOrg.X = R.I32();
      FState.WindowOrg.Y = R.I32();
      break;
    case 11:
      FState.ViewportExt.X = R.I32();
      FState.ViewportExt.Y = R.I32();
      break;
    case 12:
      FState.ViewportOrg.X = R.I32();
      FState.ViewportOrg.Y = R.I32();
      break;
    case 13:
      FState.BrushOrg.X = R.I32();
      FState.BrushOrg.Y = R.I32();
      break;
    case 17:
      FState.MapMode = R.I32();
      break;
    case 18:
      FState.BkMode = R.I32();
      break;
    case 19: {
      const uint32_t mode = R.U32();
      if (mode == 1) FState.Winding = false;
      if (mode == 2) FState.Winding = true;
      break;
    }
    case 22:
      SetTextAlign(R.U32(), true);
      break;
    case 24: {
      const uint32_t c = R.U32();
      FState.TextColor = c == 0x1FFFFFFF ? 0 : c;
      break;
    }
    case 25:
      FState.BkColor = R.U32();
      break;
    case 27: {
      EnsurePath();
      // x is read into a variable first because C++ does not fix the order in which the arguments
      // of a call are evaluated; two reads inside MapPoint could swap the fields.
      const int32_t x = R.I32();
      const TPoint p = MapPoint(x, R.I32());
      FPath->Move(float(p.X), float(p.Y));
      FLastPoint = p;
      break;
    }
    case 30: {
      TRect c;
      c.Left = R.I32();
      c.Top = R.I32();
      c.Right = R.I32();
      c.Bottom = R.I32();
      // An empty or reversed box is ignored; any other can only shrink the clip. 0 to 100 met with
      // 50 to 200 leaves 50 to 100.
      if (c.Left < c.Right && c.Top < c.Bottom) {
        TRect& k = FState.ClipRect;
        k = {std::max(k.Left, c.Left), std::max(k.Top, c.Top), std::min(k.Right, c.Right),
             std::min(k.Bottom, c.Bottom)};
      }
      break;
    }
    case 33:
      SaveDC();
      break;
    case 34:
      RestoreDC();
      break;
    case 35: {
      FlushPath(true, true);
      float f[6];
      for (float& v : f) v = R.F32();
      FState.WorldTransform.Init(f[0], f[1], f[2], f[3], f[4], f[5]);
      break;
    }
    case 36: {
      FlushPath(true, true);
      float f[6];
      for (float& v : f) v = R.F32();
      const uint32_t mode = R.U32();
      THtMatrixData given = THtMatrixData::Make(f[0], f[1], f[2], f[3], f[4], f[5]);
      // Mode 1 ignores the six values and resets, mode 2 applies them before the current
      // transform, mode 3 after it, and other modes put them in its place. With a current shift of
      // 10 and a given scale of 2, x = 1 becomes 12 in mode 2 and 22 in mode 3.
      if (mode == 1) {
        FState.WorldTransform = THtMatrixData::Identity();
      } else if (mode == 2) {
        FState.WorldTransform.Multiply(given);
      } else if (mode == 3) {
        given.Multiply(FState.WorldTransform);
        FState.WorldTransform = given;
      } else {
        FState.WorldTransform = given;
      }
      FState.WorldTransform.UpdateFlags();
      break;
    }
    case 37:
      // Lines gathered so far belong to the old pen, so they are drawn before the selection
      // changes the state.
      FlushPath(true, false);
      SelectObject(R.U32());
      break;
    case 38:
      CreatePen(R);
      break;
    case 39:
      CreateBrush(R);
      break;
    case 42:
      if (draw) {
        // The ellipse goes straight to the body while lines wait in FPath. Flushing first keeps
        // the drawing order; otherwise older lines would end up on top.
        FlushPath(true, true);
        TRect b;
        b.Left = R.I32();
        b.Top = R.I32();
        b.Right = R.I32();
        b.Bottom = R.I32();
        EllipseElement(MapPoint(b.Left, b.Top), MapPoint(b.Right, b.Bottom));
      }
      break;
    case 43:
    case 44:
      if (draw) Rectangle(R, Type == 44);
      break;
    case 45:
    case 55:
      if (draw) Arc(R);
      break;
    case 46:
    case 47:
      if (draw) ChordPie(R, Type == 47);
      break;
    case 54:
      if (draw) {
        EnsurePath();
        const int32_t x = R.I32();
        const TPoint p = MapPoint(x, R.I32());
        if (FPath->Empty())
          FPath->Move(float(p.X), float(p.Y));
        else
          FPath->LineTo(float(p.X), float(p.Y));
        if (p.X != FLastPoint.X && p.Y != FLastPoint.Y) FSmooth = true;
        FLastPoint = p;
      }
      break;
    case 57:
      FState.ArcDirection = R.I32();
      break;
    case 59:
      // Opens a path bracket: earlier lines are drawn on their own, and FInPath then makes Poly
      // and PolyBezier add to the path without flushing. Record 60 only clears the flag; the path
      // stays for 62, 63 or 64 to fill or stroke.
      FlushPath(true, true);
      EnsurePath();
      FInPath = true;
      break;
    case 60:
      FInPath = false;
      break;
    case 61:
      if (FPath && !FPath->Empty()) FPath->Z();
      break;
    case 62:
      // Records 62 and 63 close the open figure before they paint; 64 strokes it as it is, so an
      // open line stays open.
      if (FPath && !FPath->Empty()) FPath->Z();
      FlushPath(false, true);
      break;
    case 63:
      if (FPath && !FPath->Empty()) FPath->Z();
      FlushPath(true, true);
      break;
    case 64:
      FlushPath(true, false);
      break;
    case 70: {
      const uint32_t size = R.U32();
      const uint32_t id = R.U32();
      // The size counts the 4 bytes of the id just read, so 40 leaves 36 for the EMF+ records.
      // Below 4 the subtraction would wrap. Comments with another id are skipped.
      if (id == 0x2B464D45 && size >= 4) PlayEMFPlus(R, size - 4);
      break;
    }
    case 76:
    case 77:
      if (draw) BitBlt(Type, R, Start);
      break;
    case 81:
      if (draw) StretchDIBits(R, Start);
      break;
    case 82:
      CreateFont(R);
      break;
    case 83:
    case 84:
      ExtTextOut(Type, R, Start);
      break;
    case 95:
      ExtCreatePen(R);
      break;
    case 108:
      SmallTextOut(R);
      break;
    case 115:
      FState.RightToLeft = R.U32() == 1;
      break;
    case 118:
      if (draw) GradientFill(R);
      break;
    default:
      break;
  }
}

void THtEMFImage::WMFRecord(uint16_t Func, TEMFReader& R, size_t Start) {
  (void)Start;
  const bool draw = !TextOnly;
  // WMF stores y before x, and its boxes as bottom, right, top, left. The reader only moves
  // forward, so the fields must be taken in that order.
  auto yx = [&R](TPoint& P) {
    P.Y = R.I16();
    P.X = R.I16();
  };
  switch (Func) {
    case 0x001E:
      SaveDC();
      break;
    case 0x0102:
      FState.BkMode = R.U16();
      break;
    case 0x0106: {
      const uint16_t mode = R.U16();
      if (mode == 1) FState.Winding = false;
      if (mode == 2) FState.Winding = true;
      break;
    }
    case 0x0127:
      RestoreDC();
      break;
    case 0x012D:
      // WMF handles count from 0, while SelectObject also serves EMF handles, which count from 1
      // (CreatePen stores at index - 1). Handle 0 is therefore passed as 1.
      SelectObject(uint32_t(R.U16()) + 1);
      break;
    case 0x012E:
      SetTextAlign(R.U16(), true);
      break;
    case 0x0149:
      FState.RightToLeft = R.U16() == 1;
      break;
    case 0x01F0: {
      const uint16_t i = R.U16();
      // Only the mark is cleared, which frees the slot for a later create record; that record then
      // overwrites the whole entry.
      if (i < FObjects.size()) FObjects[i].InUse = false;
      break;
    }
    case 0x0209: {
      const uint32_t c = R.U32();
      FState.TextColor = c == 0x1FFFFFFF ? 0 : c;
      break;
    }
    case 0x020B:
      yx(FState.WindowOrg);
      break;
    case 0x020C:
      yx(FState.WindowExt);
      break;
    case 0x020D:
      yx(FState.ViewportOrg);
      break;
    case 0x020E:
      yx(FState.ViewportExt);
      break;
    case 0x0213:
      WMFLineTo(R);
      break;
    case 0x0214: {
      TPoint p;
      yx(p);
      // The position is kept in device units, so a later change of window or viewport does not
      // move the start of the next WMFLineTo.
      FWMFPos = MapPoint(p.X, p.Y);
      FWMFTextOrigin = FWMFPos;
      break;
    }
    case 0x02FA:
      CreatePenWMF(R);
      break;
    case 0x02FB:
      CreateFontWMF(R);
      break;
    case 0x02FC:
      CreateBrushWMF(R);
      break;
    case 0x0324:
    case 0x0325:
      if (draw) PolyWMF(Func, R);
      break;
    case 0x0416: {
      TRect c;
      c.Bottom = R.I16();
      c.Right = R.I16();
      c.Top = R.I16();
      c.Left = R.I16();
      if (c.Left < c.Right && c.Top < c.Bottom) {
        TRect& k = FState.ClipRect;
        k = {std::max(k.Left, c.Left), std::max(k.Top, c.Top), std::min(k.Right, c.Right),
             std::min(k.Bottom, c.Bottom)};
      }
      break;
    }
    case 0x0418: {
      TRect b;
      b.Bottom = R.I16();
      b.Right = R.I16();
      b.Top = R.I16();
      b.Left = R.I16();
      EllipseElement(MapPoint(b.Left, b.Top), MapPoint(b.Right, b.Bottom));
      break;
    }
    case 0x041B:
      RectangleWMF(R);
      break;
    case 0x0429:
      FlushPath(true, false);
      break;
    case 0x0521:
    case 0x0A32:
      TextOutWMF(Func, R);
      break;
    case 0x0538:
      if (draw) PolyPolyWMF(R);
      break;
    case 0x0626:
      R.U16();
      R.U16();
      break;
    case 0x0940:
      DIBImageWMF(Func, R);
      break;
    case 0x0B41:
    case 0x0F43:
      if (draw) DIBImageWMF(Func, R);
      break;
    default:
      break;
  }
}

void THtEMFImage::SetTextAlign(uint32_t Flags, bool Horizontal) {
  // The pair of bits is tested before the single bit it contains: 0x18 is baseline, 0x08 without
  // 0x10 is bottom, the rest top. The horizontal bits 0x06 and 0x02 work the same way.
  if ((Flags & 0x18) == 0x18)
    FState.VAlign = 0;
  else if (Flags & 0x08)
    FState.VAlign = 2;
  else
    FState.VAlign = 1;
  if (!Horizontal) return;
  if ((Flags & 0x06) == 0x06)
    FState.HAlign = 5;
  else if (Flags & 0x02)
    FState.HAlign = 4;
  else
    FState.HAlign = 3;
}

// --- lines and polygons ----------------------------------------------------------------

void THtEMFImage::Poly(uint32_t Type, TEMFReader& R) {
  R.Skip(16);
  const bool wide = Type == 3 || Type == 4 || Type == 6;
  const bool to = Type == 6 || Type == 89;
  const bool polygon = Type == 3 || Type == 86;
  // The item size must match what ReadPoint consumes, 8 bytes wide or 4 narrow. Count32 cuts the
  // count by it, and the vector is sized from the result.
  const size_t count = R.Count32(wide ? 8 : 4);
  if (count == 0) return;
  std::vector<TPoint> pts(count);
  for (TPoint& p : pts) {
    const TPoint q = ReadPoint(R, wide);
    p = MapPoint(q.X, q.Y);
  }
  // Usually the first point only moves, so lines begin at index 1. A "to" record that continues a
  // started path draws to every point, so it begins at 0: three points give three lines there and
  // two otherwise.
  size_t from = 1;
  if (!FPath) {
    EnsurePath().Move(float(pts[0].X), float(pts[0].Y));
    FLastPoint = pts[0];
  } else if (!to || FPath->Empty()) {
    FPath->Move(float(pts[0].X), float(pts[0].Y));
    FLastPoint = pts[0];
  } else {
    from = 0;
  }
  for (size_t i = from; i < count; ++i) {
    // Compared after mapping, because what counts is whether the segment is slanted on the device.
    // FSmooth then holds for the whole path.
    if (pts[i].X != FLastPoint.X && pts[i].Y != FLastPoint.Y) FSmooth = true;
    FPath->LineTo(float(pts[i].X), float(pts[i].Y));
    FLastPoint = pts[i];
  }
  if (polygon) FPath->Z();
  // Inside a path bracket the points stay for a later record to paint; outside, the shape is drawn
  // at once, and only polygons are filled.
  if (!FInPath) FlushPath(true, polygon);
}

void THtEMFImage::PolyPoly(uint32_t Type, TEMFReader& R) {
  R.Skip(16);
  const bool wide = Type == 7 || Type == 8;
  const bool closed = Type == 8 || Type == 91;
  const size_t polys = R.Count32(4);
  R.U32();  // the total, recomputed from the counts
  std::vector<uint32_t> counts(polys);
  for (uint32_t& c : counts) c = R.U32();
  EnsurePath();
  for (const uint32_t c : counts) {
    // A count is cut to the points still in the record. Once they run out, the remaining figures
    // get n = 0 and add nothing.
    const size_t n = std::min<size_t>(c, R.Remaining() / (wide ? 8 : 4));
    for (size_t i = 0; i < n; ++i) {
      const TPoint q = ReadPoint(R, wide);
      const TPoint p = MapPoint(q.X, q.Y);
      if (i == 0) {
        // Each figure starts with its own Move inside one shared path, so the fill rule sees them
        // together and an inner polygon can cut a hole.
        FPath->Move(float(p.X), float(p.Y));
      } else {
        if (p.X != FLastPoint.X && p.Y != FLastPoint.Y) FSmooth = true;
        FPath->LineTo(float(p.X), float(p.Y));
      }
      FLastPoint = p;
    }
    if (n > 0 && closed) FPath->Z();
  }
  FlushPath(true, closed);
}

void THtEMFImage::PolyWMF(uint16_t Func, TEMFReader& R) {
  const size_t count = R.Count16(4);
  if (count == 0) return;
  EnsurePath();
  for (size_t i = 0; i < count; ++i) {
    const TPoint q = ReadPoint(R, false);
    const TPoint p = MapPoint(q.X, q.Y);
    if (i == 0) {
      FPath->Move(float(p.X), float(p.Y));
    } else {
      if (p.X != FLastPoint.X && p.Y != FLastPoint.Y) FSmooth = true;
      FPath->LineTo(float(p.X), float(p.Y));
    }
    FLastPoint = p;
  }
  const bool polygon = Func == 0x0324;
  if (polygon) FPath->Z();
  FlushPath(true, polygon);
}

void THtEMFImage::PolyPolyWMF(TEMFReader& R) {
  // Unlike in PolyPoly, the counts are 16 bits wide, no bounding box or total comes with them, and
  // each figure is closed and filled.
  const size_t polys = R.Count16(2);
  std::vector<uint16_t> counts(polys);
  for (uint16_t& c : counts) c = R.U16();
  EnsurePath();
  for (const uint16_t c : counts) {
    const size_t n = std::min<size_t>(c, R.Remaining() / 4);
    for (size_t i = 0; i < n; ++i) {
      const TPoint q = ReadPoint(R, false);
      const TPoint p = MapPoint(q.X, q.Y);
      if (i == 0) {
        FPath->Move(float(p.X), float(p.Y));
      } else {
        if (p.X != FLastPoint.X && p.Y != FLastPoint.Y) FSmooth = true;
        FPath->LineTo(float(p.X), float(p.Y));
      }
      FLastPoint = p;
    }
    if (n > 0) FPath->Z();
  }
  FlushPath(true, true);
}

void THtEMFImage::PolyBezier(uint32_t Type, TEMFReader& R) {
  R.Skip(16);
  const bool wide = Type == 2 || Type == 5;
  const bool to = Type == 5 || Type == 88;
  const size_t count = R.Count32(wide ? 8 : 4);
  if (count == 0) return;
  std::vector<TPoint> pts(count);
  for (TPoint& p : pts) {
    const TPoint q = ReadPoint(R, wide);
    p = MapPoint(q.X, q.Y);
  }
  EnsurePath();
  if (FPath->Empty()) FPath->Move(float(pts[0].X), float(pts[0].Y));
  // A curve takes three points. Point 0 is the start except in the "to" records, which go on from
  // the current point: 7 points give 2 curves from index 1, 6 points give 2 from index 0. Points
  // left over at the end are dropped.
  for (size_t i = to ? 0 : 1; i + 3 <= count; i += 3) {
    String c = u"C";
    for (size_t k = 0; k < 3; ++k) {
      if (k) c += u',';
      c += Int(pts[i + k].X) + u" " + Int(pts[i + k].Y);
    }
    FPath->s(c);
    FLastPoint = pts[i + 2];
  }
  FSmooth = true;
  if (!FInPath) FlushPath(true, false);
}

void THtEMFImage::WMFLineTo(TEMFReader& R) {
  const int32_t y = R.I16();
  const int32_t x = R.I16();
  const TPoint p = MapPoint(x, y);
  EnsurePath();
  // Each WMF line starts at the stored position and is flushed at once. FWMFPos moves on only at
  // the end of the method; set earlier, it would give a line without length.
  FPath->Move(float(FWMFPos.X), float(FWMFPos.Y));
  FPath->LineTo(float(p.X), float(p.Y));
  const bool smooth = p.X != FWMFPos.X && p.Y != FWMFPos.Y;
  FSmooth = FSmooth || smooth;
  FlushPath(true, false);
  FWMFPos = p;
}

// --- shapes ----------------------------------------------------------------------------

String THtEMFImage::RectStroke() const {
  const uint32_t c = PenColor();
  if (c == 0 || FState.PenStyle == 5) return u"stroke=\"none\"";
  // SVG paints nothing for a stroke of width 0, while such a pen still draws a thin line, so 0
  // becomes 1.
  return THtSVGWriter::StrokeStyle(c, FState.PenWidth == 0 ? 1 : FState.PenWidth,
                                   THtPenStyle(FState.PenStyle), {});
}

void THtEMFImage::Rectangle(TEMFReader& R, bool Round) {
  FlushPath(true, true);
  TRect b;
  b.Left = R.I32();
  b.Top = R.I32();
  b.Right = R.I32();
  b.Bottom = R.I32();
  String corners;
  if (Round) {
    const int32_t w = R.I32();
    const int32_t h = R.I32();
    corners = u"rx=\"" + Int(w) + u"\" ry=\"" + Int(h) + u"\" ";
  }
  const TPoint a = MapPoint(b.Left, b.Top);
  const TPoint c = MapPoint(b.Right, b.Bottom);
  // The mapping can flip an axis, so the smaller side becomes the corner and the size is absolute:
  // sides 50 and 10 give x = 10 and width 40. The subtraction uses 64 bits because two 32-bit
  // values can lie further apart than 32 bits hold.
  Body(u"<rect " + corners + u"x=\"" + Int(std::min(a.X, c.X)) + u"\" y=\"" +
       Int(std::min(a.Y, c.Y)) + u"\" width=\"" + Int(std::llabs(int64_t(c.X) - a.X)) +
       u"\" height=\"" + Int(std::llabs(int64_t(c.Y) - a.Y)) + u"\" " + RectStroke() +
       u" fill=\"" + FillText(BrushColor()) + u"\"/>");
}

void THtEMFImage::RectangleWMF(TEMFReader& R) {
  TRect b;
  b.Bottom = R.I16();
  b.Right = R.I16();
  b.Top = R.I16();
  b.Left = R.I16();
  const TPoint a = MapPoint(b.Left, b.Top);
  const TPoint c = MapPoint(b.Right, b.Bottom);
  Body(u"<rect x=\"" + Int(std::min(a.X, c.X)) + u"\" y=\"" + Int(std::min(a.Y, c.Y)) +
       u"\" width=\"" + Int(std::llabs(int64_t(c.X) - a.X)) + u"\" height=\"" +
       Int(std::llabs(int64_t(c.Y) - a.Y)) + u"\" " + RectStroke() + u" fill=\"" +
       FillText(BrushColor()) + u"\"/>");
}

void THtEMFImage::EllipseElement(TPoint A, TPoint B) {
  // Doubles keep the halves and avoid integer overflow in the sum: sides 10 and 25 give centre
  // 17.5 and radius 7.5.
  const double cx = (double(A.X) + B.X) / 2, cy = (double(A.Y) + B.Y) / 2;
  const double rx = std::fabs(double(B.X) - A.X) / 2, ry = std::fabs(double(B.Y) - A.Y) / 2;
  Body(u"<ellipse cx=\"" + Num2(cx) + u"\" cy=\"" + Num2(cy) + u"\" rx=\"" + Num2(rx) +
       u"\" ry=\"" + Num2(ry) + u"\"  " + RectStroke() + u" fill=\"" + FillText(BrushColor()) +
       u"\"/>");
}

namespace {

// The arc of the ellipse in box B (device) from the radial through S to the radial
// through E: its end points on the ellipse and whether it is the large one.
struct TArcGeometry {
  double CX, CY, RX, RY, SX, SY, EX, EY;
  bool Large;
};

TArcGeometry ArcGeometry(TPoint A, TPoint B, TPoint S, TPoint E, bool Clockwise) {
  TArcGeometry g{};
  g.CX = (double(A.X) + B.X) / 2;
  g.CY = (double(A.Y) + B.Y) / 2;
  g.RX = std::fabs(double(B.X) - A.X) / 2;
  g.RY = std::fabs(double(B.Y) - A.Y) / 2;
  auto onEllipse = [&g](TPoint P, double& X, double& Y) {
    const double t = std::atan2(double(P.Y) - g.CY, double(P.X) - g.CX);
    const double c = std::cos(t), s = std::sin(t);
    // Finds the distance r from the centre to the ellipse at angle t; the given point sets only
    // the direction. With radii 20 and 10, t = 0 gives d = 10 and r = 200 / 10 = 20, and 45
    // degrees gives r = 12.65. A box without width or height gives r = 0, so both ends fall on the
    // centre.
    const double d = std::sqrt(c * c * g.RY * g.RY + s * s * g.RX * g.RX);
    const double r = d > 0 ? g.RX * g.RY / d : 0;
    X = g.CX + r * c;
    Y = g.CY + r * s;
    return t;
  };
  const double t0 = onEllipse(S, g.SX, g.SY);
  const double t1 = onEllipse(E, g.EX, g.EY);
  // Device y grows downwards: a clockwise arc on screen has growing angles.
  double sweep = Clockwise ? t1 - t0 : t0 - t1;
  while (sweep < 0) sweep += 2 * M_PI;
  // Clockwise from 0 to -90 degrees the difference is -90, raised to 270 by the loop: more than
  // half a turn, so the large arc is chosen. Counter-clockwise it is 90, and the small one is.
  g.Large = sweep > M_PI;
  return g;
}

}  // namespace

void THtEMFImage::Arc(TEMFReader& R) {
  TRect b;
  b.Left = R.I32();
  b.Top = R.I32();
  b.Right = R.I32();
  b.Bottom = R.I32();
  const int32_t sx = R.I32(), sy = R.I32();
  const int32_t ex = R.I32(), ey = R.I32();
  const bool cw = FState.ArcDirection == 2;
  const TArcGeometry g = ArcGeometry(MapPoint(b.Left, b.Top), MapPoint(b.Right, b.Bottom),
                                     MapPoint(sx, sy), MapPoint(ex, ey), cw);
  EnsurePath();
  // In a started path the arc is joined on by a line to its start. Nothing is flushed here, so the
  // arc waits in FPath for a later flush.
  if (FPath->Empty())
    FPath->Move(float(g.SX), float(g.SY));
  else
    FPath->LineTo(float(g.SX), float(g.SY));
  FPath->Arc(float(g.RX), float(g.RY), 0, g.Large ? 1 : 0, cw ? 1 : 0, float(g.EX), float(g.EY));
  FSmooth = true;
  FLastPoint = {RoundClamp32(g.EX), RoundClamp32(g.EY)};
}

void THtEMFImage::ChordPie(TEMFReader& R, bool Pie) {
  FlushPath(true, true);
  TRect b;
  b.Left = R.I32();
  b.Top = R.I32();
  b.Right = R.I32();
  b.Bottom = R.I32();
  const int32_t sx = R.I32(), sy = R.I32();
  const int32_t ex = R.I32(), ey = R.I32();
  const bool cw = FState.ArcDirection == 2;
  const TArcGeometry g = ArcGeometry(MapPoint(b.Left, b.Top), MapPoint(b.Right, b.Bottom),
                                     MapPoint(sx, sy), MapPoint(ex, ey), cw);
  EnsurePath();
  // A pie runs centre, start, arc, centre; a chord runs start, arc and back to the start. Each is
  // a complete figure, so it is filled and stroked at once.
  if (Pie) {
    FPath->Move(float(g.CX), float(g.CY));
    FPath->LineTo(float(g.SX), float(g.SY));
  } else {
    FPath->Move(float(g.SX), float(g.SY));
  }
  FPath->Arc(float(g.RX), float(g.RY), 0, g.Large ? 1 : 0, cw ? 1 : 0, float(g.EX), float(g.EY));
  if (Pie)
    FPath->LineTo(float(g.CX), float(g.CY));
  else
    FPath->LineTo(float(g.SX), float(g.SY));
  FPath->Z();
  FSmooth = true;
  FlushPath(true, true);
}

void THtEMFImage::GradientFill(TEMFReader& R) {
  R.Skip(16);
  const uint32_t nv = R.U32();
  const uint32_t nr = R.U32();
  const uint32_t mode = R.U32();
  // Mode 2 is not drawn. Below, mode 0 lays the gradient along x and other modes along y.
  if (mode == 2) return;
  // The product needs 64 bits: 0x10000000 vertices times 16 would wrap to 0 in 32 bits and pass,
  // and the vector would then be sized from the raw count.
  if (uint64_t(nv) * 16 > R.Remaining()) return;
  struct TVertex {
    int32_t X, Y;
    uint32_t Color;
  };
  std::vector<TVertex> v(nv);
  for (TVertex& t : v) {
    t.X = R.I32();
    t.Y = R.I32();
    // Channels are 16 bits wide with the value in the high byte: 0xFF00 becomes 255. The fourth
    // one is read below and dropped, to reach the next vertex.
    const uint8_t r = uint8_t(R.U16() >> 8), gr = uint8_t(R.U16() >> 8), bl = uint8_t(R.U16() >> 8);
    R.U16();
    t.Color = ColorToAlphaColor(TColor(PackRGB(r, gr, bl)));
  }
  const size_t rects = std::min<size_t>(nr, R.Remaining() / 8);
  for (size_t i = 0; i < rects; ++i) {
    const uint32_t a = R.U32(), b = R.U32();
    // The indices come from the record, so a pair outside the vertex table is skipped and later
    // pairs are still drawn.
    if (a >= nv || b >= nv) continue;
    const TPoint p = MapPoint(v[a].X, v[a].Y);
    const TPoint q = MapPoint(v[b].X, v[b].Y);
    ++FGradients;
    if (FDefs.size() < size_t(kMaxBody))
      FDefs += u"<linearGradient id=\"grad" + Int(FGradients) + u"\" x1=\"0\" y1=\"0\" x2=\"" +
               (mode == 0 ? u"1\" y2=\"0" : u"0\" y2=\"1") + u"\"> <stop offset=\"0%\" stop-color=\"" +
               HTMLColortoStr(v[a].Color) + u"\"/><stop offset=\"100%\" stop-color=\"" +
               HTMLColortoStr(v[b].Color) + u"\"/></linearGradient>";
    Body(u"<rect x=\"" + Int(std::min(p.X, q.X)) + u"\" y=\"" + Int(std::min(p.Y, q.Y)) +
         u"\" width=\"" + Int(std::llabs(int64_t(q.X) - p.X)) + u"\" height=\"" +
         Int(std::llabs(int64_t(q.Y) - p.Y)) + u"\" fill=\"url(#grad" + Int(FGradients) +
         u")\" stroke=\"none\"/>");
  }
}

// --- objects ---------------------------------------------------------------------------

void THtEMFImage::CreatePen(TEMFReader& R) {
  const uint32_t index = R.U32();
  const uint32_t style = R.U32();
  const int32_t wx = R.I32();
  R.I32();
  const uint32_t color = R.U32();
  // Handles count from 1; for 0 the subtraction would wrap to a huge index. NewObject can also
  // yield null, and the record is then ignored.
  TEMFObject* o = index == 0 ? nullptr : NewObject(index - 1);
  if (!o) return;
  o->Kind = 1;
  o->PenHatch = -1;
  o->PenColor = ColorToAlphaColor(TColor(color));
  // A negative width makes an invisible pen, since RectStroke writes no stroke for style 5. A
  // width of 0 becomes 1 below.
  if (wx < 0) {
    o->PenStyle = 5;
    return;
  }
  o->PenWidth = wx == 0 ? 1.0f : float(wx);
  if (style <= 5) o->PenStyle = uint8_t(style);
}

void THtEMFImage::ExtCreatePen(TEMFReader& R) {
  const uint32_t index = R.U32();
  R.Skip(16);
  const uint32_t style = R.U32();
  const int32_t width = R.I32();
  const uint32_t brushStyle = R.U32();
  const uint32_t color = R.U32();
  const int32_t hatch = R.I32();
  TEMFObject* o = index == 0 ? nullptr : NewObject(index - 1);
  if (!o) return;
  o->Kind = 1;
  o->PenColor = ColorToAlphaColor(TColor(color));
  if (width < 0) {
    o->PenStyle = 5;
    return;
  }
  float w = float(width);
  // With bit 0x10000 the width is in logical units and has to be mapped. A solid pen without that
  // bit is held to 1: style 0 with width 5 gives 1, while style 2 keeps 5.
  if (style & 0x10000) w = MapModeLength(w);
  if ((style & 0x10007) == 0) w = 1;
  o->PenWidth = w;
  const uint32_t s = style & 7;
  o->PenStyle = uint8_t(s <= 5 ? s : 0);
  o->PenHatch = brushStyle == 2 ? hatch : -1;
}

void THtEMFImage::CreateBrush(TEMFReader& R) {
  const uint32_t index = R.U32();
  const uint32_t style = R.U32();
  const uint32_t color = R.U32();
  const int32_t hatch = R.I32();
  TEMFObject* o = index == 0 ? nullptr : NewObject(index - 1);
  if (!o) return;
  o->Kind = 2;
  o->BrushHatch = -1;
  o->BrushColor = ColorToAlphaColor(TColor(color));
  // Colour 0 means no fill; FillText writes it as "none".
  if (style == 1) o->BrushColor = 0;
  if (style == 2) o->BrushHatch = hatch;
}

void THtEMFImage::CreateFont(TEMFReader& R) {
  const uint32_t index = R.U32();
  const int32_t height = R.I32();
  R.I32();  // width
  R.I32();  // escapement
  const int32_t orientation = R.I32();
  const int32_t weight = R.I32();
  const uint8_t italic = R.U8(), underline = R.U8(), strike = R.U8();
  R.U8();  // character set
  R.Skip(4);
  String face;
  // The name ends at the first zero or after 32 characters, so it needs no terminator.
  for (int i = 0; i < 32; ++i) {
    const Char c = Char(R.U16());
    if (c == 0) break;
    face += c;
  }
  TEMFObject* o = index == 0 ? nullptr : NewObject(index - 1);
  if (!o) return;
  o->Kind = 6;
  o->FontHeight = std::fabs(float(height));
  o->CharSet = 1;
  o->FontFlags = uint8_t((weight > 400 ? 1 : 0) | (italic ? 2 : 0) | (underline ? 4 : 0) |
                         (strike ? 8 : 0));
  // The record counts tenths of a degree: 900 becomes 90.
  o->Rotation = float(orientation) / 10;
  o->FaceName = face;
}

void THtEMFImage::CreatePenWMF(TEMFReader& R) {
  const uint16_t style = R.U16();
  const int16_t wx = R.I16();
  R.I16();
  const uint32_t color = R.U32();
  const int32_t slot = FreeObjectSlot();
  if (slot < 0) return;
  TEMFObject& o = FObjects[size_t(slot)];
  // Slots are reused, so what the former object left is wiped first. InUse must be set after the
  // wipe, which clears it. The other WMF create handlers keep the same order.
  o = TEMFObject();
  o.InUse = true;
  o.Kind = 1;
  o.PenColor = ColorToAlphaColor(TColor(color & 0xFFFFFF));
  o.PenWidth = float(wx);
  if ((style & 0xFF) <= 5) o.PenStyle = uint8_t(style & 0xFF);
}

void THtEMFImage::CreateBrushWMF(TEMFReader& R) {
  const uint16_t style = R.U16();
  const uint32_t color = R.U32();
  R.U16();
  const int32_t slot = FreeObjectSlot();
  if (slot < 0) return;
  TEMFObject& o = FObjects[size_t(slot)];
  o = TEMFObject();
  o.InUse = true;
  o.Kind = 2;
  o.BrushColor = ColorToAlphaColor(TColor(color & 0xFFFFFF));
  if (style == 1) o.BrushColor = 0;
}

void THtEMFImage::CreateFontWMF(TEMFReader& R) {
  const int16_t height = R.I16();
  R.I16();
  R.I16();
  const int16_t orientation = R.I16();
  const int16_t weight = R.I16();
  const uint8_t italic = R.U8(), underline = R.U8(), strike = R.U8();
  const uint8_t charset = R.U8();
  R.Skip(4);
  std::string_view face = R.Bytes(32);
  // Without a zero byte find returns npos, which min turns into the full length, so a name that
  // fills all 32 bytes is kept whole.
  face = face.substr(0, std::min(face.find('\0'), face.size()));
  const int32_t slot = FreeObjectSlot();
  if (slot < 0) return;
  TEMFObject& o = FObjects[size_t(slot)];
  o = TEMFObject();
  o.InUse = true;
  o.Kind = 6;
  // The sign is kept here, while CreateFont drops it.
  o.FontHeight = float(height);
  o.CharSet = charset;
  o.FontFlags = uint8_t((weight > 400 ? 1 : 0) | (italic ? 2 : 0) | (underline ? 4 : 0) |
                        (strike ? 8 : 0));
  o.Rotation = float(orientation) / 10;
  o.FaceName = BytesToStringCP(face, 0);
}

}  // namespace ht
