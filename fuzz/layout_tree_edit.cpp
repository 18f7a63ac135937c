// Edits of a layout document's tree while the document points into it. The
// input is a page (its length in the first two bytes, little-endian) and then
// edits of five-byte heads [op, a, b, length low, length high] followed by that
// many bytes of markup; a and b pick elements of the document in document
// order. Between edits the pointer hovers, presses and drags elements, the
// selection and queued events point at them, and elements are taken out, moved
// to a second document and freed. After every restyle the keys rise along
// document order, no text run has a style object of its own, and nothing
// the document holds points outside it (ASan: nothing freed is touched).
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "canvas/test_canvas.h"
#include "core/base/exception.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout_checks.h"

namespace {

using namespace ht;

bool InTree(const TElement* E, const THtDocument& Doc) {
  return !E || E == &Doc || E->HasAsParent(&Doc);
}

void Check(THtDocument& Doc) {
  Doc.RecalcStyles();
  if (Doc.IndexesStale) std::abort();
  // (The document's own key, 0, is no neighbour: an element put before the
  // first one may take 0 too.)
  const TElement* first = Doc.NextElement();
  int64_t last = first ? first->Index - 1 : 0;
  for (const TElement* e = first; e; e = e->NextElement()) {
    if (e->Index <= last) std::abort();
    last = e->Index;
    if (e->IsText() && e->Tag().empty() && e->BaseStyle()) std::abort();
  }
  for (const TElement* e :
       {Doc.HoverElement, Doc.MouseDownElement, Doc.DragElement, Doc.SizingElement, Doc.ActiveTable,
        Doc.Selection.StartElement(), Doc.Selection.EndElement()})
    if (!InTree(e, Doc)) std::abort();
  for (const THtElementEvent& e : Doc.ElementEvents)
    if (!InTree(e.Element, Doc) || !InTree(e.Target, Doc)) std::abort();
}

// The body and its ancestors stay: the document keeps the body.
bool Keeps(const THtDocument& Doc, const TElement* E) {
  return E == &Doc || E == Doc.Body() || (Doc.Body() && Doc.Body()->HasAsParent(E));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const bool wx = TakeFuzzRole(data, size);
  static THtEngineConfig* configs[2] = {};
  THtEngineConfig*& config = configs[wx];
  if (!config) config = [wx] {
    auto* c = new THtEngineConfig(FuzzBinding(wx));
    c->Start();
    c->Global().SetOnGetUrl([](THtDocument*, StringView, TElement*) { return String(); });
    return c;
  }();
  if (size < 2 || size > 20000) return 0;
  const size_t pageLength = std::min(size - 2, size_t(data[0]) | size_t(data[1]) << 8);
  const auto text = [data](size_t At, size_t N) {
    return Utf8ToString(std::string_view(reinterpret_cast<const char*>(data) + At, N));
  };
  auto doc = std::make_unique<THtDocument>(&TestCanvasClass(), false, config);
  auto other = std::make_unique<THtDocument>(&TestCanvasClass(), false, config);
  doc->Parse(text(2, pageLength));
  other->Parse(u"<div></div>");
  std::vector<std::unique_ptr<TElement>> taken;
  size_t at = 2 + pageLength;
  int edits = 0;
  while (at + 5 <= size && edits++ < 64) {
    const uint8_t op = data[at];
    std::vector<TElement*> all;
    for (TElement* e = doc.get(); e; e = e->NextElement()) all.push_back(e);
    TElement* a = all[data[at + 1] % all.size()];
    TElement* b = all[data[at + 2] % all.size()];
    const size_t n = std::min(size - at - 5, size_t(data[at + 3]) | size_t(data[at + 4]) << 8);
    const String s = text(at + 5, n);
    at += 5 + n;
    const bool free = !Keeps(*doc, a);
    // Markup and children go to elements that are not text.
    const bool box = !a->IsText(), into = !b->IsText() && b != a && !b->HasAsParent(a);
    try {
      switch (op % 20) {
        case 0:
          if (box) a->AddHTML(s);
          break;
        case 1:
          if (box) a->InsertHTML(s);
          break;
        case 2:
          if (free || a == doc->Body()) a->SetInnerHTML(s);
          break;
        case 3:
          if (free && box) a->SetOuterHTML(s);
          break;
        case 4:
          if (free || a == doc->Body()) a->SetInnerText(s);
          break;
        case 5:
          if (free && into) b->Add(a);
          break;
        case 6:
          if (free && b->Parent() && b != a && !b->HasAsParent(a)) b->Parent()->InsertBefore(b, a);
          break;
        case 7:
          if (free && b->Parent() && b != a && !b->HasAsParent(a)) b->Parent()->InsertAfter(b, a);
          break;
        case 8:
          if (free) a->Parent()->DeleteChild(a);
          break;
        case 9:
          if (free) taken.push_back(a->Parent()->Extract(a));
          break;
        case 10:
          taken.clear();
          break;
        case 11:
          doc->UpdateHover(a);
          break;
        case 12:
          doc->MouseDownElement = a;
          doc->DragElement = b;
          doc->SizingElement = a;
          doc->ActiveTable = b;
          break;
        case 13:
          doc->Selection.SetStartElement(a);
          doc->Selection.StartPos = 1;
          doc->Selection.SetEndElement(b);
          doc->Selection.EndPos = 1;
          break;
        case 14:
          doc->Event.Target = b;
          a->RunEvent(u"click");
          break;
        case 15:
          a->SetPseudoClass(TCSSPseudoClass::pcHover, op & 0x20, op & 0x40);
          break;
        case 16:
          a->StyleChanged(op & 0x20);
          break;
        case 17:
          if (free) other->Body()->Add(a);
          break;
        case 18:
          a->SetSelfStyle(s);
          break;
        case 19:
          Check(*doc);
          break;
      }
    } catch (const Exception&) {
      // "Element not found" and the like leave the tree as it was.
    }
  }
  Check(*doc);
  doc->CalcSize(400, 300);
  doc->UpdateHover(nullptr);
  doc.reset();
  taken.clear();
  return 0;
}
