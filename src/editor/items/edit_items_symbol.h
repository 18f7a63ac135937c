// The symbol button of the editor's toolbars: opens the symbol picker
// (editor/items/char_map.h) and inserts the chosen character at the caret, in a
// span of the picker's font.
#pragma once

#include "editor/items/edit_items.h"

namespace ht {

class THtEditContextSymbol : public THtEditContextHTMLItem {
  HT_EDITOR_ITEM(THtEditContextSymbol, THtEditContextHTMLItem)
  String Render() override;
  void OnClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
};

// The markup the symbol button inserts for a picked character: a span of the
// font holding the character reference of Symbol's first code point (a
// surrogate pair counts as one). Empty when Symbol is empty or starts with a
// lone surrogate.
String SymbolSpanHTML(StringView Symbol, StringView SymbolFont);

}  // namespace ht
