// THtSVGCanvas: an output that writes every drawing call as SVG markup.
//
// Each scene is written into a fresh SVG writer; EndScene wraps the text in an
// <svg> root sized to the current page and stores it in the page (THtPageSVG).
// Transforms, saved states and rectangular clips become nested <g> groups, text
// becomes <text> elements whose font settings go into shared classes ("f0",
// "f1", ...; the rules are in Style()), images are written as their address or as
// Base64 data. Path clips, shadows, opacity and gradients are not written.
//
// Like the recording canvas it measures nothing itself: fonts, widths and the
// drawing-object factories come from its reference class (RefCanvas).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "canvas/meta_canvas.h"
#include "canvas/svg_writer.h"
#include "css/style_set.h"

namespace ht {

// A page of the SVG canvas: the finished SVG document, empty until a scene ends.
class THtPageSVG : public THtPage {
 public:
  using THtPage::THtPage;
  String ClassName() const override { return u"THtPageSVG"; }
  String SVG;
};

// The class descriptor: the reference class's factories and answers (as for the
// recording canvas), SVG pages, and the flags of the reference class without text
// layouts and with image references.
class THtSVGCanvasClass : public THtMetaCanvasClass {
 public:
  String ClassName() const override { return u"THtSVGCanvas"; }
  std::unique_ptr<THtCanvas> CreateCanvas() const override;
  std::unique_ptr<THtPage> CreatePage(float AWidthMM, float AHeightMM, int32_t ANumber,
                                      int32_t ADPI) const override;
  THtCanvasFlags GetFlags() const override;
};
const THtSVGCanvasClass& SVGCanvasClass();

class THtSVGCanvas : public THtCanvas {
 public:
  explicit THtSVGCanvas(const THtCanvasClass* AClass = &SVGCanvasClass());
  ~THtSVGCanvas() override;

  void BeginScene(const THtCanvasScene& AScene) override;
  void EndScene() override;
  void SaveState() override;
  void RestoreState() override;
  void IntersectClip(const TRectF& R) override;
  void IntersectClip(THtPath*) override {}
  void DrawShadow(THtPath*, const THtShadowProps&) override {}
  void DrawPath(THtPen* Pen, THtPath* Path) override;
  void FillPath(THtBrush* Brush, THtPath* Path) override;
  void DrawLine(THtPen* Pen, float x1, float y1, float x2, float y2) override;
  void FillEllipse(THtBrush* Brush, float X, float Y, float w, float h) override;
  void DrawEllipse(THtPen* Pen, float X, float Y, float w, float h) override;
  void FillRectangle(THtBrush* Brush, float X, float Y, float w, float h) override;
  void DrawRectangle(THtPen* Pen, float X, float Y, float w, float h) override;
  using THtCanvas::DrawRectangle;
  using THtCanvas::FillRectangle;
  void RoundRect(THtPen* Pen, const TRectF& R, float RadiusX, float RadiusY) override;
  void FillRoundRect(THtBrush* Brush, const TRectF& R, float RadiusX, float RadiusY) override;
  void DrawString(StringView s, const TRectF& R, THtFont* Font, const THtTextStyle& TextStyle,
                  int32_t AFirstChar, int32_t ALength) override;
  void DrawImage(THtImage* Image, const TRectF& R, float Opacity) override;
  void DrawLink(const TRectF& R, StringView Href, bool IsAnchor) override;
  void BeginLink(StringView Href, StringView Title) override;
  void EndLink() override;
  void MatrixTransform(const THtMatrixData& M, bool Add) override;

  // The rules of every text class made so far: ".f0{...}" CR LF each.
  String Style() const { return FIndexer.AsString(); }
  // The markup of the current (or last) scene.
  const THtSVGWriter& Writer() const { return *FWriter; }
  // Extra attributes (name, value) for the next <text> element.
  std::vector<std::pair<String, String>> CustomAttributes;

 private:
  THtSVGWriter& W() { return *FWriter; }
  void CloseGroups(int32_t Count);

  std::unique_ptr<THtSVGWriter> FWriter;
  std::vector<int32_t> FGCounts;  // <g> elements open on each state level
  TStyleIndexer FIndexer;
  int32_t FIds = 0;  // the next clip-path id, never reset
};

// The media type of encoded image bytes ("image/png", ...); "image/bitmap" when
// the format is not known.
StringView ImageMediaType(const uint8_t* p, size_t n);

}  // namespace ht
