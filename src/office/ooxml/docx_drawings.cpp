// Drawings (inline and anchored boxes), pictures, alternate content and bookmarks,
// and the builders of a picture drawing.
#include <cmath>

#include "core/base/math.h"
#include "core/base/str_utils.h"
#include "core/encoding/base64.h"
#include "core/html/html_encode.h"
#include "core/values/number_text.h"
#include "office/images/emf_image.h"
#include "office/ooxml/docx_parts.h"

namespace ht {

// Turns DrawingML drawings into positioned HTML boxes and builds the same markup for a picture
// that is being written to DOCX. When rendering, the drawing node reads its anchor or inline
// element, reduces position, alignment and wrapping to a pixel rectangle and a few small codes,
// opens a styled div and lets its children write themselves inside it; a picture child then writes
// an img or, for a metafile, SVG. Page size, margins, relationships and picture options come from
// the document at the root of the tree. When building, SetInline comes first, then SetFloat, then
// AddPicture, because each later step reads the box or the alignment left by the earlier one.
// Alternate content hands over to one of its branches, and bookmarks become empty named anchors.
HT_NODE_CLASS_IMPL(TDOCXDrawingNode, TDOCXNode)
HT_NODE_CLASS_IMPL(TDOCXPicNode, TDOCXWordShapeNode)
HT_NODE_CLASS_IMPL(TDOCXAlternateNode, TDOCXNode)

namespace {

// The keyword's member index in Names (compared without case, "-" removed); -1 when
// none.
int32_t KeywordIndex(StringView Word, std::initializer_list<const char16_t*> Names) {
  String w;
  for (Char c : Word)
    if (c != u'-') w += (c >= u'A' && c <= u'Z') ? Char(c + 32) : c;
  int32_t i = 0;
  for (const char16_t* n : Names) {
    String k;
    for (const char16_t* p = n; *p; ++p) k += (*p >= u'A' && *p <= u'Z') ? Char(*p + 32) : *p;
    if (k == w) return i;
    ++i;
  }
  return -1;
}

String F1(double v) {
  return FloatToStrDigits(v, 1);
}

// Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int32_t R(double v) {
  return int32_t(RoundHalfEven(v));
}

// A null node, a missing attribute and text that is not an integer all give 0, so callers can pass
// the result of a failed lookup without testing it.
int64_t IntAttr(const THtNode* N, StringView Name) {
  int64_t v = 0;
  if (!N || !TryStrToInt64(N->GetAttribute(Name), v)) return 0;
  return v;
}

// An inch is 914400 EMU and 96 CSS pixels, hence 9525 EMU to a pixel: 952500 gives 100.
float EMUAttr(const THtNode* N, StringView Name) {
  return float(double(IntAttr(N, Name)) / 9525.0);
}

bool IsMetafile(StringView Target) {
  const String u = AsciiLower(Target);
  return StrEndsWith(u, u".emf") || StrEndsWith(u, u".wmf");
}

constexpr const char16_t* kDrawingMain = u"http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr const char16_t* kPicture = u"http://schemas.openxmlformats.org/drawingml/2006/picture";
constexpr const char16_t* kImageRel = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";

}  // namespace

// Keeps the fraction, unlike EMUToPixels, so that offsets and sizes can be added before anything
// is rounded. Text that is not an integer gives 0.
float EMUToPixelsF(StringView EMU) {
  int64_t v = 0;
  if (!TryStrToInt64(EMU, v)) return 0;
  return float(double(v) / 9525.0);
}

int32_t EMUToPixels(StringView EMU) {
  int64_t v = 0;
  if (!TryStrToInt64(EMU, v)) return 0;
  return int32_t(RoundHalfEven(double(v) / 9525.0));
}

// Decides by the extension after the last dot, without regard to case; the bytes are not looked
// at. A name without a dot has an empty extension and falls through to the generic type.
String PictureMediaType(StringView Target) {
  const String t = AsciiLower(Target);
  const size_t dot = t.rfind(u'.');
  const String ext = dot == String::npos ? String() : t.substr(dot + 1);
  if (ext == u"png") return u"image/png";
  if (ext == u"jpg" || ext == u"jpeg" || ext == u"jpe") return u"image/jpeg";
  if (ext == u"gif") return u"image/gif";
  if (ext == u"bmp" || ext == u"dib") return u"image/bmp";
  if (ext == u"tif" || ext == u"tiff") return u"image/tiff";
  if (ext == u"svg") return u"image/svg+xml";
  if (ext == u"webp") return u"image/webp";
  if (ext == u"emf") return u"image/emf";
  if (ext == u"wmf") return u"image/wmf";
  return u"application/octet-stream";
}

// --- drawing accessors

const THtXMLNode* TDOCXDrawingNode::PositionElement(bool Horizontal) const {
  const char16_t* own = Horizontal ? u"wp:anchor/wp:positionH" : u"wp:anchor/wp:positionV";
  if (const THtXMLNode* n = NodebyName(own)) return n;
  return NodebyName(Horizontal ? u"wp:anchor/mc:AlternateContent/mc:Fallback/wp:positionH"
                               : u"wp:anchor/mc:AlternateContent/mc:Fallback/wp:positionV");
}

// A missing position element and an unknown keyword both give haCharacter. The list order is the
// enum order, see KeywordIndex.
TShapeHPositionAnchor TDOCXDrawingNode::HPositionAnchor() const {
  const THtXMLNode* p = PositionElement(true);
  const int32_t i = p ? KeywordIndex(p->GetAttribute(u"relativeFrom"),
                                     {u"character", u"column", u"insideMargin", u"leftMargin", u"margin",
                                      u"outsideMargin", u"page", u"rightMargin"})
                      : -1;
  return i < 0 ? TShapeHPositionAnchor::haCharacter : TShapeHPositionAnchor(i);
}

// A missing position element and an unknown keyword both give vaParagraph, and AsHTML then treats
// the shape as positioned from its paragraph.
TShapeVPositionAnchor TDOCXDrawingNode::VPositionAnchor() const {
  const THtXMLNode* p = PositionElement(false);
  const int32_t i = p ? KeywordIndex(p->GetAttribute(u"relativeFrom"),
                                     {u"bottomMargin", u"insideMargin", u"line", u"margin", u"outsideMargin",
                                      u"page", u"paragraph", u"topMargin"})
                      : -1;
  return i < 0 ? TShapeVPositionAnchor::vaParagraph : TShapeVPositionAnchor(i);
}

// paLeft is also the answer when there is no alignment at all, so it does not prove a left-aligned
// shape; FloatLeft compares the element's text for that reason.
TDOCXPositionAlign TDOCXDrawingNode::HPositionAlign() const {
  const int32_t i = KeywordIndex(GetNode1(u"wp:anchor/wp:positionH/wp:align"),
                                 {u"center", u"inside", u"left", u"outside", u"right", u"bottom", u"top"});
  return i < 0 ? TDOCXPositionAlign::paLeft : TDOCXPositionAlign(i);
}

// True for the areas whose horizontal place does not depend on the text around the anchor. The
// comparison is exact, while HPositionAnchor ignores case.
bool TDOCXDrawingNode::FixedHorizontalPosition() const {
  const THtXMLNode* p = PositionElement(true);
  if (!p) return false;
  const String r = p->GetAttribute(u"relativeFrom");
  return r == u"page" || r == u"margin" || r == u"leftMargin";
}

bool TDOCXDrawingNode::FixedVerticalPosition() const {
  const THtXMLNode* p = PositionElement(false);
  if (!p) return false;
  const String r = p->GetAttribute(u"relativeFrom");
  return r == u"page" || r == u"margin" || r == u"topMargin";
}

bool TDOCXDrawingNode::FloatLeft() const {
  return GetNode1(u"wp:anchor/wp:positionH/wp:align") == u"left";
}

// Besides an explicit right alignment, a shape placed by offset counts as right when it ends close
// to the right margin. This calls ShapeRect, so ShapeRect must not call FloatRight or FloatKind,
// or the two would recurse without end.
bool TDOCXDrawingNode::FloatRight() const {
  if (GetNode1(u"wp:anchor/wp:positionH/wp:align") == u"right") return true;
  if (GetNode1(u"wp:anchor/wp:positionH/@relativeFrom") == u"rightMargin") return true;
  const TDOCXDocument* doc = Document();
  if (!doc) return false;
  const TRectF r = ShapeRect();
  const float W = float(doc->PageWidthPx());
  const float ML = doc->PageMargins.Left, MR = doc->PageMargins.Right;
  // The gap from the shape to the right margin must be smaller than its left offset and than an
  // eighth of the page, and the shape narrower than the text area. With a page of 800, margins of
  // 100 and a shape from 450 to 650 the gap is 50: 450 > 50, 100 > 50 and 600 > 200, so it floats
  // right.
  return r.Left > W - MR - r.Right && W / 8 > W - MR - r.Right && W - MR - ML > r.Right - r.Left;
}

// A shape tied to a line or paragraph moves with the text and is not held at the bottom. In a
// header or footer the alignments center and top count as well; in the body only the bottom ones
// do.
bool TDOCXDrawingNode::FloatBottom() const {
  const String rel = GetNode1(u"wp:anchor/wp:positionV/@relativeFrom");
  if (rel == u"line" || rel == u"paragraph") return false;
  const String a = GetNode1(u"wp:anchor/wp:positionV/wp:align");
  if (InFooter() || InHeader())
    return a == u"bottom" || a == u"center" || a == u"top" || a == u"bottomMargin" || a == u"insideMargin" ||
           a == u"outsideMargin" || a == u"page";
  return a == u"bottom" || a == u"bottomMargin";
}

// The codes are 0 none, 1 left, 2 right and 3 bottom. Right is asked first, so a shape aligned
// left within the right margin area gives 2.
int32_t TDOCXDrawingNode::FloatKind() const {
  if (FloatRight()) return 2;
  if (FloatLeft()) return 1;
  if (FloatBottom()) return 3;
  return 0;
}

// The codes are 1 text on the left, 2 text on the right, 3 text on both sides, 4 text above and
// below only, and 0 no wrapping. The first wrap element found decides; if its wrapText is missing
// or has another value the result is 0, as for a shape without wrapping.
int32_t TDOCXDrawingNode::WrapMode() const {
  for (const char16_t* p : {u"wp:anchor/wp:wrapSquare", u"wp:anchor/wp:wrapThrough", u"wp:anchor/wp:wrapTight"})
    if (const THtXMLNode* w = NodebyName(p)) {
      const String t = w->GetAttribute(u"wrapText");
      if (t == u"left") return 1;
      if (t == u"right") return 2;
      if (t == u"bothSides") return 3;
      return 0;
    }
  return NodebyName(u"wp:anchor/wp:wrapTopAndBottom") ? 4 : 0;
}

// The rectangle is in pixels. An inline drawing has only a size, at the origin; an anchored one
// gets its offsets shifted from the page towards the text area, because the HTML box is placed
// inside the page's margins. Without a document the margins count as 0.
TRectF TDOCXDrawingNode::ShapeRect() const {
  TRectF r;
  if (!Floating()) {
    if (const THtXMLNode* e = NodebyName(u"wp:inline/wp:extent")) {
      r.Right = EMUAttr(e, u"cx");
      r.Bottom = EMUAttr(e, u"cy");
    }
    return r;
  }
  // Reads posOffset by the same rule as PositionElement, the direct element before the fallback
  // one. An aligned shape has no posOffset, so its offset is 0 here.
  const auto offset = [&](bool h) {
    String t = GetNode1(h ? u"wp:anchor/wp:positionH/wp:posOffset" : u"wp:anchor/wp:positionV/wp:posOffset");
    if (t.empty())
      t = GetNode1(h ? u"wp:anchor/mc:AlternateContent/mc:Fallback/wp:positionH/wp:posOffset"
                     : u"wp:anchor/mc:AlternateContent/mc:Fallback/wp:positionV/wp:posOffset");
    return EMUToPixelsF(Trim(t));
  };
  r.Left = offset(true);
  r.Top = offset(false);
  const THtXMLNode* e = NodebyName(u"wp:anchor/wp:extent");
  const float w = EMUAttr(e, u"cx"), h = EMUAttr(e, u"cy");
  const TDOCXDocument* doc = Document();
  const float ML = doc ? doc->PageMargins.Left : 0, MR = doc ? doc->PageMargins.Right : 0;
  const bool inHF = InHeader() || InFooter();
  const TShapeHPositionAnchor ha = HPositionAnchor();
  const TShapeVPositionAnchor va = VPositionAnchor();
  // An offset from the page edge becomes one from the top of the text area: 200 with a top margin
  // of 96 gives 104. Headers and footers keep the page value, and so do shapes held at the bottom.
  if (FixedVerticalPosition() && !FloatBottom() && !inHF && va == TShapeVPositionAnchor::vaPage && doc)
    r.Top -= doc->PageMargins.Top;
  // Centring replaces the offset. With a page of 800, margins of 150 left and 50 right and a shape
  // of 200, centring on the page gives 300 - 150 = 150, and centring in the text area gives (600 -
  // 200) / 2 = 200. Headers and footers add the left margin back.
  if (HPositionAlign() == TDOCXPositionAlign::paCenter) {
    const float W = doc ? doc->PageWidth : 0;
    const float C = W - MR - ML;
    r.Left = ha == TShapeHPositionAnchor::haPage ? (W - w) / 2 - ML : (C - w) / 2;
    if (inHF) r.Left += ML;
  } else if ((ha == TShapeHPositionAnchor::haMargin || ha == TShapeHPositionAnchor::haPage) &&
             (va == TShapeVPositionAnchor::vaMargin || va == TShapeVPositionAnchor::vaPage)) {
    // For a page-relative shape in a header, AsHTML takes this margin off again unless text wraps
    // at its sides: an offset of 30 with a margin of 100 becomes 130 here and 30 there.
    if (InHeader())
      r.Left += ML;
    else
      r.Left -= ML;
  }
  r.Right = r.Left + w;
  r.Bottom = r.Top + h;
  return r;
}

// The outer spacing is the text distance plus the room that effects such as shadows need on each
// side. An anchor is preferred to an inline box; with neither, all sides are 0.
TRectF TDOCXDrawingNode::MarginRect() const {
  TRectF m;
  const THtXMLNode* box = NodebyName(u"wp:anchor");
  if (!box) box = NodebyName(u"wp:inline");
  if (!box) return m;
  m.Left = EMUAttr(box, u"distL");
  m.Top = EMUAttr(box, u"distT");
  m.Right = EMUAttr(box, u"distR");
  m.Bottom = EMUAttr(box, u"distB");
  if (const THtXMLNode* e = box->NodebyName(u"wp:effectExtent")) {
    m.Left += EMUAttr(e, u"l");
    m.Top += EMUAttr(e, u"t");
    m.Right += EMUAttr(e, u"r");
    m.Bottom += EMUAttr(e, u"b");
  }
  return m;
}

// Writes an optional outer div, then the box with its position, size and margins, then the
// children. The style attribute stays open from the first part of the box to the closing quote
// before ChildrenHTML, so anything added between must be complete CSS declarations.
void TDOCXDrawingNode::AsHTML(TFastString& AOut) {
  const bool inCell = GetNode1(u"wp:anchor/@layoutInCell") == u"1" && HasParentTag(u"w:tc");
  TRectF r = ShapeRect();
  const int32_t wrap = WrapMode();
  const TShapeHPositionAnchor ha = HPositionAnchor();
  const TShapeVPositionAnchor va = VPositionAnchor();
  const bool floating = Floating();
  const TDOCXDocument* doc = Document();
  bool owed = false;
  // An unwrapped shape placed from its paragraph gets an absolute outer div, which takes no room
  // in the text flow and serves as the origin for the box inside. Its margin-top cancels the top
  // value of the paragraph's metrics. owed remembers that a second closing tag is due at the end.
  if (va == TShapeVPositionAnchor::vaParagraph && floating && wrap == 0) {
    AOut.Add(u"<div style=\"position:absolute;width:100%;");
    if (GetNode1(u"wp:anchor/@behindDoc") == u"0") AOut.Add(u"z-index:1;");
    if (auto* p = dynamic_cast<TDOCXPNode*>(UpTo(u"w:p")))
      AOut.Add(u"margin-top:").Add(FloatToStrDigits(-p->Metrics().Top, 2)).Add(u"px;");
    if (ha == TShapeHPositionAnchor::haMargin || ha == TShapeHPositionAnchor::haPage) AOut.Add(u";left:0px");
    AOut.Add(u"\">");
    owed = true;
  } else if (InHeader() && floating && (wrap < 1 || wrap > 3) && doc) {
    // Both edges move together, so the width computed from them later stays the same.
    const float ml = doc->PageMargins.Left;
    if (ha == TShapeHPositionAnchor::haPage) {
      r.Left -= ml;
      r.Right -= ml;
    } else if (ha == TShapeHPositionAnchor::haColumn) {
      r.Left += ml;
      r.Right += ml;
    }
  }
  bool absolute = false;
  if (!floating) {
    AOut.Add(u"<div style=\"position:relative;display:inline-block;");
  } else {
    bool bottom = false;
    const bool fr = FloatRight();
    const auto floatRight = [&] { AOut.Add(u"<div style=\"float:right;position:relative;"); };
    const auto floatLeft = [&] { AOut.Add(u"<div style=\"float:left;position:relative;"); };
    // The wrap code names the side of the text, so the box floats to the other one: text on the
    // left (1) makes a right float.
    switch (wrap) {
      case 1: floatRight(); break;
      case 2: floatLeft(); break;
      case 4:
        // With text only above and below, the box leaves the flow only when both of its
        // coordinates are fixed to the page or its margins; otherwise it keeps its place so that
        // the text is pushed down.
        if (FixedVerticalPosition() && FixedHorizontalPosition()) {
          AOut.Add(u"<div style=\"position:absolute;");
          absolute = true;
        } else {
          AOut.Add(u"<div style=\"position:relative;");
        }
        break;
      case 3:
        bottom = FloatBottom();
        if (va == TShapeVPositionAnchor::vaMargin || va == TShapeVPositionAnchor::vaPage ||
            va == TShapeVPositionAnchor::vaTopMargin) {
          AOut.Add(u"<div ");
          if (bottom) AOut.Add(u"class=\"bottomanchor\" ");
          AOut.Add(u"style=\"position:absolute;");
        } else if (fr) {
          floatRight();
        } else {
          floatLeft();
        }
        break;
      default:
        if (FloatBottom()) {
          if (InHeader() || InFooter()) {
            AOut.Add(u"<div style=\"position:absolute;bottom:0px;");
            absolute = true;
          } else {
            AOut.Add(u"<div class=\"bottomanchor\" style=\"");
          }
          bottom = true;
        } else {
          AOut.Add(u"<div style=\"position:absolute;");
          absolute = true;
        }
        break;
    }
    if (wrap == 1 || wrap == 2) {
      // For a float, margins move the surrounding text along with the box, while left and top
      // shift the box alone. Margins are used only when both offsets are positive.
      if (r.Left > 0 && r.Top > 0)
        AOut.Add(u"margin-left:").Add(F1(r.Left)).Add(u"px;margin-top:").Add(F1(r.Top)).Add(u"px;");
      else
        AOut.Add(u"left:").Add(F1(r.Left)).Add(u"px;top:").Add(F1(r.Top)).Add(u"px;");
    } else if (fr) {
      // The computed left offset is ignored here, since the right edge alone places the box.
      AOut.Add(u"right:0px;top:").Add(F1(r.Top)).Add(u"px;");
    } else {
      // In a cell the box is placed from the cell, so an offset measured from the page or its
      // margins is dropped. The far edge must be moved before the near one is cleared, or the size
      // would change: 40 to 140 becomes 0 to 100.
      if (inCell) {
        if (ha == TShapeHPositionAnchor::haMargin || ha == TShapeHPositionAnchor::haPage) {
          r.Right -= r.Left;
          r.Left = 0;
        }
        if (va == TShapeVPositionAnchor::vaMargin || va == TShapeVPositionAnchor::vaPage ||
            va == TShapeVPositionAnchor::vaTopMargin) {
          r.Bottom -= r.Top;
          r.Top = 0;
        }
      }
      // A box held at the bottom gets no top, which would compete with its bottom placement.
      if (bottom)
        AOut.Add(u"left:").Add(F1(r.Left)).Add(u"px;");
      else
        AOut.Add(u"left:").Add(F1(r.Left)).Add(u"px;top:").Add(F1(r.Top)).Add(u"px;");
    }
  }
  const float w = r.Right - r.Left, h = r.Bottom - r.Top;
  // A zero width or height means that the extent is missing or flat; no size is written then, and
  // the content decides.
  if (w != 0 && h != 0) {
    bool swapped = false;
    if (auto* pic = dynamic_cast<TDOCXPicNode*>(FindNode(u"pic:pic"))) {
      const int32_t rot = pic->Rotation();
      // A quarter turn exchanges the sides, so the box takes the turned picture's outline: a 200
      // by 100 picture at 90 degrees gets a box 100 wide and 200 high.
      swapped = rot == 90 || rot == 270;
    }
    if (swapped)
      AOut.Add(u"height:").Add(F1(w)).Add(u"px;width:").Add(F1(h)).Add(u"px;");
    else
      AOut.Add(u"width:").Add(F1(w)).Add(u"px;height:").Add(F1(h)).Add(u"px;");
  }
  const TRectF m = MarginRect();
  // The order is that of the CSS shorthand: top, right, bottom, left. Boxes marked absolute take
  // no part in the text flow and get no margin.
  if (!absolute && (m.Left != 0 || m.Top != 0 || m.Right != 0 || m.Bottom != 0))
    AOut.Add(u"margin:").Add(R(m.Top)).Add(u"px ").Add(R(m.Right)).Add(u"px ").Add(R(m.Bottom)).Add(u"px ")
        .Add(R(m.Left)).Add(u"px;");
  AOut.Add(u"\">");
  ChildrenHTML(AOut);
  AOut.Add(u"</div>");
  if (owed) AOut.Add(u"</div>");
}

// --- drawing builders

void TDOCXDrawingNode::SetInline(bool Value) {
  if (Value) {
    GetCreateNode(u"wp:inline");
    return;
  }
  THtXMLNode* a = GetCreateNode(u"wp:anchor");
  a->SetAttr(u"simplePos", u"0");
  a->SetAttr(u"allowOverlap", u"0");
  a->SetAttr(u"layoutInCell", u"1");
  a->SetAttr(u"locked", u"0");
  a->SetAttr(u"behindDoc", u"0");
  a->SetAttr(u"relativeHeight", u"251658240");
  // The schema requires this element in every anchor, even though simplePos="0" tells readers to
  // ignore its point and use positionH and positionV.
  THtXMLNode* sp = a->GetCreateNode(u"wp:simplePos");
  sp->SetAttr(u"x", u"0");
  sp->SetAttr(u"y", u"0");
}

// The values are those of FloatKind, of which 0 (the page's top left corner), 1 (left) and 2
// (right) are handled; others change nothing, and neither does a call on an inline drawing. Call
// it before AddPicture, which picks the wrap element from the resulting alignment.
void TDOCXDrawingNode::SetFloat(uint8_t Value) {
  if (IsInline()) return;
  switch (Value) {
    case 0:
      SetNode(u"wp:anchor/wp:positionH/wp:posOffset", u"0");
      GetCreateNode(u"wp:anchor/wp:positionH")->SetAttr(u"relativeFrom", u"page");
      GetCreateNode(u"wp:anchor/wp:positionV")->SetAttr(u"relativeFrom", u"page");
      SetNode(u"wp:anchor/wp:positionV/wp:posOffset", u"0");
      break;
    case 1:
    case 2:
      // Aligned in the text column, as an HTML float stands in its container (against
      // the page's margin areas the picture would stand outside the text).
      SetNode(u"wp:anchor/wp:positionH/wp:align", Value == 1 ? u"left" : u"right");
      GetCreateNode(u"wp:anchor/wp:positionH")->SetAttr(u"relativeFrom", u"column");
      GetCreateNode(u"wp:anchor/wp:positionV")->SetAttr(u"relativeFrom", u"line");
      SetNode(u"wp:anchor/wp:positionV/wp:posOffset", u"0");
      break;
    default:
      break;
  }
}

// Fills the box with size, identity and graphic, stores the bytes as a media part and ties both
// together through one relationship id. Rect is in pixels and is written in EMU. Returns the new
// pic:pic element. Without a document only the markup is made.
THtXMLNode* TDOCXDrawingNode::AddPicture(StringView AName, const TBytes& Data, const TRectF& Rect) {
  TDOCXDocument* doc = Document();
  TOORelations* rels = doc ? doc->CurrentRelations : nullptr;
  const String id = rels ? rels->GenRelID() : String(u"rId1");
  // The drawing's numeric id is the relationship id without its three-letter prefix: "rId7" gives
  // "7".
  const String n = id.size() > 3 ? id.substr(3) : String();
  // The inverse of EMUToPixelsF: 100 pixels become 952500.
  const auto emu = [](float v) { return IntToStr(int64_t(RoundHalfEven(double(v) * 9525))); };
  const String cx = emu(Rect.Right - Rect.Left), cy = emu(Rect.Bottom - Rect.Top);
  const bool inl = IsInline();
  THtXMLNode* box = GetCreateNode(inl ? u"wp:inline" : u"wp:anchor");
  for (const char16_t* a : {u"distL", u"distR", u"distB", u"distT"}) box->SetAttr(a, u"0");
  THtXMLNode* ext = box->GetCreateNode(u"wp:extent");
  ext->SetAttr(u"cx", cx);
  ext->SetAttr(u"cy", cy);
  THtXMLNode* eff = box->GetCreateNode(u"wp:effectExtent");
  for (const char16_t* a : {u"r", u"b", u"t", u"l"}) eff->SetAttr(a, u"0");
  if (!inl) {
    // FloatKind reads the alignment that SetFloat wrote. A side float needs an element that lets
    // text stand beside it; wrapText is left to SetWrapSide, and until it is set WrapMode gives 0
    // for this element.
    const int32_t k = FloatKind();
    box->GetCreateNode(k == 1 || k == 2 ? u"wp:wrapSquare" : u"wp:wrapTopAndBottom");
  }
  THtXMLNode* docPr = box->GetCreateNode(u"wp:docPr");
  docPr->SetAttr(u"id", n);
  docPr->SetAttr(u"name", AName);
  THtXMLNode* locks = box->Add(u"wp:cNvGraphicFramePr")->Add(u"a:graphicFrameLocks");
  locks->SetAttr(u"noChangeAspect", u"1");
  locks->SetAttr(u"xmlns:a", kDrawingMain);
  THtXMLNode* graphic = box->Add(u"a:graphic");
  graphic->SetAttr(u"xmlns:a", kDrawingMain);
  THtXMLNode* gd = graphic->Add(u"a:graphicData");
  gd->SetAttr(u"uri", kPicture);
  THtXMLNode* pic = gd->Add(u"pic:pic");
  pic->SetAttr(u"xmlns:pic", kPicture);
  if (doc) {
    // The part path starts at the package root, whereas the relationship target below is relative
    // to the main part's folder, hence "word/media/" here and "media/" there. The two must name
    // the same file.
    doc->AddPackageFile(u"word/media/" + String(AName), Data);
    doc->AddContentType(AName);
  }
  // The id passed here must be the one written to r:embed, as the picture is found through it.
  if (rels) rels->AddRelation(kImageRel, u"media/" + String(AName), id);
  THtXMLNode* nv = pic->Add(u"pic:nvPicPr");
  THtXMLNode* cnv = nv->Add(u"pic:cNvPr");
  cnv->SetAttr(u"id", n);
  cnv->SetAttr(u"name", AName);
  nv->Add(u"pic:cNvPicPr");
  THtXMLNode* blipFill = pic->Add(u"pic:blipFill");
  blipFill->Add(u"a:blip")->SetAttr(u"r:embed", id);
  blipFill->Add(u"a:srcRect");
  blipFill->Add(u"a:stretch/a:fillRect");
  THtXMLNode* spPr = pic->Add(u"pic:spPr");
  THtXMLNode* xfrm = spPr->Add(u"a:xfrm");
  THtXMLNode* off = xfrm->Add(u"a:off");
  off->SetAttr(u"x", emu(Rect.Left));
  off->SetAttr(u"y", emu(Rect.Top));
  THtXMLNode* aext = xfrm->Add(u"a:ext");
  aext->SetAttr(u"cx", cx);
  aext->SetAttr(u"cy", cy);
  THtXMLNode* geom = spPr->Add(u"a:prstGeom");
  geom->SetAttr(u"prst", u"rect");
  geom->Add(u"a:avLst");
  // Only an anchored drawing gets the relative size elements; for an inline one the lookup gives
  // nullptr.
  if (THtXMLNode* a = NodebyName(u"wp:anchor")) {
    a->GetCreateNode(u"wp14:sizeRelH")->SetAttr(u"relativeFrom", u"page");
    a->SetNode(u"wp14:sizeRelH/wp14:pctWidth", u"0");
    a->GetCreateNode(u"wp14:sizeRelV")->SetAttr(u"relativeFrom", u"page");
    a->SetNode(u"wp14:sizeRelV/wp14:pctHeight", u"0");
  }
  return pic;
}

// Writes the wrapText that WrapMode reads back as the same number; values other than 1 to 3 write
// nothing. It has no test for inline drawings and would create an anchor in one, so call it only
// for an anchored drawing.
void TDOCXDrawingNode::SetWrapSide(uint8_t Value) {
  const char16_t* t = Value == 1 ? u"left" : Value == 2 ? u"right" : Value == 3 ? u"bothSides" : nullptr;
  if (t) GetCreateNode(u"wp:anchor/wp:wrapSquare")->SetAttr(u"wrapText", t);
}

// --- pictures

TRectF TDOCXPicNode::CropRect() const {
  TRectF c;
  const THtXMLNode* s = NodebyName(u"pic:blipFill/a:srcRect");
  if (!s) return c;
  c.Left = float(IntAttr(s, u"l")) / 1000;
  c.Top = float(IntAttr(s, u"t")) / 1000;
  c.Right = float(IntAttr(s, u"r")) / 1000;
  c.Bottom = float(IntAttr(s, u"b")) / 1000;
  return c;
}

// Writes nothing for a tree without a document. A metafile becomes inline SVG and returns early,
// so the crop, turn and border code below applies to raster pictures only.
void TDOCXPicNode::AsHTML(TFastString& AOut) {
  TDOCXDocument* doc = Document();
  if (!doc) return;
  const TRectF sr = ShapeRect();
  int32_t x = R(sr.Left), y = R(sr.Top), wd = R(sr.Right - sr.Left), ht = R(sr.Bottom - sr.Top);
  const THtStroke stroke = BorderStyle();
  // With a custom geometry the picture moves up and left by half the line width, as a stroke is
  // centred on its outline.
  if (CustomGeometry()) {
    x -= R(stroke.Width / 2);
    y -= R(stroke.Width / 2);
  }
  const String id = EmbedID();
  const String target = doc->RelationTarget(id);
  // This stands before the LoadImages test, so metafiles are written even when raster pictures are
  // left out.
  if (IsMetafile(target)) {
    std::string data;
    String t;
    doc->RelationData(id, data, t);
    AOut.Add(THtEMFImage::EMFtoSVG(std::string_view(data), TRect{x, y, x + wd, y + ht}, u"", !doc->LoadImages));
    return;
  }
  // Raster pictures are left out when pictures are not wanted.
  if (!doc->LoadImages) return;
  const TRectF cr = CropRect();
  const bool crop = cr.Left != 0 || cr.Top != 0 || cr.Right != 0 || cr.Bottom != 0;
  // A crop is a clipping div of the visible size around an enlarged img that is shifted up and
  // left. For a width of 100 with 25 percent cut on each side, the full width is 100 * 100 / 50 =
  // 200, the cut is 50 a side, and the img is 200 wide at left -50. The div's size must be written
  // before wd and ht grow.
  if (crop) {
    AOut.Add(u"<div style=\"position:absolute;max-width:100%;max-height:100%;overflow:hidden;");
    double cl = cr.Left, crr = cr.Right, ct = cr.Top, cb = cr.Bottom;
    if (wd != 0) {
      AOut.Add(u"width:").Add(wd).Add(u"px;");
      const double rest = 100.0 - cr.Left - cr.Right;
      // When the two cuts add up to 100 percent nothing is left to divide by, and the visible size
      // stands in for the full one.
      const double f = std::fabs(rest) <= 1e-12 ? double(wd) : double(wd) * 100 / rest;
      cl = cr.Left * f / 100;
      crr = cr.Right * f / 100;
      wd += R(cl + crr);
    }
    if (ht != 0) {
      AOut.Add(u"height:").Add(ht).Add(u"px;");
      const double rest = 100.0 - cr.Top - cr.Bottom;
      const double f = std::fabs(rest) <= 1e-12 ? double(ht) : double(ht) * 100 / rest;
      ct = cr.Top * f / 100;
      cb = cr.Bottom * f / 100;
      ht += R(ct + cb);
    }
    x -= R(cl);
    y -= R(ct);
    AOut.Add(u"\">");
  }
  const int32_t rot = Rotation();
  AOut.Add(rot != 0 ? u"<img style=\"position: absolute;" : u"<img style=\"position: relative;");
  AOut.Add(u"left: ").Add(x).Add(u"px; top: ").Add(y).Add(u"px; width: ").Add(wd).Add(u"px; height:").Add(ht)
      .Add(u"px;");
  // One transform at most is written, and a flip comes before a turn: the rotation is used only
  // when neither flip is set.
  const bool fh = FlipHorizontal(), fv = FlipVertical();
  if (fh && fv)
    AOut.Add(u"transform: scale(-1, -1);");
  else if (fh)
    AOut.Add(u"transform: scale(-1, 1);");
  else if (fv)
    AOut.Add(u"transform: scale(1, -1);");
  else if (std::abs(rot - 270) <= 1 || std::abs(rot + 90) <= 1)
    AOut.Add(u"transform-origin: 0 0; transform: translate(").Add(R(ht / 2.0)).Add(u"px, ").Add(R(wd / 2.0))
        .Add(u"px) rotate(").Add(rot).Add(u"deg) translate(").Add(R(-wd / 2.0)).Add(u"px, ").Add(R(-ht / 2.0))
        .Add(u"px);");
  else if (rot != 0)
    AOut.Add(u"transform: rotate(").Add(rot).Add(u"deg);transform-origin: 50% 50%;");
  if (!stroke.IsEmpty()) AOut.Add(u"border: ").Add(HTMLEncodeAttr(stroke.AsCSS())).Add(u";");
  // Each of the three branches starts with the quote that closes the style attribute, so exactly
  // one of them must run. A shared picture has its bytes in a style-sheet rule, and the img only
  // names the class; otherwise the bytes are embedded here, or the target is linked behind
  // ImagePrefix.
  if (const String shared = doc->SharedPictureClass(target, PictureMediaType(target));
      !shared.empty()) {
    AOut.Add(u"\" class=\"")
        .Add(shared)
        .Add(u"\" src=\"")
        .Add(TDOCXDocument::kSharedPictureSource)
        .Add(u"\"/>");
  } else if (doc->EmbedImages) {
    AOut.Add(u"\" loading=\"lazy\" src=\"");
    std::string data;
    String t;
    doc->RelationData(id, data, t);
    AOut.Add(u"data:").Add(PictureMediaType(target)).Add(u";base64,").Add(BytesToBase64NoWrap(std::string_view(data)))
        .Add(u"\"/>");
  } else {
    AOut.Add(u"\" loading=\"lazy\" src=\"");
    AOut.Add(HTMLEncodeAttr(doc->ImagePrefix)).Add(HTMLEncodeAttr(target)).Add(u"\"/>");
  }
  if (crop) AOut.Add(u"</div>");
}

// --- alternate content and bookmarks

void TDOCXAlternateNode::AsHTML(TFastString& AOut) {
  THtXMLNode* choice = Choice();
  THtXMLNode* fallback = Fallback();
  THtXMLNode* pick = nullptr;
  if (choice) {
    const String req = choice->GetAttribute(u"Requires");
    if (req == u"wps" || req == u"wpg") pick = choice;
  }
  if (!pick) pick = fallback ? fallback : choice;
  if (auto* n = dynamic_cast<TDOCXNode*>(pick))
    n->AsHTML(AOut);
  else if (!pick)
    ChildrenHTML(AOut);
}

// Walks the tree in document order, across paragraph limits, until the end mark with the same id;
// end marks of other bookmarks that overlap this one are passed over. Without a matching end it
// runs to the end of the tree. Line breaks become CR LF, while paragraph ends add nothing.
String TDOCXBookmarkNode::Text() const {
  TFastString out;
  const String id = ID();
  for (const THtNode* n = NextNode(); n; n = n->NextNode()) {
    const String& tag = n->Tag();
    if (tag == u"w:bookmarkEnd" && n->GetAttribute(u"w:id") == id) break;
    if (tag == u"w:t")
      out.Add(n->TextContent());
    else if (tag == u"w:br")
      out.Add(u"\r\n");
  }
  return out.AsString();
}

void TDOCXBookmarkNode::AsHTML(TFastString& AOut) {
  const THtNode* p = THtNode::Parent();
  // HTML allows only cells inside a row, and a browser would move an anchor found there out of the
  // table, so none is written.
  if (!p || p->Tag() != u"w:tr") {
    const String name = HTMLEncodeAttr(Name());
    AOut.Add(u"<a class=\"bookmark\" id=\"").Add(name).Add(u"\" _toc_id=\"").Add(name).Add(u"\"></a>");
  }
  ChildrenHTML(AOut);
}

}  // namespace ht
