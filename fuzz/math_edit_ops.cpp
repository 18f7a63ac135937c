// A formula and a list of caret and editing operations from the bytes: the
// MathML up to the first zero byte, then one operation a byte (with its
// argument bytes). After every operation the tree is sound (every child's
// parent link is its parent) and the caret lies in the tree and in its range;
// undoing every edit gives the starting text back.
#include <cstdint>
#include <mutex>
#include <string_view>

#include "canvas/test_canvas.h"
#include "core/base/string.h"
#include "math/math_edit_session.h"
#include "math/math_element.h"

using namespace ht;

namespace {

bool TreeSound(const TMathDocument& D) {
  for (const THtNode* n = &D; n; n = n->NextNode())
    for (const THtNode* c = n->ChildNodeList() && n->Count() ? n->GetNode(0) : nullptr; c;
         c = c->NextSibling())
      if (c->Parent() != n) return false;
  return true;
}

const char16_t* const kSnippets[] = {
    u"<math><mfrac><mrow/><mrow/></mfrac></math>",
    u"<math><mi>p</mi><mo>+</mo></math>",
    u"<math><mtable><mtr><mtd></mtd><mtd></mtd></mtr></mtable></math>",
    u"<math><msqrt><mrow/></msqrt></math>",
    u"<math><msubsup><mrow/><mrow/><mrow/></msubsup></math>",
    u"<math><mrow><mi>a</mi><mrow/></mrow></math>",
    u"<math><mmultiscripts><mi>F</mi><mn>1</mn></mmultiscripts></math>",
    u"<math><menclose><mrow/></menclose></math>",
    u"<math></math>",
    u"<math><mfrac",
    u"7",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::once_flag once;
  std::call_once(once, [] {
    UseTestCanvasClass();
    RegisterMathElements();
  });
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const size_t zero = bytes.find('\0');
  const String text = Utf8ToString(bytes.substr(0, zero));
  const std::string_view ops = zero == std::string_view::npos ? "" : bytes.substr(zero + 1);

  TMathEditSession s(&TestCanvasClass(), TMathDocument(text).MathML());
  const String start = s.Doc().MathML();
  size_t i = 0;
  auto next = [&]() -> uint8_t { return i < ops.size() ? uint8_t(ops[i++]) : 0; };
  for (int count = 0; i < ops.size() && count < 200; ++count) {
    switch (next() % 13) {
      case 0: s.Type(String(1, Char(u'a' + next() % 26))); break;
      case 1: s.Key(u"Left"); break;
      case 2: s.Key(u"Right"); break;
      case 3: s.Key(u"Home"); break;
      case 4: s.Key(u"End"); break;
      case 5: s.Key(u"Delete"); break;
      case 6: s.Key(u"Backspace"); break;
      case 7: s.Insert(kSnippets[next() % std::size(kSnippets)]); break;
      case 8: s.Undo(); break;
      case 9: s.Redo(); break;
      case 10: s.Key(u"Up"); break;
      case 11: s.Key(u"Down"); break;
      default: {
        const float x = float(next()) - 20, y = float(next()) - 20;
        s.Click(x, y);
      }
    }
    if (!TreeSound(s.Doc()) || !s.Doc().CaretSound()) __builtin_trap();
  }
  while (s.UndoCount() > 0) s.Undo();
  if (s.Doc().MathML() != start) __builtin_trap();
  return 0;
}
