#include "app/settings/dialog_service.h"

#include <QMessageBox>

#include "platform/qt/qt_strings.h"

namespace app {

namespace {

// A message box that shows its text as it is: a server's answer in an error
// ("<h1>...</h1><img src=...>") is never read as rich text.
int Run(QWidget* Parent, QMessageBox::Icon Icon, StringView Text, QMessageBox::StandardButtons Buttons) {
  QMessageBox box(Icon, QStringLiteral("Quorvine"), ht::ToQString(DialogText(Text)), Buttons, Parent);
  box.setTextFormat(Qt::PlainText);
  return box.exec();
}

class TMessageBoxes : public TDialogService {
 public:
  void ShowMessage(QWidget* Parent, StringView Text) override {
    Run(Parent, QMessageBox::Information, Text, QMessageBox::Ok);
  }
  void ShowError(QWidget* Parent, StringView Text) override {
    Run(Parent, QMessageBox::Critical, Text, QMessageBox::Ok);
  }
  bool Confirm(QWidget* Parent, StringView Text) override {
    return Run(Parent, QMessageBox::Question, Text, QMessageBox::Ok | QMessageBox::Cancel) ==
           QMessageBox::Ok;
  }
};

std::unique_ptr<TDialogService>& Current() {
  static std::unique_ptr<TDialogService> s = std::make_unique<TMessageBoxes>();
  return s;
}

}  // namespace

String DialogText(StringView Text) {
  if (Text.size() <= kDialogTextMax) return String(Text);
  size_t cut = kDialogTextMax;
  // Not between the two halves of a surrogate pair.
  if (Text[cut - 1] >= 0xD800 && Text[cut - 1] <= 0xDBFF) --cut;
  return String(Text.substr(0, cut)) + u"\u2026";
}

TDialogService& Dialogs() {
  return *Current();
}

std::unique_ptr<TDialogService> SetDialogs(std::unique_ptr<TDialogService> Service) {
  std::unique_ptr<TDialogService> old = std::move(Current());
  Current() = Service ? std::move(Service) : std::make_unique<TMessageBoxes>();
  return old;
}

}  // namespace app
