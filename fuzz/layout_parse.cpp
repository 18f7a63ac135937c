// Any bytes as a page through a layout document: parsing, normalisation (html,
// head, body, title), the style pass and the selected-HTML writer. No crash,
// consistent links, bounded depth, a body inside the document.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "canvas/test_canvas.h"
#include "core/html/html_parser.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout_checks.h"

namespace {

using namespace ht;

void Check(const THtDocument& doc) {
  if (!doc.Body() || (doc.Body() != &doc && !doc.Body()->HasAsParent(&doc))) std::abort();
  std::vector<std::pair<const THtNode*, int>> stack{{&doc, 1}};
  while (!stack.empty()) {
    auto [n, depth] = stack.back();
    stack.pop_back();
    if (depth > 300) std::abort();
    for (int32_t i = 0; i < n->Count(); ++i) {
      const THtNode* c = n->GetNode(i);
      if (c->Parent() != n) std::abort();
      if (c->NextSibling() != (i + 1 < n->Count() ? n->GetNode(i + 1) : nullptr)) std::abort();
      if (static_cast<const TElement*>(c)->Document() != &doc) std::abort();
      stack.push_back({c, depth + 1});
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const bool wx = TakeFuzzRole(data, size);
  static THtEngineConfig* configs[2] = {};
  THtEngineConfig*& config = configs[wx];
  if (!config) config = [wx] {
    auto* c = new THtEngineConfig(FuzzBinding(wx));
    c->Start();
    // Imported sheets and linked files come from nowhere: the input alone counts.
    c->Global().SetOnGetUrl([](THtDocument*, StringView, TElement*) { return String(); });
    return c;
  }();
  if (size > 200000) return 0;
  THtmlEncoding encoding = THtmlEncoding::heDefault;
  uint32_t codepage = 0;
  String text = DecodeHtmlBytes(std::string_view(reinterpret_cast<const char*>(data), size),
                                encoding, codepage);
  THtDocument doc(&TestCanvasClass(), false, config);
  doc.Parse(std::move(text), encoding, codepage);
  Check(doc);
  // The selection as HTML: all of the body, then a stretch from a third to two
  // thirds of the elements (inverted).
  doc.Selection.SelectAll();
  (void)doc.GetSelectedHTML();
  std::vector<TElement*> all;
  for (THtNode* n = doc.NextNode(); n; n = n->NextNode()) all.push_back(static_cast<TElement*>(n));
  if (all.size() >= 3) {
    doc.Selection.SetStartElement(all[all.size() * 2 / 3]);
    doc.Selection.StartPos = 2;
    doc.Selection.SetEndElement(all[all.size() / 3]);
    doc.Selection.EndPos = 1;
    (void)doc.GetSelectedHTML();
  }
  return 0;
}
