// Style text through a layout document's style pass: the first line of the input
// is the style attribute of every element (shared inline sheets), the rest the
// document's style sheet, over a fixed page with lists, links, counters and
// attributes for generated content. The page is styled, restyled after a class
// change while the pointer moves over it, and its transitions and animations are stepped. No crash,
// no hang, and every pseudo-element belongs to its element.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "canvas/test_canvas.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/replaced/image_element.h"

namespace {

using namespace ht;

constexpr char16_t kPage[] =
    u"<ol start=3 class=a><li title=t id=i1 class=b>one<ol><li class=c>two</li>"
    u"<li style=\"@S\">three</li></ol></li><li style=\"@S\" id=i2>four</li></ol>"
    u"<p style=\"@S\" lang=ru>text <a href=\"x\" style=\"@S\">link</a> <b>bold</b></p>"
    u"<div style=\"display: flex\"><span style=\"@S\">f</span><div class=b>g</div></div>"
    u"<table><tr><td style=\"@S\">c</td></tr></table><span id=e style=\"@S\"></span>";

void Check(const TElement* E) {
  for (const TElement* p : {E->BeforeElement(), E->AfterElement()}) {
    if (p && (p->Parent() != E || p->Count() > 1)) std::abort();
    // A generated picture loads its data URL.
    if (p && p->Count() == 1)
      if (auto* im = dynamic_cast<TImageElement*>(p->Element(0))) im->LoadSource();
  }
  for (int32_t i = 0; i < E->Count(); ++i) Check(E->Element(i));
}

// Takes the dispatched element events and runs nothing.
struct TQuietAdapter : THtScriptAdapter {
  void Run(TElement*, StringView, StringView) override {}
  void RunFunction(TElement*, THtScriptObject) override {}
  void AddScript(StringView, StringView) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static THtEngineConfig* config = [] {
    auto* c = new THtEngineConfig(std::make_unique<THtHeadlessBinding>());
    c->Start();
    return c;
  }();
  if (size > 20000) return 0;
  const String text = Utf8ToString(std::string_view(reinterpret_cast<const char*>(data), size));
  const size_t nl = text.find(u'\n');
  String inlineStyle = text.substr(0, nl);
  // The attribute value stays one attribute.
  for (Char& c : inlineStyle)
    if (c == u'"' || c == u'<' || c == u'>') c = u' ';
  const String sheet = nl == String::npos ? String() : text.substr(nl + 1);
  String page = kPage;
  for (size_t at = page.find(u"@S"); at != String::npos; at = page.find(u"@S", at))
    page.replace(at, 2, inlineStyle), at += inlineStyle.size();
  // Cached inline sheets are per configuration: keep the cache small.
  if (config->SelfStyles().Count() > 2000) config->SelfStyles().Clear();
  THtDocument doc(&TestCanvasClass(), false, config);
  TQuietAdapter adapter;
  doc.SetScriptAdapter(&adapter);
  doc.ParseStyles(sheet);
  doc.Parse(page);
  Check(&doc);
  bool recalc = false;
  doc.Animations().Step(16, recalc);
  std::vector<TElement*> targets;
  for (THtNode* n = doc.NextNode(); n; n = n->NextNode())
    if (auto* e = dynamic_cast<TElement*>(n); e && e->HasAttribute(u"id") && e->BaseStyle()) {
      e->AddClass(u"c");
      e->StyleChanged(false);
      targets.push_back(e);
    }
  // The pointer moves over the elements and away again.
  for (TElement* e : targets) {
    doc.UpdateHover(e);
    doc.ProcessElementEvents();
  }
  doc.CalcStyle();
  Check(&doc);
  doc.UpdateHover(nullptr);
  doc.Animations().Step(500, recalc);
  doc.RecalcStyles();
  Check(&doc);
  return 0;
}
