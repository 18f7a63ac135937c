// Absolute selection ends and text search on fuzzed HTML. The input's first
// four bytes are two selection ends (16-bit, little-endian, taken as absolute
// positions from -2 up), its first line after them the text to search, the
// rest the body of the page. The ends are written, read back, saved and
// restored, and stay inside their elements; the selection is read as text and
// HTML; the text is searched forward and backward, with and
// without case, through every text element: each match must lie inside its
// element's text and hold the text searched. The search result, the contents
// and the word walk run too. No crash, no hang.
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "canvas/test_canvas.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/document/text_element.h"
#include "layout/document/text_words.h"
#include "layout_checks.h"

using namespace ht;

namespace {

void CheckPosition(const TDocSelection& S) {
  for (int end = 0; end < 2; ++end) {
    const TElement* e = end ? S.EndElement() : S.StartElement();
    const int32_t pos = end ? S.EndPos : S.StartPos;
    if (!e) continue;
    if (auto* t = dynamic_cast<const TTextElement*>(e)) {
      // (A text never laid out has no laid-out text: its content counts.)
      const size_t n = std::max(t->Text().size(), t->Content().size());
      if (pos < 0 || pos > int32_t(n) + 1) std::abort();
    } else if (pos < 0 || pos > 1) {
      std::abort();
    }
  }
}

void Search(THtDocument& Doc, const String& Text, bool Down, bool Cased) {
  if (Text.empty()) return;
  TElement* at = nullptr;
  for (TElement* e = Doc.NextElement(); e; e = e->NextElement())
    if (e->IsText() && (Down ? !at : true)) at = e;
  if (!at) return;
  const String pattern = Cased ? Text : LowerUnits(Text);
  const int32_t L = int32_t(Text.size());
  int32_t pos = Down ? 1 : int32_t(static_cast<TTextElement*>(at)->Text().size()) + 1;
  for (int i = 0; i < 2000; ++i) {
    TElement* e = Doc.FindText(Text, pos, at, Down, Cased);
    if (!e) return;
    const StringView s = static_cast<TTextElement*>(e)->Text();
    if (pos < 1 || pos + L - 1 > int32_t(s.size())) std::abort();
    const String found(s.substr(size_t(pos - 1), size_t(L)));
    if ((Cased ? found : LowerUnits(found)) != pattern) std::abort();
    at = e;
    pos = Down ? pos + 1 : pos + L - 2;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const bool wx = TakeFuzzRole(data, size);
  if (size < 4 || size > 6000) return 0;
  const int32_t a = int32_t(data[0] | (data[1] << 8)) - 2;
  const int32_t b = int32_t(data[2] | (data[3] << 8)) - 2;
  std::string_view rest(reinterpret_cast<const char*>(data) + 4, size - 4);
  const size_t nl = rest.find('\n');
  const String text = Utf8ToString(rest.substr(0, nl == std::string_view::npos ? 0 : nl).substr(0, 40));
  if (nl != std::string_view::npos) rest = rest.substr(nl + 1);
  THtDocument doc(&TestCanvasClass(), false, &FuzzConfig(wx));
  doc.Parse(FuzzedPage(reinterpret_cast<const uint8_t*>(rest.data()), rest.size()));
  doc.CalcSize(300, 600);

  TDocSelection& sel = doc.Selection;
  sel.SetAbsoluteStart(a);
  sel.SetAbsoluteEnd(b);
  CheckPosition(sel);
  const int32_t s1 = sel.AbsoluteStart(), e1 = sel.AbsoluteEnd();
  sel.SaveSelection();
  sel.Clear();
  sel.RestoreSelection();
  CheckPosition(sel);
  (void)s1;
  (void)e1;
  (void)doc.GetSelectedText();
  (void)doc.GetSelectedHTML();
  (void)sel.VisibleLength();
  sel.SelectAll();
  (void)doc.GetSelectedText();

  for (int i = 0; i < 4; ++i) Search(doc, text, i & 1, i & 2);
  (void)doc.CreateSearchResult(text, false);
  (void)doc.CreateTableofContents();
  THtWord w;
  int words = 0;
  for (bool ok = doc.GetFirstWord(w); ok && words < 5000; ok = doc.GetNextWord(w, words & 1))
    ++words;
  return 0;
}
