#include "platform/qt/qt_canvas.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainterPathStroker>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <vector>

#include "canvas/box_blur.h"
#include "canvas/meta_list.h"
#include "core/base/math.h"
#include "core/system/font_manager.h"
#include "platform/qt/qt_layout_services.h"
#include "platform/qt/qt_strings.h"

namespace ht {

namespace {

QRectF QR(const TRectF& R) {
  return QRectF(R.Left, R.Top, R.Width(), R.Height());
}
QRect QR(const TRect& R) {
  return QRect(R.Left, R.Top, R.Width(), R.Height());
}
THtPenFMX* PenOf(THtPen* P) {
  return dynamic_cast<THtPenFMX*>(P);
}
QPen QtPen(THtPen* P) {
  if (auto* p = PenOf(P)) return p->Pen();
  QPen q(QtColor(P->Color()));
  q.setWidthF(P->Width());
  return q;
}
QBrush QtBrush(THtBrush* B, const QRectF& Bounds) {
  if (auto* b = dynamic_cast<THtBrushFMX*>(B)) return b->Brush(Bounds);
  return QBrush(QtColor(B->Color()));
}

// Resolves a negative length (the rest of s) and checks the range; false when
// there is nothing to draw or measure.
bool ResolveRange(StringView s, int32_t AFirstChar, int32_t& ALength) {
  if (AFirstChar < 1 || size_t(AFirstChar) > s.size() + 1) return false;
  if (ALength < 0) ALength = int32_t(s.size()) - AFirstChar + 1;
  if (ALength <= 0) return false;
  if (size_t(AFirstChar - 1) + size_t(ALength) > s.size())
    ALength = int32_t(s.size()) - AFirstChar + 1;
  return ALength > 0;
}

// Qt's rasteriser takes a path in bands, each band over the whole outline, so a
// path of many separate shapes (the bars of a barcode) costs about their count
// squared. Its shapes are filled two at a time instead where no dot is
// touched by two groups: the group's dots are those within its box on the
// device (the rasteriser marks none outside the outline's extent), so the
// same dots come out, and a brush given for the whole path paints each group
// as it painted the path. False (nothing drawn) where the groups' boxes meet.
bool FillInGroups(QPainter& P, const QPainterPath& Path, const QBrush& Brush) {
  constexpr int kShapesPerGroup = 2;
  const int n = Path.elementCount();
  // (A few shapes: the path as it is.)
  constexpr int kFewShapes = 16;
  int shapes = 0;
  for (int i = 0; i < n; ++i) shapes += Path.elementAt(i).isMoveTo() ? 1 : 0;
  if (shapes < kFewShapes) return false;
  std::vector<QPainterPath> groups;
  std::vector<QRect> boxes;
  const QTransform& t = P.combinedTransform();
  int inGroup = 0;
  for (int i = 0; i < n; ++i) {
    const QPainterPath::Element e = Path.elementAt(i);
    if (e.isMoveTo()) {
      if (inGroup++ % kShapesPerGroup == 0) {
        groups.emplace_back();
        groups.back().setFillRule(Path.fillRule());
      }
      groups.back().moveTo(e.x, e.y);
    } else if (groups.empty()) {
      return false;
    } else if (e.isLineTo()) {
      groups.back().lineTo(e.x, e.y);
    } else if (e.isCurveTo() && i + 2 < n) {
      const QPainterPath::Element c = Path.elementAt(i + 1), d = Path.elementAt(i + 2);
      groups.back().cubicTo(e.x, e.y, c.x, c.y, d.x, d.y);
      i += 2;
    } else {
      return false;
    }
  }
  for (const QPainterPath& g : groups) {
    const QRectF r = t.mapRect(g.controlPointRect());
    // (Within reach of whole numbers; beyond, the path as it is.)
    constexpr qreal kFar = 1e8;
    if (!(std::abs(r.left()) < kFar && std::abs(r.right()) < kFar && std::abs(r.top()) < kFar &&
          std::abs(r.bottom()) < kFar))
      return false;
    // The dots from the first the box reaches to the last, each way.
    boxes.emplace_back(QPoint(int(std::floor(r.left())), int(std::floor(r.top()))),
                       QPoint(int(std::ceil(r.right())) - 1, int(std::ceil(r.bottom())) - 1));
  }
  // Any two boxes meeting, found left to right.
  std::vector<size_t> order(boxes.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](size_t A, size_t B) { return boxes[A].left() < boxes[B].left(); });
  for (size_t i = 0; i < order.size(); ++i)
    for (size_t j = i + 1; j < order.size() && boxes[order[j]].left() <= boxes[order[i]].right();
         ++j)
      if (boxes[order[i]].intersects(boxes[order[j]])) return false;
  for (const QPainterPath& g : groups) P.fillPath(g, Brush);
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// The descriptor

std::unique_ptr<THtCanvas> THtCanvasFMXClass::CreateCanvas() const {
  return std::make_unique<THtCanvasFMX>(this);
}
std::unique_ptr<THtBrush> THtCanvasFMXClass::CreateBrush(uint32_t AColor) const {
  return std::make_unique<THtBrushFMX>(AColor);
}
std::unique_ptr<THtPen> THtCanvasFMXClass::CreatePen(uint32_t AColor, float AWidth) const {
  return std::make_unique<THtPenFMX>(AColor, AWidth);
}
std::unique_ptr<THtFont> THtCanvasFMXClass::CreateFont(THtFontCollection* AOwner,
                                                       StringView AFamily, float AHeight,
                                                       THtFontStyles AStyle) const {
  return std::make_unique<THtFontFMX>(AOwner, AFamily, AHeight, AStyle);
}
std::unique_ptr<THtImage> THtCanvasFMXClass::CreateImage() const {
  return std::make_unique<THtImageFMX>();
}
std::unique_ptr<THtPath> THtCanvasFMXClass::CreatePath(bool AForClip) const {
  return std::make_unique<THtPathFMX>(AForClip);
}
std::unique_ptr<THtBitmap> THtCanvasFMXClass::CreateBitmap(int32_t AWidth, int32_t AHeight,
                                                           bool DIB) const {
  return std::make_unique<THtBitmapFMX>(AWidth, AHeight, DIB);
}
THtFontCollection* THtCanvasFMXClass::SharedFontCollection() const {
  static std::unique_ptr<THtFMXFontCollection> shared =
      std::make_unique<THtFMXFontCollection>(this, true);
  return shared.get();
}
std::unique_ptr<THtFontCollection> THtCanvasFMXClass::CreateFontCollection() const {
  return std::make_unique<THtFMXFontCollection>(this, false);
}
THtCanvasFlags THtCanvasFMXClass::GetFlags() const {
  THtCanvasFlags f;
  f.include(THtCanvasFlag::hcfCacheTextWidth);
  f.include(THtCanvasFlag::hcfSupportsSimpleLayouts);
  return f;
}
void THtCanvasFMXClass::GetFonts(std::vector<String>& List) const {
  GetFontNames(List);
}

bool THtCanvasFMXClass::HasFont(StringView FontName) const {
  if (THtCanvasClass::HasFont(FontName)) return true;
  if (!THtFontManager::InstalledFamily(FontName).empty()) return true;
  const String lower = UnicodeLower(FontName);
  const String family = WithoutStyleSuffixes(lower);
  return family != lower && !THtFontManager::InstalledFamily(family).empty();
}

float THtCanvasFMXClass::MeasureString(StringView s, THtFont* Font, const THtTextStyle& TextStyle,
                                       float, int32_t AFirstChar, int32_t ALength) const {
  auto* f = dynamic_cast<THtFontFMX*>(Font);
  if (!f || !ResolveRange(s, AFirstChar, ALength)) return 0;
  const float spacing = float(ALength) * TextStyle.LetterSpacing;
  const auto width = [f](StringView Text) { return f->MeasureWidth(Text); };
  const float kerning = f->KerningAfter(s, AFirstChar, ALength, width);
  float w = 0;
  if (f->GetWidth(s, AFirstChar, ALength, w)) return w + kerning + spacing;
  w = width(s.substr(size_t(AFirstChar - 1), size_t(ALength)));
  f->AddWidth(s, AFirstChar, ALength, w);
  return w + kerning + spacing;
}

bool THtCanvasFMXClass::PointInPath(float X, float Y, THtPath* Path) const {
  return Path && QtPath(*Path).contains(QPointF(X, Y));
}

bool THtCanvasFMXClass::PointOnPath(float X, float Y, THtPath* Path, float w) const {
  if (!Path) return false;
  const QPainterPath p = QtPath(*Path);
  QPainterPathStroker st;
  st.setWidth(std::max(w, 0.01f));
  return st.createStroke(p).contains(QPointF(X, Y));
}

const THtCanvasFMXClass& CanvasFMXClass() {
  static const THtCanvasFMXClass c;
  return c;
}

// Start-up: the Qt canvas is the canvas class of the program.
static const bool kQtCanvasInstalled = (InstallQtCanvas(), true);

// ---------------------------------------------------------------------------
// Scenes, state and transforms

THtCanvasFMX::THtCanvasFMX(const THtCanvasClass* AClass) : THtCanvas(AClass) {}

THtCanvasFMX::~THtCanvasFMX() {
  if (FPainter) EndScene();
}

QImage* THtCanvasFMX::SceneImage() const {
  return Scene.Bitmap ? &static_cast<THtBitmapFMX*>(Scene.Bitmap)->Bitmap : nullptr;
}

void THtCanvasFMX::BeginScene(const THtCanvasScene& AScene) {
  if (FPainter) EndScene();
  THtCanvas::BeginScene(AScene);
  FViewPort = Scene.ViewPort;
  FSceneScale = Scene.Scale;
  StateStack.clear();
  FClipPath = false;
  QImage* image = SceneImage();
  QTransform M;
  if (image) {
    M = QTransform::fromScale(ScreenScale, ScreenScale);
  } else {
    FPainter = static_cast<QPainter*>(Scene.Canvas);
    if (!FPainter || !FPainter->isActive())
      throw Exception(u"The scene has neither an active painter nor a bitmap");
    FPainter->save();
    Scene.UpdateRects->clear();
    M = FPainter->transform();
    if (M.m11() == 0) M = QTransform::fromScale(ScreenScale, ScreenScale);
  }
  InitialMatrix = HtMatrix(M);
  bool clearFirst = true;
  // Scrolling moves the picture by whole device pixels.
  int32_t dx = -int32_t(RoundHalfEven(double(Scene.ScrollX) * ScreenScale));
  int32_t dy = -int32_t(RoundHalfEven(double(Scene.ScrollY) * ScreenScale));
  if (image && (dx != 0 || dy != 0)) {
    if (!FBackBuffer) {
      FBackBuffer = std::make_unique<QImage>(image->size(), image->format());
      dx = dy = 0;
      Scene.UpdateRects->clear();
      clearFirst = false;
    } else if (FBackBuffer->size() != image->size()) {
      *FBackBuffer = QImage(image->size(), image->format());
      dx = dy = 0;
      Scene.UpdateRects->clear();
    }
    if (dx != 0 || dy != 0) {
      FBackBuffer->fill(Qt::transparent);
      {
        QPainter p(FBackBuffer.get());
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPoint(dx, dy), *image);
      }
      std::swap(*image, *FBackBuffer);
      clearFirst = false;
    }
    Scene.AddScrollUpdateRects(dx, dy, FViewPort.Width(), FViewPort.Height(), 0, nullptr, nullptr);
  } else {
    FBackBuffer.reset();
  }
  if (image) {
    FOwnPainter = std::make_unique<QPainter>(image);
    FPainter = FOwnPainter.get();
  }
  // The clip: the update rectangles, or the clip rectangle, in device pixels.
  QRegion region;
  if (!Scene.UpdateRects->empty()) {
    for (const TRect& r : *Scene.UpdateRects)
      region += QtMatrix(InitialMatrix).mapRect(QRectF(QR(r))).toAlignedRect();
  } else {
    region = QtMatrix(InitialMatrix).mapRect(QRectF(QR(Scene.ClipRect))).toAlignedRect();
  }
  FPainter->setTransform(QTransform());
  FPainter->setClipRegion(region);
  if (image && clearFirst) {
    FPainter->setCompositionMode(QPainter::CompositionMode_Source);
    FPainter->fillRect(image->rect(), Qt::transparent);
    FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
  }
  FPainter->setTransform(M);
  FPainter->setRenderHint(QPainter::Antialiasing, true);
  FPainter->setRenderHint(QPainter::SmoothPixmapTransform, true);
  FPainter->setRenderHint(QPainter::TextAntialiasing, true);
  // The view port's corner and the scale; the document moves its tree by the
  // scene's offsets itself (THtDocument::DrawTree), as on every other surface.
  TranslateTransform(float(FViewPort.Left), float(FViewPort.Top));
  if (Scene.Scale != 1) ScaleTransform(Scene.Scale, Scene.Scale);
  FClipRect = Scene.ClipRect;
}

void THtCanvasFMX::EndScene() {
  if (FPainter) {
    // Undo what the scene left on a caller's painter.
    for (auto it = StateStack.rbegin(); it != StateStack.rend(); ++it)
      if (it->Saved) FPainter->restore();
    StateStack.clear();
    if (FOwnPainter) {
      FOwnPainter->end();
      FOwnPainter.reset();
    } else {
      FPainter->restore();
    }
    FPainter = nullptr;
  }
  THtCanvas::EndScene();
  Scene.Scale = FSceneScale;
}

void THtCanvasFMX::SaveState() {
  StateStack.push_back({false, FPainter ? FPainter->transform() : QTransform()});
  THtCanvas::SaveState();
}

void THtCanvasFMX::RestoreState() {
  if (StateStack.empty()) throw Exception(u"Restore from empty FMX state stack");
  const TFMXSaveState st = StateStack.back();
  StateStack.pop_back();
  if (FPainter) {
    if (st.Saved) FPainter->restore();
    FPainter->setTransform(st.CM);
  }
  FClipPath = false;
  THtCanvas::RestoreState();
}

void THtCanvasFMX::IntersectClip(const TRectF& R) {
  if (!FPainter) return;
  if (!StateStack.empty() && !StateStack.back().Saved) {
    FPainter->save();
    StateStack.back().Saved = true;
  }
  FPainter->setClipRect(QR(R), Qt::IntersectClip);
}

void THtCanvasFMX::IntersectClip(THtPath* ClipPath) {
  if (!FPainter || !ClipPath) return;
  if (!StateStack.empty() && !StateStack.back().Saved) {
    FPainter->save();
    StateStack.back().Saved = true;
  }
  FPainter->setClipPath(QtPath(*ClipPath), Qt::IntersectClip);
  FClipPath = true;
}

void THtCanvasFMX::SetSmoothingMode(bool Smooth) {
  if (FPainter) FPainter->setRenderHint(QPainter::Antialiasing, Smooth);
}

void THtCanvasFMX::SetCompositingMode(bool ModeOver) {
  if (FPainter)
    FPainter->setCompositionMode(ModeOver ? QPainter::CompositionMode_SourceOver
                                          : QPainter::CompositionMode_Source);
}

void THtCanvasFMX::MatrixTransform(const THtMatrixData& M, bool Add) {
  THtCanvas::MatrixTransform(M, Add);
  if (!FPainter) return;
  if (Add) {
    FPainter->setTransform(QtMatrix(M) * FPainter->transform());
  } else {
    THtMatrixData m = InitialMatrix;
    m.Multiply(FCurrentMatrix);
    FPainter->setTransform(QtMatrix(m));
  }
}

void THtCanvasFMX::Clear(uint32_t AColor) {
  if (!FPainter) return;
  QImage* image = SceneImage();
  if (image && AColor == 0) return;
  if (image || (AColor >> 24) == 0xFF) {
    // Replaces the pixels inside the clip.
    FPainter->save();
    FPainter->setTransform(QTransform());
    FPainter->setCompositionMode(QPainter::CompositionMode_Source);
    const QRect all = image
                          ? image->rect()
                          : QRect(0, 0, FPainter->device()->width(), FPainter->device()->height());
    FPainter->fillRect(all, QtColor(AColor));
    FPainter->restore();
    return;
  }
  // A translucent colour over a window blends over the parts to repaint.
  THtMatrixData inv = FCurrentMatrix;
  inv.Inverse();
  auto fill = [&](const TRect& r) {
    FPainter->fillRect(QR(inv.TransformRect(RectToRectF(r))), QtColor(AColor));
  };
  if (!Scene.UpdateRects->empty())
    for (const TRect& r : *Scene.UpdateRects) fill(r);
  else
    fill(Scene.ClipRect);
}

// ---------------------------------------------------------------------------
// Drawing

void THtCanvasFMX::DrawPath(THtPen* Pen, THtPath* Path) {
  if (FPainter && Pen && Path) FPainter->strokePath(QtPath(*Path), QtPen(Pen));
}

void THtCanvasFMX::FillPath(THtBrush* Brush, THtPath* Path) {
  if (!FPainter || !Brush || !Path) return;
  const QPainterPath p = QtFillPath(*Path);
  const QBrush brush = QtBrush(Brush, p.boundingRect());
  if (!FillInGroups(*FPainter, p, brush)) FPainter->fillPath(p, brush);
}

void THtCanvasFMX::DrawLine(THtPen* Pen, float x1, float y1, float x2, float y2) {
  if (!FPainter || !Pen) return;
  FPainter->setPen(QtPen(Pen));
  FPainter->drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

void THtCanvasFMX::DrawArc(THtPen* Pen, float X, float Y, float w, float h, float StartAngle,
                           float SweepAngle) {
  if (!FPainter || !Pen) return;
  QPainterPath p;
  const QRectF box(X, Y, w, h);
  p.arcMoveTo(box, -StartAngle);
  p.arcTo(box, -StartAngle, -SweepAngle);
  FPainter->strokePath(p, QtPen(Pen));
}

void THtCanvasFMX::FillEllipse(THtBrush* Brush, float X, float Y, float w, float h) {
  if (!FPainter || !Brush) return;
  const QRectF r(X, Y, w, h);
  FPainter->setPen(Qt::NoPen);
  FPainter->setBrush(QtBrush(Brush, r));
  FPainter->drawEllipse(r);
  FPainter->setBrush(Qt::NoBrush);
}

void THtCanvasFMX::DrawEllipse(THtPen* Pen, float X, float Y, float w, float h) {
  if (!FPainter || !Pen) return;
  FPainter->setPen(QtPen(Pen));
  FPainter->setBrush(Qt::NoBrush);
  FPainter->drawEllipse(QRectF(X, Y, w, h));
}

void THtCanvasFMX::FillRectangle(THtBrush* Brush, float X, float Y, float w, float h) {
  if (!FPainter || !Brush) return;
  const QRectF r(X, Y, w, h);
  FPainter->fillRect(r, QtBrush(Brush, r));
}

void THtCanvasFMX::DrawRectangle(THtPen* Pen, float X, float Y, float w, float h) {
  if (!FPainter || !Pen) return;
  // Flat caps and mitred joins stay on the pen.
  Pen->SetLineJoin(THtLineJoin::ljMiter);
  if (auto* p = PenOf(Pen)) p->Cap = Qt::FlatCap;
  const float pw = Pen->Width();
  FPainter->setPen(QtPen(Pen));
  FPainter->setBrush(Qt::NoBrush);
  FPainter->drawRect(QRectF(X + pw / 2, Y + pw / 2, w - pw, h - pw));
}

void THtCanvasFMX::RoundRect(THtPen* Pen, const TRectF& R, float RadiusX, float RadiusY) {
  if (!FPainter || !Pen) return;
  const float pw = Pen->Width();
  const float rx = std::min(RadiusX, R.Width() / 2), ry = std::min(RadiusY, R.Height() / 2);
  FPainter->setPen(QtPen(Pen));
  FPainter->setBrush(Qt::NoBrush);
  FPainter->drawRoundedRect(
      QRectF(R.Left + pw / 2, R.Top + pw / 2, R.Width() - pw, R.Height() - pw), rx, ry);
}

void THtCanvasFMX::DrawBitmap(THtBitmap* B, const TRectF& DestR, const TRect& SrcR, float Opacity) {
  auto* b = dynamic_cast<THtBitmapFMX*>(B);
  if (!FPainter || !b) return;
  const bool highSpeed = std::fabs(DestR.Width() * FPainter->transform().m11() - b->Width()) <= 1;
  FPainter->save();
  FPainter->setOpacity(Opacity);
  FPainter->setRenderHint(QPainter::SmoothPixmapTransform, !highSpeed);
  FPainter->drawImage(QR(DestR), b->Bitmap, QRectF(QR(SrcR)));
  FPainter->restore();
}

void THtCanvasFMX::DrawImage(THtImage* Image, const TRectF& R, float Opacity) {
  if (!FPainter || !Image) return;
  if (Image->IsMeta) {
    if (!Image->Meta()) return;
    SaveState();
    try {
      IntersectClip(R);
      TranslateTransform(R.Left, R.Top);
      if (Image->Width != 0 && R.Width() != float(Image->Width)) {
        const float s = R.Width() / float(Image->Width);
        ScaleTransform(s, s);
      }
      Image->Meta()->Play(*this, Opacity);
    } catch (...) {
      RestoreState();
      throw;
    }
    RestoreState();
    return;
  }
  auto* img = dynamic_cast<THtImageFMX*>(Image);
  if (!img || !img->IsLoaded()) return;
  img->SyncFrame();
  const QImage& bmp = img->Bitmap();
  if (bmp.isNull()) return;
  // The clip, a path included, limits what is painted.
  const THtMatrixData& m = FCurrentMatrix;
  const bool highSpeed =
      std::fabs(R.Width() * (std::fabs(m.m11()) + std::fabs(m.m12())) - float(Image->Width)) <= 2;
  FPainter->save();
  FPainter->setOpacity(Opacity);
  FPainter->setRenderHint(QPainter::SmoothPixmapTransform, !highSpeed);
  FPainter->drawImage(QR(R), bmp);
  FPainter->restore();
}

void THtCanvasFMX::DrawTiledImage(THtImage* Image, float TileWidth, float TileHeight,
                                  const TRectF& R, const TPointF& Origin, bool RepeatX,
                                  bool RepeatY, float Opacity, float Radius) {
  if (!FPainter || !Image) return;
  if (Image->IsMeta) {
    SaveState();
    try {
      IntersectClip(R);
      THtCanvas::DrawTiledImage(Image, TileWidth, TileHeight, R, Origin, RepeatX, RepeatY, Opacity,
                                Radius);
    } catch (...) {
      RestoreState();
      throw;
    }
    RestoreState();
    return;
  }
  auto* img = dynamic_cast<THtImageFMX*>(Image);
  if (!img || !img->IsLoaded()) return;
  img->SyncFrame();
  if (img->Bitmap().isNull()) return;
  // The bitmap tiles at its own size from R's top-left moved back by Origin.
  QBrush brush(img->Bitmap());
  brush.setTransform(QTransform::fromTranslate(R.Left - Origin.X, R.Top - Origin.Y));
  FPainter->save();
  FPainter->setOpacity(Opacity);
  FPainter->setPen(Qt::NoPen);
  FPainter->setBrush(brush);
  if (Radius > 0)
    FPainter->drawRoundedRect(QR(R), Radius, Radius);
  else
    FPainter->drawRect(QR(R));
  FPainter->restore();
}

void THtCanvasFMX::BlurRect(const TRectF& R, THtPath*, float BlurRadius) {
  QImage* image = SceneImage();
  if (!FPainter || !image) return;
  const TRectF d = InitialMatrix.TransformRect(FCurrentMatrix.TransformRect(R));
  const TRect dr = RectFRound(d);
  // The painter draws straight into the image's pixels; blur them in place.
  BoxBlur(image->bits(), image->width(), image->height(), int32_t(image->bytesPerLine()), dr,
          int32_t(RoundHalfEven(BlurRadius)));
}

// ---------------------------------------------------------------------------
// Text

namespace {

// How far apart Qt sets the glyphs of Font for an absolute letter spacing of one pixel on the
// painter's device of Dpi: Qt scales that spacing to the device itself, by a ratio it rounds
// its own way (a whole 3 at 300 dpi, where word spacing gets 3.125), so it is measured, once a
// resolution.
qreal LetterSpacingScale(const QFont& Font, int Dpi) {
  thread_local std::unordered_map<int, qreal> scales;
  if (auto it = scales.find(Dpi); it != scales.end()) return it->second;
  QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
  device.setDotsPerMeterX(int(std::lround(Dpi / 0.0254)));
  device.setDotsPerMeterY(int(std::lround(Dpi / 0.0254)));
  const auto width = [&](qreal Spacing) {
    QFont f(Font);
    f.setLetterSpacing(QFont::AbsoluteSpacing, Spacing);
    QTextLayout layout(QStringLiteral("xxxx"), f, &device);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    return line.isValid() ? line.naturalTextWidth() : 0.0;
  };
  constexpr qreal kProbe = 16;
  const qreal scale = (width(kProbe) - width(0)) / (4 * kProbe);
  return scales[Dpi] = scale > 0 ? scale : Dpi / 96.0;
}

}  // namespace

THtCanvasFMX::TTextFont& THtCanvasFMX::TextFont(const THtFontFMX& F, float LetterSpacing,
                                                float WordSpacing) {
  const int dpi = FPainter && FPainter->device() ? FPainter->device()->logicalDpiY() : 96;
  // Bounded too: fonts of private collections come and go.
  if (FTextFonts.size() >= 512 && !FTextFonts.contains(&F)) {
    FTextFonts.clear();
    FShapedCount = 0;
  }
  TTextFont& t = FTextFonts[&F];
  if (t.Source.isCopyOf(F.Font) && t.Dpi == dpi && t.LetterSpacing == LetterSpacing &&
      t.WordSpacing == WordSpacing)
    return t;
  // A new font (perhaps at the address of a freed one: the entry's own copy of the Qt font it
  // was made for keeps that font's data alive, so no other font can share it), another device
  // or other spacings.
  FShapedCount -= t.Shaped.size();
  t.Shaped.clear();
  t.Source = F.Font;
  t.Font = F.Font;
  // The painter maps CSS pixels onto the device, so a font made for the device's resolution is
  // sized back to 96 dpi; its spacings, which Qt also scales to the device, likewise.
  const bool scaled = dpi > 0 && dpi != 96;
  if (scaled) t.Font.setPointSizeF(F.Font.pointSizeF() * 96.0 / dpi);
  if (LetterSpacing != 0)
    t.Font.setLetterSpacing(QFont::AbsoluteSpacing,
                            scaled ? LetterSpacing / LetterSpacingScale(t.Font, dpi) : LetterSpacing);
  if (WordSpacing != 0) t.Font.setWordSpacing(scaled ? WordSpacing * 96.0 / dpi : WordSpacing);
  t.Dpi = dpi;
  t.LetterSpacing = LetterSpacing;
  t.WordSpacing = WordSpacing;
  return t;
}

const THtCanvasFMX::TShapedText& THtCanvasFMX::ShapedText(TTextFont& F, const QString& Text) {
  if (auto it = F.Shaped.find(Text); it != F.Shaped.end()) return it->second;
  // Bounded: a document scrolled through once fills it with strings seen once.
  constexpr size_t kMaxShaped = 8192;
  if (FShapedCount >= kMaxShaped) {
    for (auto& [font, t] : FTextFonts) t.Shaped.clear();
    FShapedCount = 0;
  }
  QTextLayout layout(Text, F.Font, FPainter->device());
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  layout.endLayout();
  TShapedText& t = F.Shaped[Text];
  ++FShapedCount;
  if (line.isValid()) {
    t.Runs = layout.glyphRuns();
    t.Ascent = line.ascent();
  }
  return t;
}

void THtCanvasFMX::DrawString(StringView s, const TRectF& R, THtFont* Font,
                              const THtTextStyle& TextStyle, int32_t AFirstChar, int32_t ALength) {
  auto* f = dynamic_cast<THtFontFMX*>(Font);
  if (!FPainter || !f || TextStyle.Opacity == 0 || !ResolveRange(s, AFirstChar, ALength)) return;
  String text(s.substr(size_t(AFirstChar - 1), size_t(ALength)));
  bool blank = true;
  for (Char& c : text) {
    if (c == u'\n') c = u' ';
    if (c != u' ' && c != u'\t' && c != u'\r' && c != 0xA0 && c != 0x3000) blank = false;
  }
  const THtFontStyles st = f->Style();
  if (blank && !st.contains(THtFontStyle::hfsUnderline) && !st.contains(THtFontStyle::hfsStrikeOut))
    return;
  DrawText(ToQString(text), R, f, TextStyle);
}

void THtCanvasFMX::DrawText(const QString& AText, const TRectF& R, THtFontFMX* Font,
                            const THtTextStyle& TextStyle) {
  // Horizontal text changes only the painter's font, pen, opacity and direction: every drawing
  // call sets its own pen, and the other two are put back below, so the painter's whole state is
  // saved only for the turns of vertical writing.
  const bool turned = TextStyle.WritingMode != TCSSWritingMode::wmHorizontalTB;
  if (turned) FPainter->save();
  const qreal opacity = FPainter->opacity();
  // The font is drawn at its whole size under a scale of SizeScale, so the
  // spacings are given in its units.
  const qreal k = Font->SizeScale;
  TTextFont& tf = TextFont(*Font, TextStyle.LetterSpacing / k, TextStyle.WordSpacing / k);
  // Setting a font makes the painter resolve a new one, which has to look its font engine up
  // again when it draws: set it only when it is another.
  if (!tf.Font.isCopyOf(FTextFont) || !FPainter->font().isCopyOf(FPainterTextFont)) {
    FPainter->setFont(tf.Font);
    FTextFont = tf.Font;
    FPainterTextFont = FPainter->font();
  }
  // Text cut by text-overflow: ellipsis ends in an ellipsis within R (half a pixel
  // of measuring difference from the layout's widths is not a cut).
  QString Text = AText;
  if (TextStyle.Overflow == TCSSTextOverflow::toEllipsis && !turned && R.Right > R.Left) {
    const QFontMetricsF fm(tf.Font);
    const qreal room = qreal(R.Right - R.Left) / k;
    if (fm.horizontalAdvance(Text) > room + 0.5 / k)
      Text = fm.elidedText(Text, Qt::ElideRight, room, Qt::TextSingleLine);
  }
  FPainter->setPen(QtColor(TextStyle.Color));
  // Left-to-right text without a struck-out line draws the glyphs shaped once.
  const bool shaped = !TextStyle.RTL && !tf.Font.strikeOut();
  if (TextStyle.Opacity != 1) FPainter->setOpacity(opacity * TextStyle.Opacity);
  const float h = Font->Height();
  switch (TextStyle.WritingMode) {
    case TCSSWritingMode::wmHorizontalTB:
      break;
    case TCSSWritingMode::wmSidewaysLR:
      FPainter->translate(R.Left, R.Top);
      FPainter->rotate(-90);
      FPainter->translate(-R.Left, -R.Top);
      FPainter->translate(R.Left - R.Right, h);
      break;
    default:
      FPainter->translate(R.Left, R.Top);
      FPainter->rotate(90);
      FPainter->translate(-R.Left, -R.Top);
      FPainter->translate(0, -h);
      break;
  }
  const float y = R.Top + Font->Ascent;
  const Qt::LayoutDirection direction = FPainter->layoutDirection();
  if (TextStyle.RTL) FPainter->setLayoutDirection(Qt::RightToLeft);
  auto drawLeftToRight = [&](const QPointF& Baseline) {
    if (!shaped) {
      FPainter->drawText(Baseline, Text);
      return;
    }
    const TShapedText& t = ShapedText(tf, Text);
    const QPointF origin(Baseline.x(), Baseline.y() - t.Ascent);
    for (const QGlyphRun& run : t.Runs) FPainter->drawGlyphRun(origin, run);
  };
  if (k == 1) {
    if (TextStyle.RTL)
      FPainter->drawText(QR(R), Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, Text);
    else
      drawLeftToRight(QPointF(R.Left, y));
  } else {
    FPainter->save();
    if (TextStyle.RTL) {
      FPainter->translate(R.Left, R.Top);
      FPainter->scale(k, k);
      FPainter->drawText(QRectF(0, 0, (R.Right - R.Left) / k, (R.Bottom - R.Top) / k),
                         Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, Text);
    } else {
      FPainter->translate(R.Left, y);
      FPainter->scale(k, k);
      drawLeftToRight(QPointF(0, 0));
    }
    FPainter->restore();
  }
  if (Font->Style().contains(THtFontStyle::hfsUnderline)) {
    const float uy = float(std::round(y + Font->Underline)) + 0.5f;
    if (TextStyle.DecorationStyle == TCSSTextDecorationStyle::tsWavy) {
      DrawWavyLine(R.Left, uy, R.Right, uy,
                   GetPen(TextStyle.DecorationColor, float(Font->UnderlineHeight)));
    } else {
      QPen pen(QtColor(TextStyle.DecorationColor));
      pen.setWidthF(Font->UnderlineHeight);
      pen.setCapStyle(Qt::FlatCap);
      if (TextStyle.DecorationStyle == TCSSTextDecorationStyle::tsDotted) pen.setStyle(Qt::DotLine);
      if (TextStyle.DecorationStyle == TCSSTextDecorationStyle::tsDashed)
        pen.setStyle(Qt::DashLine);
      FPainter->setPen(pen);
      FPainter->drawLine(QPointF(R.Left, uy), QPointF(R.Right, uy));
    }
  }
  if (turned) {
    FPainter->restore();
    return;
  }
  if (TextStyle.Opacity != 1) FPainter->setOpacity(opacity);
  if (TextStyle.RTL) FPainter->setLayoutDirection(direction);
}

}  // namespace ht
