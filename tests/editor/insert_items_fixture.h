// An editor with a panel of toolbar items and dialogs answered from a script:
// lines of text in order, and forms of the program filled by a function (no
// answer left: a cancel).
#pragma once

#include <QDialog>
#include <deque>
#include <functional>

#include "controls/toolbars/dialog_service.h"
#include "controls/toolbars/edit_context.h"
#include "panel_fixture.h"

namespace httest {

struct TInsertDialogs : ht::THtDialogService {
  std::deque<ht::String> Texts;
  std::deque<std::function<void(QDialog&)>> Forms;
  std::vector<ht::String> Captions;
  int32_t Asked = 0;
  bool ChooseColor(uint32_t&) override { return false; }
  bool InputQuery(ht::StringView Caption, ht::StringView, ht::String& Value) override {
    ++Asked;
    Captions.emplace_back(Caption);
    if (Texts.empty()) return false;
    Value = Texts.front();
    Texts.pop_front();
    return true;
  }
  bool OpenFile(ht::StringView, ht::StringView, ht::String&) override { return false; }
  int ExecDialog(QDialog& Dialog) override {
    ++Asked;
    if (Forms.empty()) return QDialog::Rejected;
    auto f = std::move(Forms.front());
    Forms.pop_front();
    f(Dialog);
    return QDialog::Accepted;
  }
};

struct InsertItems : PanelFixture<TInsertDialogs> {
  // A click on the item's button (directly when the state hides it).
  void Click(ht::THtEditContextItem& I) {
    for (ht::TElement* e = Panel->Document(); e; e = e->NextElement())
      if (!I.Id.empty() && e->GetAttribute(u"id") == I.Id) {
        Panel->OnElementClick(e, ht::THtMouseButton::mbLeft, 0);
        return;
      }
    I.OnClick(nullptr, ht::THtMouseButton::mbLeft, 0);
  }
  // The elements of the item's submenu document with the attribute's value.
  std::vector<ht::TElement*> Entries(ht::THtEditContextItem& I, ht::StringView Attr) {
    std::vector<ht::TElement*> r;
    ht::THtDocument* d = I.Submenu() ? I.Submenu()->Document() : nullptr;
    for (ht::TElement* e = d; e; e = e->NextElement())
      if (!e->IsText() && !e->GetAttribute(Attr).empty()) r.push_back(e);
    return r;
  }
  int32_t Undos() { return Ed->History->Count(); }
};

}  // namespace httest
