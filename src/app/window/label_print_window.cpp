// The window's label printing: the button "Печать" of the tab "Печать".
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>

#include "app/labels/label_print.h"
#include "app/settings/app_config.h"
#include "app/settings/dialog_service.h"
#include "app/window/main_window.h"
#include "controls/panel/panel.h"
#include "layout/document/document.h"
#include "platform/qt/qt_print.h"
#include "platform/qt/qt_strings.h"

namespace app {

using namespace ht;

bool TForm4::SelectLabelPrinter() {
  const int i = LabelPrinterCombo->currentIndex();
  if (i < 0 || size_t(i) >= FPrinterNames.size()) {
    TabControl1->setCurrentWidget(SettingsTab);
    Dialogs().ShowMessage(this, u"Пожалуйста выберите принтер");
    return false;
  }
  const String name = FPrinterNames[size_t(i)];
  try {
    FSelectPrinter(name);
  } catch (const Exception&) {
    // The printing layer says it in English; the seller reads the window's language.
    throw Exception(u"Принтер не найден: " + name);
  }
  return true;
}

void TForm4::PrintBtnClick() {
  if (!SelectLabelPrinter()) return;
  if (TemplateCombo->count() == 0) RefreshTemplates();
  if (TemplateCombo->currentIndex() < 0) {
    // A first start has no templates at all: say where they go.
    Dialogs().ShowMessage(this, TemplateCombo->count() == 0
                                    ? u"Нет шаблонов этикеток: положите шаблон (файл .xml) в папку " +
                                          Root + u"templates"
                                    : String(u"Выберите шаблон этикетки"));
    return;
  }
  const TLabelFields f = CurrentFields();
  const String text = LoadTemplateText(
      TemplateFile(Root + u"templates", FromQString(TemplateCombo->currentText())));
  LastPrintHtml = LabelPrintHtml(text, f);
  Printer().SetResolution(Printer().DPI());
  SelectLabelPaper(float(f.Width), float(f.Height));
  if (PrintLabelHtml(LastPrintHtml, CountEdit->value(), FEngine)) return;
  // Too big for the label: nothing printed, the preview shows where.
  if (THtDocument* d = HtPanel1->Doc()) {
    d->ParseStyles(u"#main {border-color: red!important}");
    d->Refresh();
  }
  CalloutPanel1->show();
}

}  // namespace app
