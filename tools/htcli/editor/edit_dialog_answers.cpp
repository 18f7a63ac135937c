/*
 * Fills the controls of an open dialog from one line of text, taking its pairs from left to right.
 * Each pair is applied as soon as it is read, so when a later one raises, the controls set before
 * it keep their new values.
 */
#include "edit_dialog_answers.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QSpinBox>

#include "core/base/exception.h"
#include "core/base/str_utils.h"

namespace htcli {

using namespace ht;

void AnswerDialog(QDialog& Dialog, StringView Answer) {
  size_t at = 0;
  while (at < Answer.size()) {
    size_t end = Answer.find(u';', at);
    if (end == StringView::npos) end = Answer.size();
    const StringView pair = Answer.substr(at, end - at);
    at = end + 1;
    // Empty pieces are skipped, so "a=1;;b=2;" yields two pairs.
    if (pair.empty()) continue;
    // The split is at the first "=", so VALUE may hold further ones: "f=x=1" sets f to "x=1".
    const size_t eq = pair.find(u'=');
    if (eq == StringView::npos) throw Exception(u"answer: NAME=VALUE expected");
    const QString name = QString::fromUtf16(pair.data(), qsizetype(eq));
    const StringView value = pair.substr(eq + 1);
    const QString text = QString::fromUtf16(value.data(), qsizetype(value.size()));
    QWidget* w = Dialog.findChild<QWidget*>(name);
    if (!w) throw Exception(u"answer: no control \"" + String(pair.substr(0, eq)) + u"\"");
    int32_t n = 0;
    // Parsed up front but checked per control, since a line edit also takes text that is no
    // number.
    const bool number = TryStrToInt(value, n);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
      e->setText(text);
    } else if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isCheckable()) {
      if (!number) throw Exception(u"answer: 0 or 1 expected");
      b->setChecked(n != 0);
    } else if (auto* s = qobject_cast<QSpinBox*>(w)) {
      if (!number) throw Exception(u"answer: a number expected");
      // QSpinBox clamps a value outside its range and raises nothing.
      s->setValue(n);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
      if (!number || n < 0 || n >= c->count()) throw Exception(u"answer: no such entry");
      c->setCurrentIndex(n);
    } else {
      throw Exception(u"answer: the control takes no answer");
    }
  }
}

}  // namespace htcli
