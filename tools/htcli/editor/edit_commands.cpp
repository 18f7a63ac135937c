// The HTML editor driven from the command line: a document loaded into an
// editor (off screen, test canvas, 800 x 600) and a list of operations on it.
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>
#include <algorithm>
#include <deque>
#include <string>

#include "canvas/test_canvas.h"
#include "command.h"
#include "controls/toolbars/dialog_service.h"
#include "core/base/exception.h"
#include "core/base/str_utils.h"
#include "core/html/html_colors.h"
#include "core/html/html_encode.h"
#include "core/html/html_parser.h"
#include "edit_dialog_answers.h"
#include "edit_host_ops.h"
#include "edit_review_ops.h"
#include "edit_spell_ops.h"
#include "edit_toolbar_ops.h"
#include "editor/services/editor_services.h"
#include "editor/state/html_editor.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/document/text_element.h"
#include "layout/tables/table_element.h"
#include "office/rtf/editrtf_parser.h"
#include "platform/qt/qt_layout_binding.h"

namespace {

using namespace ht;

QApplication& App() {
  // QApplication keeps references to argc and argv for its whole life, so they are static and not
  // locals of the call.
  static int argc = 1;
  static char name[] = "htcli";
  static char* argv[] = {name, nullptr};
  // The lambda runs once, on the first call, so the services are installed once too. The
  // application is never deleted.
  static QApplication* app = [] {
    // Qt chooses its platform plugin while QApplication is being constructed, so the variable has
    // to be set before that. A value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    auto* a = new QApplication(argc, argv);
    // copy, cut and paste reach the platform's clipboard; the spelling
    // service and the dialogs are the program's (the operations may put
    // others in their place).
    InstallEditorServices(u"");
    return a;
  }();
  return *app;
}

// Answers the editor's dialogs with the --answer texts in order: a colour
// text for another colour, the text itself for a line of text or a file; no
// answer left (or "cancel") is a cancel.
struct TAnsweredDialogs : THtDialogService {
  std::deque<String> Answers;
  // Returns false both for an empty queue and for "cancel", but a "cancel" is used up, so the next
  // dialog gets the answer after it. With the answers "cancel" and "red", the first dialog is
  // cancelled and the second one gets "red".
  bool Next(String& Value) {
    if (Answers.empty()) return false;
    Value = Answers.front();
    Answers.pop_front();
    return Value != u"cancel";
  }
  bool ChooseColor(uint32_t& Color) override {
    String v;
    if (!Next(v)) return false;
    const uint32_t c = HTMLColorToAlphaColor(v);
    // This result counts as a cancel: Color keeps the value the caller passed in, although the
    // answer has already left the queue.
    if (c == 0x00000001u) return false;
    Color = c;
    return true;
  }
  bool InputQuery(StringView, StringView, String& Value) override { return Next(Value); }
  bool OpenFile(StringView, StringView, String& FileName) override { return Next(FileName); }
  // A form of the program: one answer of NAME=VALUE pairs (htcli::AnswerDialog).
  int ExecDialog(QDialog& Dialog) override {
    String v;
    // The form is never run as a modal loop. Its controls are filled from the answer and Accepted
    // is returned at once, so nothing waits for a user.
    if (!Next(v)) return QDialog::Rejected;
    htcli::AnswerDialog(Dialog, v);
    return QDialog::Accepted;
  }
};

// Finds the first element in document order whose id matches exactly. It throws when there is
// none, so callers use the result without a null check.
TElement* ById(THtDocument& Doc, StringView Id) {
  for (TElement* e = Doc.NextElement(); e; e = e->NextElement())
    if (e->GetAttribute(u"id") == Id) return e;
  throw Exception(u"no element \"" + String(Id) + u"\"");
}

// Reads an unsigned decimal number. Signs, spaces and points are refused, so callers never get a
// negative value.
int32_t Number(StringView S) {
  int32_t n = 0;
  for (Char c : S) {
    // The limit is tested before the multiplication to keep n inside int32_t: the largest n that
    // passes is 100000000, which grows to at most 1000000009. A text of further digits is refused
    // on the next round.
    if (c < u'0' || c > u'9' || n > 100000000) throw Exception(u"not a number");
    n = n * 10 + int32_t(c - u'0');
  }
  // An empty text never enters the loop and would otherwise count as 0, so a missing argument is
  // caught here.
  if (S.empty()) throw Exception(u"not a number");
  return n;
}

// A caret motion by its name; false for an unknown one.
bool Motion(THtmlEditor& Ed, StringView Op) {
  // Lambdas without captures convert to plain function pointers, which lets the table be static
  // and constant. A new motion needs just a row here, as long as no operation tried earlier has
  // the same name.
  static const std::pair<const char16_t*, void (*)(THtmlEditor&)> kMotions[] = {
      {u"next", [](THtmlEditor& e) { e.CaretNext(); }},
      {u"prev", [](THtmlEditor& e) { e.CaretPrevious(false); }},
      {u"nextword", [](THtmlEditor& e) { e.CaretNextWord(); }},
      {u"prevword", [](THtmlEditor& e) { e.CaretPreviousWord(); }},
      {u"linestart", [](THtmlEditor& e) { e.CaretLineStart(); }},
      {u"lineend", [](THtmlEditor& e) { e.CaretLineEnd(); }},
      {u"parastart", [](THtmlEditor& e) { e.CaretParaStart(); }},
      {u"paraend", [](THtmlEditor& e) { e.CaretParaEnd(); }},
      {u"start", [](THtmlEditor& e) { e.CaretStart(); }},
      {u"end", [](THtmlEditor& e) { e.CaretEnd(); }},
      {u"up", [](THtmlEditor& e) { e.CaretUp(); }},
      {u"down", [](THtmlEditor& e) { e.CaretDown(); }},
      {u"pageup", [](THtmlEditor& e) { e.CaretPageUp(); }},
      {u"pagedown", [](THtmlEditor& e) { e.CaretPageDown(); }},
      {u"nextcell", [](THtmlEditor& e) { e.CaretNextCell(); }},
      {u"prevcell", [](THtmlEditor& e) { e.CaretPreviousCell(); }},
      {u"firstcell", [](THtmlEditor& e) { e.CaretFirstCell(); }},
      {u"lastcell", [](THtmlEditor& e) { e.CaretLastCell(); }},
  };
  for (const auto& m : kMotions)
    if (Op == m.first) {
      m.second(Ed);
      return true;
    }
  return false;
}

// The body's inner HTML with "|" at the caret when it stands in a text run.
String MarkedBody(THtmlEditor& Ed) {
  // The marker is put into the live text for the moment of serialising and then taken out again.
  // No DocChanged call is made, so printing the marked body asks for no undo step.
  TElement* body = Ed.Doc() ? Ed.Doc()->Body() : nullptr;
  if (!body) return {};
  TElement* c = Ed.Current();
  // Without a text run at the caret, or on a forced break, there is no content to put a marker in,
  // so the body is returned unmarked.
  if (!c || !c->IsText() || static_cast<TTextElement*>(c)->IsForcedBreak())
    return body->GetInnerHTML();
  // An own copy is needed, because the element's content is replaced below and has to be put back
  // exactly.
  const String saved(c->Content());
  String t = saved;
  // CurrentChar counts from 1: with "abcd" and 3 the bar goes in at index 2, giving "ab|cd". The
  // max keeps a value below 1 at the front, and the min keeps a value past the end at the end, so
  // insert never gets an index out of range.
  t.insert(std::min(t.size(), size_t(std::max(1, Ed.Caret.CurrentChar) - 1)), 1, u'|');
  c->SetContent(t);
  String html = body->GetInnerHTML();
  // This has to follow the serialising and come before the return, or the bar would stay in the
  // document and show up in the later operations.
  c->SetContent(saved);
  return html;
}

// One key of a key:SEQ operation, as "ctrl+alt+5", "shift+enter", "kp+minus" or
// a character; false for a name it does not know.
bool SendKey(THtmlEditor& Ed, StringView Name) {
  Qt::KeyboardModifiers mods;
  String rest(Name);
  for (;;) {
    const size_t plus = rest.find(u'+');
    // A plus at the front or at the very end is not a separator. In "ctrl++" the first plus ends
    // the modifier, the rest is "+", and the loop stops with the plus sign as the key.
    if (plus == String::npos || plus == 0 || plus + 1 == rest.size()) break;
    const String m = AsciiLower(rest.substr(0, plus));
    if (m == u"ctrl")
      mods |= Qt::ControlModifier;
    else if (m == u"shift")
      mods |= Qt::ShiftModifier;
    else if (m == u"alt")
      mods |= Qt::AltModifier;
    else if (m == u"kp")
      mods |= Qt::KeypadModifier;
    else
      break;
    // Modifiers are peeled off from the left in any order. An unknown one stops the loop with its
    // plus still in rest, so "foo+x" is neither a name nor a single character and is refused
    // below.
    rest = rest.substr(plus + 1);
  }
  // Key is the Qt code and Text the characters the event carries. Navigation and editing keys such
  // as left or delete have an empty text, while enter, tab and the signs carry theirs.
  static const struct {
    const char16_t* Name;
    int Key;
    const char16_t* Text;
  } kNames[] = {
      {u"enter", Qt::Key_Return, u"\r"},    {u"backspace", Qt::Key_Backspace, u"\b"},
      {u"delete", Qt::Key_Delete, u""},     {u"tab", Qt::Key_Tab, u"\t"},
      {u"backtab", Qt::Key_Backtab, u""},   {u"escape", Qt::Key_Escape, u""},
      {u"space", Qt::Key_Space, u" "},      {u"left", Qt::Key_Left, u""},
      {u"right", Qt::Key_Right, u""},       {u"up", Qt::Key_Up, u""},
      {u"down", Qt::Key_Down, u""},         {u"home", Qt::Key_Home, u""},
      {u"end", Qt::Key_End, u""},           {u"pageup", Qt::Key_PageUp, u""},
      {u"pagedown", Qt::Key_PageDown, u""}, {u"insert", Qt::Key_Insert, u""},
      {u"minus", Qt::Key_Minus, u"-"},      {u"plus", Qt::Key_Plus, u"+"},
      {u"equal", Qt::Key_Equal, u"="},      {u"period", Qt::Key_Period, u"."},
      {u"shiftkey", Qt::Key_Shift, u""},    {u"f7", Qt::Key_F7, u""},
  };
  int key = 0;
  String text;
  // Names are compared in lower case, but rest keeps its own case, since a single character is
  // sent as it was written.
  const String lower = AsciiLower(rest);
  for (const auto& n : kNames)
    if (lower == n.Name) {
      key = n.Key;
      text = n.Text;
    }
  // Key 0 means no name matched. A letter or digit gets its Qt code; another single character,
  // such as "!", keeps code 0 and travels by its text alone. An upper-case letter does not add the
  // shift modifier, which has to be spelled out.
  if (!key) {
    if (rest.size() != 1) return false;
    const Char c = rest[0];
    if (c >= u'a' && c <= u'z')
      key = Qt::Key_A + (c - u'a');
    else if (c >= u'A' && c <= u'Z')
      key = Qt::Key_A + (c - u'A');
    else if (c >= u'0' && c <= u'9')
      key = Qt::Key_0 + (c - u'0');
    text = rest;
  }
  QKeyEvent e(
      QEvent::KeyPress, key, mods,
      QString::fromUtf16(reinterpret_cast<const char16_t*>(text.data()), qsizetype(text.size())));
  // sendEvent delivers directly and returns when the editor has handled the key, so the event can
  // live on the stack and the keys of a sequence take effect in order.
  QApplication::sendEvent(&Ed, &e);
  return true;
}

// A font-size unit by its CSS suffix.
bool UnitOf(StringView S, TMeasureUnit& U) {
  // The suffixes are matched whole and in lower case only. On an unknown one U is left as it was.
  static const std::pair<const char16_t*, TMeasureUnit> kUnits[] = {
      {u"px", TMeasureUnit::muPX},   {u"%", TMeasureUnit::muPercent}, {u"in", TMeasureUnit::muIN},
      {u"mm", TMeasureUnit::muMM},   {u"pt", TMeasureUnit::muPt},     {u"cm", TMeasureUnit::muCM},
      {u"em", TMeasureUnit::muEM},   {u"ex", TMeasureUnit::muEX},     {u"pc", TMeasureUnit::muPC},
      {u"rem", TMeasureUnit::muREM}, {u"vw", TMeasureUnit::muVW},     {u"vh", TMeasureUnit::muVH}};
  for (const auto& [name, unit] : kUnits)
    if (S == name) {
      U = unit;
      return true;
    }
  return false;
}

// A size of at most 10000 with up to two decimals.
float SizeOf(StringView S) {
  // Without a point dot is npos and substr takes the whole text. With one, both sides need digits,
  // so ".5" fails in Number and "5." fails at the check below.
  const size_t dot = S.find(u'.');
  const int32_t whole = Number(S.substr(0, dot));
  float v = float(whole);
  if (dot != StringView::npos) {
    const StringView frac = S.substr(dot + 1);
    // The length of the fraction picks the divisor, so a leading zero counts: "1.5" gives 1 +
    // 5/10, and "1.05" gives 1 + 5/100. Longer fractions are refused and not rounded.
    if (frac.empty() || frac.size() > 2) throw Exception(u"size: not a number");
    v += float(Number(frac)) / (frac.size() == 1 ? 10.0f : 100.0f);
  }
  if (v > 10000) throw Exception(u"size: too large");
  return v;
}

// The formatting operations; false for an unknown one.
bool Format(THtmlEditor& Ed, const String& op, const String& arg) {
  THtEditorTextStyle& ts = Ed.TextStyle;
  // Announces the change to the editor before making it, so that the undo step is taken from the
  // old state. The step covers the caret's element, or the selection's top element when something
  // is selected. Only css and case go through it here; the other operations call the editor
  // directly.
  const auto recorded = [&](auto&& Change) {
    Ed.DocChanged(Ed.Doc()->Selection.Empty() ? Ed.Current() : Ed.Doc()->Selection.TopElement(),
                  THtEditorOperation::eopOther, true);
    Change();
  };
  if (op == u"bold") {
    ts.SetBold(!ts.Bold());
  } else if (op == u"italic") {
    ts.SetItalic(!ts.Italic());
  } else if (op == u"size") {
    const size_t c2 = arg.find(u':');
    TMeasureUnit unit = TMeasureUnit::muPX;
    // The test for npos must come first: c2 + 1 would wrap round to 0 and the whole argument would
    // be read as the unit. A missing and an unknown unit give the same error.
    if (c2 == String::npos || !UnitOf(StringView(arg).substr(c2 + 1), unit))
      throw Exception(u"size: N:UNIT expected");
    ts.SetFontSizeValue(SizeOf(StringView(arg).substr(0, c2)), unit);
  } else if (op == u"align") {
    Ed.SetAlignment(arg);
  } else if (op == u"heading") {
    Ed.SetHeaderLevel(Number(arg));
  } else if (op == u"list") {
    const size_t c2 = arg.find(u':');
    // Without a second colon the type is passed as an empty text: "ol" gives the tag alone,
    // "ol:lower-roman" both parts.
    Ed.SetListStyle(arg.substr(0, c2), c2 == String::npos ? String() : arg.substr(c2 + 1));
  } else if (op == u"unlist") {
    Ed.UnListSelection();
  } else if (op == u"indent") {
    Ed.IncreaseIdent();
  } else if (op == u"outdent") {
    Ed.DecreaseIdent();
  } else if (op == u"css") {
    recorded([&] { Ed.SetSelectionCSS(arg); });
  } else if (op == u"case") {
    static const std::pair<const char16_t*, TTextCaseAction> kModes[] = {
        {u"upper", TTextCaseAction::tcaUpper},
        {u"lower", TTextCaseAction::tcaLower},
        {u"first-upper", TTextCaseAction::tcaFirstUpper},
        {u"sentence", TTextCaseAction::tcaSentense},
        {u"change", TTextCaseAction::tcaChangeCase}};
    const auto* m = std::find_if(std::begin(kModes), std::end(kModes),
                                 [&](const auto& p) { return arg == p.first; });
    // The operation is known and only its argument is wrong, so this throws. Returning false would
    // send the name on to the caret motions. The check also guards the use of m->second.
    if (m == std::end(kModes)) throw Exception(u"case: unknown mode \"" + arg + u"\"");
    recorded([&] { Ed.SetSelectionCase(m->second); });
  } else if (op == u"clear-format") {
    Ed.ClearSelectionFormatting();
  } else if (op == u"header") {
    Ed.SetPageHeader(arg);
  } else if (op == u"footer") {
    Ed.SetPageFooter(arg);
  } else {
    return false;
  }
  return true;
}

// X:Y:REST of a drop operation: the point (control pixels) and the rest.
QPointF DropPoint(const String& Arg, String& Rest) {
  // Only the first two colons separate, so the rest may hold more: "10:20:a:b" gives the point
  // (10, 20) and the rest "a:b". Both coordinates go through Number and so are whole and not
  // negative.
  const size_t c1 = Arg.find(u':');
  const size_t c2 = c1 == String::npos ? String::npos : Arg.find(u':', c1 + 1);
  if (c2 == String::npos) throw Exception(u"drop: X:Y:WHAT expected");
  Rest = Arg.substr(c2 + 1);
  return QPointF(Number(Arg.substr(0, c1)), Number(Arg.substr(c1 + 1, c2 - c1 - 1)));
}

// The inserted elements, tables and drops; false for another operation.
bool InsertOp(THtmlEditor& Ed, const String& op, const String& arg) {
  if (op == u"hr") {
    Ed.AddHR();
  } else if (op == u"image") {
    // FILE[:FMT]: a format is a last part without a path separator or a dot.
    String file = arg, format;
    // The last colon is used because the file name may hold some itself. "a.png:jpeg" splits into
    // the file and the format "jpeg", while in "x:dir/a.png" the tail has a slash and a dot, so
    // the whole text stays the file name.
    if (const size_t c = arg.rfind(u':'); c != String::npos) {
      const String tail = arg.substr(c + 1);
      if (tail.find_first_of(u"/.") == String::npos) {
        file = arg.substr(0, c);
        format = tail;
      }
    }
    const std::string bytes = htcli::ReadFileBytes(StringToUtf8(file));
    if (!Ed.AddImageAtCursor(TBytes(bytes.begin(), bytes.end()), u"", format, u""))
      throw Exception(u"image: refused");
  } else if (op == u"footnote") {
    if (!Ed.InsertFootnote(arg)) throw Exception(u"footnote: refused");
  } else if (op == u"table") {
    // C:R:ATTRS:H, the attributes free to hold colons.
    const size_t c1 = arg.find(u':');
    // The first two colons and the last one are the separators. In "2:3:style=a:b:1" the
    // attributes are "style=a:b" and the header count is 1.
    const size_t c2 = c1 == String::npos ? String::npos : arg.find(u':', c1 + 1);
    const size_t c3 = arg.rfind(u':');
    // c3 equals c2 when only two colons are given, as in "2:3:1", so the header count would be
    // missing. "2:3::1" passes, with empty attributes.
    if (c2 == String::npos || c3 <= c2) throw Exception(u"table: C:R:ATTRS:H expected");
    if (!Ed.AddTable(Number(arg.substr(0, c1)), Number(arg.substr(c1 + 1, c2 - c1 - 1)),
                     arg.substr(c2 + 1, c3 - c2 - 1), u"&nbsp;", Number(arg.substr(c3 + 1))))
      throw Exception(u"table: refused");
  } else if (op == u"merge") {
    Ed.MergeSelectedCells();
  } else if (op == u"unmerge") {
    Ed.UnMergeSelectedCell();
  } else if (op == u"delete-row") {
    // Climbs from the caret to the nearest enclosing cell, so inside nested tables the row is
    // taken from the innermost one.
    TElement* c = Ed.Current();
    while (c && !c->IsTableCellElement()) c = c->Parent();
    auto* cell = static_cast<TTableCell*>(c);
    // The cast above keeps a null pointer null, so this one check covers a caret outside any table
    // as well as a cell without one.
    if (!cell || !cell->Table()) throw Exception(u"delete-row: the caret is in no table");
    Ed.DeleteTableRow(cell->Table(), cell->Row());
  } else if (op == u"drop" || op == u"drop-text" || op == u"drop-html") {
    String rest;
    const QPointF at = DropPoint(arg, rest);
    QMimeData data;
    if (op == u"drop") {
      QList<QUrl> urls;
      size_t from = 0;
      // The bound includes the end so that the last name, which has no comma after it, is still
      // handled. There comma becomes rest.size() and from moves one past it, which ends the loop.
      // Empty names are skipped: "a,,b" gives two URLs.
      while (from <= rest.size()) {
        size_t comma = rest.find(u',', from);
        if (comma == String::npos) comma = rest.size();
        if (comma > from)
          urls.push_back(
              QUrl::fromLocalFile(QString::fromStdU16String(rest.substr(from, comma - from))));
        from = comma + 1;
      }
      data.setUrls(urls);
    } else if (op == u"drop-text") {
      data.setText(QString::fromStdU16String(rest));
    } else {
      // Here the rest names a file whose UTF-8 content is dropped, whereas drop-text drops the
      // rest itself.
      const String html = Utf8ToString(htcli::ReadFileBytes(StringToUtf8(rest)));
      data.setHtml(QString::fromStdU16String(html));
    }
    Ed.DragDrop(data, at);
  } else {
    return false;
  }
  return true;
}

// One operation; false for an unknown one.
bool Apply(THtmlEditor& Ed, const String& Op) {
  // Tries its own names first, then InsertOp, Format and Motion. A false from here means that no
  // handler knows the operation or that a required part is missing; a bad value mostly throws
  // instead.
  const size_t c1 = Op.find(u':');
  const String op = Op.substr(0, c1);
  const String arg = c1 == String::npos ? String() : Op.substr(c1 + 1);
  if (op == u"caret") {
    int32_t n = 0;
    for (Char c : arg) {
      // The same bound as in Number, repeated so that the message names the caret operation.
      if (c < u'0' || c > u'9' || n > 100000000) throw Exception(u"caret: not a position");
      n = n * 10 + int32_t(c - u'0');
    }
    if (arg.empty()) throw Exception(u"caret: not a position");
    Ed.SetAbsoluteCaretPosition(n);
    Ed.UpdateCaret();
  } else if (op == u"copy") {
    Ed.CopySelectiontoClipboard();
  } else if (op == u"cut") {
    Ed.CutSelectiontoClipboard();
  } else if (op == u"paste") {
    Ed.PastefromClipboard();
  } else if (op == u"paste-html" || op == u"paste-rtf") {
    // The file's bytes as the clipboard would hand them: HTML as UTF-8, RTF one
    // character per byte.
    const std::string bytes = htcli::ReadFileBytes(StringToUtf8(arg));
    String html;
    if (op == u"paste-rtf")
      html = editrtf::RTFtoHTML(std::string_view(bytes));
    else
      html = Utf8ToString(bytes);
    // The HTML is cleaned in place, so this has to come before the insertion, which uses the same
    // string.
    Ed.PrepareClipboardHTML(html);
    Ed.AddHTMLAtCursor(html);
  } else if (op == u"paste-text") {
    // Escaping comes first: a "<" of the text must become an entity before PlainTextToHTML adds
    // markup, as the other order would escape that markup too.
    String text = HTMLEncode(Utf8ToString(htcli::ReadFileBytes(StringToUtf8(arg))));
    THtmlEditor::PlainTextToHTML(text, Ed.Options());
    Ed.AddHTMLAtCursor(text);
  } else if (op == u"save") {
    Ed.SavetoFile(arg);
  } else if (op == u"schema") {
    Ed.SetEditSchema(Utf8ToString(htcli::ReadFileBytes(StringToUtf8(arg))));
  } else if (op == u"undo") {
    Ed.Undo();
  } else if (op == u"redo") {
    Ed.Redo();
  } else if (op == u"reload") {
    // SetHTML replaces the content the caret stands in, so its position is saved before and
    // restored after.
    Ed.SaveCaret();
    Ed.SetHTML(Ed.Doc()->Body()->GetInnerHTML());
    Ed.RestoreCaret();
    Ed.UpdateCaret();
  } else if (op == u"record") {
    // A null element stands for the whole document. An unknown id throws in ById, before anything
    // is recorded.
    Ed.DocChanged(arg.empty() ? nullptr : ById(*Ed.Doc(), arg), THtEditorOperation::eopOther, true);
  } else if (op == u"inner") {
    const size_t c2 = arg.find(u':');
    // Returning false for a missing part makes the whole command end as for an unknown operation,
    // unlike a throw, which is printed and lets the next operation run.
    if (c2 == String::npos) return false;
    TElement* e = ById(*Ed.Doc(), arg.substr(0, c2));
    // Recorded before the new HTML is set, so that undo can lead back to the old content.
    Ed.DocChanged(e, THtEditorOperation::eopOther, true);
    e->SetInnerHTML(arg.substr(c2 + 1));
    Ed.Refresh(false);
  } else if (op == u"mark") {
    // The first "|" in a text leaves it and the caret goes there.
    for (TElement* e = Ed.Doc()->NextElement(); e; e = e->NextElement()) {
      if (!e->IsText()) continue;
      String t(e->Content());
      const size_t at = t.find(u'|');
      if (at == String::npos) continue;
      t.erase(at, 1);
      // When the bar was the whole text, a no-break space takes its place, so the element does not
      // end up empty.
      if (t.empty()) t = u"\u00A0";
      e->SetContent(t);
      Ed.Refresh(false);
      // The index counts from 0 and the caret from 1. In "ab|cd" the bar is at 2, the text becomes
      // "abcd" and the caret gets 3, between b and c, which is where MarkedBody would show it.
      Ed.CarettoElement(e, int32_t(at) + 1, true, false);
      return true;
    }
    throw Exception(u"mark: no \"|\" in the text");
  } else if (op == u"type") {
    // A character outside the basic plane is typed as its two surrogates, one call each. Colons
    // are typed as well, since only the first one of the operation was split off.
    for (Char c : arg) Ed.AddChar(c);
  } else if (op == u"click") {
    const size_t c2 = arg.find(u':');
    if (c2 == String::npos) return false;
    Ed.SetCarettoPoint(float(Number(arg.substr(0, c2))), float(Number(arg.substr(c2 + 1))));
  } else if (op == u"select") {
    const size_t c2 = arg.find(u':');
    if (c2 == String::npos) return false;
    Ed.Doc()->Selection.SetAbsoluteStart(Number(arg.substr(0, c2)));
    Ed.Doc()->Selection.SetAbsoluteEnd(Number(arg.substr(c2 + 1)));
  } else if (op == u"key") {
    // Keys separated by spaces.
    size_t at = 0;
    while (at <= arg.size()) {
      size_t sp = arg.find(u' ', at);
      if (sp == String::npos) sp = arg.size();
      // Keys are sent as they are read, so those before an unknown one have already taken effect
      // when this throws. The sp > at test skips the empty pieces that repeated spaces leave.
      if (sp > at && !SendKey(Ed, StringView(arg).substr(at, sp - at)))
        throw Exception(u"key: unknown key \"" + arg.substr(at, sp - at) + u"\"");
      at = sp + 1;
    }
  } else if (op == u"tag" || op == u"untag") {
    const size_t c2 = arg.find(u':');
    const String tag = arg.substr(0, c2);
    const String attrs = c2 == String::npos ? String() : arg.substr(c2 + 1);
    if (tag.empty()) return false;
    // The undo step is taken before the selection is tagged or untagged, and covers the
    // selection's top element.
    Ed.DocChanged(Ed.Doc()->Selection.TopElement(), THtEditorOperation::eopOther, true);
    if (op == u"tag")
      Ed.TagSelection(tag, attrs);
    else
      Ed.UntagSelection(tag, attrs);
  } else if (InsertOp(Ed, op, arg)) {
  } else if (!Format(Ed, op, arg)) {
    // The motions come last and get the name alone, so an argument after a motion is ignored:
    // "next:5" moves once.
    if (!Motion(Ed, op)) return false;
  }
  return true;
}

}  // namespace

HTCLI_COMMAND(
    edit, "FILE [--tree] [--marked] [--answer TEXT]... OP...",
    "load FILE into an HTML editor (off screen, test canvas, 800x600, caret at the "
    "start) and apply each OP: caret:N (absolute caret position), undo, redo, reload "
    "(the body's HTML loaded again, the caret kept), record:ID (an undo step for the "
    "element; record: for the document), inner:ID:HTML (recorded, then the element's "
    "inner HTML), mark (the first \"|\" of the text leaves it and the caret goes "
    "there), type:TEXT (each UTF-16 unit typed), click:X:Y (control pixels), "
    "select:A:B (absolute positions), tag:T[:ATTRS] and untag:T[:ATTRS] (recorded, "
    "on the selection), bold and italic (toggled at the caret or on the selection), "
    "size:N:UNIT (font size, UNIT one of px % in mm pt cm em ex pc rem vw vh), align:W, "
    "heading:N (0 a paragraph), list:TAG[:TYPE] (TAG ol or ul, TYPE a list-style-type), "
    "unlist, indent, outdent, css:DECLS and case:MODE (recorded, on the selection; MODE "
    "upper, lower, first-upper, sentence or change), clear-format, header:HTML and "
    "footer:HTML (the running page header and footer), copy, cut and paste (the "
    "system clipboard), paste-html:FILE (an HTML file or \"HTML Format\" block, "
    "cleaned as a paste), paste-rtf:FILE (an RTF file, converted and cleaned), "
    "paste-text:FILE (UTF-8 text), save:FILE, schema:FILE (an edit schema), key:SEQ (keys "
    "separated by spaces, each a character or one of "
    "enter, backspace, delete, tab, backtab, escape, space, left, right, up, down, home, "
    "end, pageup, pagedown, insert, minus, plus, equal, period, shiftkey, f7, with ctrl+, "
    "shift+, alt+ and kp+ (keypad) in front, as ctrl+z or kp+shift+minus), and the motions next, "
    "prev, nextword, prevword, linestart, "
    "lineend, parastart, paraend, start, end, up, down, pageup, pagedown, nextcell, "
    "prevcell, firstcell, lastcell; toolbar (the docked toolbar made, \"toolbar: \" and its HTML), "
    "item:ID[:ENTRY] (a click on a toolbar item, then on the entry of its submenu: an id or a "
    "name, size, listtype, lineheight, columns, line, textcase or src value, ENTRY@N the N-th; "
    "an item hidden in the state is clicked all the same; the toolbar also holds the border, "
    "addtable "
    "and mergecells buttons), hover:ID:ENTRY (the pointer "
    "enters the entry, the submenu opened first), and the review operations track:AUTHOR, "
    "changes, accept-all, vars:FILE, template-mode:name|caption|value and var:PATH (the "
    "store's variable for a path), hr, image:FILE[:FMT] (the file's bytes embedded, FMT the "
    "data URL's image format), footnote:TEXT, table:C:R:ATTRS:H (C columns, R body rows, "
    "H header rows, cells \"&nbsp;\"), merge and unmerge (the selected cells), delete-row "
    "(the caret's row), drop:X:Y:FILE[,FILE...] (local files dropped at the point), "
    "drop-text:X:Y:TEXT and drop-html:X:Y:FILE (text, or a file's HTML, dropped), and "
    "ime:PREEDIT:COMMIT[:REPLACE_FROM:LEN] (one input-method event: COMMIT replaces LEN units "
    "from REPLACE_FROM, relative to the caret, then PREEDIT is composed; \\n a line feed; "
    "\"ime: \" and the caret's line and cursor), selection-toolbar:X:Y[:SCALE] (the selection "
    "toolbar made anew at the point of the view: \"selection-toolbar: \" its item ids and the "
    "screen point), selection-item:ID (a click on its item), host-toolbar (from now on the "
    "selection toolbar is the host's own: bold and copy), hide-toolbars, math-open[:ID] (the "
    "formula editor over the formula of that id or the first one: \"math: \" its rectangle and "
    "MathML), math-type:TEXT (typed into it), math-close (editing finished: the formula "
    "written back), spell:WORDLIST (a spelling service rejecting the "
    "comma-separated words, WORD=S1|S2 with its suggestions; \"misspelled: \" and the flagged "
    "words), next-misspelled (\"selected: \" and the word selected, then \"toolbar: \" and the "
    "spelling toolbar's words, the one to add marked +, or none) and suggest:N (the spelling "
    "toolbar for the word at the caret, then a click on its N-th suggestion, 0 none), toc "
    "(\"toc: \" and the editor's table of contents) and search:WORDS (\"search: \" and its "
    "search result for all the words). After each: "
    "\"== OP\", \"body: \" and the "
    "body's inner HTML, "
    "\"caret N\"; with --marked \"marked: \" and the body with \"|\" at the caret; with --tree "
    "also \"undo N\" and \"redo N\" (the stack sizes) and "
    "\"snapshot: \" with the newest undo snapshot's HTML. The dialogs the operations open "
    "are answered by the --answer texts in order (a colour text for a colour, the text for a "
    "line of text or a file, one text a line for a dialog of several lines, NAME=VALUE;... "
    "for a form, NAME a control's name: text, 0 or 1, a number or an entry index; none left, "
    "or \"cancel\", cancels). An operation that raises "
    "prints \"error: MESSAGE\" and the rest go on") {
  // args[0] is the file, so this check has to come before it is used; options and operations start
  // at index 1.
  if (args.empty()) return 2;
  size_t first = 1;
  bool tree = false;
  bool marked = false;
  auto answers = std::make_unique<TAnsweredDialogs>();
  // Options end at the first text that is not one, and everything from there on is an operation,
  // even a later "--tree". An "--answer" without a text after it also stops the loop and is then
  // tried as an operation.
  for (; first < args.size(); ++first) {
    if (args[first] == "--answer" && first + 1 < args.size())
      answers->Answers.push_back(Utf8ToString(args[++first]));
    else if (args[first] == "--tree" || args[first] == "--marked")
      (args[first] == "--tree" ? tree : marked) = true;
    else
      break;
  }
  // The dialogs answer from the command line, never from a window.
  struct TRestore {
    // Runs on each way out, the early return and an exception included. As restore is declared
    // before the configuration and the editor, it is destroyed after them, and the answering
    // service stays in place while the editor exists.
    ~TRestore() { SetDialogService(nullptr); }
  } restore;
  SetDialogService(std::move(answers));
  // Qt needs the application object before the first widget is made, and the editor below is one.
  App();
  THtEngineConfig config{std::make_unique<THtQtBinding>()};
  InstallQtLayoutBinding(config);
  config.Start();
  // Each URL the engine asks this callback about is answered with an empty text.
  config.Global().SetOnGetUrl([](THtDocument*, StringView, TElement*) { return String(); });
  const std::string bytes = htcli::ReadFileBytes(args[0]);
  THtmlEncoding encoding = THtmlEncoding::heDefault;
  uint32_t codepage = 0;
  const String text = DecodeHtmlBytes(bytes, encoding, codepage);
  std::string out;
  {
    // The editor keeps to the inner block because it is given a pointer to config, which therefore
    // has to outlive it.
    THtmlEditor ed(nullptr, &config);
    // The canvas class and the size are set before the document is loaded, so it never sees the
    // default ones.
    ed.CanvasClass = &TestCanvasClass();
    ed.resize(800, 600);
    ed.SetHTML(text);
    ed.CaretStart();
    for (size_t i = first; i < args.size(); ++i) {
      // Written before the operation runs, so its own output, an error and the state lines all
      // follow their heading.
      out += "== " + htcli::EscapeLine(Utf8ToString(args[i]), false) + "\n";
      try {
        const String op = Utf8ToString(args[i]);
        // The handlers are tried in this order and the first that knows the name ends the chain,
        // so a name used twice belongs to the earlier one. If none knows it, the command returns 2
        // and the output gathered so far is not printed.
        if (!htcli::ReviewOp(ed, op, out) && !htcli::ToolbarOp(ed, op, out) &&
            !htcli::HostOp(ed, op, out) && !htcli::SpellOp(ed, op, out) && !Apply(ed, op))
          return 2;
      } catch (const Exception& e) {
        // Only the failed operation is given up. What it changed before throwing stays, the state
        // lines below are still printed, and the loop goes on with the next one.
        out += "error: " + StringToUtf8(e.Message()) + "\n";
      }
      TElement* body = ed.Doc() ? ed.Doc()->Body() : nullptr;
      out += "body: " + htcli::EscapeLine(body ? body->GetInnerHTML() : String(), false) + "\n";
      out += "caret " + std::to_string(ed.AbsoluteCaretPosition()) + "\n";
      if (marked) out += "marked: " + htcli::EscapeLine(MarkedBody(ed), false) + "\n";
      if (tree) {
        out += "undo " + std::to_string(ed.History->Count()) + "\n";
        out += "redo " + std::to_string(ed.RedoHistory->Count()) + "\n";
        // The newest step has the highest index. With an empty history Count() - 1 would be no
        // valid index, so the line is left out.
        if (ed.History->Count() > 0)
          out += "snapshot: " +
                 htcli::EscapeLine(ed.History->Get(ed.History->Count() - 1).ElementCode, false) +
                 "\n";
      }
    }
  }
  // The whole output is written in one go, after the editor has been destroyed.
  htcli::WriteStdout(out);
  return 0;
}
