// The drawing objects of the Qt canvas: brushes, pens, paths, images and
// off-screen bitmaps. Each keeps the device-independent state of its base class
// (so recordings, SVG output and hit tests keep working) and mirrors it into the
// Qt object the canvas hands to QPainter.
#pragma once

#include <QBrush>
#include <QImage>
#include <QPainterPath>
#include <QPen>
#include <memory>
#include <vector>

#include "canvas/drawing_objects.h"
#include "canvas/path.h"

namespace ht {

// ARGB to a Qt colour (same byte layout as QRgb).
inline QColor QtColor(uint32_t AColor) {
  return QColor::fromRgba(QRgb(AColor));
}
QTransform QtMatrix(const THtMatrixData& M);
THtMatrixData HtMatrix(const QTransform& T);

class THtBrushFMX : public THtBrush {
 public:
  explicit THtBrushFMX(uint32_t AColor = 0);
  void SetColor(uint32_t AColor) override;
  void SetGradientColors(const TSingleArray& Positions, const TCardinalArray& Colors) override;
  // The Qt brush for this paint; gradients are set up for the given fill bounds
  // (the linear gradient's start and stop are relative to them).
  QBrush Brush(const QRectF& Bounds) const;

 protected:
  std::unique_ptr<THtBrush> NewInstance() const override { return std::make_unique<THtBrushFMX>(); }
};

class THtPenFMX : public THtPen {
 public:
  THtPenFMX(uint32_t AColor = 0, float AWidth = 1);
  // hpsDashDotDot and hpsClear keep the stroke's previous dash.
  void SetStyle(THtPenStyle V) override;
  THtPenStyle Style() const override;
  void SetDashes(const TSingleArray& ADashes) override;
  void SetDashOffset(float V) override;
  // The Qt stroke: colour, width, dash, join; the cap stays flat unless the canvas
  // sets it (the pen's LineCap is kept only in the base object).
  QPen Pen() const;
  Qt::PenCapStyle Cap = Qt::FlatCap;

 protected:
  std::unique_ptr<THtPen> NewInstance(uint32_t AColor, float AWidth) const override {
    return std::make_unique<THtPenFMX>(AColor, AWidth);
  }

 private:
  Qt::PenStyle FDash = Qt::SolidLine;
};

// A point-list path; the Qt path is built from its records when drawn.
class THtPathFMX : public THtCustomPath {
 public:
  explicit THtPathFMX(bool AForClip = false);
  void AddLine(float x1, float y1, float x2, float y2) override;
  // The geometry as a Qt path (winding or even-odd fill as FillModeWinding says).
  QPainterPath Path() const;

 protected:
  std::unique_ptr<THtCustomPath> NewInstance(bool AForClip) const override {
    return std::make_unique<THtPathFMX>(AForClip);
  }
};
// A Qt path for any path of the canvas layer.
QPainterPath QtPath(const THtPath& APath);
// The same for filling: a path made only of axis-aligned rectangles has the
// touching ones of a band joined (the same area, fewer edges to rasterise).
QPainterPath QtFillPath(const THtPath& APath);

// An image decoded by Qt; GIF animations keep their frames and delays.
class THtImageFMX : public THtImage {
 public:
  bool IsLoaded() override;
  void LoadFromString(StringView s) override;
  void SetData(const TBytes& ABytes, bool Delayed) override;
  // Advances the animation clock by Step milliseconds; True when the frame changed.
  bool NextFrame(int32_t Step) override;
  // Brings the picture to the current animation frame.
  void SyncFrame();
  const QImage& Bitmap() const { return FBitmap; }
  int32_t FrameIndex() const { return FFrameIndex; }
  int32_t ShownFrame() const { return FShownFrame; }

 private:
  void Decode(const std::string& Bytes);

  QImage FBitmap;
  std::vector<QImage> FFrames;
  std::vector<int32_t> FDelays;  // hundredths of a second
  int32_t FLoopCount = 0;        // 0 = forever
  int32_t FFrameTime = 0;
  int32_t FFrameIndex = 0;
  int32_t FShownFrame = 0;
  int32_t FLoops = 0;
  bool FDecodePending = false;
};

// An off-screen bitmap: a premultiplied ARGB QImage.
class THtBitmapFMX : public THtBitmap {
 public:
  THtBitmapFMX(int32_t AWidth, int32_t AHeight, bool DIB);
  int32_t Height() const override { return Bitmap.height(); }
  int32_t Width() const override { return Bitmap.width(); }
  // The QImage.
  void* Canvas() const override { return const_cast<QImage*>(&Bitmap); }
  // The whole bitmap is replaced by Color; a part is blended.
  void FillRect(const TRect& R, uint32_t Color) override;
  // Canvas is a QPainter.
  void DrawOnCanvas(void* Canvas, const TRectF& R, uint8_t Alpha, bool AlphaBlend) override;
  void SetSize(int32_t NewWidth, int32_t NewHeight) override;
  bool ReadPixels(THtBitmapData& Res) const override;

  QImage Bitmap;
};

}  // namespace ht
