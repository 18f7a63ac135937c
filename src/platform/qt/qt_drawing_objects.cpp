/*
 * Turns the program's own brushes, pens, paths, images and bitmaps into the Qt objects a QPainter
 * draws with. Brushes, pens and paths keep their settings in neutral form and build a fresh
 * QBrush, QPen or QPainterPath on request, so a later change of a setting shows in the next one
 * built. Images decode their bytes at once or on the first load query, and an animation advances
 * its frame index separately from swapping the shown picture. Pictures and bitmaps are held as
 * premultiplied ARGB and converted to straight alpha only when pixels are read out.
 */
#include "platform/qt/qt_drawing_objects.h"

#include <QBuffer>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "canvas/gif/gif_image.h"
#include "canvas/pixel_buffer.h"
#include "core/base/math.h"
#include "platform/qt/qt_gif_bitmap.h"

namespace ht {

QTransform QtMatrix(const THtMatrixData& M) {
  return QTransform(M.m11(), M.m12(), M.m21(), M.m22(), M.Data[4], M.Data[5]);
}

// Only the affine part is carried over, narrowed to float; a projective third column of the
// QTransform would be lost.
THtMatrixData HtMatrix(const QTransform& T) {
  THtMatrixData m;
  m.Init(float(T.m11()), float(T.m12()), float(T.m21()), float(T.m22()), float(T.dx()),
         float(T.dy()));
  return m;
}

// ---------------------------------------------------------------------------
// Brushes

THtBrushFMX::THtBrushFMX(uint32_t AColor) : THtBrush(AColor) {}

void THtBrushFMX::SetColor(uint32_t AColor) {
  THtBrush::SetColor(AColor);
}

void THtBrushFMX::SetGradientColors(const TSingleArray& Positions, const TCardinalArray& Colors) {
  THtBrush::SetGradientColors(Positions, Colors);
}

// B is the box of the shape being filled. Only the linear gradient uses it; a radial one is placed
// by its own centre, radius and matrix.
QBrush THtBrushFMX::Brush(const QRectF& B) const {
  if (Kind == THtBrushKind::hbSolid || GradientPositions.empty()) return QBrush(QtColor(FColor));
  QGradientStops stops;
  // Positions and colours may differ in length; the surplus of the longer list is ignored. For a
  // radial brush, positions 0, 0.3, 1 with colours a, b, c give the Qt stops 1:c, 0.7:b, 0:a, so a
  // ends up in the centre.
  const size_t n = std::min(GradientPositions.size(), GradientColors.size());
  for (size_t i = 0; i < n; ++i) {
    // A radial gradient takes its colours in reverse order, the offsets in order,
    // its offsets counted from the outer circle in (Qt counts from the centre).
    if (Kind == THtBrushKind::hbRadial)
      stops.append(
          {1 - std::clamp<double>(GradientPositions[i], 0, 1), QtColor(GradientColors[n - 1 - i])});
    else
      stops.append({std::clamp<double>(GradientPositions[i], 0, 1), QtColor(GradientColors[i])});
  }
  if (Kind == THtBrushKind::hbRadial) {
    QRadialGradient g(QPointF(FX, FY), Radius);
    g.setStops(stops);
    QBrush b(g);
    if (Matrix.Flags != THtMatrixFlag::mfIdentity) b.setTransform(QtMatrix(Matrix));
    return b;
  }
  // The gradient line in coordinates relative to the fill rectangle.
  QPointF start, stop;
  const TRectF& R = GradientRect;
  const TRectF& F = FillRect;
  // The gradient rectangle is turned into fractions of FillRect and then stretched onto B. With
  // FillRect from 0 to 200 and the gradient from 50 to 150, the fractions are 0.25 and 0.75; a box
  // starting at 10 and 400 wide then gets its line from 110 to 310. The size tests keep the
  // divisions away from zero.
  if ((R.Left != R.Right || R.Top != R.Bottom) && F.Width() != 0 && F.Height() != 0) {
    start = {(R.Left - F.Left) / F.Width(), (R.Top - F.Top) / F.Height()};
    stop = {(R.Right - F.Left) / F.Width(), (R.Bottom - F.Top) / F.Height()};
  } else {
    const double a = Angle < 0 ? Angle + 360 : Angle;
    start = {a <= 180 ? 0.0 : 1.0, (a > 90 && a <= 270) ? 0.0 : 1.0};
    const double rad = a * M_PI / 180;
    stop = start + QPointF(std::sin(rad), std::cos(rad));
  }
  QLinearGradient g(B.left() + start.x() * B.width(), B.top() + start.y() * B.height(),
                    B.left() + stop.x() * B.width(), B.top() + stop.y() * B.height());
  g.setStops(stops);
  return QBrush(g);
}

// ---------------------------------------------------------------------------
// Pens

THtPenFMX::THtPenFMX(uint32_t AColor, float AWidth) : THtPen(AColor, AWidth) {}

void THtPenFMX::SetStyle(THtPenStyle V) {
  THtPen::SetStyle(V);
  switch (V) {
    case THtPenStyle::hpsSolid:
      FDash = Qt::SolidLine;
      break;
    case THtPenStyle::hpsDash:
      FDash = Qt::DashLine;
      break;
    case THtPenStyle::hpsDot:
      FDash = Qt::DotLine;
      break;
    case THtPenStyle::hpsDashDot:
      FDash = Qt::DashDotLine;
      break;
    default:
      break;  // the stroke keeps its dash
  }
}

// The style is read back from FDash, and a custom dash pattern, having no named style, reports as
// hpsSolid.
THtPenStyle THtPenFMX::Style() const {
  switch (FDash) {
    case Qt::DashLine:
      return THtPenStyle::hpsDash;
    case Qt::DotLine:
      return THtPenStyle::hpsDot;
    case Qt::DashDotLine:
      return THtPenStyle::hpsDashDot;
    default:
      return THtPenStyle::hpsSolid;
  }
}

void THtPenFMX::SetDashes(const TSingleArray& ADashes) {
  THtPen::SetDashes(ADashes);
  // An empty list ends a custom pattern by going back to solid, but leaves a named style such as
  // hpsDot in force.
  FDash =
      Dashes.empty() ? (FDash == Qt::CustomDashLine ? Qt::SolidLine : FDash) : Qt::CustomDashLine;
}

void THtPenFMX::SetDashOffset(float V) {
  THtPen::SetDashOffset(V);
}

QPen THtPenFMX::Pen() const {
  QPen p(QtColor(FColor));
  p.setWidthF(FWidth);
  p.setCapStyle(Cap);
  switch (FLineJoin) {
    case THtLineJoin::ljRound:
      p.setJoinStyle(Qt::RoundJoin);
      break;
    case THtLineJoin::ljBevel:
      p.setJoinStyle(Qt::BevelJoin);
      break;
    default:
      p.setJoinStyle(Qt::MiterJoin);
      break;
  }
  if (FDash == Qt::CustomDashLine && !Dashes.empty()) {
    QList<qreal> d;
    for (float v : Dashes) d.append(std::max(v, 0.001f));  // in units of the width, as Qt counts
    // Qt expects dash and gap in pairs, so an odd list repeats its last entry: 3, 1, 2 becomes 3,
    // 1, 2, 2.
    if (d.size() % 2) d.append(d.back());
    p.setDashPattern(d);
    // Qt counts the offset in pen widths as well, so an offset of 6 on a pen 2 wide becomes 3. A
    // zero width skips the division.
    if (FWidth > 0) p.setDashOffset(FDashOffset / FWidth);
  } else {
    p.setStyle(FDash);
  }
  return p;
}

// ---------------------------------------------------------------------------
// Paths

THtPathFMX::THtPathFMX(bool AForClip) : THtCustomPath(AForClip) {
  FFillModeWindings = true;
}

// Joining relies on exact equality of the coordinates. Adding (0,0)-(5,0) and then (5,0)-(5,5)
// gives one move and two lines, so the corner gets a proper join. After a closed or newly started
// figure a move is made even when the points match.
void THtPathFMX::AddLine(float x1, float y1, float x2, float y2) {
  // A line from the current point continues the figure.
  const bool atStart = FCount > 0 &&
                       FRecs[size_t(FCount - 1)].Kind != THtPathRecKind::prCloseFigure &&
                       FRecs[size_t(FCount - 1)].Kind != THtPathRecKind::prStartFigure &&
                       LastPoint().X == x1 && LastPoint().Y == y1;
  if (!atStart) MoveTo(x1, y1);
  LineTo(x2, y2);
}

QPainterPath THtPathFMX::Path() const {
  return QtPath(*this);
}

namespace {

// An axis-aligned rectangle figure of a fill: its edges and its turning sense.
struct TFillRect {
  float L, T, R, B;
  bool Clockwise;
};

// The figures of P when every one is an axis-aligned rectangle (move, three or
// four lines back to the start, an optional close), else false.
bool RectangleFigures(const THtCustomPath& P, std::vector<TFillRect>& Rects) {
  const int32_t n = P.Count();
  Rects.clear();
  Rects.reserve(size_t(n / 5 + 1));
  int32_t i = 0;
  // Each pass consumes one figure. A single figure of another shape rejects the whole path,
  // because the caller merges either everything or nothing.
  while (i < n) {
    while (i < n && P.GetRec(i)->Kind == THtPathRecKind::prStartFigure) ++i;
    if (i == n) break;
    if (P.GetRec(i)->Kind != THtPathRecKind::prMoveTo) return false;
    TPointF q[5];
    int32_t k = 0;
    q[k++] = P.GetRec(i++)->Point;
    while (i < n && k < 5 && P.GetRec(i)->Kind == THtPathRecKind::prLineTo)
      q[k++] = P.GetRec(i++)->Point;
    // Five points are the most a rectangle can have, the fifth being the return to the start; a
    // further line means another shape.
    if (i < n && P.GetRec(i)->Kind == THtPathRecKind::prLineTo) return false;
    if (i < n && P.GetRec(i)->Kind == THtPathRecKind::prCloseFigure) ++i;
    if (k == 5 && (q[4].X != q[0].X || q[4].Y != q[0].Y)) return false;
    if (k < 4) return false;
    // Horizontal first (h v h) or vertical first (v h v).
    const bool hFirst =
        q[1].Y == q[0].Y && q[2].X == q[1].X && q[3].Y == q[2].Y && q[3].X == q[0].X;
    const bool vFirst =
        q[1].X == q[0].X && q[2].Y == q[1].Y && q[3].X == q[2].X && q[3].Y == q[0].Y;
    if (!hFirst && !vFirst) return false;
    const float l = std::min(q[0].X, q[2].X), r = std::max(q[0].X, q[2].X);
    const float t = std::min(q[0].Y, q[2].Y), b = std::max(q[0].Y, q[2].Y);
    if (!(l < r) || !(t < b)) return false;  // degenerate or not finite
    // The sign of the turn at the second corner (y downwards: positive is clockwise).
    const double cross =
        double(q[1].X - q[0].X) * (q[2].Y - q[1].Y) - double(q[1].Y - q[0].Y) * (q[2].X - q[1].X);
    Rects.push_back({l, t, r, b, cross > 0});
  }
  return !Rects.empty();
}

}  // namespace

QPainterPath QtFillPath(const THtPath& APath) {
  const THtCustomPath* cp = APath.CustomPath();
  std::vector<TFillRect> rects;
  // Two closed rectangles take at least ten records (a move, three lines and a close each), so
  // shorter paths skip the analysis. Paths that are not all rectangles are converted as they
  // stand.
  if (!cp || cp->Count() < 10 || !RectangleFigures(*cp, rects)) return QtPath(APath);
  // Rectangles of one band that touch, turning the same way, become one: the
  // winding number stays the same everywhere but on the shared edges, so the
  // filled area is the same for either fill rule, with far fewer edges for the
  // rasteriser (a QR code's dark modules, a barcode's bars).
  std::sort(rects.begin(), rects.end(), [](const TFillRect& A, const TFillRect& B) {
    if (A.T != B.T) return A.T < B.T;
    if (A.B != B.B) return A.B < B.B;
    if (A.Clockwise != B.Clockwise) return A.Clockwise < B.Clockwise;
    return A.L < B.L;
  });
  QPainterPath p;
  p.setFillRule(APath.FillModeWinding() ? Qt::WindingFill : Qt::OddEvenFill);
  const auto add = [&p](const TFillRect& R) {
    p.moveTo(R.L, R.T);
    // The corners are emitted in the original turning sense. Under the winding rule, overlapping
    // rectangles of opposite sense cancel out, and that must survive the rebuild.
    if (R.Clockwise) {
      p.lineTo(R.R, R.T);
      p.lineTo(R.R, R.B);
      p.lineTo(R.L, R.B);
    } else {
      p.lineTo(R.L, R.B);
      p.lineTo(R.R, R.B);
      p.lineTo(R.R, R.T);
    }
    p.closeSubpath();
  };
  // The sort has put candidates for merging next to each other, so comparing with the current run
  // is enough. Bars 0-10, 10-20 and 30-40 of equal top and bottom become 0-20 and 30-40.
  // Overlapping or duplicate rectangles stay separate, since joining them would change the winding
  // number. The last run is added after the loop.
  TFillRect run = rects[0];
  for (size_t i = 1; i < rects.size(); ++i) {
    const TFillRect& r = rects[i];
    if (r.T == run.T && r.B == run.B && r.Clockwise == run.Clockwise && r.L == run.R) {
      run.R = r.R;
      continue;
    }
    add(run);
    run = r;
  }
  add(run);
  return p;
}

QPainterPath QtPath(const THtPath& APath) {
  QPainterPath p;
  p.setFillRule(APath.FillModeWinding() ? Qt::WindingFill : Qt::OddEvenFill);
  const THtCustomPath* cp = APath.CustomPath();
  if (!cp) return p;
  // While this is set, the next line point begins a subpath instead of being connected to the
  // previous figure.
  bool newFigure = true;
  auto lineTo = [&](const QPointF& q) {
    if (newFigure || p.elementCount() == 0)
      p.moveTo(q);
    else
      p.lineTo(q);
    newFigure = false;
  };
  for (int32_t i = 0; i < cp->Count(); ++i) {
    const THtPathRec& r = *cp->GetRec(i);
    switch (r.Kind) {
      case THtPathRecKind::prMoveTo:
        p.moveTo(r.Point.X, r.Point.Y);
        newFigure = false;
        break;
      case THtPathRecKind::prLineTo:
        lineTo({r.Point.X, r.Point.Y});
        break;
      case THtPathRecKind::prCurveTo:
        if (p.elementCount() == 0) p.moveTo(0, 0);
        // Control points come in threes; an incomplete group at the end is ignored. The quadratic
        // case below does the same with pairs.
        for (size_t g = 0; g + 3 <= r.Points.size(); g += 3)
          p.cubicTo(r.Points[g].X, r.Points[g].Y, r.Points[g + 1].X, r.Points[g + 1].Y,
                    r.Points[g + 2].X, r.Points[g + 2].Y);
        newFigure = false;
        break;
      case THtPathRecKind::prQCurveto:
        if (p.elementCount() == 0) p.moveTo(0, 0);
        for (size_t g = 0; g + 2 <= r.Points.size(); g += 2)
          p.quadTo(r.Points[g].X, r.Points[g].Y, r.Points[g + 1].X, r.Points[g + 1].Y);
        newFigure = false;
        break;
      case THtPathRecKind::prPolyline:
        for (const TPointF& q : r.Points) lineTo({q.X, q.Y});
        break;
      case THtPathRecKind::prArc: {
        // Angles clockwise on screen; Qt counts them counter-clockwise.
        const QRectF box(r.Points[0].X, r.Points[0].Y, r.Points[1].X, r.Points[1].Y);
        // Points[0] is the corner of the box, Points[1] its size, and Points[2] the start and
        // sweep angles. Without this move arcTo would draw a line from the old position to the
        // arc, which is wanted only inside a running figure. A start of 0 with a sweep of 90
        // reaches Qt as 0 and -90, running from three to six o'clock.
        if (newFigure || p.elementCount() == 0) p.arcMoveTo(box, -r.Points[2].X);
        p.arcTo(box, -r.Points[2].X, -r.Points[2].Y);
        newFigure = false;
        break;
      }
      case THtPathRecKind::prEllipse:
        p.addEllipse(QRectF(r.Points[0].X, r.Points[0].Y, r.Points[1].X, r.Points[1].Y));
        newFigure = true;
        break;
      case THtPathRecKind::prStartFigure:
        newFigure = true;
        break;
      case THtPathRecKind::prCloseFigure:
        p.closeSubpath();
        newFigure = true;
        break;
    }
  }
  return p;
}

// ---------------------------------------------------------------------------
// Images

namespace {

// The frames of a GIF as our codec composes them, with their delays (hundredths
// of a second) and repeat count (0 = forever); false when no frame can be had.
bool DecodeGIFFrames(const std::string& Bytes, std::vector<QImage>& Frames,
                     std::vector<int32_t>& Delays, int32_t& LoopCount) {
  try {
    THtGifImage gif;
    gif.LoadFromBytes(Bytes);
    if (gif.Empty()) return false;
    // The repeats the file asks for (0: forever, as for a file without a looping
    // extension); the codec counts plays.
    LoopCount = std::max(gif.LoopCount() - 1, 0);
    TFMXGIFBitmap surface;
    // Frames and delays are appended in step, so one index serves both lists. The cap bounds the
    // memory a file with a huge frame count can take.
    for (int32_t i = 0; i < gif.FrameCount() && i < 10000; ++i) {
      gif.SetFrameIndex(i);
      const TGifBitmap* composed = gif.Bitmap();
      if (!composed) break;
      surface.Assign(*composed);
      if (!surface.Image()) break;
      Frames.push_back(surface.Image()->convertToFormat(QImage::Format_ARGB32_Premultiplied));
      Delays.push_back(gif.Frame(i).Delay());
    }
  } catch (const Exception&) {
    // A damaged file shows the frames read before the damage.
  }
  return !Frames.empty();
}

}  // namespace

void THtImageFMX::Decode(const std::string& Bytes) {
  FFrames.clear();
  FDelays.clear();
  FBitmap = QImage();
  // The array refers to Bytes without copying, which works because all reading is finished before
  // this method returns.
  QByteArray data = QByteArray::fromRawData(Bytes.data(), qsizetype(Bytes.size()));
  QBuffer buf(&data);
  buf.open(QIODevice::ReadOnly);
  QImageReader reader(&buf);
  // Sizes come from outside: at most 2^28 pixels.
  const QSize sz = reader.size();
  // The size is tested before any pixels are decoded, and in 64 bits so that the product cannot
  // overflow. The limit equals 16384 x 16384.
  if (sz.isValid() && int64_t(sz.width()) * sz.height() > (int64_t(1) << 28)) return;
  if (Format == ifGIF) {
    if (!DecodeGIFFrames(Bytes, FFrames, FDelays, FLoopCount)) return;
    FBitmap = FFrames[0];
    Animated = FFrames.size() > 1;
  } else {
    QImage img;
    if (!reader.read(&img)) return;
    FBitmap = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }
  // The bitmap now shows frame 0, so the play position, shown frame and loop count must start from
  // there too.
  FFrameTime = FFrameIndex = FShownFrame = FLoops = 0;
  Loaded = true;
  Width = FBitmap.width();
  Height = FBitmap.height();
}

void THtImageFMX::SetData(const TBytes& ABytes, bool Delayed) {
  THtImage::SetData(ABytes, Delayed);
  if (ABytes.empty()) return;
  // An SVG counts as loaded without a bitmap, as nothing is rasterised here.
  if (Format == ifSVG) {
    Loaded = true;
    return;
  }
  if (Delayed) {
    FDecodePending = true;
    return;
  }
  Decode(std::string(ABytes.begin(), ABytes.end()));
}

bool THtImageFMX::IsLoaded() {
  if (FDecodePending) {
    // The flag is cleared before decoding, so data that fails to decode is not tried again on
    // every call.
    FDecodePending = false;
    if (const std::string* s = GetStream()) Decode(*s);
  }
  return Loaded;
}

void THtImageFMX::LoadFromString(StringView s) {
  if (s.size() > 3 && (s.substr(0, 4) == u"<svg" || s.substr(0, 2) == u"<?")) {
    THtImage::LoadFromString(s);
    return;
  }
  // The bytes of the UTF-16 code units.
  TBytes b;
  b.reserve(s.size() * 2);
  // The string serves as a carrier of binary data, low byte first: the unit 0x4947 yields 0x47,
  // 0x49, the "GI" a GIF file begins with.
  for (char16_t c : s) {
    b.push_back(uint8_t(c & 0xFF));
    b.push_back(uint8_t(c >> 8));
  }
  THtImage::SetData(b, false);
  Decode(std::string(b.begin(), b.end()));
}

// Step is in milliseconds and the delays in hundredths of a second, hence the factor 10. With a
// delay of 5 and steps of 20, the third call reaches 60 >= 50 and advances. The excess is dropped,
// and one call moves at most one frame. True means the index changed; the picture itself follows
// in SyncFrame.
bool THtImageFMX::NextFrame(int32_t Step) {
  if (FFrames.size() < 2) return false;
  if (FLoopCount > 0 && FLoops >= FLoopCount) return false;
  FFrameTime += Step;
  if (FFrameTime < 10 * FDelays[size_t(FFrameIndex)]) return false;
  FFrameTime = 0;
  if (++FFrameIndex >= int32_t(FFrames.size())) {
    FFrameIndex = 0;
    ++FLoops;
  }
  return true;
}

void THtImageFMX::SyncFrame() {
  // The index can advance several times between two paints; only the frame current at this moment
  // is taken. The assignment shares the pixels instead of copying them.
  if (FFrameIndex != FShownFrame && size_t(FFrameIndex) < FFrames.size()) {
    FBitmap = FFrames[size_t(FFrameIndex)];
    FShownFrame = FFrameIndex;
  }
}

// ---------------------------------------------------------------------------
// Bitmaps

THtBitmapFMX::THtBitmapFMX(int32_t AWidth, int32_t AHeight, bool DIB)
    : THtBitmap(AWidth, AHeight, DIB) {
  SetSize(AWidth, AHeight);
}

// Negative sizes become 0, and a size beyond the pixel limit gives an empty bitmap. An unchanged
// size keeps the present pixels; any other discards them and starts out transparent, which needs
// the fill because a new QImage is uninitialised.
void THtBitmapFMX::SetSize(int32_t NewWidth, int32_t NewHeight) {
  NewWidth = std::max(NewWidth, 0);
  NewHeight = std::max(NewHeight, 0);
  if (int64_t(NewWidth) * NewHeight > (int64_t(1) << 28)) NewWidth = NewHeight = 0;
  if (Bitmap.width() == NewWidth && Bitmap.height() == NewHeight && !Bitmap.isNull()) return;
  Bitmap = QImage(NewWidth, NewHeight, QImage::Format_ARGB32_Premultiplied);
  Bitmap.fill(Qt::transparent);
}

bool THtBitmapFMX::ReadPixels(THtBitmapData& Res) const {
  if (Bitmap.isNull()) return false;
  // ARGB32 lies in memory as blue, green, red, alpha: the buffer's own order.
  const QImage straight = Bitmap.convertToFormat(QImage::Format_ARGB32);
  if (straight.isNull()) return false;
  const int32_t w = straight.width(), h = straight.height();
  Res = THtBitmapData(w, h, 32);
  const size_t row = size_t(w) * 4;
  // Rows are copied one at a time because the two buffers need not pad their lines alike.
  for (int32_t y = 0; y < h; ++y) std::memcpy(Res.GetScanLine(y), straight.constScanLine(y), row);
  return true;
}

void THtBitmapFMX::FillRect(const TRect& R, uint32_t Color) {
  if (Bitmap.isNull()) return;
  // Filling the whole bitmap overwrites its pixels, alpha included, whereas a part is painted over
  // what is there.
  if (R == TRect{0, 0, Width(), Height()}) {
    Bitmap.fill(QtColor(Color));
    return;
  }
  QPainter p(&Bitmap);
  p.fillRect(QRect(R.Left, R.Top, R.Width(), R.Height()), QtColor(Color));
}

void THtBitmapFMX::DrawOnCanvas(void* Canvas, const TRectF& R, uint8_t Alpha, bool) {
  // The cast is unchecked: the pointer must be a QPainter or null.
  auto* p = static_cast<QPainter*>(Canvas);
  if (!p) return;
  p->save();
  // setOpacity replaces the painter's opacity rather than multiplying it, and the surrounding save
  // and restore keep it from affecting later drawing. An Alpha of 128 gives about 0.5.
  p->setOpacity(Alpha / 255.0);
  p->drawImage(QRectF(R.Left, R.Top, R.Width(), R.Height()), Bitmap);
  p->restore();
}

}  // namespace ht
