// Outside CSS as a style sheet: parsing, filing, writing back, the cascade's
// collection over a small fixed tree, box metrics and float placement never crash.
#include <cstdint>
#include <string>

#include "css/cascade.h"
#include "css/css_engine.h"
#include "css/float_map.h"
#include "css/style_sheet.h"

using namespace ht;

// The parsed sheet is matched against a fixed tree that is built once and kept for later inputs,
// then applied to a new document whose elements get hand-made boxes and floats. Parsing comes
// first, since everything after it reads the sheet, and minifying comes last, after the styled
// document is gone.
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
    // Nodes without a tag, such as text, have no selectors to match.
    if (n->Tag().empty()) continue;
    const auto* e = static_cast<const TStyledHTMLNode*>(n);
    TCSSPseudo pseudo;
    sheet.GetElementPseudoClasses(e, pseudo);
    // The list is shared by the loop, so it is emptied to keep one element's matches out of the
    // next.
    wl.Clear();
    sheet.GetElementSelectors(e, wl, sheet.Main, {});
    // Before is a pointer that may be null, unlike Main.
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
    float y = 0;
    for (THtNode* n = doc.NextNode(); n; n = n->NextNode())
      if (auto* e = dynamic_cast<TStyledHTMLNode*>(n); e && e->BaseStyle()) {
        (void)e->IsBlockContainer();
        (void)e->BackgroundColor();
        (void)e->BaseStyle()->Color();
        // Box metrics and float placement from the sheet's lengths.
        e->CalcEdges();
        e->CalcSizeFlags(true);
        // No layout runs here, so the outer box is set by hand before CalcRects. Boxes are 40 high
        // but y advances by 10, so neighbours overlap: 0 to 40, then 10 to 50.
        e->OuterRect = {0, y, 300, y + 40};
        e->CalcRects();
        (void)e->InnerRect();
        (void)e->MinWidth();
        (void)e->MaxWidth();
        (void)e->MinHeight();
        (void)e->MaxHeight();
        (void)e->ColumnCount();
        (void)e->RelativeWidth();
        (void)e->RelativeHeight();
        (void)e->CanCollapseMargin(0);
        (void)e->BlockMarginSet(2);
        (void)e->OuterDeltaX();
        if (TStyledHTMLNode* c = e->Container; c && c != e) {
          TBlockFloats& map = c->GetFloatMap();
          // The float is added before the searches, so they run on a map that is not empty.
          map.AddFloat(e, true);
          float l, r;
          (void)map.FindSpace(e->InnerWidth, y, e->InnerHeight, e, l, r, true, false);
          (void)map.AvailableWidth(y, 10, l, r);
          e->GetFloatMap().InheritFloats();
        }
        y += 10;
      }
  }
  TCSSStyleSheet copy;
  // Copied before Minify, so the copy is taken from the sheet as parsed.
  copy.Assign(sheet);
  sheet.Minify();
  return 0;
}
