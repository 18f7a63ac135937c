// The formula editor control: keys, clicks, caret, paste, painting and the
// docked equation toolbar.
#include "editor/formula/math_editor.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <QTimer>
#include <cmath>

#include "canvas/canvas.h"
#include "controls/panel/panel.h"
#include "controls/toolbars/edit_context.h"
#include "core/base/control_chars.h"
#include "core/base/math.h"
#include "core/system/clipboard.h"
#include "core/xml_json/xml_node.h"
#include "editor/keys/editor_keys.h"
#include "layout/document/document.h"
#include "layout/document/element_events.h"
#include "math/math_edit_session.h"
#include "math/math_element.h"
#include "math/math_html_element.h"

namespace ht {

// Turns key, mouse, input-method and clipboard events into calls on one TMathEditSession, then
// reads the caret back from that session's document. keyPressEvent reduces a platform key to a
// virtual code plus text for KeyDown, which sends characters to KeyPress and caret keys to
// MoveCaret; inputMethodEvent joins at KeyPress. Edits and caret moves both end in CarettoElement,
// which recomputes FCaretRect, restarts the blink when focused and repaints. FSession is null
// until SetMathML runs, so the methods that reach it test for it first. paintEvent draws the
// formula, refreshes the rectangle, then draws the composed text and the caret on top.
THtMathEditor::THtMathEditor(QWidget* Parent, THtEngineConfig* Config)
    : QAbstractScrollArea(Parent), FConfig(Config), FBlinkTimer(new QTimer(this)) {
  InitMathElements();
  setFocusPolicy(Qt::StrongFocus);
  // Text composed by the platform input method reaches the formula.
  setAttribute(Qt::WA_InputMethodEnabled, true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The timer is only connected here; CarettoElement starts it and focusOutEvent stops it. A tick
  // updates just the caret with a one-pixel margin.
  QObject::connect(FBlinkTimer, &QTimer::timeout, this, [this] {
    FCaretBlinkOn = !FCaretBlinkOn;
    viewport()->update(FCaretRect.adjusted(-1, -1, 1, 1));
  });
}

THtMathEditor::~THtMathEditor() {
  // The toolbar's views are children of this control: they go first.
  FToolBar.reset();
}

String THtMathEditor::MathML() const {
  return FSession ? FSession->Doc().MathML() : String();
}

void THtMathEditor::SetMathML(StringView Value) {
  // The canvas class goes only into a newly made session. Once one exists, Reset replaces its text
  // and cc is not used, so a CanvasClass assigned later does not reach the session from here.
  const THtCanvasClass* cc = CanvasClass ? CanvasClass : DefaultCanvasClass;
  if (FSession)
    FSession->Reset(String(Value));
  else
    FSession = std::make_unique<TMathEditSession>(cc, String(Value));
  UpdateCaret();
}

TMathDocument* THtMathEditor::Doc() const {
  return FSession ? &FSession->Doc() : nullptr;
}

size_t THtMathEditor::UndoCount() const {
  return FSession ? FSession->UndoCount() : 0;
}

size_t THtMathEditor::RedoCount() const {
  return FSession ? FSession->RedoCount() : 0;
}

// ---------------------------------------------------------------------------------
// Caret

TMathElement* THtMathEditor::Current() const {
  return FSession ? FSession->Doc().Current() : nullptr;
}

int32_t THtMathEditor::CurrentChar() const {
  return FSession ? FSession->Doc().Caret.CharPos : 0;
}

void THtMathEditor::CarettoElement(TMathElement* M, int32_t CaretPos) {
  TMathDocument* d = Doc();
  if (!M || !d) return;
  d->SetCurrent(M);
  d->Caret.CharPos = CaretPos;
  // Must follow the two assignments above: it reads the element and the character index back from
  // the document, not from M and CaretPos.
  UpdateCaretRect();
  // The focus (drawn with a background) is the element or the nearest of its
  // parent and grandparent that can take it; never the document.
  TMathElement* f = M;
  if (f->Parent() && !f->CanFocus()) {
    f = f->Parent();
    if (f->Parent() && !f->CanFocus()) f = f->Parent();
  }
  d->FocusedElement = f == d ? nullptr : f;
  FCaretBlinkOn = true;
  if (hasFocus()) {
    // The flash time covers one full on-and-off cycle, so the timer gets half: 1000 ms toggles
    // every 500 ms. Calling start on a running timer restarts its interval, so the caret stays on
    // while keys move it faster than that.
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (flash > 0) FBlinkTimer->start(flash / 2);
  }
  viewport()->update();
}

void THtMathEditor::UpdateCaret() {
  CarettoElement(Current(), CurrentChar());
}

void THtMathEditor::MoveCaret(StringView Key) {
  if (!FSession) return;
  FSession->Key(Key);
  UpdateCaret();
}

void THtMathEditor::CaretNext() {
  MoveCaret(u"Right");
}

void THtMathEditor::CaretPrevious() {
  MoveCaret(u"Left");
}

void THtMathEditor::CaretLineStart() {
  MoveCaret(u"Home");
}

void THtMathEditor::CaretLineEnd() {
  MoveCaret(u"End");
}

void THtMathEditor::CarettoStartOf(TMathElement* M) {
  if (!FSession) return;
  FSession->Doc().CarettoStartOf(M);
  UpdateCaret();
}

void THtMathEditor::CaretUp() {
  MoveCaret(u"Up");
}

void THtMathEditor::CaretDown() {
  MoveCaret(u"Down");
}

void THtMathEditor::UpdateCaretRect() {
  const TMathDocument* d = Doc();
  TMathElement* e = Current();
  if (!d || !e) {
    FCaretRect = QRect();
    return;
  }
  const TRectF r = e->CharRect(d->Caret.CharPos);
  // CharRect is in formula coordinates; adding the offsets gives viewport pixels, the reverse of
  // what mousePressEvent does. Halves round to the even number, so 10.5 becomes 10 and 11.5
  // becomes 12. The height is rounded from the unrounded edges: 10.4 to 28.6 gives 18, although
  // the edges alone would round to 10 and 29.
  const int32_t x = int32_t(RoundHalfEven(double(r.Left) + d->FLeftOffset));
  const int32_t y = int32_t(RoundHalfEven(double(r.Top) + d->FTopOffset));
  const int32_t h = int32_t(RoundHalfEven(double(r.Bottom) - double(r.Top)));
  FSession->Doc().Caret.X = x;
  FSession->Doc().Caret.Y = y;
  FSession->Doc().Caret.Height = h;
  // At least one pixel high: an empty rectangle would make paintEvent skip both the caret and the
  // composed text.
  const QRect caret(x, y, 1, std::max(1, h));
  // paintEvent calls this on every repaint, blinking included, so an unchanged caret returns
  // before the input method is told.
  if (caret == FCaretRect) return;
  FCaretRect = caret;
  // The input method's window follows the caret.
  if (QInputMethod* im = QGuiApplication::inputMethod(); im && hasFocus())
    im->update(Qt::ImCursorRectangle);
}

// ---------------------------------------------------------------------------------
// Editing

void THtMathEditor::Changed() {
  UpdateCaret();
}

void THtMathEditor::TypeChar(StringView C) {
  if (!FSession || !Current() || C.empty()) return;
  FSession->Type(C);
  Changed();
}

void THtMathEditor::DoDelete() {
  if (!FSession || !Current()) return;
  FSession->Key(u"Delete");
  Changed();
}

void THtMathEditor::DoBackspace() {
  if (!FSession || !Current()) return;
  FSession->Key(u"Backspace");
  Changed();
}

void THtMathEditor::InsertMath(StringView MathML) {
  if (!FSession || !Current() || MathML.empty()) return;
  FSession->Insert(MathML);
  Changed();
}

void THtMathEditor::PastefromClipboard() {
  if (!FSession || !THtClipboard::HasMathML()) return;
  const String text = THtClipboard::GetMathML();
  if (text.empty()) return;
  // Outside text: the formula model's own limits (depth, table size) hold,
  // and text the reader refuses leaves the formula as it is.
  try {
    THtXMLNode x(text);
    x.RemoveNamespaces();
    // Takes the text written back from the parsed tree, so the session sees it after
    // RemoveNamespaces. If parsing or the session throws, Changed is skipped and the caret is not
    // updated.
    FSession->SetMathML(x.Code());
  } catch (const Exception&) {
    return;
  }
  Changed();
}

void THtMathEditor::PushState() {
  if (FSession) FSession->PushState();
}

void THtMathEditor::Undo() {
  if (!FSession) return;
  FSession->Undo();
  Changed();
}

void THtMathEditor::Redo() {
  if (!FSession) return;
  FSession->Redo();
  Changed();
}

// ---------------------------------------------------------------------------------
// Keys

void THtMathEditor::KeyPress(StringView KeyChar) {
  if (KeyChar.empty() || !CanEdit) return;
  // Tab and Return match neither test, their characters being below 32, so they are swallowed
  // without touching the formula.
  if (KeyChar[0] == kBackspaceChar)
    DoBackspace();
  else if (KeyChar[0] >= 32)
    TypeChar(KeyChar);
}

void THtMathEditor::KeyDown(int32_t& Key, String KeyChar, uint32_t Shift) {
  // Key becomes 0 once a character is handled, so the switch below cannot act on the same press
  // again: '.' arrives with vkPeriod but is only typed. Backspace, Tab and Return without a
  // character take the second branch, where the code itself serves as the character.
  if (!KeyChar.empty() && (KeyChar[0] >= 32 || KeyChar[0] == kBackspaceChar ||
                           KeyChar[0] == kTabChar || KeyChar[0] == kCarriageReturnChar)) {
    KeyPress(KeyChar);
    Key = 0;
  } else if (Key == vkBack || Key == vkTab || Key == vkReturn) {
    KeyPress(String(1, Char(Key)));
    Key = 0;
  }
  const bool ctrl = Shift & ssCtrl, alt = Shift & ssAlt, shift = Shift & ssShift;
  auto type = [this](Char C) {
    if (CanEdit) TypeChar(StringView(&C, 1));
  };
  switch (Key) {
    case vkSpace:
      if (ctrl && shift) type(u'\u00A0');
      break;
    case vkEnd:
      CaretLineEnd();
      break;
    case vkHome:
      CaretLineStart();
      break;
    case vkLeft:
      CaretPrevious();
      break;
    case vkUp:
      CaretUp();
      break;
    case vkRight:
      CaretNext();
      break;
    case vkDown:
      CaretDown();
      break;
    case vkInsert:
      if (ctrl)
        CopySelectiontoClipboard();
      else if (shift && CanEdit)
        PastefromClipboard();
      break;
    case vkDelete:
      if (CanEdit) DoDelete();
      break;
    case vkA + ('C' - 'A'):
      if (ctrl) CopySelectiontoClipboard();
      break;
    case vkA + ('V' - 'A'):
      // Alt is excluded because some keyboard layouts report AltGr as Ctrl+Alt, and an AltGr
      // combination must not paste.
      if (ctrl && !alt && CanEdit) PastefromClipboard();
      break;
    case vkA + ('X' - 'A'):
      if (ctrl && !alt) {
        CopySelectiontoClipboard();
        DeleteSelection();
      }
      break;
    case vkA + ('Z' - 'A'):
      if (ctrl && !alt && CanEdit) Undo();
      break;
    case vkSubtract:
    case vkMinus:
      if (ctrl) type(alt ? u'\u2014' : u'\u2013');
      break;
    case vkPeriod:
      if (ctrl && alt) type(u'\u2026');
      break;
    default:
      break;
  }
  Key = 0;
}

void THtMathEditor::keyPressEvent(QKeyEvent* Event) {
  int32_t key = VirtualKey(*Event);
  String text;
  for (QChar c : Event->text()) text += Char(c.unicode());
  const uint32_t shift = ShiftStateOf(Event->modifiers());
  // Keys that act by their code carry no character; with Ctrl a key is a
  // shortcut, not a character.
  if (key == vkBack || key == vkTab || key == vkReturn || key == vkDelete || key == vkEscape ||
      (shift & ssCtrl))
    text.clear();
  // Tested after the clearing, so a Ctrl combination whose key has no code also goes to the base
  // class. Everything else is accepted here and does not travel on to a parent widget.
  if (key == 0 && text.empty()) {
    QAbstractScrollArea::keyPressEvent(Event);
    return;
  }
  KeyDown(key, std::move(text), shift);
  Event->accept();
}

// ---------------------------------------------------------------------------------
// Mouse, focus, painting

void THtMathEditor::mousePressEvent(QMouseEvent* Event) {
  QAbstractScrollArea::mousePressEvent(Event);
  setFocus(Qt::MouseFocusReason);
  if (FToolBar) FToolBar->Hide();
  if (TMathDocument* d = Doc()) {
    const QPointF p = Event->position();
    // Takes the document's offsets off to get formula coordinates: a click at x = 120 with a left
    // offset of 40 asks the session for x = 80.
    FSession->Click(float(p.x()) - float(d->FLeftOffset), float(p.y()) - float(d->FTopOffset));
    UpdateCaret();
  }
  Event->accept();
}

void THtMathEditor::focusInEvent(QFocusEvent* Event) {
  QAbstractScrollArea::focusInEvent(Event);
  // CarettoElement starts the blink timer only with focus, so gaining focus has to pass through it
  // once.
  UpdateCaret();
}

void THtMathEditor::focusOutEvent(QFocusEvent* Event) {
  FBlinkTimer->stop();
  viewport()->update(FCaretRect.adjusted(-1, -1, 1, 1));
  QAbstractScrollArea::focusOutEvent(Event);
}

void THtMathEditor::inputMethodEvent(QInputMethodEvent* Event) {
  const QString commit = Event->commitString();
  // A character at a time (a pair of surrogates is one), as typing gives them.
  for (qsizetype i = 0; i < commit.size(); ++i) {
    String c(1, Char(commit[i].unicode()));
    if (commit[i].isHighSurrogate() && i + 1 < commit.size() && commit[i + 1].isLowSurrogate())
      c += Char(commit[++i].unicode());
    KeyPress(c);
  }
  // Handled after the commit, so the composed text is drawn at the caret's new place. An empty
  // string here ends the preview.
  String preedit;
  for (QChar c : Event->preeditString()) preedit += Char(c.unicode());
  if (preedit != FPreedit) {
    FPreedit = std::move(preedit);
    viewport()->update();
  }
  Event->accept();
}

QVariant THtMathEditor::inputMethodQuery(Qt::InputMethodQuery Query) const {
  switch (Query) {
    case Qt::ImEnabled:
      return CanEdit && FSession != nullptr;
    case Qt::ImCursorRectangle:
      // In the control's coordinates (the caret is the viewport's).
      return QRectF(FCaretRect.translated(viewport()->pos()));
    case Qt::ImSurroundingText:
    case Qt::ImCurrentSelection:
      return QString();
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition:
      return 0;
    case Qt::ImHints:
      return int(Qt::ImhNoPredictiveText);
    default:
      return QAbstractScrollArea::inputMethodQuery(Query);
  }
}

void THtMathEditor::resizeEvent(QResizeEvent* Event) {
  QAbstractScrollArea::resizeEvent(Event);
  DockToolBar();
}

void THtMathEditor::DockToolBar() {
  THtPanel* band = FToolBar ? FToolBar->Panel() : nullptr;
  if (!band) return;
  // As wide as the control, as high as its document, along the bottom edge.
  band->resize(width(), band->height());
  // Runs after the resize because the height that fits the content depends on the width, and
  // before the move because that needs the final height: a 60-pixel band in a 400-pixel control
  // lands at y = 340.
  band->SetAutoHeight(true);
  band->move(0, height() - band->height());
}

int32_t THtMathEditor::ToolBarHeight() const {
  return FToolBar ? FToolBar->Height() : 0;
}

void THtMathEditor::paintEvent(QPaintEvent*) {
  // Made before ToolBarHeight is read, so the first paint already leaves the toolbar's strip out
  // of the formula area.
  if (!FToolBar && parentWidget()) CreateToolBar();
  QPainter p(viewport());
  const int w = viewport()->width(), h = std::max(0, viewport()->height() - ToolBarHeight());
  p.fillRect(0, 0, w, h, QColor::fromRgba(0xFFFFFFFF));
  if (TMathDocument* d = Doc()) {
    const THtCanvasClass* cc = d->CanvasClass ? d->CanvasClass : DefaultCanvasClass;
    std::unique_ptr<THtCanvas> canvas = cc ? cc->CreateCanvas() : nullptr;
    if (canvas) {
      THtCanvasScene scene;
      scene.Init(TRect{0, 0, w, h}, &p);
      try {
        canvas->BeginScene(scene);
        canvas->SaveState();
        canvas->IntersectClip(TRectF{0, 0, float(w), float(h)});
        d->Color = 0xFF303035;
        d->Paint(canvas.get(), TRectF{0, 0, float(w), float(h)});
        canvas->RestoreState();
        canvas->EndScene();
      } catch (const Exception&) {
        // A canvas that cannot draw on this painter leaves the area blank.
      }
      // The canvas is destroyed at the end of this block, so the document must not keep a pointer
      // to it. The catch above falls through to here, so this holds after a failed paint too.
      d->FCanvas = nullptr;
    }
  }
  UpdateCaretRect();
  if (!FPreedit.empty() && !FCaretRect.isEmpty()) {
    // What the input method composes, underlined at the caret.
    QString text;
    for (Char c : FPreedit) text += QChar(c);
    QFont f = p.font();
    // Three quarters of the caret height, in whole pixels and never under 8: a height of 20 gives
    // 15, a height of 8 gives 8 instead of 6.
    f.setPixelSize(std::max(8, FCaretRect.height() * 3 / 4));
    f.setUnderline(true);
    p.setFont(f);
    const QRect box(FCaretRect.left() + 1, FCaretRect.top(),
                    QFontMetrics(f).horizontalAdvance(text), FCaretRect.height());
    p.fillRect(box, QColor::fromRgba(0xFFFFFFFF));
    p.setPen(QColor::fromRgba(0xFF303035));
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text);
  }
  if (hasFocus() && FCaretBlinkOn && !FCaretRect.isEmpty())
    p.fillRect(FCaretRect, QColor::fromRgba(0xFF000000));
}

}  // namespace ht
