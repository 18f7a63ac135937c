// Outside CSS written back settles: the text a style sheet writes, parsed and
// written again, reads back as itself from then on. (Text the parser took from
// broken CSS may be written once more in a shorter form before it settles; the
// sheets of the unit tests are fixed points from the first writing.)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "css/css_engine.h"
#include "css/style_sheet.h"

using namespace ht;

namespace {

String Written(StringView Text) {
  TCSSStyleSheet sheet;
  sheet.Parse(Text);
  return sheet.AsString();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = (InitCssEngine(), true);
  (void)started;
  const String text = Utf8ToString(std::string_view(reinterpret_cast<const char*>(data), size));
  const String first = Written(Written(text));
  const String second = Written(first);
  if (first != second) {
    std::fprintf(stderr, "first:\n%s\nsecond:\n%s\n", StringToUtf8(first).c_str(),
                 StringToUtf8(second).c_str());
    std::abort();
  }
  return 0;
}
