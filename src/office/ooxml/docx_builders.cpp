// The builders that map the computed style of an HTML element onto DOCX properties:
// paragraphs, runs and table cells.
#include "core/base/math.h"
#include "core/html/html_colors.h"
#include "core/system/font_style.h"
#include "css/element_style.h"
#include "css/measure.h"
#include "css/styled_node.h"
#include "office/ooxml/docx_document.h"

namespace ht {

namespace {

bool StartsLTR(const TBaseElementStyle& S) {
  return S.Direction() != TCSSDirection::cdRTL;
}

int32_t LowTextStyle(const TBaseElementStyle& S) {
  const THtFontStyles f = S.TextStyle();
  return (f.contains(THtFontStyle::hfsBold) ? 1 : 0) | (f.contains(THtFontStyle::hfsItalic) ? 2 : 0) |
         (f.contains(THtFontStyle::hfsUnderline) ? 4 : 0) |
         (f.contains(THtFontStyle::hfsStrikeOut) ? 8 : 0);
}

}  // namespace

String BorderStyleToDOCX(TLineStyle Style) {
  switch (Style) {
    case TLineStyle::lsNone:
    case TLineStyle::lsHidden: return u"none";
    case TLineStyle::lsSolid: return u"single";
    case TLineStyle::lsDotted: return u"dotted";
    case TLineStyle::lsDashed: return u"dashed";
    case TLineStyle::lsDouble: return u"double";
    case TLineStyle::lsGroove: return u"threeDEmboss";
    case TLineStyle::lsRidge: return u"threeDEngrave";
    case TLineStyle::lsInset: return u"inset";
    case TLineStyle::lsOutset: return u"outset";
    default: return u"single";
  }
}

void SetShadingFill(THtXMLNode* Shd, uint32_t Color) {
  if (!Shd->HasAttribute(u"w:val")) Shd->SetAttr(u"w:val", u"clear");
  Shd->SetAttr(u"w:fill", HTMLColortoHex(Color));
}

void TDOCXPNode::ApplyHTMLParagraphStyle(TBaseElementStyle& ASource) {
  const bool ltr = StartsLTR(ASource);
  const float startPad = ltr ? ASource.PaddingLeftPx() : ASource.PaddingRightPx();
  const float endPad = ltr ? ASource.PaddingRightPx() : ASource.PaddingLeftPx();
  TRectF R{ASource.MarginLeftPx() + startPad, ASource.MarginTopPx(), ASource.MarginRightPx() + endPad,
           ASource.MarginBottomPx()};
  uint32_t color = ASource.BackgroundColor();
  THtNode* el = ASource.Element;
  for (THtNode* n = el ? el->Parent() : nullptr; n; n = n->Parent()) {
    auto* sn = dynamic_cast<TStyledHTMLNode*>(n);
    if (!sn || sn->IsText() || !sn->BaseStyle() || AsciiLower(sn->Tag()) == u"body") break;
    const TBaseElementStyle& a = *sn->BaseStyle();
    const TDisplayStyle d = a.Display();
    if (d != TDisplayStyle::dsBlock && d != TDisplayStyle::dsTable && d != TDisplayStyle::dsTableRow &&
        d != TDisplayStyle::dsTableRowGroup && d != TDisplayStyle::dsListItem &&
        d != TDisplayStyle::dsFlex)
      break;
    if (a.Position() != TElementPosition::epStatic) break;
    R.Left += a.MarginLeftPx() + (StartsLTR(a) ? a.PaddingLeftPx() : a.PaddingRightPx());
    if (color == 0) color = a.BackgroundColor();
  }
  SetMargins(R);
  if (color != 0) SetShading(color);
  SetAlignment(ASource.TextAlign());
}

void TDOCXRNode::ApplyHTMLSpanStyle(TBaseElementStyle& ASource) {
  const String family = ASource.FontFamily();
  if (family != FontName()) SetFontName(family);
  const float points = ASource.FontSize().ToPixels() * 72 / 96;
  if (std::abs(double(FontSize()) - double(points)) > 1e-4) SetFontSize(points);
  const uint32_t text = ASource.TextColor();
  if (text != TextColor() && text != 0) SetTextColor(text);
  const uint32_t back = ASource.BackgroundColor();
  if (back != HighlightColor() && back != 0) SetHighlightColor(back);
  const int32_t flags = LowTextStyle(ASource);
  if (flags != TextStyle()) SetTextStyle(flags);
  const TVAlign v = ASource.VerticalAlign();
  if (v != TVAlign::vaBaseLine) SetVerticalAlign(v);
}

void TDOCXTableCellNode::ApplyHTMLCellStyle(TBaseElementStyle& ASource) {
  if (ASource.BorderPresent()) {
    THtXMLNode* borders = Props()->GetCreateNode(u"w:tcBorders");
    const std::pair<const char16_t*, int> sides[] = {
        {u"w:top", 0}, {u"w:end", 1}, {u"w:bottom", 2}, {u"w:start", 3}};
    for (const auto& [name, side] : sides) {
      THtXMLNode* b = borders->GetCreateNode(name);
      b->SetAttr(u"w:val", BorderStyleToDOCX(ASource.BorderSideStyle(side)));
      b->SetAttr(u"w:color", HTMLColortoHex(ASource.BorderSideColor(side)));
      b->SetAttrI(u"w:sz", int32_t(RoundHalfEven(double(ASource.BorderWidthPx(side)) * 576 / 96)));
    }
  }
  if (const uint32_t c = ASource.BackgroundColor(); c != 0) SetShading(c);
  SetVerticalAlign(ASource.VerticalAlign());
  const bool ltr = StartsLTR(ASource);
  const float padL = ltr ? ASource.PaddingLeftPx() : ASource.PaddingRightPx();
  const float padR = ltr ? ASource.PaddingRightPx() : ASource.PaddingLeftPx();
  SetCellMargins(TRectF{ASource.MarginLeftPx() + padL, ASource.MarginTopPx() + ASource.PaddingTopPx(),
                        ASource.MarginRightPx() + padR,
                        ASource.MarginBottomPx() + ASource.PaddingBottomPx()});
}

}  // namespace ht
