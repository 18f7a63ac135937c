// The HTML editor driven from the command line: a document loaded into an
// editor (off screen, test canvas, 800 x 600) and a list of operations on it.
#include <QApplication>
#include <string>

#include "canvas/test_canvas.h"
#include "command.h"
#include "core/base/exception.h"
#include "core/html/html_parser.h"
#include "editor/html_editor.h"
#include "layout/element.h"
#include "layout/engine_config.h"
#include "platform/qt/qt_layout_binding.h"

namespace {

using namespace ht;

// Loads a document into an HTML editor that is not shown, applies the operations in order and
// prints the editor's state after each. App supplies the one QApplication that widgets need, Apply
// carries out a single operation, and ById finds the element an operation names. The operations
// share one editor, so each starts from the text, caret and undo stacks the previous one left. An
// unknown operation ends the command with code 2, while a library exception is reported and the
// next operation runs.
QApplication& App() {
  // Static because QApplication keeps references to argc and argv for as long as it lives.
  static int argc = 1;
  static char name[] = "htcli";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    // Must happen before the constructor, which picks the platform; a non-empty value already set
    // is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

TElement* ById(THtDocument& Doc, StringView Id) {
  for (TElement* e = Doc.NextElement(); e; e = e->NextElement())
    if (e->GetAttribute(u"id") == Id) return e;
  throw Exception(u"no element \"" + String(Id) + u"\"");
}

// One operation; false for an unknown one.
bool Apply(THtmlEditor& Ed, const String& Op) {
  // Splits at the first colon only, so inner:a:x:y becomes inner and a:x:y, and the HTML may hold
  // colons itself.
  const size_t c1 = Op.find(u':');
  const String op = Op.substr(0, c1);
  const String arg = c1 == String::npos ? String() : Op.substr(c1 + 1);
  if (op == u"caret") {
    int32_t n = 0;
    for (Char c : arg) {
      // The limit is tested before the multiplication: n is at most 100000000 there, so the result
      // is at most 1000000009 and fits int32_t.
      if (c < u'0' || c > u'9' || n > 100000000) throw Exception(u"caret: not a position");
      n = n * 10 + int32_t(c - u'0');
    }
    if (arg.empty()) throw Exception(u"caret: not a position");
    Ed.SetAbsoluteCaretPosition(n);
    Ed.UpdateCaret();
  } else if (op == u"undo") {
    Ed.Undo();
  } else if (op == u"redo") {
    Ed.Redo();
  } else if (op == u"reload") {
    // SetHTML replaces the content, so the caret is saved before it and restored after.
    Ed.SaveCaret();
    Ed.SetHTML(Ed.Doc()->Body()->GetInnerHTML());
    Ed.RestoreCaret();
    Ed.UpdateCaret();
  } else if (op == u"record") {
    Ed.DocChanged(arg.empty() ? nullptr : ById(*Ed.Doc(), arg), THtEditorOperation::eopOther,
                  true);
  } else if (op == u"inner") {
    const size_t c2 = arg.find(u':');
    if (c2 == String::npos) return false;
    TElement* e = ById(*Ed.Doc(), arg.substr(0, c2));
    // Recorded before the change, so that the undo step holds the old HTML. ById comes first and
    // throws for an unknown id, leaving nothing recorded.
    Ed.DocChanged(e, THtEditorOperation::eopOther, true);
    e->SetInnerHTML(arg.substr(c2 + 1));
    Ed.Refresh(false);
  } else {
    return false;
  }
  return true;
}

}  // namespace

HTCLI_COMMAND(edit, "FILE [--tree] OP...",
              "load FILE into an HTML editor (off screen, test canvas, 800x600, caret at the "
              "start) and apply each OP: caret:N (absolute caret position), undo, redo, reload "
              "(the body's HTML loaded again, the caret kept), record:ID (an undo step for the "
              "element; record: for the document), inner:ID:HTML (recorded, then the element's "
              "inner HTML). After each: \"== OP\", \"body: \" and the body's inner HTML, "
              "\"caret N\"; with --tree also \"undo N\" and \"redo N\" (the stack sizes) and "
              "\"snapshot: \" with the newest undo snapshot's HTML. An operation that raises "
              "prints \"error: MESSAGE\" and the rest go on") {
  if (args.empty()) return 2;
  size_t first = 1;
  bool tree = false;
  if (args.size() > 1 && args[1] == "--tree") {
    tree = true;
    first = 2;
  }
  // Has to exist before any widget is made.
  App();
  THtEngineConfig config{std::make_unique<THtQtBinding>()};
  InstallQtLayoutBinding(config);
  config.Start();
  config.Global().SetOnGetUrl([](THtDocument*, StringView, TElement*) { return String(); });
  const std::string bytes = htcli::ReadFileBytes(args[0]);
  THtmlEncoding encoding = THtmlEncoding::heDefault;
  uint32_t codepage = 0;
  const String text = DecodeHtmlBytes(bytes, encoding, codepage);
  std::string out;
  {
    THtmlEditor ed(nullptr, &config);
    ed.CanvasClass = &TestCanvasClass();
    ed.resize(800, 600);
    ed.SetHTML(text);
    ed.CaretStart();
    for (size_t i = first; i < args.size(); ++i) {
      out += "== " + htcli::EscapeLine(Utf8ToString(args[i]), false) + "\n";
      try {
        // Returns without printing the output gathered so far, as that is written only after the
        // last operation.
        if (!Apply(ed, Utf8ToString(args[i]))) return 2;
      } catch (const Exception& e) {
        out += "error: " + StringToUtf8(e.Message()) + "\n";
      }
      TElement* body = ed.Doc() ? ed.Doc()->Body() : nullptr;
      out += "body: " + htcli::EscapeLine(body ? body->GetInnerHTML() : String(), false) + "\n";
      out += "caret " + std::to_string(ed.AbsoluteCaretPosition()) + "\n";
      if (tree) {
        out += "undo " + std::to_string(ed.History->Count()) + "\n";
        out += "redo " + std::to_string(ed.RedoHistory->Count()) + "\n";
        // The newest step is at Count() - 1; with an empty history there is none to read.
        if (ed.History->Count() > 0)
          out += "snapshot: " +
                 htcli::EscapeLine(ed.History->Get(ed.History->Count() - 1).ElementCode, false) +
                 "\n";
      }
    }
  }
  htcli::WriteStdout(out);
  return 0;
}
