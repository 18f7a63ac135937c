// Outside inline-style text through style sets and the style indexer: parsing,
// declarations, set operations, lengths and generated classes never crash.
#include <cstdint>
#include <string>

#include "css/css_engine.h"
#include "css/style_set.h"

using namespace ht;

// The same text fills one style set whole and another line by line; the two are then combined, and
// a single indexer takes styles from both.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = (InitCssEngine(), true);
  (void)started;
  const String text = Utf8ToString(std::string_view(reinterpret_cast<const char*>(data), size));
  TCSSStyleSet a;
  a.Parse(text);
  TCSSStyleSet b;
  // An empty line still yields a declaration: "a:b", newline, newline, "c:d" gives "a:b", "" and
  // "c:d". A final newline adds none.
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find(u'\n', start);
    if (end == String::npos) end = text.size();
    b.AddDeclaration(StringView(text).substr(start, end - start));
    start = end + 1;
  }
  for (int32_t i = 0; i < a.Count(); ++i) (void)a.GetPx(a[i].Name);
  TCSSStyleSet m;
  // The set operations run on a copy, leaving a and b unchanged for the indexer.
  m.Assign(a);
  m.Merge(b);
  m.MergeMissing(a);
  m.Subtract(b);
  (void)m.AsStyleAttribute();
  TStyleIndexer x;
  (void)x.IndexStyle(a.AsString(), b.GetValue(u"class"));
  (void)x.IndexStyle(text);
  (void)x.IndexTextStyle(a);
  (void)x.IndexSVGTextStyle(b);
  (void)x.ResolveClassName(b.GetValue(u"class"));
  (void)x.AsString();
  return 0;
}
