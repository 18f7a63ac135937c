/*
 * Puts a replaceable service in front of the Qt colour, text and file dialogs. Callers go through
 * DialogService, which creates the Qt version on first use unless SetDialogService has installed
 * another.
 */
#include "controls/dialog_service.h"

#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>

namespace ht {

namespace {

QString Q(StringView S) {
  return QString::fromUtf16(S.data(), qsizetype(S.size()));
}

// Passing the length keeps embedded null characters.
String H(const QString& S) {
  return String(reinterpret_cast<const char16_t*>(S.utf16()), size_t(S.size()));
}

class TQtDialogService final : public THtDialogService {
 public:
  bool ChooseColor(uint32_t& Color) override {
    const QColor c = QColorDialog::getColor(QColor::fromRgba(Color));
    // Cancelling yields an invalid colour, and the caller's value stays unchanged.
    if (!c.isValid()) return false;
    Color = c.rgba();
    return true;
  }
  bool InputQuery(StringView Caption, StringView Prompt, String& Value) override {
    bool ok = false;
    const QString s =
        QInputDialog::getText(nullptr, Q(Caption), Q(Prompt), QLineEdit::Normal, Q(Value), &ok);
    // The flag, not the text, marks acceptance, so an empty answer can be accepted.
    if (ok) Value = H(s);
    return ok;
  }
  bool OpenFile(StringView Caption, StringView Filter, String& FileName) override {
    const QString s = QFileDialog::getOpenFileName(nullptr, Q(Caption), Q(FileName), Q(Filter));
    if (s.isEmpty()) return false;
    FileName = H(s);
    return true;
  }
};

std::unique_ptr<THtDialogService>& Slot() {
  static std::unique_ptr<THtDialogService> s;
  return s;
}

}  // namespace

int THtDialogService::ExecDialog(QDialog& Dialog) {
  return Dialog.exec();
}

THtDialogService& DialogService() {
  std::unique_ptr<THtDialogService>& s = Slot();
  if (!s) s = std::make_unique<TQtDialogService>();
  return *s;
}

// Hands ownership of the previous service to the caller, null if there was none. Passing null
// makes the next DialogService call create the Qt service again.
std::unique_ptr<THtDialogService> SetDialogService(std::unique_ptr<THtDialogService> Service) {
  std::unique_ptr<THtDialogService> old = std::move(Slot());
  Slot() = std::move(Service);
  return old;
}

}  // namespace ht
