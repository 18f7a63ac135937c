// The HTML editor in a real window with its floating toolbars and formula
// band, for what a person sees under an X server: the page is loaded into an
// editor on the Qt canvas (800 x 500, at 40,40 of the screen, titled "htcli
// edit-shot", eoSelectionToolbar on) and operations drive it through its mouse
// handlers; the screen is grabbed into PNG files, and the program can wait
// for a file while outside tools read the clipboard it holds.
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <cmath>
#include <string>

#include "command.h"
#include "controls/toolbars/edit_context.h"
#include "controls/windows/float_window.h"
#include "core/base/exception.h"
#include "core/base/str_utils.h"
#include "core/html/html_parser.h"
#include "edit_host_ops.h"
#include "editor/formula/math_editor.h"
#include "editor/services/editor_services.h"
#include "editor/state/html_editor.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "math/math_html_element.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_layout_binding.h"

namespace {

using namespace ht;

// Events for a while, so that windows are mapped and painted.
void Settle(QApplication& App, int Ms) {
  // Ms is a lower bound, as a round that has begun is finished. The short sleep keeps the loop
  // from taking a whole processor while no events are waiting.
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < Ms) {
    App.processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(5);
  }
}

// Checks only the form and range of the number, not whether the document reaches that far.
int32_t Position(StringView S) {
  int32_t v = 0;
  if (!TryStrToInt(S, v) || v < 0 || v > 100000000) throw Exception(u"drag: not a position");
  return v;
}

// The point of the view at the caret placed at an absolute position.
QPoint CaretPoint(THtmlEditor& Ed, int32_t Position) {
  // Really moves the caret, since its rectangle is the source of the point; calling this changes
  // the editor's state. The point lies one unit right of the caret and halfway down it, scaled to
  // view pixels: X 10, Y 20, height 16 at scale 2 give (22, 56).
  Ed.SetAbsoluteCaretPosition(Position);
  Ed.UpdateCaret();
  const float s = Ed.Doc() ? Ed.Doc()->Surface().ScaleFactor() : 1.0f;
  return QPoint(int((Ed.Caret.X + 1) * s), int((Ed.Caret.Y + Ed.Caret.Height / 2.0f) * s));
}

// Button is the one that changed and Buttons those held after the event, as Qt defines them: a
// move passes NoButton with LeftButton held, a release LeftButton with none held. The handlers
// have run when this returns.
void Mouse(THtmlEditor& Ed, QEvent::Type Type, QPoint P, Qt::MouseButton Button,
           Qt::MouseButtons Buttons) {
  QMouseEvent e(Type, QPointF(P), Ed.viewport()->mapToGlobal(QPointF(P)), Button, Buttons,
                Qt::NoModifier);
  QApplication::sendEvent(Ed.viewport(), &e);
}

}  // namespace

// Exit codes: 2 without a file or at an unknown operation, 1 when a hold ran out of time,
// otherwise 0. An operation that raises prints its error and leaves the code unchanged.
HTCLI_NAMED_COMMAND(
    edit_shot, "edit-shot", "FILE OP...",
    "show FILE in an HTML editor window (the Qt canvas, 800x500 at 40,40, titled \"htcli "
    "edit-shot\", eoSelectionToolbar on) and apply each OP: drag:A:B (the left button pressed "
    "at the caret point of absolute position A, moved and released at B's), dclick:ID (a double "
    "click in the middle of the element of that id), shot:PNG (the whole screen grabbed), "
    "hold:FILE (events go on until FILE exists, at most 60 s; \"held\" is printed first), the "
    "floating toolbar and formula operations of \"htcli edit\" (selection-toolbar:X:Y[:SCALE], "
    "selection-item:ID, host-toolbar, hide-toolbars, math-open[:ID], math-type:TEXT, math-close), "
    "docked:on|off (the docked toolbar made and shown, or taken away), spelling:on|off (misspelt "
    "words marked by the spelling service), caret (\"caret: \" the caret's screen rectangle and "
    "\"view: \" the part of the view the text shows in, above a docked band). After each: \"== "
    "OP\", \"docked: \" and the docked band's screen rectangle while there is one, and \"body: \" "
    "with the body's inner HTML; an operation that raises prints "
    "\"error: MESSAGE\" and the rest go on") {
  if (args.empty()) return 2;
  // QApplication keeps a reference to argc and uses argv for as long as it lives, so both must
  // outlast app.
  static int argc = 1;
  static char name[] = "htcli";
  static char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  InstallQtCanvas();
  // The clipboard, the spelling service and the dialogs, as the program has them.
  InstallEditorServices(u"");
  InitMathElements();
  // Declared outside the editor's block, so the editor, which is given its address, is destroyed
  // first, and app last of all.
  THtEngineConfig config{std::make_unique<THtQtBinding>()};
  InstallQtLayoutBinding(config);
  config.Start();
  config.Global().SetOnGetUrl([](THtDocument*, StringView, TElement*) { return String(); });
  const std::string bytes = htcli::ReadFileBytes(args[0]);
  THtmlEncoding encoding = THtmlEncoding::heDefault;
  uint32_t codepage = 0;
  const String text = DecodeHtmlBytes(bytes, encoding, codepage);
  int rc = 0;
  {
    THtmlEditor ed(nullptr, &config);
    ed.setWindowTitle(QStringLiteral("htcli edit-shot"));
    ed.setGeometry(40, 40, 800, 500);
    // The options are read, changed and set back as a whole, so those already on stay on.
    THtEditorOptions o = ed.Options();
    o.include(THtEditorOption::eoSelectionToolbar);
    ed.SetOptions(o);
    ed.SetHTML(text);
    ed.show();
    ed.activateWindow();
    ed.setFocus();
    // Gives the window time to be mapped and painted before the first operation needs caret
    // positions or screen points.
    Settle(app, 300);
    ed.CaretStart();
    for (size_t i = 1; i < args.size(); ++i) {
      // Begun before the operation runs, so the heading and any partial output still come out
      // ahead of an error message.
      std::string out = "== " + htcli::EscapeLine(Utf8ToString(args[i]), false) + "\n";
      const String op = Utf8ToString(args[i]);
      const size_t c = op.find(u':');
      const String verb = op.substr(0, c);
      const String arg = c == String::npos ? String() : op.substr(c + 1);
      try {
        if (verb == u"drag") {
          const size_t c2 = arg.find(u':');
          if (c2 == String::npos) throw Exception(u"drag: A:B expected");
          // Both points are found before the button goes down: CaretPoint moves the caret, which
          // would disturb a selection being dragged, and a bad second position raises with no
          // button left pressed.
          const QPoint a = CaretPoint(ed, Position(arg.substr(0, c2)));
          const QPoint b = CaretPoint(ed, Position(arg.substr(c2 + 1)));
          Mouse(ed, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
          Mouse(ed, QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton);
          Mouse(ed, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
          out += "selection: " + htcli::EscapeLine(ed.Doc()->GetSelectedText(), false) + "\n";
        } else if (verb == u"dclick") {
          TElement* e = nullptr;
          for (TElement* x = ed.Doc()->NextElement(); x && !e; x = x->NextElement())
            if (!arg.empty() && x->GetAttribute(u"id") == arg) e = x;
          if (!e) throw Exception(u"dclick: no element \"" + arg + u"\"");
          const float s = ed.Doc()->Surface().ScaleFactor();
          // Page units are scaled to pixels first and the view's offset is taken off after: an
          // element at 100 and 40 wide, at scale 2 with an offset of 50, is hit at (100 + 20) * 2
          // - 50 = 190.
          const QPoint p(int((e->PageX() + e->CalcWidth() / 2) * s - ed.OffsetX),
                         int((e->PageY() + e->CalcHeight() / 2) * s - ed.OffsetY));
          Mouse(ed, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
          Mouse(ed, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
          // Qt delivers a double click as press, release, double click, release; this event stands
          // in the place of the second press.
          Mouse(ed, QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
          Mouse(ed, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
        } else if (verb == u"shot") {
          // The grab reads what is on the screen, so painting still under way has to finish first.
          Settle(app, 500);
          QScreen* screen = QGuiApplication::primaryScreen();
          if (!screen ||
              !screen->grabWindow(0).save(QString::fromStdString(StringToUtf8(arg)), "PNG"))
            throw Exception(u"shot: the screen could not be saved");
          out += "shot: " + StringToUtf8(arg) + "\n";
        } else if (verb == u"docked") {
          // The docked toolbar made and shown at the caret, or taken away.
          THtEditorOptions o = ed.Options();
          if (arg == u"on") {
            o.include(THtEditorOption::eoContextToolbar);
            ed.SetOptions(o);
            ed.CreateContextToolbar();
            // Tested before the update, which needs a toolbar to work on.
            if (!ed.ContextToolbar) throw Exception(u"docked: no toolbar made");
            ed.UpdateContextToolbar();
          } else if (arg == u"off") {
            o.exclude(THtEditorOption::eoContextToolbar);
            ed.SetOptions(o);
            ed.ContextToolbar.reset();
          } else {
            throw Exception(u"docked: on or off expected");
          }
          // Showing or removing the band changes how much of the view the text has, so all of it
          // is painted again; update() only queues that, and the Settle after the operation
          // carries it out.
          if (THtDocument* d = ed.Doc()) d->ForceFullRepaint = true;
          ed.viewport()->update();
        } else if (verb == u"spelling") {
          if (arg != u"on" && arg != u"off") throw Exception(u"spelling: on or off expected");
          ed.SetSpellChecking(arg == u"on");
          ed.Refresh(true);
        } else if (verb == u"caret") {
          const float sc = ed.Doc() ? ed.Doc()->Surface().ScaleFactor() : 1.0f;
          // Rounded to the nearest pixel, unlike CaretPoint, which cuts the fraction off.
          const QPoint g = ed.viewport()->mapToGlobal(
              QPoint(int(std::lround(ed.Caret.X * sc)), int(std::lround(ed.Caret.Y * sc))));
          out += "caret: " + std::to_string(g.x()) + "," + std::to_string(g.y()) + " 1x" +
                 std::to_string(int(std::lround(ed.Caret.Height * sc))) + "\n";
          const QPoint v = ed.viewport()->mapToGlobal(QPoint(0, 0));
          // With a docked band the text's part ends where the band begins; without one it is the
          // full viewport.
          const int h = ed.ContextToolbar ? ed.ContextToolbarTop() : ed.viewport()->height();
          out += "view: " + std::to_string(v.x()) + "," + std::to_string(v.y()) + " " +
                 std::to_string(ed.viewport()->width()) + "x" + std::to_string(h) + "\n";
        } else if (verb == u"hold") {
          // Printed and flushed now, because whoever waits for "held" must see it while the
          // program is still waiting. Clearing out keeps the same lines from appearing again at
          // the end of the round.
          std::printf("%sheld\n", out.c_str());
          std::fflush(stdout);
          out.clear();
          const QString stop = QString::fromStdString(StringToUtf8(arg));
          QElapsedTimer t;
          // The file is looked for about every 20 ms, and Settle handles events in between, so the
          // window goes on painting and clipboard requests are answered.
          t.start();
          while (!QFileInfo::exists(stop) && t.elapsed() < 60000) Settle(app, 20);
          // Looked up once more to tell a stop from a timeout; after a timeout the remaining
          // operations still run.
          if (!QFileInfo::exists(stop)) rc = 1;
        } else if (!htcli::HostOp(ed, op, out)) {
          // Ends the whole run: the heading of this operation is not printed and later ones are
          // not tried, though the output of earlier ones is already out.
          return 2;
        }
      } catch (const Exception& e) {
        out += "error: " + StringToUtf8(e.Message()) + "\n";
      }
      // Lets the effects of the operation, or of a failed one, reach the windows before their
      // rectangles are read below.
      Settle(app, 50);
      // Where the floating toolbar and the formula band are on the screen.
      if (ed.SelectionToolbar && ed.SelectionToolbar->Showing() &&
          ed.SelectionToolbar->Window()->Form()) {
        const QRect r = ed.SelectionToolbar->Window()->Form()->geometry();
        out += "toolbar: " + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " +
               std::to_string(r.width()) + "x" + std::to_string(r.height()) + "\n";
      }
      if (ed.ContextToolbar) {
        const int32_t h = ed.ContextToolbarHeight();
        // ContextToolbarTop counts from the top of the viewport, hence the mapping to the screen;
        // the band is reported as wide as the viewport.
        const QPoint g = ed.viewport()->mapToGlobal(QPoint(0, ed.ContextToolbarTop()));
        out += "docked: " + std::to_string(g.x()) + "," + std::to_string(g.y()) + " " +
               std::to_string(ed.viewport()->width()) + "x" + std::to_string(h) + "\n";
      }
      if (ed.MathEditor && ed.MathEditor->isVisible()) {
        const QPoint g = ed.MathEditor->mapToGlobal(QPoint(0, 0));
        out += "band: " + std::to_string(g.x()) + "," + std::to_string(g.y()) + " " +
               std::to_string(ed.MathEditor->width()) + "x" +
               std::to_string(ed.MathEditor->height()) + "\n";
      }
      TElement* body = ed.Doc() ? ed.Doc()->Body() : nullptr;
      out += "body: " + htcli::EscapeLine(body ? body->GetInnerHTML() : String(), false) + "\n";
      std::printf("%s", out.c_str());
      // Flushed each round, so a reader on a pipe gets the report of one operation before the next
      // begins.
      std::fflush(stdout);
    }
  }
  return rc;
}
