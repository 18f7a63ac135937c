#include "editor/items/edit_items_symbol.h"

#include "core/html/html_encode.h"
#include "editor/items/char_map.h"
#include "editor/state/html_editor.h"

namespace ht {

String SymbolSpanHTML(StringView Symbol, StringView SymbolFont) {
  if (Symbol.empty()) return String();
  char32_t c = Symbol[0];
  if (c >= 0xD800 && c <= 0xDBFF) {
    if (Symbol.size() < 2 || Symbol[1] < 0xDC00 || Symbol[1] > 0xDFFF) return String();
    c = 0x10000 + ((c - 0xD800) << 10) + (Symbol[1] - 0xDC00);
  } else if (c >= 0xDC00 && c <= 0xDFFF) {
    return String();
  }
  return u"<span style=\"font-family: '" + HTMLEncodeAttr(SymbolFont) + u"';\">&#" +
         IntToStr(int64_t(c)) + u";</span>";
}

String THtEditContextSymbol::Render() {
  Id = u"symbol";
  return u"<div id=\"symbol\" class=\"ecbutton fade\" style=\"text-align: center; position: "
         u"relative\"><div style=\"position: absolute; font-size: 18px; top: 1.5px; color: "
         u"steelblue\">&#8486;</div></div>";
}

void THtEditContextSymbol::OnClick(TElement*, THtMouseButton, uint32_t) {
  THtmlEditor* ed = Editor();
  THtCharMap picker(ed ? ed->window() : nullptr, ed ? &ed->Config() : nullptr);
  if (!picker.ShowModal()) return;
  const String html = SymbolSpanHTML(picker.Symbol, picker.SymbolFont);
  if (!html.empty() && ed) ed->AddHTMLAtCursor(html);
}

}  // namespace ht
