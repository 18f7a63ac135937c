// An editor with a floating panel of toolbar items, and the dialog service
// TService (a THtDialogService that answers from a script) installed for the test.
#pragma once

#include <memory>

#include "controls/toolbars/dialog_service.h"
#include "controls/toolbars/edit_context.h"
#include "editor_fixture.h"

namespace httest {

template <class TService>
struct PanelFixture : EditorFixture {
  std::unique_ptr<ht::THtEditContextPanel> Panel;
  TService* Dialogs = nullptr;

  void SetUp() override {
    EditorFixture::SetUp();
    auto d = std::make_unique<TService>();
    Dialogs = d.get();
    ht::SetDialogService(std::move(d));
  }
  void TearDown() override {
    Panel.reset();
    ht::SetDialogService(nullptr);
    EditorFixture::TearDown();
  }
  // A floating panel of the one item class; the item.
  template <class T>
  T& Shown() {
    Panel =
        std::make_unique<ht::THtEditContextPanel>(ht::QtEditorRef(Ed.get()), nullptr, Config.get());
    Panel->Add(T::Class());
    Panel->Show(100, 100, nullptr);
    return *static_cast<T*>(Panel->GetItem(0));
  }
};

}  // namespace httest
