// Inline SVG: the `svg` root, a replaced element that maps its user coordinate
// system onto its content box, and the content elements drawn inside it
// (shapes, groups, text, images, `use`, definitions, clip paths), with their
// computed style TSVGElementStyle and the paint servers (gradients, images).
//
// The subtree of a root is styled and boxed lazily, at the root's first draw
// in view (always when paginating). Content elements draw in user units: the
// root pushes one canvas transform for the viewBox mapping.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "canvas/matrix.h"
#include "canvas/path.h"
#include "layout/document/element.h"
#include "layout/document/style_objects.h"
#include "layout/document/text_element.h"
#include "layout/flow/flow.h"

namespace ht {

class THtBrush;
class THtPen;
class THtEngineConfig;
class TSVGElement;

enum class THtTextAnchor : uint8_t { taStart, taEnd, taMiddle };
enum class THtFillRule : uint8_t { frNonZero, frEvenOdd };
enum class TSVGDominantBaseline : uint8_t { dbAuto, dbAlphabetic, dbCentral, dbMiddle };
enum class TSVGShapeRendering : uint8_t { srDefault, srCrispEdges };
enum class TPreserveAspectRatio : uint8_t { paMeet, paSlice, paNone };

// The counters of GetStats.
struct TSVGStats {
  int32_t Primitives = 0;
  int32_t Polygons = 0;
  int32_t Paths = 0;
  int32_t Texts = 0;
  int32_t Points = 0;
};

// The colour value of the keyword none; 0 means not set.
inline constexpr uint32_t kSVGNone = 0x1FFFFFFFu;

// The computed style of SVG elements (the root included).
class TSVGElementStyle : public TElementStyle {
 public:
  TSVGElementStyle();
  void ApplyValue(const TCSSValue& Value, TCSSTokenSequence& Tokens) override;
  bool SameStyle(TBaseElementStyle& Style, bool Force) override;
  void Inherit(const TBaseElementStyle& Parent) override;
  void Reset(bool ClearLastProps) override;

  // The declared fill-opacity capped at 1, else 1.
  float FillOpacity() const;
  // The declared stroke-opacity, else 1.
  float StrokeOpacity() const;
  // The stroke-width length (percentages of the element's inner width).
  TMeasure StrokeWidth() const;
  // Fill with its alpha multiplied by Opacity (the element's calculated opacity, its
  // own opacity times its ancestors') x FillOpacity; 0 when Fill is not set or none.
  uint32_t FillColor(float Opacity) const;

  uint32_t Fill = 0;
  uint32_t Stroke = 0;
  uint32_t StopColor = 0;
  TMeasure StrokeDashOffset;
  String FillUrl;
  float StopOpacity = 1;
  THtTextAnchor TextAnchor = THtTextAnchor::taStart;
  THtFillRule FillRule = THtFillRule::frNonZero;
  TSVGDominantBaseline DominantBaseline = TSVGDominantBaseline::dbAuto;
  std::vector<float> StrokeDashArray;
  THtLineJoin StrokeLineJoin = THtLineJoin::ljMiter;
  THtLineCap StrokeLineCap = THtLineCap::lcFlat;
  TSVGShapeRendering ShapeRendering = TSVGShapeRendering::srDefault;
  // Cached after the style pass: the stroke width in pixels (0: not set) and
  // the stroke opacity.
  float FStrokeWidth = 0;
  float FStrokeOpacity = 1;
  // The clip-path reference of the value (the text after "#").
  String ClipId;
};

// The base of every SVG content element.
class TSVGBaseElement : public TElement {
  HT_NODE_CLASS(TSVGBaseElement);

 public:
  THtNodeClass GetElementClass(StringView Tag, THtNode* ARoot) override;
  std::unique_ptr<TBaseElementStyle> NewStyleObject() const override;
  void ParseAttribute(StringView Param, StringView Value) override;
  bool IsReplacedElement() const override { return true; }
  bool CalcStyle(TCSSStyleSheet& Styles) override;
  using TElement::CalcStyle;
  void CalcBoxes(TFlow* Flow) override;
  bool CalcLayout() override { return true; }
  // Opacity, transform, then DrawInline; display none draws nothing.
  void Draw(TFlow* Flow, const THtDrawInfo& DI) override;
  // Clip path, then the displayed children.
  void DrawInline(TFlow* Flow, const THtDrawInfo& DI) override;
  // The element's transform in user space (origin 0, 0); false (and nothing
  // pushed) when it is degenerate.
  bool ApplyTransform(float CX, float CY) override;

  // The element's outline added to Path (clipping); the base adds its children's.
  virtual void AddGeometry(THtPath& Path);
  virtual void GetStats(TSVGStats& Stats);
  // Whether the point (user units of the parent) hits the element.
  virtual bool ContainsPoint(float X, float Y);

  TSVGElementStyle* SVGStyle() const noexcept;
  // The nearest `svg` root ancestor, or null.
  TSVGElement* SVGRoot() const;
  // The fill: the gradient/image brush of FillUrl (built once for Rect), else
  // the canvas's solid brush, else null.
  THtBrush* GetFillBrush(float Opacity, const TRectF& Rect);
  // The stroke pen, or null when it paints nothing.
  THtPen* GetStrokePen(float Opacity);
  // A fill url, or a fill colour that shows at the element's own opacity times Opacity.
  bool HasFill(float Opacity) const;
  bool HasVisibleStroke() const;
  // Pushes the clip path; true when a state was saved (the caller restores it).
  bool ApplyClipPath();
  // Fill then stroke, the stroke left out when it has the solid fill's colour.
  // (A stroke is also left out when its width or opacity is 0.)
  static bool StrokeNeeded(THtBrush* Brush, THtPen* Pen);
  THtCanvas* Surface() const;

  // Position and text shift attributes in user units.
  TMeasure X, Y, DX, DY;
  TMeasure StopOffset;
  bool HasX = false, HasY = false;
  String ClipId;
  String FilterId;
  THtNode* ClipNode = nullptr;
  std::unique_ptr<THtBrush> FillBrush;
  float FillBrushOpacity = 1;  // the opacity FillBrush was made for
  // The geometry box in user units.
  TRectF GeometryBox;
  // Set while the element is drawn or outlined (a `use` reaching it draws nothing).
  bool Drawing = false;

 protected:
  void ResolveClipPath();
  float Px(const TMeasure& M) const;
};

// The `svg` root.
class TSVGElement : public TElement {
  HT_NODE_CLASS(TSVGElement);

 public:
  ~TSVGElement() override;
  THtNodeClass GetElementClass(StringView Tag, THtNode* ARoot) override;
  std::unique_ptr<TBaseElementStyle> NewStyleObject() const override;
  void ParseAttribute(StringView Param, StringView Value) override;
  bool IsReplacedElement() const override { return true; }
  bool IsSVGRootElement() const override { return true; }
  // The topmost shape under the document point, hit by its geometry.
  TElement* ShapeAt(float X, float Y) override;
  int32_t LastChar() const override { return 1; }
  bool HasIntrinsicSize(float& W, float& H, bool& HasRatio) override;
  // One atomic box of the intrinsic size, whatever the display (block and
  // inline-block too); the subtree is boxed only once prepared.
  void CalcBoxes(TFlow* Flow) override;
  // The box survives the layout of the own flow.
  bool CalcLayout() override;
  bool CalcChildStyles(TCSSStyleSheet& Styles) override;
  void CalcChildBoxes(TFlow* Flow) override;
  void Draw(TFlow* Flow, const THtDrawInfo& DI) override;
  void DrawInnerElements(TFlow* Flow, const THtDrawInfo& DI) override;
  // A document point into user units (the inverse of the drawing mapping).
  void LocalPoint(TPointF& Point);
  void GetStats(TSVGStats& Stats);
  // The user space mapping for a content box at (Left, Top) of the given size.
  THtMatrixData UserMatrix(float Left, float Top, float Width, float Height) const;
  // Styles and boxes the subtree (the first draw does it).
  void PrepareChildren(TFlow* Flow);
  // Lays out the foreignObject blocks of the own flow in the box's user space.
  void LayoutForeignObjects();

  std::unique_ptr<THtCustomMatrix> PointMatrix;
  bool Nested = false;
  // What the `use` instances of one draw of an outermost root may still make, its
  // nested roots included: groups that each use the level below twice double at
  // every level, so thirty levels of a small file would draw 2^30 shapes.
  static constexpr int64_t kUseInstanceBudget = 100000;
  int64_t UseInstancesLeft = 0;
  bool HasViewBox = false;
  bool ChildrenPrepared = false;
  TRectF ViewBox;
  double VXRatio = 1, VYRatio = 1;
  TPreserveAspectRatio PreserveAspect = TPreserveAspectRatio::paMeet;
};

// Shapes.
class TSVGRectElement : public TSVGBaseElement {
  HT_NODE_CLASS(TSVGRectElement);

 public:
  void ParseAttribute(StringView Param, StringView Value) override;
  void DrawInline(TFlow* Flow, const THtDrawInfo& DI) override;
  bool ContainsPoint(float X, float Y) override;
  void CalcBoxes(TFlow*) override {}
  void AddGeometry(THtPath& Path) override;
  TRectF Box() const;
  float RX = 0, RY = 0;
};

class TSVGEllipseElement : public TSVGBaseElement {
  HT_NODE_CLASS(TSVGEllipseElement);

 public:
  void ParseAttribute(StringView Param, StringView Value) override;
  void DrawInline(TFlow* Flow, const THtDrawInfo& DI) override;
  bool ContainsPoint(float X, float Y) override;
  void CalcBoxes(TFlow* Flow) override;
  void AddGeometry(THtPath& Path) override;
  float RX = 0, RY = 0;
};

class TSVGCircleElement : public TSVGEllipseElement {
  HT_NODE_CLASS(TSVGCircleElement);

 public:
  void ParseAttribute(StringView Param, StringView Value) override;
};

class TSVGLineElement : public TSVGBaseElement {
  HT_NODE_CLASS(TSVGLineElement);

 public:
  void ParseAttribute(StringView Param, StringView Value) override;
  bool ContainsPoint(float X, float Y) override;
  void CalcBoxes(TFlow*) override {}
  void DrawInline(TFlow* Flow, const THtDrawInfo& DI) override;
  void AddGeometry(THtPath& Path) override;
  float X2 = 0, Y2 = 0;
};

class TSVGPathElement : public TSVGBaseElement {
  HT_NODE_CLASS(TSVGPathElement);

 public:
  void ParseAttribute(StringView Param, StringView Value) override;
  void DrawInline(TFlow* Flow, const THtDrawInfo& DI) override;
  bool ContainsPoint(float X, float Y) override;
  void CalcBoxes(TFlow*) override {}
  void AddGeometry(THtPath& Path) override;
  void GetStats(TSVGStats& Stats) override;
  // The path data this element draws ("d", or built from "points").
  virtual String PathData() const;
  void ParsePath(StringView APath);
  void EnsurePath();

  float HitX = 0, HitY = 0;
  bool HitResult = false;
  bool HitCached = false;
  THtFillRule BuiltFillRule = THtFillRule::frNonZero;
  bool PathIsRect = false;
  std::unique_ptr<THtPath> BasePath;
};

class TSVGPolyLineElement : public TSVGPathElement {
  HT_NODE_CLASS(TSVGPolyLineElement);

 public:
  String PathData() const override;
};

// Text: `text` and `tspan`; the text inside them is TSVGText.
class TSVGText : public TTextElement {
  HT_NODE_CLASS(TSVGText);
};

// One placed piece of SVG text: a text node at a baseline position.
struct TSVGTextPiece {
  TTextElement* Node = nullptr;
  TSVGBaseElement* Owner = nullptr;  // the text or tspan holding it
  TRectF R;
};

class TSVGTextElement : public TSVGBaseElement {
  HT_NODE_CLASS(TSVGTextElement);

 public:
  THtNodeClass GetElementClass(StringView Tag, THtNode* ARoot) override;
  void ParseAttribute(StringView Param, StringView Value) override;
  void CalcBoxes(TFlow* Flow) override;
  void Draw(TFlow* Flow, const THtDrawInfo& DI) override;
  bool ContainsPoint(float X, float Y) override;
  void GetStats(TSVGStats& Stats) override;
  bool IsTSpan() const;

  bool BoxesCalculated = false;
  std::vector<float> DXList;
  std::vector<TSVGTextPiece> Pieces;
  // The text of each piece, blanks collapsed.
  std::vector<String> FTexts;
};

class TSVGGElement : public TSVGBaseElement {
  HT_NODE_CLASS(TSVGGElement);

 public:
  bool ContainsPoint(float X, float Y) override;
};

class TSVGAElement : public TSVGBaseElement {
  HT_NODE_CLASS(TSVGAElement);
};

class TSVGImageElement : public TSVGBaseElement {
  HT_NODE_CLASS(TSVGImageElement);

 public:
  void ParseAttribute(StringView Param, StringView Value) override;
  void CalcBoxes(TFlow* Flow) override;
  void DrawInline(TFlow* Flow, const THtDrawInfo& DI) override;
  bool ContainsPoint(float X, float Y) override;
  void LoadImage();
  void UpdateContentSize();
  String Url;
  THtImage* HI = nullptr;
};

class TSVGUseElement : public TSVGBaseElement {
  HT_NODE_CLASS(TSVGUseElement);

 public:
  void DrawInline(TFlow* Flow, const THtDrawInfo& DI) override;
  void AddGeometry(THtPath& Path) override;
  void ResolveTarget();
  // Counts one instance against the outermost root's budget; false past it.
  bool TakeInstance() const;
  TSVGBaseElement* Target = nullptr;
  bool TargetResolved = false;
};

// HTML inside SVG: an absolutely placed block at (x, y) of the root's user
// space, laid out and drawn as any HTML once the root has laid itself out.
class TSVGForeignObject : public TElement {
  HT_NODE_CLASS(TSVGForeignObject);

 public:
  void ParseAttribute(StringView Param, StringView Value) override;
  bool CalcStyle(TCSSStyleSheet& Styles) override;
  using TElement::CalcStyle;
  // Places the box at its `left`/`top` in user units, then lays out its content.
  bool CalcLayout() override;
};

class TSVGDefsElement : public TSVGBaseElement {
  HT_NODE_CLASS(TSVGDefsElement);

 public:
  void DrawInline(TFlow*, const THtDrawInfo&) override {}
  bool CalcStyle(TCSSStyleSheet& Styles) override;
  using TElement::CalcStyle;
};

class TSVGClipPathElement : public TSVGBaseElement {
  HT_NODE_CLASS(TSVGClipPathElement);

 public:
  void DrawInline(TFlow*, const THtDrawInfo&) override {}
  void CalcBoxes(TFlow*) override {}
};

// A transform list ("translate(10,0) scale(2)") as a matrix; the first item
// maps last, as written.
THtMatrixData ParseTransformList(StringView Text, TBaseElementStyle* Style = nullptr);
// The brush of an element's fill url, for its geometry box, its stops' alpha
// multiplied by Opacity; null when the reference names nothing usable.
std::unique_ptr<THtBrush> CreateGradientBrush(TSVGBaseElement& Element, const TRectF& Rect,
                                              float Opacity);
// SVG attribute names compare without ASCII case.
bool SVGAttrIs(StringView Name, StringView Expected);
// The attribute of a node under a name compared without ASCII case.
String SVGAttr(const THtNode* Node, StringView Name, bool* Found = nullptr);

}  // namespace ht
