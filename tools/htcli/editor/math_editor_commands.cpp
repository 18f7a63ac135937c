// The formula editor control from the command line: a MathML file in a
// THtMathEditor (420 x 200, the Qt canvas, the system clipboard) and keys sent
// to it as key events, so that outside tools judge what it does: xclip sets
// the clipboard under an X server, a PNG shows what a person sees.
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QWidget>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "command.h"
#include "controls/panel/document_panel.h"
#include "controls/toolbars/edit_context.h"
#include "editor/formula/math_editor.h"
#include "editor/formula/math_items.h"
#include "editor/items/equation_items.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/element_events.h"
#include "layout/document/engine_config.h"
#include "math/math_element.h"
#include "math/math_html_element.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_clipboard.h"
#include "platform/qt/qt_layout_binding.h"

namespace {

using namespace ht;

// The Qt application and the layout engine configuration that both commands start with.
// QApplication keeps a reference to argc and uses argv for its whole life, so both are members
// declared before App. Config comes after App and is therefore destroyed first, while the
// application still exists.
struct TQtFormulaApp {
  int argc = 1;
  char name[6] = "htcli";
  char* argv[2] = {name, nullptr};
  std::unique_ptr<QApplication> App;
  std::unique_ptr<THtEngineConfig> Config;
  TQtFormulaApp() {
    // A platform set by the caller wins, so the same command can run under an X server; otherwise
    // no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    App = std::make_unique<QApplication>(argc, argv);
    InstallQtCanvas();
    InstallQtClipboard();
    InitMathElements();
    Config = std::make_unique<THtEngineConfig>(std::make_unique<THtQtBinding>());
    InstallQtLayoutBinding(*Config);
    Config->Start();
  }
};

// The elements whose id is "math", in document order. The pointers belong to the panel's present
// document, so callers collect them anew after a click instead of keeping them.
std::vector<TElement*> Entries(THtEditContextPanel& P) {
  std::vector<TElement*> r;
  for (TElement* e = P.Document(); e; e = e->NextElement())
    if (e->GetAttribute(u"id") == u"math") r.push_back(e);
  return r;
}

// sendEvent delivers at once, so the events can live on the stack and the key has been handled
// when this returns.
void Press(QWidget* W, int Key, Qt::KeyboardModifiers Mods, const QString& Text = QString()) {
  QKeyEvent down(QEvent::KeyPress, Key, Mods, Text);
  QApplication::sendEvent(W, &down);
  QKeyEvent up(QEvent::KeyRelease, Key, Mods, Text);
  QApplication::sendEvent(W, &up);
}

}  // namespace

// Returns 2 without a file or on an unknown operation, and 1 when a picture can't be written. The
// output is gathered and written once at the end, so a failing operation still leaves the lines of
// those before it.
HTCLI_NAMED_COMMAND(math_editor, "math-editor", "FILE OP...",
                    "load the MathML formula of FILE into the formula editor control (Qt "
                    "canvas, system clipboard, caret at the start) and run the operations in "
                    "order, as key events: \"type TEXT\", \"paste\" (Ctrl+V), \"undo\" (Ctrl+Z), "
                    "\"end\" (End), or \"png OUT\" (the control drawn, toolbar included); after "
                    "each print a line \"> OP\" and the formula's MathML") {
  if (args.empty()) return 2;
  TQtFormulaApp app;
  THtEngineConfig& config = *app.Config;
  std::string bytes = htcli::ReadFileBytes(args[0]);
  // Drops a UTF-8 byte order mark, so the formula starts with its markup.
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
  int rc = 0;
  {
    QWidget form;
    form.resize(420, 200);
    // The form is the parent and deletes the editor.
    auto* ed = new THtMathEditor(&form, &config);
    ed->resize(420, 200);
    ed->SetMathML(Utf8ToString(bytes));
    form.show();
    ed->setFocus();
    // Lets the showing and the focus change take effect before the first key is sent.
    QApplication::processEvents();
    std::string out = StringToUtf8(ed->MathML()) + "\n";
    for (size_t i = 1; i < args.size() && rc == 0; ++i) {
      const std::string& op = args[i];
      std::string shown = op;
      // An operation that lacks its argument fails this test and ends up as unknown.
      if (op == "type" && i + 1 < args.size()) {
        const QString text = QString::fromStdString(args[++i]);
        shown += " " + args[i];
        // One press and release for each UTF-16 unit. The key code is 0, so the character is
        // carried by the event's text alone.
        for (QChar c : text) Press(ed, 0, Qt::NoModifier, QString(c));
      } else if (op == "paste") {
        Press(ed, Qt::Key_V, Qt::ControlModifier);
      } else if (op == "undo") {
        Press(ed, Qt::Key_Z, Qt::ControlModifier);
      } else if (op == "end") {
        Press(ed, Qt::Key_End, Qt::NoModifier);
      } else if (op == "png" && i + 1 < args.size()) {
        shown += " " + args[++i];
        QApplication::processEvents();
        if (!form.grab().toImage().save(QString::fromStdString(args[i]), "PNG")) {
          std::cerr << "math-editor: cannot write " << args[i] << "\n";
          rc = 1;
        }
      } else {
        std::cerr << "math-editor: unknown operation " << op << "\n";
        rc = 2;
      }
      // Reached after a failure too; the loop condition then stops at the nonzero rc.
      out += "> " + shown + "\n" + StringToUtf8(ed->MathML()) + "\n";
    }
    htcli::WriteStdout(out);
  }
  return rc;
}

HTCLI_NAMED_COMMAND(math_templates, "math-templates", "",
                    "open every drop-down of the formula editor's toolbar and click each of its "
                    "entries in turn into an empty formula (\"<math><mrow/></math>\"); print "
                    "\"ID N MATHML\" for each: the button's id, the entry's number from 0 and the "
                    "formula after the click; then \"equation N MATHML\" for each sample of the "
                    "HTML editor's equation drop-down, as the formula model writes it") {
  if (!args.empty()) return 2;
  TQtFormulaApp app;
  std::string out;
  {
    QWidget form;
    form.resize(600, 240);
    auto* ed = new THtMathEditor(&form, app.Config.get());
    ed->resize(600, 240);
    ed->SetMathML(u"<math><mrow/></math>");
    // The picture is thrown away: grabbing has the control laid out and painted before its toolbar
    // is used.
    ed->grab();
    THtEditContextPanel* tb = ed->ToolBar();
    if (!tb) return 1;
    for (int32_t i = 0; i < tb->Count(); ++i) {
      THtEditContextItem& item = *tb->GetItem(i);
      // Clicks the button only while its submenu is closed, since a click on an open one could
      // close it.
      auto open = [&] {
        if (!item.SubmenuShown()) tb->OnElementClick(item.SelfElement(), THtMouseButton::mbLeft, 0);
      };
      open();
      if (!item.Submenu()) continue;
      // The count is taken once, but each round resets the formula, reopens the submenu if the
      // last click closed it, and fetches the entries again. Each printed formula thus comes from
      // one click on an empty one.
      const size_t n = Entries(*item.Submenu()).size();
      for (size_t k = 0; k < n; ++k) {
        ed->SetMathML(u"<math><mrow/></math>");
        open();
        item.Submenu()->OnElementClick(Entries(*item.Submenu())[k], THtMouseButton::mbLeft, 0);
        out += StringToUtf8(item.Id) + " " + std::to_string(k) + " " +
               htcli::EscapeLine(ed->MathML(), false) + "\n";
      }
      item.HideSubmenu();
    }
    // A panel tied to no editor, filled with the equation list only to read its samples.
    THtEditContextPanel samples(THtEditorRef(), nullptr, app.Config.get());
    samples.Add(THtEditContextEquationList::Class());
    samples.Show(0, 0, nullptr);
    int32_t k = 0;
    // The inner walk covers the descendants of the entry and stops at the first element outside
    // it. Only the first math element counts, and k grows only when one is found, so the numbers
    // have no gaps.
    for (TElement* e : Entries(samples))
      for (TElement* c = e->NextElement(); c && c->HasAsParent(e); c = c->NextElement())
        if (c->Tag() == u"math") {
          // As the formula editor opened on it reads it.
          out += "equation " + std::to_string(k++) + " " +
                 htcli::EscapeLine(TMathDocument(c->GetOuterHTML()).MathML(), false) + "\n";
          break;
        }
  }
  htcli::WriteStdout(out);
  return 0;
}
