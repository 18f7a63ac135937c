// The HTML editor under a stream of operations read from the input: caret
// placements (absolute and on line elements), recorded edits, undo, redo,
// reloading the body, freeing elements and keeping the caret over a rebuild,
// caret motions, typed keys (surrogate halves and autoreplace keys among them),
// clicks, tagging and untagging a selection, and the deletion, paragraph and
// key operations (Delete, Backspace, Ctrl+Backspace, Enter and Shift+Enter,
// deleting a selection, key events through the key table, mouse clicks), and
// the formatting commands (text style, blocks, lists and indentation,
// selection CSS and case, clearing, the running header and footer), the
// inserted elements, table edits and drops (rules, pictures, footnotes, new
// tables, merging, unmerging and deleting rows, dropped text and HTML), and
// input-method compositions.
// The first byte picks one of a few small documents; then each operation takes
// two bytes. After every operation the tree's parents and keys are sound and
// the caret stands in a live element within its range; after a recorded edit,
// undoing as often as it pushed gives back the body it started from byte for
// byte, and redoing as often gives the body it made; a deletion, a split or a
// key undoes the same way.
#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "canvas/test_canvas.h"
#include "controls/toolbars/edit_context.h"
#include "editor/items/edit_items.h"
#include "editor/keys/ime_adapter.h"
#include "editor/state/html_editor.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/document/text_element.h"
#include "layout/tables/table_element.h"
#include "platform/qt/qt_layout_binding.h"

using namespace ht;

namespace {

const char16_t* const kPages[] = {
    u"<p id=a>one <b>two</b> three</p><p>four<br>five</p>",
    u"<ul><li>a</li><li>b <i>c</i></li></ul><p>tail</p>",
    u"<table><tbody><tr><td>x</td><td>y</td></tr><tr><td>z</td><td>w</td></tr></tbody></table><p>after</p>",
    u"<p>a\U0001F600b c</p><div><p>in div</p><span>s</span></div>",
    u"<p>&nbsp;</p><h1>Head</h1><p>x<img width=10 height=10>y</p>",
};

// Fragments that parse back to themselves inside a block.
const char16_t* const kFragments[] = {
    u"plain", u"a <b>b</b> c", u"x<br>y", u"<i>i</i><u>u</u>", u"", u"\u00A0",
    u"<span>s <b>t</b></span>", u"d\U0001F600e",
};

QApplication& App() {
  static int argc = 1;
  static char name[] = "fuzz_editor_ops";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

THtEngineConfig& Config() {
  static THtEngineConfig* c = [] {
    auto* cfg = new THtEngineConfig(std::make_unique<THtQtBinding>());
    InstallQtLayoutBinding(*cfg);
    cfg->Start();
    cfg->Global().SetOnGetUrl([](THtDocument*, StringView, TElement*) { return String(); });
    return cfg;
  }();
  return *c;
}

#define Check(Ok) CheckAt(Ok, #Ok, __LINE__)
void CheckAt(bool Ok, const char* What, int Line) {
  if (Ok) return;
  std::fprintf(stderr, "editor_ops: line %d: %s\n", Line, What);
  std::abort();
}

String BodyHtml(THtmlEditor& Ed) {
  return Ed.Doc() && Ed.Doc()->Body() ? Ed.Doc()->Body()->GetInnerHTML() : String();
}

std::vector<TElement*> Elements(THtDocument& D) {
  std::vector<TElement*> r;
  for (TElement* e = D.NextElement(); e; e = e->NextElement()) r.push_back(e);
  return r;
}

std::vector<TElement*> LineElements(THtDocument& D) {
  std::vector<TElement*> r;
  for (TElement* e = D.NextLineElement(); e; e = e->NextLineElement()) r.push_back(e);
  return r;
}

// Parents, keys and the caret.
void CheckSound(THtmlEditor& Ed) {
  THtDocument* d = Ed.Doc();
  Check(d != nullptr);
  bool sawCurrent = Ed.Current() == nullptr;
  int64_t last = -1;
  for (TElement* e = d; e; e = e->NextElement()) {
    for (int32_t i = 0; i < e->Count(); ++i) Check(e->Element(i)->Parent() == e);
    if (!d->IndexesStale && e != d) {
      Check(e->Index > last);
      last = e->Index;
    }
    if (e == Ed.Current()) sawCurrent = true;
  }
  Check(sawCurrent);
  if (TElement* c = Ed.Current()) {
    const int32_t cc = Ed.Caret.CurrentChar;
    if (c->IsText()) {
      auto* t = static_cast<TTextElement*>(c);
      if (t->IsForcedBreak())
        Check(cc == 1);
      else
        Check(cc >= 1 && cc <= int32_t(t->Content().size()) + 1);
    } else {
      Check(cc == 1 || cc == 2);
    }
  }
}

// The element a recording of E keeps (a text run: its parent; a table part:
// its table), so that an edit made there stays inside the snapshot.
TElement* RecordedScope(THtDocument& D, TElement* E) {
  while (E && E != &D && E->Tag().empty()) E = E->Parent();
  if (E && (E->Tag() == u"tr" || E->Tag() == u"tbody" || E->Tag() == u"thead" ||
            E->Tag() == u"tfoot")) {
    TElement* t = E->Parent();
    while (t && t->Tag() != u"table") t = t->Parent();
    if (t) E = t;
  }
  if (E == &D || (D.Body() && E == D.Body()->Parent())) E = D.Body();
  return E;
}

// One editor for every input (its stacks emptied each time).
THtmlEditor& Editor() {
  static THtmlEditor* ed = [] {
    App();
    auto* e = new THtmlEditor(nullptr, &Config());
    e->CanvasClass = &TestCanvasClass();
    e->resize(400, 300);
    return e;
  }();
  return *ed;
}

}  // namespace

// Qt keeps the touch recognizer a panel registers for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:QScroller::grabGesture\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 256) return 0;
  THtmlEditor& ed = Editor();
  ed.History->Clear();
  ed.RedoHistory->Clear();
  // The settings an earlier input changed go back.
  ed.WordCorrection = false;
  ed.TrackChanges = false;
  ed.PreserveStyleOnNewBlock = false;
  ed.TabSpaces = 4;
  ed.SetOptions(ed.Options() - THtEditorOption::eoUrlDetection -
                THtEditorOption::eoEnterSoftBreak);
  ed.SetContentScale(1);
  ed.SetHTML(kPages[data[0] % (sizeof kPages / sizeof kPages[0])]);
  ed.CaretStart();
  CheckSound(ed);
  for (size_t i = 1; i + 1 < size; i += 2) {
    // The bytes 252 to 254 are the inserted elements, table edits and drops, the
    // other bytes from 240 up input-method compositions; every byte below 240
    // keeps the operation it had before either came.
    const uint8_t op = data[i] >= 252 && data[i] <= 254 ? 20
                       : data[i] >= 240                  ? 21
                                                         : data[i] % 20;
    const uint8_t arg = data[i + 1];
    THtDocument& d = *ed.Doc();
    switch (op) {
      case 0:
        ed.SetAbsoluteCaretPosition(arg % 64);
        ed.UpdateCaret();
        break;
      case 1: {
        const std::vector<TElement*> l = LineElements(d);
        if (!l.empty()) ed.CarettoElement(l[arg % l.size()], arg / 16, true, arg & 1);
        break;
      }
      case 2: {
        // A recorded edit inside the element recorded.
        const std::vector<TElement*> all = Elements(d);
        if (all.empty()) break;
        TElement* e = RecordedScope(d, all[arg % all.size()]);
        if (!e || e->Tag() == u"table" || e->Tag() == u"img" || e->Tag() == u"br") break;
        const String before = BodyHtml(ed);
        const int32_t count = ed.History->Count();
        const THtEditorOperation kind = THtEditorOperation((arg >> 3) % 4);
        ed.DocChanged(all[arg % all.size()], kind, true);
        const int32_t pushed = ed.History->Count() - count;
        e->SetInnerHTML(kFragments[(arg >> 2) % (sizeof kFragments / sizeof kFragments[0])]);
        ed.Refresh(false);
        CheckSound(ed);
        const String after = BodyHtml(ed);
        if (pushed > 0) {
          for (int k = 0; k < pushed; ++k) ed.Undo();
          if (std::getenv("EDITOR_OPS_TRACE") && BodyHtml(ed) != before)
            std::fprintf(stderr, "before %s\nafter undo %s\n", StringToUtf8(before).c_str(),
                         StringToUtf8(BodyHtml(ed)).c_str());
          Check(BodyHtml(ed) == before);
          CheckSound(ed);
          for (int k = 0; k < pushed; ++k) ed.Redo();
          Check(BodyHtml(ed) == after);
        }
        break;
      }
      case 3:
        ed.Undo();
        break;
      case 4:
        ed.Redo();
        break;
      case 5:
        ed.SaveCaret();
        ed.SetHTML(BodyHtml(ed));
        ed.RestoreCaret();
        ed.UpdateCaret();
        break;
      case 6: {
        // An element freed without a recording: the caret leaves it.
        const std::vector<TElement*> all = Elements(d);
        if (all.empty()) break;
        TElement* e = all[arg % all.size()];
        if (e == d.Body() || !e->Parent() || e->HasAsParent(d.Body()) == false) break;
        e->Parent()->DeleteChild(e);
        ed.Refresh(false);
        break;
      }
      case 7: {
        const int32_t p = ed.AbsoluteCaretPosition();
        ed.SaveCaret();
        ed.RestoreCaret();
        ed.UpdateCaret();
        Check(p < 0 || ed.AbsoluteCaretPosition() >= 0);
        break;
      }
      case 8: {
        // One of the motions.
        switch (arg % 12) {
          case 0: ed.CaretNext(); break;
          case 1: ed.CaretPrevious(false); break;
          case 2: ed.CaretNextWord(); break;
          case 3: ed.CaretPreviousWord(); break;
          case 4: ed.CaretLineStart(); break;
          case 5: ed.CaretLineEnd(); break;
          case 6: ed.CaretParaStart(); break;
          case 7: ed.CaretParaEnd(); break;
          case 8: ed.CaretUp(); break;
          case 9: ed.CaretDown(); break;
          case 10: ed.CaretEnd(); break;
          case 11: ed.CaretNextCell(); break;
        }
        break;
      }
      case 9: {
        // A typed key: letters, spaces, the autoreplace keys, surrogate halves.
        static const char16_t kKeys[] = u"ab (c). -*>1:/htp\u00A0\xD83D\xDE00\u064E,!";
        const size_t n = sizeof kKeys / sizeof kKeys[0] - 1;
        ed.WordCorrection = arg & 0x80;
        ed.SetOptions((arg & 0x40) ? ed.Options() + THtEditorOption::eoUrlDetection
                                   : ed.Options() - THtEditorOption::eoUrlDetection);
        ed.AddChar(kKeys[arg % n]);
        break;
      }
      case 10: {
        const int32_t w = ed.viewport()->width(), h = ed.viewport()->height();
        ed.SetCarettoPoint(float((arg & 15) * w / 16), float((arg >> 4) * h / 16));
        break;
      }
      case 11: {
        // Tag or untag a selection from the caret to a position further on.
        const int32_t from = std::max(0, ed.AbsoluteCaretPosition());
        d.Selection.SetAbsoluteStart(from);
        d.Selection.SetAbsoluteEnd(from + 1 + (arg & 15));
        static const char16_t* const kTags[] = {u"b", u"i", u"u", u"s", u"strong", u"span"};
        const char16_t* tag = kTags[(arg >> 4) % 6];
        const String attrs = tag[1] == u'p' ? String(u"style=\"color: red\"") : String();
        if (arg & 0x80)
          ed.UntagSelection(tag, attrs);
        else
          ed.TagSelection(tag, attrs);
        d.Selection.Clear();
        break;
      }
      case 19: {
        // A live submenu of the docked toolbar: opened, entries hovered, then
        // closed (nothing changed, nothing recorded) or an entry clicked (one
        // undo step back to the state before opening).
        if (ed.History->Count() > 20) ed.History->Clear();
        if (arg & 0x40) {
          const int32_t from = std::max(0, ed.AbsoluteCaretPosition());
          d.Selection.SetAbsoluteStart(from);
          d.Selection.SetAbsoluteEnd(from + 1 + (arg & 7));
        }
        THtEditorOptions o = ed.Options();
        o.include(THtEditorOption::eoContextToolbar);
        ed.SetOptions(o);
        ed.CreateContextToolbar();
        ed.UpdateContextToolbar();
        if (!ed.ContextToolbar) break;
        THtEditContextPanel& tb = *ed.ContextToolbar;
        static const char16_t* const kLive[] = {u"textcolor", u"bgcolor", u"fontsize",
                                                u"font",      u"list",    u"lineheight"};
        THtEditContextLiveItem* item = nullptr;
        for (int32_t k = 0; k < tb.Count() && !item; ++k)
          if (tb.GetItem(k)->Id == kLive[(arg >> 3) % 6])
            item = dynamic_cast<THtEditContextLiveItem*>(tb.GetItem(k));
        if (!item) break;
        const String before = BodyHtml(ed);
        const int32_t count = ed.History->Count();
        tb.OnElementClick(item->SelfElement(), THtMouseButton::mbLeft, 0);
        THtEditContextPanel* sub = item->Submenu();
        if (!sub || !sub->Document()) break;
        std::vector<TElement*> entries;
        for (TElement* e = sub->Document(); e; e = e->NextElement())
          if (!e->GetAttribute(u"id").empty() || !e->GetAttribute(u"size").empty() ||
              !e->GetAttribute(u"name").empty() || !e->GetAttribute(u"listtype").empty())
            entries.push_back(e);
        if (entries.empty()) break;
        for (int k = 0; k <= (arg & 3); ++k)
          sub->OnElementEnter(entries[size_t(k * 7 + arg) % entries.size()]);
        if (arg & 0x80) {
          TElement* e = entries[size_t(arg) % entries.size()];
          const String id = e->GetAttribute(u"id");
          if (id == u"other" || id == u"expand" || id == u"auto") break;
          sub->OnElementClick(e, THtMouseButton::mbLeft, 0);
          if (item->SubmenuShown())
            tb.OnElementClick(item->SelfElement(), THtMouseButton::mbLeft, 0);
          Check(!ed.DisableHistory());
          if (ed.History->Count() > count) {
            Check(ed.RedoHistory->Count() == 0);
            while (ed.History->Count() > count) ed.Undo();
            Check(BodyHtml(ed) == before);
          }
        } else {
          tb.OnElementClick(item->SelfElement(), THtMouseButton::mbLeft, 0);
          Check(!item->SubmenuShown());
          Check(!ed.DisableHistory());
          Check(BodyHtml(ed) == before);
          Check(ed.History->Count() == count);
        }
        d.Selection.Clear();
        CheckSound(ed);
        break;
      }
      default: {
        // The deletion, paragraph and key operations: each undoes exactly.
        if (ed.History->Count() > 20) ed.History->Clear();
        const String before = BodyHtml(ed);
        int32_t count = ed.History->Count();
        switch (op) {
          case 12:
            ed.DeleteChar(ed.Current(), ed.Caret.CurrentChar);
            break;
          case 13:
            if (arg & 1)
              ed.DeletePreviousWord();
            else
              ed.DeletePreviousChar();
            break;
          case 14: {
            ed.SetOptions((arg & 2) ? ed.Options() + THtEditorOption::eoEnterSoftBreak
                                    : ed.Options() - THtEditorOption::eoEnterSoftBreak);
            ed.PreserveStyleOnNewBlock = arg & 4;
            QKeyEvent k(QEvent::KeyPress, Qt::Key_Return,
                        (arg & 1) ? Qt::ShiftModifier : Qt::NoModifier, QStringLiteral("\r"));
            QApplication::sendEvent(&ed, &k);
            QKeyEvent r(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::sendEvent(&ed, &r);
            break;
          }
          case 15: {
            const int32_t from = std::max(0, ed.AbsoluteCaretPosition());
            d.Selection.SetAbsoluteStart(from);
            d.Selection.SetAbsoluteEnd(from + 1 + (arg & 31));
            if (arg & 0x80) d.Selection.SelectAll();
            ed.TrackChanges = arg & 0x40;
            ed.DeleteSelection(true, true, true);
            d.Selection.Clear();
            break;
          }
          case 16: {
            static const struct {
              int Key;
              Qt::KeyboardModifiers Mods;
              const char* Text;
            } kKeys[] = {
                {Qt::Key_Delete, Qt::NoModifier, ""},
                {Qt::Key_Backspace, Qt::NoModifier, "\b"},
                {Qt::Key_Backspace, Qt::ControlModifier, ""},
                {Qt::Key_Return, Qt::NoModifier, "\r"},
                {Qt::Key_Tab, Qt::NoModifier, "\t"},
                {Qt::Key_A, Qt::NoModifier, "a"},
                {Qt::Key_Space, Qt::ControlModifier | Qt::ShiftModifier, " "},
                {Qt::Key_Minus, Qt::ShiftModifier | Qt::KeypadModifier, "-"},
                {Qt::Key_Minus, Qt::ControlModifier, ""},
                {Qt::Key_Right, Qt::ShiftModifier, ""},
                {Qt::Key_Left, Qt::NoModifier, ""},
                {Qt::Key_Home, Qt::ControlModifier, ""},
                {Qt::Key_End, Qt::ShiftModifier, ""},
                {Qt::Key_Down, Qt::NoModifier, ""},
                {Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier, ""},
                {Qt::Key_C, Qt::ControlModifier | Qt::AltModifier, ""},
            };
            const auto& k = kKeys[arg % (sizeof kKeys / sizeof kKeys[0])];
            ed.TrackChanges = arg & 0x80;
            ed.TabSpaces = (arg & 0x40) ? 1 : 4;
            ed.WantTabs = true;
            QKeyEvent e(QEvent::KeyPress, k.Key, k.Mods, QString::fromLatin1(k.Text));
            QApplication::sendEvent(&ed, &e);
            QKeyEvent r(QEvent::KeyRelease, k.Key, Qt::NoModifier, QString::fromLatin1(k.Text));
            QApplication::sendEvent(&ed, &r);
            break;
          }
          case 21: {
            // An input-method composition (tracked when bit 7 is set): one or
            // two preedits, then a commit that may replace around the caret,
            // hold a line feed or go over a selection from the caret.
            if (ed.DisableHistory()) break;
            // A composition joins a typing step before it: with a fresh
            // history the steps it pushed undo exactly to the body before.
            ed.History->Clear();
            count = 0;
            ed.TrackChanges = arg & 0x80;
            // (Not in a table: a snapshot of a table is parsed again into
            // rows, which a tree with a bare cell does not have. Nor with a
            // surrogate pair in the body: a selection made here by absolute
            // positions may end between its halves.)
            const String text = ed.Doc()->Body() ? ed.Doc()->Body()->GetInnerText() : String();
            const bool pairs = std::any_of(text.begin(), text.end(), IsHighSurrogate);
            if ((arg & 0x40) && !pairs && ed.Current() && !ed.Current()->UpTo(u"table")) {
              const int32_t from = std::max(0, ed.AbsoluteCaretPosition());
              d.Selection.SetAbsoluteStart(from);
              d.Selection.SetAbsoluteEnd(from + 1 + (arg & 3));
            }
            static const char16_t* const kCommits[] = {u"\u65E5\u672C", u"x", u"",
                                                       u"a\nb",         u"\n", u"\U0001F600"};
            THtIMEAdapter& ime = *ed.FImeAdapter;
            ime.Compose(u"", u"k", -1, 0, 0);
            if (arg & 8) ime.Compose(u"", u"\u304B\u3093", 1, 0, 0);
            const int32_t from = (arg & 0x20) ? -int32_t((arg >> 4) & 1) - 1 : 0;
            ime.Compose(kCommits[arg % 6], u"", -1, from, from ? 1 : 0);
            Check(!ime.Composing());
            break;
          }
          case 18: {
            // A formatting command, on a selection from the caret when bit 7 is set.
            if (arg & 0x80) {
              const int32_t from = std::max(0, ed.AbsoluteCaretPosition());
              d.Selection.SetAbsoluteStart(from);
              d.Selection.SetAbsoluteEnd(from + 1 + ((arg >> 4) & 7));
            }
            THtEditorTextStyle& ts = ed.TextStyle;
            const auto recorded = [&] {
              ed.DocChanged(d.Selection.Empty() ? ed.Current() : d.Selection.TopElement(),
                            THtEditorOperation::eopOther, true);
            };
            switch (arg % 16) {
              case 0:
                ts.SetBold(!ts.Bold());
                break;
              case 1:
                ts.SetItalic(!ts.Italic());
                break;
              case 2:
                ts.SetFontSizeValue(float(8 + (arg & 7)), TMeasureUnit::muPt);
                break;
              case 3:
                ed.SetAlignment((arg & 16) ? u"right" : u"center");
                break;
              case 4:
                ed.SetHeaderLevel((arg >> 4) & 7);
                break;
              case 5:
                ed.SetListStyle((arg & 16) ? u"ol" : u"ul", (arg & 32) ? u"upper-roman" : u"");
                break;
              case 6:
                ed.UnListSelection();
                break;
              case 7:
                ed.IncreaseIdent();
                break;
              case 8:
                ed.DecreaseIdent();
                break;
              case 9:
                recorded();
                ed.SetSelectionCSS((arg & 16) ? u"color: red;" : u"font-style: normal;");
                break;
              case 10:
                recorded();
                ed.SetSelectionCase(TTextCaseAction((arg >> 4) % 5));
                break;
              case 11:
                ed.ClearSelectionFormatting();
                break;
              case 12:
                ed.SetPageHeader(
                    kFragments[(arg >> 4) % (sizeof kFragments / sizeof kFragments[0])]);
                break;
              case 13:
                ed.SetPageFooter(
                    kFragments[(arg >> 4) % (sizeof kFragments / sizeof kFragments[0])]);
                break;
              case 14:
                ts.SetSuperscript(!ts.Superscript());
                break;
              case 15:
                ed.SetLineHeight(u"150%");
                break;
            }
            d.Selection.Clear();
            break;
          }
          case 20: {
            // An inserted element, a table edit or a drop.
            const int32_t w = ed.viewport()->width(), h = ed.viewport()->height();
            const QPointF p(double((arg >> 4) * w / 16), double((arg & 8) * h / 16));
            switch (arg % 8) {
              case 0:
                ed.AddHR();
                break;
              case 1:
                if (arg & 0x10)
                  ed.AddImageAtCursor(TBytes{0x89, 'P', 'N', 'G'}, u"", (arg & 0x20) ? u"png" : u"",
                                      u"");
                else if (ed.Current() && ed.Current()->Parent()) {
                  // This form records nothing itself: its callers do.
                  ed.DocChanged(ed.Current()->Parent(), THtEditorOperation::eopOther, true);
                  ed.AddImageAtCursor(u"x.png", 8, 8, (arg & 0x20) ? u"left" : u"");
                }
                break;
              case 2:
                ed.InsertFootnote(u"a<b&c");
                break;
              case 3:
                ed.AddTable(1 + (arg >> 4) % 3, (arg >> 6) % 3, u"border=1", u"&nbsp;",
                            (arg >> 3) & 1);
                break;
              case 4: {
                const int32_t from = std::max(0, ed.AbsoluteCaretPosition());
                d.Selection.SetAbsoluteStart(from);
                d.Selection.SetAbsoluteEnd(from + 1 + ((arg >> 3) & 7));
                ed.MergeSelectedCells();
                break;
              }
              case 5:
                ed.UnMergeSelectedCell();
                break;
              case 6: {
                TElement* c = ed.Current();
                while (c && !c->IsTableCellElement()) c = c->Parent();
                if (auto* cell = static_cast<TTableCell*>(c); cell && cell->Table()) {
                  ed.TrackChanges = arg & 0x80;
                  ed.DeleteTableRow(cell->Table(), cell->Row());
                }
                break;
              }
              case 7: {
                QMimeData m;
                if (arg & 0x10)
                  m.setHtml(QStringLiteral("<b>x</b><img src=y onerror=z>"));
                else
                  m.setText(QStringLiteral("a<b\r\nc"));
                ed.DragDrop(m, p);
                break;
              }
            }
            d.Selection.Clear();
            break;
          }
          case 17: {
            // A left click (press and release) at a point of the view.
            const int32_t w = ed.viewport()->width(), h = ed.viewport()->height();
            const QPointF p(double((arg & 15) * w / 16), double((arg >> 4) * h / 16));
            QMouseEvent down(QEvent::MouseButtonPress, p, ed.viewport()->mapToGlobal(p),
                             Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(ed.viewport(), &down);
            QMouseEvent up(QEvent::MouseButtonRelease, p, ed.viewport()->mapToGlobal(p),
                           Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(ed.viewport(), &up);
            break;
          }
        }
        ed.TrackChanges = false;
        CheckSound(ed);
        const int32_t pushed = ed.History->Count() - count;
        if (pushed > 0) {
          const String after = BodyHtml(ed);
          for (int k = 0; k < pushed; ++k) ed.Undo();
          if (std::getenv("EDITOR_OPS_TRACE") && BodyHtml(ed) != before)
            std::fprintf(stderr, "before %s\nafter %s\nundone %s\n", StringToUtf8(before).c_str(),
                         StringToUtf8(after).c_str(), StringToUtf8(BodyHtml(ed)).c_str());
          Check(BodyHtml(ed) == before);
          CheckSound(ed);
          for (int k = 0; k < pushed; ++k) ed.Redo();
          if (std::getenv("EDITOR_OPS_TRACE") && BodyHtml(ed) != after)
            std::fprintf(stderr, "after %s\nredone %s\n", StringToUtf8(after).c_str(),
                         StringToUtf8(BodyHtml(ed)).c_str());
          Check(BodyHtml(ed) == after);
        } else if (pushed == 0 && op != 16 && op != 17) {
          // Nothing recorded: nothing changed.
          if (std::getenv("EDITOR_OPS_TRACE") && BodyHtml(ed) != before)
            std::fprintf(stderr, "unrecorded %s\n-> %s\n", StringToUtf8(before).c_str(),
                         StringToUtf8(BodyHtml(ed)).c_str());
          Check(BodyHtml(ed) == before);
        }
        break;
      }
    }
    if (std::getenv("EDITOR_OPS_TRACE"))
      std::fprintf(stderr, "op %d arg %d: caret %d char %d in \"%s\"\n  %s\n", op, arg,
                   ed.AbsoluteCaretPosition(), ed.Caret.CurrentChar,
                   ed.Current() ? StringToUtf8(ed.Current()->Content()).c_str() : "-",
                   StringToUtf8(BodyHtml(ed)).c_str());
    CheckSound(ed);
  }
  return 0;
}
