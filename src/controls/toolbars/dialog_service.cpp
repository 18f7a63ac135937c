/*
 * Shows the modal questions as Qt dialogs and keeps the service that asks them in one owning slot.
 * DialogService() fills an empty slot with the Qt service on demand, so callers always get a
 * working reference. Text crosses into Qt and back as UTF-16 through two small converters. Answers
 * reach the caller's variables only once the user has accepted; a cancel returns false.
 */
#include "controls/toolbars/dialog_service.h"

#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>

namespace ht {

namespace {

QString Q(StringView S) {
  // The length is passed along because a view need not end in a null character.
  return QString::fromUtf16(S.data(), qsizetype(S.size()));
}

String H(const QString& S) {
  return String(reinterpret_cast<const char16_t*>(S.utf16()), size_t(S.size()));
}

class TQtDialogService final : public THtDialogService {
 public:
  bool ChooseColor(uint32_t& Color) override {
    const QColor c = QColorDialog::getColor(QColor::fromRgba(Color));
    // Qt reports a cancelled colour dialog as an invalid colour.
    if (!c.isValid()) return false;
    Color = c.rgba();
    return true;
  }
  bool InputQuery(StringView Caption, StringView Prompt, String& Value) override {
    bool ok = false;
    const QString s =
        QInputDialog::getText(nullptr, Q(Caption), Q(Prompt), QLineEdit::Normal, Q(Value), &ok);
    // The flag, not the text, tells a cancel from an accepted empty line.
    if (ok) Value = H(s);
    return ok;
  }
  bool OpenFile(StringView Caption, StringView Filter, String& FileName) override {
    const QString s = QFileDialog::getOpenFileName(nullptr, Q(Caption), Q(FileName), Q(Filter));
    if (s.isEmpty()) return false;
    FileName = H(s);
    return true;
  }
  // One form with a line edit per prompt.
  bool InputQueryLines(StringView Caption, const std::vector<String>& Prompts,
                       std::vector<String>& Values) override {
    // Gives each prompt an initial text, empty where the caller supplied too few; this resize
    // stays even after a cancel.
    Values.resize(Prompts.size());
    // The dialog lives on the stack and owns its child widgets, so the raw pointers in edits hold
    // until this method returns.
    QDialog d;
    d.setWindowTitle(Q(Caption));
    auto* form = new QFormLayout(&d);
    std::vector<QLineEdit*> edits;
    for (size_t i = 0; i < Prompts.size(); ++i) {
      edits.push_back(new QLineEdit(Q(Values[i]), &d));
      form->addRow(new QLabel(Q(Prompts[i]), &d), edits.back());
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    form->addRow(buttons);
    if (d.exec() != QDialog::Accepted) return false;
    for (size_t i = 0; i < edits.size(); ++i) Values[i] = H(edits[i]->text());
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

bool THtDialogService::InputQueryLines(StringView Caption, const std::vector<String>& Prompts,
                                       std::vector<String>& Values) {
  Values.resize(Prompts.size());
  // Answers gather in a copy: cancelling the second of three prompts also drops the first answer,
  // and Values keeps its initial texts.
  std::vector<String> answers = Values;
  for (size_t i = 0; i < Prompts.size(); ++i)
    if (!InputQuery(Caption, Prompts[i], answers[i])) return false;
  Values = std::move(answers);
  return true;
}

THtDialogService& DialogService() {
  std::unique_ptr<THtDialogService>& s = Slot();
  if (!s) s = std::make_unique<TQtDialogService>();
  return *s;
}

std::unique_ptr<THtDialogService> SetDialogService(std::unique_ptr<THtDialogService> Service) {
  // The old service passes to the caller, who can reinstall it later; it is null if none was
  // installed or created yet.
  std::unique_ptr<THtDialogService> old = std::move(Slot());
  Slot() = std::move(Service);
  return old;
}

}  // namespace ht
