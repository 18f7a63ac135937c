// The entries of the spelling toolbar: a suggested word that replaces the
// misspelt word at the caret, and the misspelt word itself, which a click adds
// to the spelling service's dictionary.
#pragma once

#include "editor/items/edit_items.h"

namespace ht {

class THtEditContextSpellItem : public THtEditContextHTMLItem {
  HT_CONTEXT_ITEM(THtEditContextSpellItem)
 public:
  // Id is the word itself.
  explicit THtEditContextSpellItem(THtEditContextPanel* AOwner, StringView AWord = u"");
  String Render() override;
  // Selects the word at the caret and puts Word in its place (when the word
  // lies inside one text run), moves the caret to the next word and hides
  // the toolbar.
  void OnClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
  // A click on the entry's content (no id of its own) counts as one on the entry.
  void OnAnyClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;

  String Word;

 protected:
  // The markup of the entry with its style and content.
  String Entry(StringView Style, StringView Content) const;
};

class THtEditContextSpellAddItem : public THtEditContextSpellItem {
  HT_CONTEXT_ITEM(THtEditContextSpellAddItem)
 public:
  using THtEditContextSpellItem::THtEditContextSpellItem;
  // The word underlined with a green wavy line.
  String Render() override;
  // Word goes to the spelling service's dictionary; the toolbar hides and the
  // editor refreshes (the word is checked again).
  void OnClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
};

}  // namespace ht
