// An editor with a floating toolbar of chosen items and dialogs answered from
// a script, for the tests of the toolbar's drop-down panels.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "controls/toolbars/dialog_service.h"
#include "controls/toolbars/edit_context.h"
#include "core/base/str_utils.h"
#include "panel_fixture.h"

namespace httest {

// Answers the dialogs from a script; a question without an answer is a cancel.
struct TPanelDialogs : ht::THtDialogService {
  std::deque<uint32_t> Colors;
  int32_t Asked = 0;
  bool ChooseColor(uint32_t& Color) override {
    ++Asked;
    if (Colors.empty()) return false;
    Color = Colors.front();
    Colors.pop_front();
    return true;
  }
  bool InputQuery(ht::StringView, ht::StringView, ht::String&) override { return false; }
  bool OpenFile(ht::StringView, ht::StringView, ht::String&) override { return false; }
};

struct PanelItems : PanelFixture<TPanelDialogs> {
  static ht::TElement* InDoc(ht::THtDocument* D, ht::StringView Id) {
    for (ht::TElement* e = D; e; e = e->NextElement())
      if (e->GetAttribute(u"id") == Id) return e;
    return nullptr;
  }
  // A click on the item's button.
  void Click(ht::THtEditContextItem& I) {
    Panel->OnElementClick(InDoc(Panel->Document(), I.Id), ht::THtMouseButton::mbLeft, 0);
  }
  // A click on the element of the item's drop-down with that id.
  void ClickIn(ht::THtEditContextItem& I, ht::StringView Id) {
    ASSERT_TRUE(I.Submenu() && I.Submenu()->Document());
    ht::TElement* e = InDoc(I.Submenu()->Document(), Id);
    ASSERT_NE(e, nullptr) << ht::StringToUtf8(ht::String(Id));
    I.Submenu()->OnElementClick(e, ht::THtMouseButton::mbLeft, 0);
  }
  // Every element of D that F accepts, in document order.
  static std::vector<ht::TElement*> All(ht::THtDocument* D,
                                        const std::function<bool(ht::TElement*)>& F) {
    std::vector<ht::TElement*> r;
    for (ht::TElement* e = D; e; e = e->NextElement())
      if (!e->IsText() && F(e)) r.push_back(e);
    return r;
  }
  std::string StyleOf(const std::string& Id) {
    return ht::StringToUtf8(ById(Id)->GetAttribute(u"style"));
  }
};

}  // namespace httest
