/*
 * Shows messages, errors and confirmations through one replaceable service object, which starts
 * out as Qt message boxes. Callers reach it through Dialogs(), and SetDialogs() swaps in another
 * and hands the previous one back.
 */
#include "app/dialog_service.h"

#include <QMessageBox>

#include "platform/qt/qt_strings.h"

namespace app {

namespace {

QString Q(StringView S) {
  return ht::ToQString(S);
}

class TMessageBoxes : public TDialogService {
 public:
  void ShowMessage(QWidget* Parent, StringView Text) override {
    QMessageBox::information(Parent, QStringLiteral("Quorvine"), Q(Text));
  }
  void ShowError(QWidget* Parent, StringView Text) override {
    QMessageBox::critical(Parent, QStringLiteral("Quorvine"), Q(Text), QMessageBox::Ok);
  }
  bool Confirm(QWidget* Parent, StringView Text) override {
    return QMessageBox::question(Parent, QStringLiteral("Quorvine"), Q(Text),
                                 QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
  }
};

std::unique_ptr<TDialogService>& Current() {
  static std::unique_ptr<TDialogService> s = std::make_unique<TMessageBoxes>();
  return s;
}

}  // namespace

TDialogService& Dialogs() {
  return *Current();
}

std::unique_ptr<TDialogService> SetDialogs(std::unique_ptr<TDialogService> Service) {
  std::unique_ptr<TDialogService> old = std::move(Current());
  // A null Service brings the message boxes back, so Dialogs() has an object to dereference.
  // References taken from Dialogs() earlier belong to the returned object and die with it.
  Current() = Service ? std::move(Service) : std::make_unique<TMessageBoxes>();
  return old;
}

}  // namespace app
