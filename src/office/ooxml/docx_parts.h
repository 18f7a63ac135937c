// DOCX nodes that pull content from other parts of the package or draw: header and
// footer references (the running blocks of the paged layout), comment ranges (the
// comment's text as the tooltip of the runs between them), charts, Office Math and
// the drawing, word-shape and VML elements.
//
// The element-class table of docx_nodes.cpp picks these classes by tag; each writes
// its HTML through the document's rendering state (current relationships, sections,
// page margins, comment title).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "canvas/matrix.h"
#include "office/ooxml/docx_document.h"

namespace ht {

enum class THtHeaderFooterPageType { hfpNone, hfpDefault, hfpFirst, hfpEven, hfpOdd };

// w:headerReference and w:footerReference: the header or footer part, loaded once on
// the first render and kept for the node's life.
class TDOCXHeaderFooterNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXHeaderFooterNode);

 public:
  ~TDOCXHeaderFooterNode() override;
  bool IsHeader() const { return Tag() == u"w:headerReference"; }
  THtHeaderFooterPageType PageType() const;
  // The part's package path; empty when the relationship is missing.
  String FileName() const;
  // The part's relationships part; empty when the relationship is missing.
  String RelsFileName() const;
  void LoadContent();
  THtXMLNode* Content() const { return content_.get(); }
  TOORelations* Relations() const { return relations_.get(); }
  void AsHTML(TFastString& AOut) override;
  // Marks the part and its relationships part deleted, removes the relationship, and
  // removes the node from its parent (the node is freed).
  void Delete() override;
  using TDOCXNode::Delete;

 private:
  std::unique_ptr<THtXMLNode> content_;
  std::unique_ptr<TOORelations> relations_;
};

// w:commentRangeStart and w:commentRangeEnd: set and clear the document's comment
// title, which the runs between them show as a tooltip.
class TDOCXCommentNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXCommentNode);

 public:
  String CommentId() const { return GetAttribute(u"w:id"); }
  // The text of the w:comment with that id; empty when none.
  String Text() const;
  void AsHTML(TFastString& AOut) override;
};

// c:chart: the chart part rendered at 640 by 480 pixels.
class TDOCXChartNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXChartNode);

 public:
  void AsHTML(TFastString& AOut) override;
};

// --- drawings and word shapes

enum class TShapeHPositionAnchor {
  haCharacter, haColumn, haInsideMargin, haLeftMargin, haMargin, haOutsideMargin, haPage, haRightMargin
};
enum class TShapeVPositionAnchor {
  vaBottomMargin, vaInsideMargin, vaLine, vaMargin, vaOutsideMargin, vaPage, vaParagraph, vaTopMargin
};
enum class TDOCXPositionAlign { paCenter, paInside, paLeft, paOutside, paRight, paBottom, paTop };

// EMU text as pixels (EMU / 9525); text that is not an integer counts 0.
float EMUToPixelsF(StringView EMU);
// Round(EMU / 9525).
int32_t EMUToPixels(StringView EMU);
// The CSS angle of a DrawingML gradient (from a:lin/@ang); 90 without one.
int32_t GradientAngle(const THtXMLNode* GradFill);
// A DrawingML gradient (a:gradFill, or a theme fill style of that kind) as a CSS
// radial-gradient (path "circle") or linear-gradient with every stop of its a:gsLst in
// order, StopColor giving each stop's colour; empty without stops.
String GradientToCSS(const THtXMLNode* GradFill,
                     const std::function<String(const THtXMLNode* Stop)>& StopColor);

// A shape outline.
struct THtStroke {
  float Width = 0;
  uint8_t Style = 0;  // 0 solid, 1 dashed, 2 dotted, 3 dash-dot, 4 dash-dot-dot, 5 none
  String Color;
  std::vector<float> Dashes;

  bool IsEmpty() const { return Style == 5 || Color.empty() || Width == 0; }
  String AsCSS() const;
  String AsSVG() const;
};

// w:drawing: an inline box, a float or an absolutely positioned box around the
// picture or shape inside.
class TDOCXDrawingNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXDrawingNode);

 public:
  void AsHTML(TFastString& AOut) override;
  bool IsInline() const { return NodebyName(u"wp:inline") != nullptr; }
  bool Floating() const { return !IsInline(); }
  TShapeHPositionAnchor HPositionAnchor() const;
  TShapeVPositionAnchor VPositionAnchor() const;
  TDOCXPositionAlign HPositionAlign() const;
  bool FixedHorizontalPosition() const;
  bool FixedVerticalPosition() const;
  bool FloatLeft() const;
  bool FloatRight() const;
  bool FloatBottom() const;
  int32_t FloatKind() const;
  int32_t WrapMode() const;
  TRectF ShapeRect() const;
  TRectF MarginRect() const;

  // Builders of a picture drawing (on a fresh w:drawing).
  void SetInline(bool Value);
  void SetFloat(uint8_t Value);
  THtXMLNode* AddPicture(StringView AName, const TBytes& Data, const TRectF& R);
  void SetWrapSide(uint8_t Value);

 private:
  const THtXMLNode* PositionElement(bool Horizontal) const;
};

// wps:wsp: a DrawingML shape with an optional text box.
class TDOCXWordShapeNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXWordShapeNode);

 public:
  void AsHTML(TFastString& AOut) override;
  // The tag prefix of the shape's own elements.
  virtual String Prefix() const { return u"wps:"; }

  TRectF ShapeRect() const;
  int32_t Rotation() const;
  bool FlipHorizontal() const;
  bool FlipVertical() const;
  String PresetGeometry() const;
  THtXMLNode* CustomGeometry() const;
  THtXMLNode* ImageFill() const;
  THtStroke BorderStyle() const;
  String SolidFill() const;
  String GradientFill() const;
  TRectF PaddingRect() const;
  int32_t TextDirection() const;
  int32_t TextRotation() const;
  bool InGroup() const;
  // The HTML of a picture fill (a:blip) at W by H pixels.
  String ImageFillHTML(const THtXMLNode* Node, int32_t W, int32_t H, StringView Style) const;
  // The picture of a picture fill (a:blip) as the geometry's SVG takes it: a data URL
  // with EmbedImages, else ImagePrefix and the package path (a relative one starting
  // "./"); empty when pictures are not loaded, the relationship is missing or the
  // picture is a metafile or a link that is neither.
  String PictureFill(const THtXMLNode* Node) const;

 protected:
  THtXMLNode* SpPr() const;

 private:
  // The bytes and package path of a picture fill's (a:blip) picture; null when
  // pictures are not loaded or the relationship is missing, else the document.
  TDOCXDocument* FillPicture(const THtXMLNode* Node, std::string& Data, String& Target) const;
};

// pic:pic: a picture (an img, or SVG for a metafile).
class TDOCXPicNode : public TDOCXWordShapeNode {
  HT_NODE_CLASS(TDOCXPicNode);

 public:
  void AsHTML(TFastString& AOut) override;
  String Prefix() const override { return u"pic:"; }
  String EmbedID() const { return GetNode1(u"pic:blipFill/a:blip/@r:embed"); }
  TRectF CropRect() const;
};

// mc:AlternateContent: the DrawingML branch for word shapes and groups, else the
// fallback.
class TDOCXAlternateNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXAlternateNode);

 public:
  THtXMLNode* Choice() const { return NodebyName(u"mc:Choice"); }
  THtXMLNode* Fallback() const { return NodebyName(u"mc:Fallback"); }
  void AsHTML(TFastString& AOut) override;
};

// --- VML

// VML fractions: "N" + "f" is N / 65536, else a plain number; false when neither.
bool VMLFraction(StringView Text, double& Out);
// "N" + "pt" in pixels (x 96 / 72), else the plain number.
float VMLLengthToPixels(StringView Text);

// The base of the VML elements: the completed style and the map from the element's
// coordinate space to page pixels (recomputed by every PrepareStyle).
class TDOCXVMLNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXVMLNode);

 public:
  TCSSStyleSet Style;
  THtMatrixData Transform;

  void PrepareStyle();
  TShapeVPositionAnchor VerticalAnchor() const;
  TShapeHPositionAnchor HorizontalAnchor() const;
  // Style as attribute text.
  String StyleText() const;
};

#define HT_DOCX_VML_NODE(Cls, Base)          \
  class Cls : public Base {                  \
    HT_NODE_CLASS(Cls);                      \
                                             \
   public:                                   \
    void AsHTML(TFastString& AOut) override; \
  };
HT_DOCX_VML_NODE(TDOCXVGroupNode, TDOCXVMLNode)     // v:group
HT_DOCX_VML_NODE(TDOCXRectNode, TDOCXVMLNode)       // v:rect
HT_DOCX_VML_NODE(TDOCXRoundRectNode, TDOCXVMLNode)  // v:roundrect
HT_DOCX_VML_NODE(TDOCXLineNode, TDOCXVMLNode)       // v:line
HT_DOCX_VML_NODE(TDOCXVShapeNode, TDOCXVMLNode)     // v:shape
HT_DOCX_VML_NODE(TDOCXVTextPath, TDOCXVMLNode)      // v:textpath
HT_DOCX_VML_NODE(TDOCXPictNode, TDOCXVMLNode)       // w:pict
HT_DOCX_VML_NODE(TDOCXVImageNode, TDOCXNode)        // v:imagedata
#undef HT_DOCX_VML_NODE

// --- Office Math: each class wraps its children in one MathML element, writes a
// math run as mi, or its text.
#define HT_DOCX_MATH_NODE(Cls)               \
  class Cls : public TDOCXNode {             \
    HT_NODE_CLASS(Cls);                      \
                                             \
   public:                                   \
    void AsHTML(TFastString& AOut) override; \
  };
HT_DOCX_MATH_NODE(TDOCXMathNode)   // m:oMath: math
HT_DOCX_MATH_NODE(TDOCXMSsubNode)  // m:sSub: msub
HT_DOCX_MATH_NODE(TDOCXMSsupNode)  // m:sSup: msup
HT_DOCX_MATH_NODE(TDOCXMFNode)     // m:f: mfrac
HT_DOCX_MATH_NODE(TDOCXMRowNode)   // m:num, m:den: mrow
HT_DOCX_MATH_NODE(TDOCXMENode)     // m:e: mrow
HT_DOCX_MATH_NODE(TDOCXMSubNode)   // m:sub: mrow
HT_DOCX_MATH_NODE(TDOCXMSupNode)   // m:sup: bare for one element, else one mrow
HT_DOCX_MATH_NODE(TDOCXMRNode)     // m:r: mi with the run's CSS
HT_DOCX_MATH_NODE(TDOCXMTNode)     // m:t: the encoded text
#undef HT_DOCX_MATH_NODE

// The media type of a picture's package path, by its extension.
String PictureMediaType(StringView Target);
// The crop of a picture fill (a:blipFill, pic:blipFill): when its a:srcRect has
// attributes, Rect = their l, t, r, b / 1000 (percentages; missing or invalid values
// 0) and true; else false.
bool BlipCropRect(const THtXMLNode* BlipFill, TRectF& Rect);

}  // namespace ht
