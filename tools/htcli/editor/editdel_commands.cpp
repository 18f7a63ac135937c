// The HTML editor in a real window, for keyboard tests under an X server: the
// page is loaded into an editor (the test canvas, 600 x 300, caret at the
// start) above a line edit, the window titled "htcli edit-window" takes the
// focus, and every change of the document prints the body. The command ends
// when the file STOP appears (or after 60 seconds) and prints the final body,
// the focused widget and the block directions.
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>
#include <string>

#include "canvas/test_canvas.h"
#include "command.h"
#include "core/base/exception.h"
#include "core/html/html_parser.h"
#include "editor/services/editor_services.h"
#include "editor/state/html_editor.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "platform/qt/qt_layout_binding.h"

namespace {

using namespace ht;

// Prints every key event the editor gets (with HTCLI_KEYLOG set).
struct TKeyLog : QObject {
  bool eventFilter(QObject* O, QEvent* E) override {
    if (E->type() == QEvent::KeyPress || E->type() == QEvent::KeyRelease) {
      auto* k = static_cast<QKeyEvent*>(E);
      std::fprintf(stderr, "%s key %x text %s scan %u vk %x mods %x\n",
                   E->type() == QEvent::KeyPress ? "press" : "release", unsigned(k->key()),
                   k->text().toUtf8().constData(), k->nativeScanCode(), k->nativeVirtualKey(),
                   unsigned(k->modifiers()));
    }
    return QObject::eventFilter(O, E);
  }
};

}  // namespace

HTCLI_NAMED_COMMAND(
    edit_window, "edit-window", "FILE STOP",
    "show FILE in an HTML editor window (titled \"htcli edit-window\", a line edit below it) "
    "that takes the focus; print \"ready\" once it is shown, \"body: \" and the body's inner "
    "HTML after every change, and when the file STOP appears (at most 60 s) \"final: \" and "
    "the body, \"focus: editor\" or \"focus: next\"") {
  if (args.size() != 2) return 2;
  static int argc = 1;
  static char name[] = "htcli";
  static char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  // The clipboard, the spelling service and the dialogs, as the program has them.
  InstallEditorServices(u"");
  THtEngineConfig config{std::make_unique<THtQtBinding>()};
  InstallQtLayoutBinding(config);
  config.Start();
  config.Global().SetOnGetUrl([](THtDocument*, StringView, TElement*) { return String(); });
  const std::string bytes = htcli::ReadFileBytes(args[0]);
  THtmlEncoding encoding = THtmlEncoding::heDefault;
  uint32_t codepage = 0;
  const String text = DecodeHtmlBytes(bytes, encoding, codepage);
  const QString stop = QString::fromStdString(args[1]);
  int rc = 0;
  {
    QWidget form;
    form.setWindowTitle(QStringLiteral("htcli edit-window"));
    auto* lay = new QVBoxLayout(&form);
    auto* ed = new THtmlEditor(&form, &config);
    ed->CanvasClass = &TestCanvasClass();
    ed->setMinimumSize(600, 300);
    lay->addWidget(ed);
    auto* next = new QLineEdit(&form);
    lay->addWidget(next);
    ed->SetHTML(text);
    TKeyLog log;
    if (qEnvironmentVariableIsSet("HTCLI_KEYLOG")) ed->installEventFilter(&log);
    const auto body = [ed] {
      TElement* b = ed->Doc() ? ed->Doc()->Body() : nullptr;
      return b ? htcli::EscapeLine(b->GetInnerHTML(), false) : std::string();
    };
    ed->OnChange = [&](ReflectObject) {
      // After the change is made: the body is read once the event is done.
      QMetaObject::invokeMethod(
          ed, [&] { std::printf("body: %s\n", body().c_str()); std::fflush(stdout); },
          Qt::QueuedConnection);
    };
    form.show();
    form.activateWindow();
    ed->setFocus();
    ed->CaretStart();
    QElapsedTimer t;
    t.start();
    bool ready = false;
    while (!QFileInfo::exists(stop) && t.elapsed() < 60000) {
      app.processEvents(QEventLoop::AllEvents, 20);
      if (!ready && form.isVisible()) {
        std::printf("ready\n");
        std::fflush(stdout);
        ready = true;
      }
      QThread::msleep(5);
    }
    app.processEvents();
    std::printf("final: %s\n", body().c_str());
    std::printf("focus: %s\n", next->hasFocus() ? "next" : ed->hasFocus() ? "editor" : "none");
    if (!QFileInfo::exists(stop)) rc = 1;
  }
  std::fflush(stdout);
  return rc;
}
