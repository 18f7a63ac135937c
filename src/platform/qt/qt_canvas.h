// THtCanvasFMX: the canvas of the whole program, drawing with a QPainter.
//
// A scene draws either on the scene's native canvas (THtCanvasScene::Canvas, a
// QPainter the caller has begun on a widget, an image or a printer) or into the
// scene's bitmap (THtCanvasScene::Bitmap, a THtBitmapFMX), which the canvas paints
// with a painter of its own. A bitmap scene that scrolls keeps a back buffer and
// repaints only the uncovered strips.
//
// The painter's transform is kept equal to InitialMatrix x FCurrentMatrix, and
// the painter's clip follows SaveState/RestoreState (saved lazily, before the
// first clip inside a state). Clipping to a path is real path clipping.
//
// InstallQtCanvas() makes the Qt descriptor the process's DefaultCanvasClass.
//
// Layers of the Qt binding, from the bottom: drawing objects, fonts, GIF bitmaps,
// the layout services, clipboard and hosted widgets; the canvas; above it the
// printing and recording canvases, the SVG canvas, the layout binding and the
// image converter, which all draw with it; at the top the start-up that installs
// them (qt_install.cpp). No ring is left.
#pragma once

#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "canvas/canvas.h"
#include "core/base/exception.h"
#include "platform/qt/qt_drawing_objects.h"
#include "platform/qt/qt_fonts.h"

namespace ht {

class THtCanvasFMXClass : public THtCanvasClass {
 public:
  String ClassName() const override { return u"THtCanvasFMX"; }
  std::unique_ptr<THtCanvas> CreateCanvas() const override;
  std::unique_ptr<THtBrush> CreateBrush(uint32_t AColor) const override;
  std::unique_ptr<THtPen> CreatePen(uint32_t AColor, float AWidth) const override;
  std::unique_ptr<THtFont> CreateFont(THtFontCollection* AOwner, StringView AFamily, float AHeight,
                                      THtFontStyles AStyle) const override;
  std::unique_ptr<THtImage> CreateImage() const override;
  std::unique_ptr<THtPath> CreatePath(bool AForClip) const override;
  std::unique_ptr<THtBitmap> CreateBitmap(int32_t AWidth, int32_t AHeight, bool DIB) const override;
  // Documents paginate for print into the Qt recording canvas.
  const THtCanvasClass* PrintCanvasClass() const override;
  THtFontCollection* SharedFontCollection() const override;
  std::unique_ptr<THtFontCollection> CreateFontCollection() const override;
  // hcfCacheTextWidth, hcfSupportsSimpleLayouts.
  THtCanvasFlags GetFlags() const override;
  void GetFonts(std::vector<String>& List) const override;
  // True for the families Qt lists (with the style words of the name tried off) and
  // for the names fontconfig binds to an installed metric-compatible family (Arial is
  // Liberation Sans); false for a name fontconfig only substitutes, so that a
  // font-family list falls through to its next family.
  bool HasFont(StringView FontName) const override;
  // Advance width; the font's width cache is used and filled, letter spacing is
  // added per character.
  float MeasureString(StringView s, THtFont* Font, const THtTextStyle& TextStyle, float Scale,
                      int32_t AFirstChar, int32_t ALength) const override;
  bool PointInPath(float X, float Y, THtPath* Path) const override;
  bool PointOnPath(float X, float Y, THtPath* Path, float w) const override;
};

const THtCanvasFMXClass& CanvasFMXClass();
// Sets DefaultCanvasClass to the Qt descriptor, gives the main engine configuration
// the Qt layout binding and registers the image converter (qt_install.cpp).
void InstallQtCanvas();

class THtCanvasFMX : public THtCanvas {
 public:
  explicit THtCanvasFMX(const THtCanvasClass* AClass = &CanvasFMXClass());
  ~THtCanvasFMX() override;

  void BeginScene(const THtCanvasScene& AScene) override;
  void EndScene() override;
  void SaveState() override;
  // Raises "Restore from empty FMX state stack" without a SaveState.
  void RestoreState() override;
  void IntersectClip(const TRectF& R) override;
  void IntersectClip(THtPath* ClipPath) override;
  void SetSmoothingMode(bool Smooth) override;
  void SetCompositingMode(bool ModeOver) override;
  void MatrixTransform(const THtMatrixData& M, bool Add) override;
  void Clear(uint32_t AColor) override;

  void DrawPath(THtPen* Pen, THtPath* Path) override;
  void FillPath(THtBrush* Brush, THtPath* Path) override;
  void DrawLine(THtPen* Pen, float x1, float y1, float x2, float y2) override;
  void DrawArc(THtPen* Pen, float X, float Y, float w, float h, float StartAngle,
               float SweepAngle) override;
  void FillEllipse(THtBrush* Brush, float X, float Y, float w, float h) override;
  void DrawEllipse(THtPen* Pen, float X, float Y, float w, float h) override;
  void FillRectangle(THtBrush* Brush, float X, float Y, float w, float h) override;
  // The stroke lies inside the rectangle: centred on the edge inset by half the width.
  void DrawRectangle(THtPen* Pen, float X, float Y, float w, float h) override;
  using THtCanvas::DrawRectangle;
  using THtCanvas::FillRectangle;
  // Radii clamped to half the width and height.
  void RoundRect(THtPen* Pen, const TRectF& R, float RadiusX, float RadiusY) override;
  void DrawBitmap(THtBitmap* B, const TRectF& DestR, const TRect& SrcR, float Opacity) override;
  void DrawImage(THtImage* Image, const TRectF& R, float Opacity) override;
  void DrawTiledImage(THtImage* Image, float TileWidth, float TileHeight, const TRectF& R,
                      const TPointF& Origin, bool RepeatX, bool RepeatY, float Opacity,
                      float Radius) override;
  void BlurRect(const TRectF& R, THtPath* BorderPath, float BlurRadius) override;
  void DrawString(StringView s, const TRectF& R, THtFont* Font, const THtTextStyle& TextStyle,
                  int32_t AFirstChar, int32_t ALength) override;

  // The painter of the scene (null outside a scene).
  QPainter* Canvas() const { return FPainter; }

 protected:
  // Draws the text (already cut and cleaned) with the font at R.
  void DrawText(const QString& Text, const TRectF& R, THtFontFMX* Font,
                const THtTextStyle& TextStyle);

 private:
  struct TFMXSaveState {
    bool Saved = false;  // the painter state was saved before a clip
    QTransform CM;
  };
  QImage* SceneImage() const;

  // Text drawn before, kept for the next frames: the Qt font each font draws with on this
  // device, and the glyphs Qt shaped for each string. A font made anew for each string would
  // have Qt look its font engine up on every draw, and drawing a string shapes it each time.
  struct TShapedText {
    QList<QGlyphRun> Runs;
    qreal Ascent = 0;  // the runs' baseline below their origin
  };
  struct TTextFont {
    QFont Source;  // the font's Qt font the entry was made for (holds its data, so it is unique)
    QFont Font;    // for this device and spacings
    int Dpi = 0;
    float LetterSpacing = 0, WordSpacing = 0;
    std::unordered_map<QString, TShapedText> Shaped;
  };
  TTextFont& TextFont(const THtFontFMX& F, float LetterSpacing, float WordSpacing);
  const TShapedText& ShapedText(TTextFont& F, const QString& Text);

  QPainter* FPainter = nullptr;
  std::unordered_map<const THtFontFMX*, TTextFont> FTextFonts;
  size_t FShapedCount = 0;
  // The font last given to the painter for text, and the painter's font it made.
  QFont FTextFont, FPainterTextFont;
  std::unique_ptr<QPainter> FOwnPainter;  // bitmap scenes
  std::vector<TFMXSaveState> StateStack;
  bool FClipPath = false;
  TRect FViewPort;
  TRect FClipRect;
  float FSceneScale = 1;
  std::unique_ptr<QImage> FBackBuffer;
};

}  // namespace ht
