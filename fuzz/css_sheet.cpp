// Outside CSS as a style sheet: parsing, filing, writing back and the cascade's
// collection over a small fixed tree never crash.
#include <cstdint>
#include <string>

#include "css/cascade.h"
#include "css/css_engine.h"
#include "css/style_sheet.h"

using namespace ht;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TStyledHTMLNode* root = [] {
    InitCssEngine();
    auto* r = new TStyledHTMLNode();
    r->Parse(
        u"<html lang=en><body><div id=a class='x y'><p class=x>t<a href=#>l</a></p><ul><li>1</li>"
        u"<li "
        u"class=y>2</li></ul><table><tr><td>1</td></tr><tr><td>2</td></tr></table></div></body></"
        u"html>");
    return r;
  }();
  const String text = Utf8ToString(std::string_view(reinterpret_cast<const char*>(data), size));
  TCSSStyleSheet sheet;
  sheet.URL = u"http://host/a/b.css";
  sheet.Parse(text);
  sheet.ParseValues(text, int32_t(0xFF000000u));
  sheet.TestMediaSets(TCSSMedia::cmScreen, 800, 0);
  TCSSWeightList wl;
  for (const THtNode* n = root->NextNode(); n; n = n->NextNode()) {
    if (n->Tag().empty()) continue;
    const auto* e = static_cast<const TStyledHTMLNode*>(n);
    TCSSPseudo pseudo;
    sheet.GetElementPseudoClasses(e, pseudo);
    wl.Clear();
    sheet.GetElementSelectors(e, wl, sheet.Main, {});
    if (sheet.Before) sheet.GetElementSelectors(e, wl, *sheet.Before, {TCSSPseudoClass::pcBefore});
    sheet.GetAllSelectors(wl);
  }
  (void)sheet.AsString();
  (void)sheet.AsInlineString();
  {
    // The whole cascade over a fresh tree (styles point into the sheet).
    TStyledHTMLNode doc;
    doc.Parse(
        u"<body><ol start=3><li>a<li style='display:none'>b</ol><p class=x "
        u"style='color:red'>t</p></body>");
    CalcTreeStyles(&doc, &sheet);
    (void)doc.GetInnerText();
    for (THtNode* n = doc.NextNode(); n; n = n->NextNode())
      if (auto* e = dynamic_cast<TStyledHTMLNode*>(n); e && e->BaseStyle()) {
        (void)e->IsBlockContainer();
        (void)e->BackgroundColor();
        (void)e->BaseStyle()->Color();
      }
  }
  TCSSStyleSheet copy;
  copy.Assign(sheet);
  sheet.Minify();
  return 0;
}
