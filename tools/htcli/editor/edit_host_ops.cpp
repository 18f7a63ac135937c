/*
 * Runs the floating toolbar and formula operations on a live editor and reports the state each
 * leaves behind. HostOp cuts an operation at its first colon and compares the verb with one block
 * after another; a verb it does not know gives false, so the caller can try elsewhere. What lasts
 * between calls is held by the editor, in SelectionToolbar, MathEditor and
 * OnCreateSelectionToolbar, so selection-item needs a toolbar and math-type an open formula from
 * an earlier operation.
 */
#include "edit_host_ops.h"

#include <QApplication>
#include <QKeyEvent>

#include "command.h"
#include "controls/toolbars/edit_context.h"
#include "controls/windows/float_window.h"
#include "core/base/exception.h"
#include "core/base/str_utils.h"
#include "editor/formula/math_editor.h"
#include "editor/items/edit_items.h"
#include "editor/items/edit_items_print.h"
#include "editor/state/html_editor.h"
#include "layout/document/document.h"
#include "layout/document/element.h"

namespace htcli {

using namespace ht;

namespace {

// Op is used only to name the operation in the message; the limits of -100000 and 100000 are
// themselves accepted.
int32_t Coordinate(StringView S, StringView Op) {
  int32_t v = 0;
  if (!TryStrToInt(S, v) || v < -100000 || v > 100000)
    throw Exception(String(Op) + u": not a coordinate");
  return v;
}

void PrintToolbar(THtmlEditor& Ed, std::string& Out) {
  THtEditContextPanel* t = Ed.SelectionToolbar.get();
  if (!t) {
    Out += "selection-toolbar: none\n";
    return;
  }
  std::string ids;
  for (int32_t i = 0; i < t->Count(); ++i) {
    const String& id = t->GetItem(i)->Id;
    // Items without an id are left out, so the list can be shorter than Count().
    if (!id.empty()) ids += (ids.empty() ? "" : " ") + StringToUtf8(id);
  }
  const THtFloatWindow* w = t->Window();
  Out += "selection-toolbar: " + ids + " at " + std::to_string(w ? w->UserX : 0) + "," +
         std::to_string(w ? w->UserY : 0) + (t->Showing() ? "" : " hidden") + "\n";
}

void PrintMath(THtmlEditor& Ed, std::string& Out) {
  if (!Ed.MathEditor) {
    Out += "math: closed\n";
    return;
  }
  const QRect r = Ed.MathEditor->geometry();
  Out += "math: " + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " +
         std::to_string(r.width()) + "x" + std::to_string(r.height()) + " " +
         htcli::EscapeLine(Ed.MathEditor->MathML(), false) + "\n";
}

}  // namespace

bool HostOp(THtmlEditor& Ed, const String& Op, std::string& Out) {
  const size_t c = Op.find(u':');
  const String op = Op.substr(0, c);
  // The argument keeps its later colons, so math-type can enter text such as "a:b".
  const String arg = c == String::npos ? String() : Op.substr(c + 1);
  if (op == u"selection-toolbar") {
    std::vector<String> parts;
    for (size_t at = 0;;) {
      const size_t next = arg.find(u':', at);
      // The last part runs to the end of the argument and empty parts are kept: "10:20" gives two
      // parts, "10:" gives "10" and "", which Coordinate then refuses.
      parts.push_back(arg.substr(at, next == String::npos ? String::npos : next - at));
      if (next == String::npos) break;
      at = next + 1;
    }
    if (parts.size() < 2 || parts.size() > 3)
      throw Exception(u"selection-toolbar: X:Y[:SCALE] expected");
    const int32_t x = Coordinate(parts[0], op), y = Coordinate(parts[1], op);
    float scale = 1;
    if (parts.size() == 3) {
      const int32_t s = Coordinate(parts[2], op);
      if (s < 1 || s > 8) throw Exception(u"selection-toolbar: the scale is 1 to 8");
      scale = float(s);
    }
    // Dropping the old panel first means the report below can only describe what this call shows.
    Ed.SelectionToolbar.reset();
    Ed.ShowSelectionToolbar(x, y, scale);
    PrintToolbar(Ed, Out);
    return true;
  }
  if (op == u"selection-item") {
    THtEditContextPanel* t = Ed.SelectionToolbar.get();
    if (!t || !t->Document()) throw Exception(u"selection-item: no selection toolbar shows");
    for (TElement* e = t->Document(); e; e = e->NextElement())
      if (!arg.empty() && e->GetAttribute(u"id") == arg) {
        // The walk ends with the click, and the report fetches the panel from Ed again instead of
        // relying on t.
        t->OnElementClick(e, THtMouseButton::mbLeft, 0);
        PrintToolbar(Ed, Out);
        return true;
      }
    throw Exception(u"selection-item: no item \"" + arg + u"\"");
  }
  if (op == u"host-toolbar") {
    // A host's own selection toolbar: bold and copy.
    Ed.OnCreateSelectionToolbar = [&Ed](ReflectObject) {
      // Runs when the editor calls the handler, not now; this operation itself shows and prints
      // nothing.
      Ed.SelectionToolbar =
          std::make_unique<THtEditContextPanel>(QtEditorRef(&Ed), nullptr, &Ed.Config());
      Ed.SelectionToolbar->Add(THtEditContexBold::Class()).Add(THtEditContextCopy::Class());
    };
    return true;
  }
  if (op == u"hide-toolbars") {
    Ed.HideAllToolbars();
    PrintToolbar(Ed, Out);
    return true;
  }
  if (op == u"math-open") {
    TElement* m = nullptr;
    // The first match in document order wins, and without an ID that is the first formula.
    for (TElement* e = Ed.Doc() ? Ed.Doc()->NextElement() : nullptr; e && !m; e = e->NextElement())
      if (e->Tag() == u"math" && (arg.empty() || e->GetAttribute(u"id") == arg)) m = e;
    if (!m)
      throw Exception(u"math-open: no formula" + (arg.empty() ? String() : u" \"" + arg + u"\""));
    Ed.ShowMathEditor(m);
    PrintMath(Ed, Out);
    return true;
  }
  if (op == u"math-type") {
    if (!Ed.MathEditor) throw Exception(u"math-type: no formula is open");
    for (Char ch : arg) {
      const QString t = QString(QChar(ch));
      // An ASCII character's key code is its capital's code.
      const int key = ch < 128 ? int(QChar(ch).toUpper().unicode()) : int(Qt::Key_unknown);
      // The key code and the text differ for small letters: "a" is sent as code 65, which is
      // Qt::Key_A, with the text "a".
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, t);
      QApplication::sendEvent(Ed.MathEditor.get(), &press);
    }
    PrintMath(Ed, Out);
    return true;
  }
  if (op == u"math-close") {
    Ed.FinalizeEditing();
    PrintMath(Ed, Out);
    return true;
  }
  return false;
}

}  // namespace htcli
