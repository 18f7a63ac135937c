/*
 * Turns the label editor's fields into preview HTML and reads a label's size out of a template.
 * The fields become attributes of the report context, which the parsed template then reads while
 * rendering, so the context is filled between Parse() and Render(). The texts are set apart from
 * the sizes because printing uses other sizes with the same texts.
 */
#include "app/labels/label_preview.h"

#include <cmath>

#include "core/base/math.h"
#include "core/html/html_node.h"
#include "core/io/files.h"
#include "core/xml_json/xml_node.h"
#include "reports/document/report_document.h"

namespace app {

using namespace ht;

int32_t MMToPx(int32_t MM) {
  // 50 mm is 188.98 pixels and gives 189; 40 mm is 151.18 and gives 151.
  return int32_t(RoundHalfEven(double(MM) * 96.0 / 25.4));
}

void FillLabelTexts(THtXMLNode& Context, const TLabelFields& F) {
  Context.SetAttr(u"barcode", Trim(F.Barcode));
  if (F.EditorBlank) {
    Context.SetAttr(u"name", Trim(F.Name));
    Context.SetAttr(u"vendorcode", Trim(F.VendorCode));
    Context.SetAttr(u"color", Trim(F.Color));
  } else {
    Context.SetAttr(u"text", F.EditorHtml);
  }
}

void FillLabelContext(THtXMLNode& Context, const TLabelFields& F) {
  int32_t w = MMToPx(F.Width), h = MMToPx(F.Height);
  // Turned before the margins come off: 50 x 40 mm gives 121px by 169px, not 111px by 169px.
  if (F.Orientation == 1) std::swap(w, h);
  Context.SetAttr(u"width", IntToStr(w - 30) + u"px");
  Context.SetAttr(u"height", IntToStr(h - 20) + u"px");
  FillLabelTexts(Context, F);
  // Must follow FillLabelTexts(), whose name it replaces.
  if (!F.Selected) Context.SetAttr(u"name", u"Товар не выбран");
  Context.SetAttr(u"size", F.Size);
}

String RenderLabelHtml(StringView TemplateText, const TLabelFields& F) {
  THtReportDocument report;
  // Fields are still being typed: a label without its code yet shows without a
  // symbol (its print is refused).
  report.EmptyBarcodesDrawNothing = true;
  report.Parse(String(TemplateText));
  FillLabelContext(*report.ReportContext, F);
  return report.Render();
}

bool TemplateLabelSize(StringView TemplateText, int32_t& Width, int32_t& Height) {
  THtmlNode doc;
  doc.Parse(String(TemplateText));
  for (THtNode* n = doc.NextNode(); n; n = n->NextNode()) {
    if (n->GetAttribute(u"id") != u"main") continue;
    int32_t v = 0;
    Width = TryStrToInt(n->GetAttribute(u"printwidth"), v) ? v : 50;
    Height = TryStrToInt(n->GetAttribute(u"printheight"), v) ? v : 40;
    return true;
  }
  return false;
}

String LoadTemplateText(StringView FileName) {
  return DecodeFileText(LoadFileToRaw(FileName, size_t(16) << 20));
}

}  // namespace app
