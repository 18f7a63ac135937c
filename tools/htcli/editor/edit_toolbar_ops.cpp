/*
 * Carries out one toolbar operation by driving the editor's own context toolbar. ToolbarOp splits
 * the operation at its colons, Toolbar creates and refreshes the panel, and ItemOf finds the
 * button by its id. With an entry given, the button's submenu is opened if it is not showing, and
 * EntryOf finds the element in it to click or hover. What can't be found ends in an exception, so
 * true means the operation ran.
 */
#include "edit_toolbar_ops.h"

#include <algorithm>
#include <vector>

#include "command.h"
#include "controls/toolbars/edit_context.h"
#include "core/base/exception.h"
#include "core/base/str_utils.h"
#include "editor/items/edit_items_borders.h"
#include "editor/items/edit_items_images.h"
#include "editor/items/edit_items_insert.h"
#include "editor/items/edit_items_tables.h"
#include "editor/items/edit_items_text.h"
#include "editor/items/edit_items_util.h"
#include "editor/state/html_editor.h"
#include "layout/document/document.h"
#include "layout/document/element.h"

namespace htcli {

using namespace ht;

namespace {

// The toolbar items beside the default ones that the operations reach.
std::vector<CHtEditContextItem> PanelItems() {
  return {THtEditContextBorder::Class(),           THtEditContextAddTable::Class(),
          THtEditContextMergeCells::Class(),       THtEditContextSmiles::Class(),
          THtEditContextColumns::Class(),          THtEditContextTextCase::Class(),
          THtEditContextFootnote::Class(),         THtEditContextLink::Class(),
          THtEditContextImageAlignLeft::Class(),   THtEditContextImageAlignRight::Class(),
          THtEditContextImageAlignInline::Class(), THtEditContextImageAlignClear::Class(),
          THtEditContextAddImage::Class()};
}

// The handler and the option are set before CreateContextToolbar, which is to work with both. A
// handler already set is kept, and then the items are its own choice.
THtEditContextPanel& Toolbar(THtmlEditor& Ed) {
  if (!Ed.OnCreateContextToolbar)
    Ed.OnCreateContextToolbar = [](THtmlEditor*, THtEditContextPanel& T) {
      std::vector<CHtEditContextItem> all = DefaultContextToolbarItems();
      // A class that is already a default item is not added a second time.
      for (CHtEditContextItem c : PanelItems())
        if (std::find(all.begin(), all.end(), c) == all.end()) all.push_back(c);
      for (CHtEditContextItem c : all) T.Add(c);
    };
  THtEditorOptions o = Ed.Options();
  o.include(THtEditorOption::eoContextToolbar);
  Ed.SetOptions(o);
  Ed.CreateContextToolbar();
  if (!Ed.ContextToolbar) throw Exception(u"toolbar: not created");
  Ed.UpdateContextToolbar();
  return *Ed.ContextToolbar;
}

// Looks first at the ids already written, then renders the items without one. An empty Id matches
// nothing and ends in the exception.
THtEditContextItem& ItemOf(THtEditContextPanel& T, StringView Id) {
  for (int32_t i = 0; i < T.Count(); ++i)
    if (T.GetItem(i)->Id == Id && !Id.empty()) return *T.GetItem(i);
  // An item hidden now has not written its id yet: its markup tells it.
  for (int32_t i = 0; i < T.Count(); ++i)
    if (THtEditContextItem* it = T.GetItem(i); it->Id.empty()) {
      it->Render();
      if (it->Id == Id && !Id.empty()) return *it;
    }
  throw Exception(u"item: no item \"" + String(Id) + u"\"");
}

// Takes the N-th match in document order. For "12@1" the name is "12" and n is 1: the first match
// lowers n to 0, the second is returned.
TElement* EntryOf(THtDocument* D, StringView Entry) {
  StringView name = Entry;
  int32_t n = 0;
  if (const size_t at = Entry.find(u'@'); at != StringView::npos) {
    name = Entry.substr(0, at);
    int32_t v = 0;
    if (!TryStrToInt(Entry.substr(at + 1), v) || v < 0) throw Exception(u"item: bad entry index");
    n = v;
  }
  for (TElement* e = D; e; e = e->NextElement()) {
    bool match = false;
    for (const char16_t* a : {u"id", u"name", u"size", u"listtype", u"lineheight", u"columns",
                              u"line", u"textcase", u"src"})
      match = match || (!name.empty() && e->GetAttribute(a) == name);
    // n drops only on a match, as the right side is not evaluated otherwise.
    if (match && n-- == 0) return e;
  }
  throw Exception(u"item: no entry \"" + String(Entry) + u"\"");
}

}  // namespace

bool ToolbarOp(THtmlEditor& Ed, const String& Op, std::string& Out) {
  const size_t c = Op.find(u':');
  // "item:A:B" gives op "item" and arg "A:B"; without a colon the whole text is op.
  const String op = Op.substr(0, c);
  const String arg = c == String::npos ? String() : Op.substr(c + 1);
  if (op == u"toolbar") {
    THtEditContextPanel& t = Toolbar(Ed);
    Out += "toolbar: " + htcli::EscapeLine(t.Panel()->HTML().Text(), false) + "\n";
    return true;
  }
  if (op != u"item" && op != u"hover") return false;
  THtEditContextPanel& t = Toolbar(Ed);
  const size_t c2 = arg.find(u':');
  const String id = arg.substr(0, c2);
  const String entry = c2 == String::npos ? String() : arg.substr(c2 + 1);
  if (op == u"hover" && entry.empty()) throw Exception(u"hover: no entry");
  THtEditContextItem& item = ItemOf(t, id);
  // An open submenu is left open when an entry is wanted; otherwise the button is clicked.
  if (entry.empty() || !item.SubmenuShown()) {
    if (TElement* self = FindById(t.Document(), item.Id)) {
      t.OnElementClick(self, THtMouseButton::mbLeft, 0);
    } else if (entry.empty()) {
      // Hidden in this state: the click reaches the item all the same.
      item.OnClick(nullptr, THtMouseButton::mbLeft, 0);
      // The direct call went past the panel's OnElementClick, so the refresh is done here.
      t.UpdateItemsState();
    } else {
      throw Exception(u"item: \"" + id + u"\" is hidden");
    }
  }
  if (entry.empty()) return true;
  // Asked for only after the click that may have opened it.
  THtEditContextPanel* sub = item.Submenu();
  if (!sub || !sub->Document()) throw Exception(u"item: no submenu");
  TElement* e = EntryOf(sub->Document(), entry);
  if (op == u"hover")
    sub->OnElementEnter(e);
  else
    sub->OnElementClick(e, THtMouseButton::mbLeft, 0);
  return true;
}

}  // namespace htcli
