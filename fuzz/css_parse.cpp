// Outside CSS (style sheets of downloaded templates) through the tokenizer and the
// parser: no crash, no exception, and every rule written back reads again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "css/css_engine.h"
#include "css/css_parser.h"
#include "css/css_values.h"

using namespace ht;

// The text is tokenized alone first, checking token positions, then parsed rule by rule. Each
// rule's values go through the background, transform and shadow parsers, and its written form is
// appended to one string that a second parser reads to its end.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = (InitCssEngine(), true);
  (void)started;
  const String text = Utf8ToString(std::string_view(reinterpret_cast<const char*>(data), size));

  TCSSTokenizer tokenizer(text, true);
  int32_t last = 0;
  while (tokenizer.Next() || !tokenizer.Eof) {
    // Positions are 1-based and inclusive: after a token at 1 to 3, the next must start at 4 or
    // later. Gaps are allowed, empty or overlapping tokens are not.
    if (tokenizer.Token.StartPos <= last || tokenizer.Token.EndPos < tokenizer.Token.StartPos ||
        size_t(tokenizer.Token.EndPos) > text.size())
      std::abort();  // tokens cover the text front to back
    last = tokenizer.Token.EndPos;
  }

  String written;
  TCSSParser parser(text, true);
  while (parser.ParseRule()) {
    const TCSSSection& s = *parser.Section;
    written += s.AsString();
    for (const TCSSValue& v : s.Values) {
      TCSSTokens t = v.Tokens;
      // Each value parser gets its own sequence, so none starts where another stopped. All five
      // point into t, which must outlive them.
      TCSSTokenSequence a(&t), b(&t), c(&t), d(&t), e(&t);
      TElementBackground bg;
      bg.Parse(a);
      TTransform tr;
      tr.Parse(b);
      tr.ParseOrigin(c);
      (void)tr.GetTranslateY(true);
      TElementShadow sh;
      sh.ParseBoxShadow(d);
      sh.ParseTextShadow(e);
    }
    for (const TCSSValue& v : s.CompiledValues) {
      (void)v.Measure.ToPixels();
      (void)v.Measure.ToPixelsRounded();
      (void)v.AsString();
    }
    for (const auto& sel : s.Selectors) (void)sel->Weight();
  }
  TCSSParser again(written, true);
  while (again.ParseRule()) {
  }
  TMeasure m;
  m.Init(nullptr);
  m.Parse(StringView(text).substr(0, 64));
  (void)m.ToPixelsRounded();
  return 0;
}
