// The editor control: construction, options, the document binding, change
// notification, read-only mode and focus.
#include "editor/state/html_editor.h"
#include "editor/formula/math_editor.h"
#include "editor/model/editor_schema.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleHints>

#include "core/base/math.h"
#include "css/element_style.h"
#include "editor/keys/ime_adapter.h"
#include "editor/model/template_storage.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/text_element.h"

// Keeps a caret, undo stacks and change events in step with the element tree of a document panel.
// Settings live in the editor: the setters pass them to the present document, and CreateDocument
// passes them to a new one. HTMLChanged and ElementDeleted let go of raw element pointers before
// these dangle, so a new pointer into the tree has to be considered in both. DocChanged records
// undo and marks the editor modified, and Refresh lays the tree out and then updates the caret.
// The focus, scroll and timer handlers share fCaretVisible, fCaretBlinkOn and fPaintedCaret with
// paintEvent, which draws the caret.
HT_REFLECT_DEFINE(ht::THtmlEditor) {
  c.Unit(u"htmleditor");
  c.Field(u"OnCaretMoved", &ht::THtmlEditor::OnCaretMoved);
  c.Field(u"OnChange", &ht::THtmlEditor::OnChange);
  c.Field(u"AfterChange", &ht::THtmlEditor::AfterChange);
  c.Field(u"AfterLoad", &ht::THtmlEditor::AfterLoad);
  c.Field(u"AfterSave", &ht::THtmlEditor::AfterSave);
  c.Field(u"OnBeforePopup", &ht::THtmlEditor::OnBeforePopup);
  c.Property(u"Modified", [](ht::THtmlEditor& E) { return E.Modified(); });
}

namespace ht {

const char16_t* const kEditorDefaultStyles =
    u"body {margin: 8 8} td, th {resize: horizontal} img, svg {resize: both; draggable: true}";

namespace {

// The set bits are 0, 2, 8, 9, 12 and 13. With bit n as the enumerator at place n, counted from 0,
// they are eoCaretVisible, eoAnimateCaret, eoAddColMarks, eoAddRowMarks, eoSelectionToolbar and
// eoHighlightCurrentBlock, so reordering THtEditorOption would change the defaults.
constexpr uint64_t kDefaultOptions = 0x3305;

}  // namespace

THtmlEditor::THtmlEditor(QWidget* Parent, THtEngineConfig* Config) : THtPanel(Parent, Config) {
  TextStyle.Init(this);
  LastStyle.Init(this);
  DefaultParaTag = u"p";
  TabSpaces = 4;
  fEditorOptions = THtEditorOptions::fromBits(kDefaultOptions);
  // Every document the panel makes is an editor's.
  fEditorMode = true;
  fDisableKeyboard = true;
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  viewport()->setCursor(Qt::IBeamCursor);
  setAcceptDrops(true);
  // The default styles are set without a rebuild; from then on a change of
  // Styles rebuilds the document as a change of HTML does.
  Styles().OnChange = nullptr;
  Styles().SetText(kEditorDefaultStyles);
  Styles().OnChange = [this] { HTMLChanged(); };
  Caret.Height = 16;
  TouchScroll = false;
  RegisterAutoreplace(u"(c)", u"\u00A9");
  RegisterAutoreplace(u"(r)", u"\u00AE");
  RegisterAutoreplace(u"(tm)", u"\u2122");
  RegisterAutoreplace(u"... ", u"\u2026");
  RegisterAutoreplace(u"-- ", u"\u2014");
  RegisterAutoreplace(u"html ", u"HTML ");
  // Entries with a third argument also change the block: typing "* " leaves a single space as the
  // text and makes the block a "ul".
  RegisterAutoreplace(u"* ", u" ", u"ul");
  RegisterAutoreplace(u"1. ", u"\u00A0", u"ol");
  RegisterAutoreplace(u"> ", u"  ", u"blockquote", u"type=\"cite\"");
  RegisterAutoreplace(u"---\r", u"", u"hr");
  History = std::make_unique<THtEditorStateStack>(*this);
  RedoHistory = std::make_unique<THtEditorStateStack>(*this);
  Templates = std::make_unique<THtTemplateStorage>(this);
  fBlockHighlightColor = 0x508080A0u;
  WantReturns = true;
  // The timer is a Qt child of the editor and is freed with it. It does not run yet: ShowCaret
  // starts it.
  fBlinkTimer = new QTimer(this);
  connect(fBlinkTimer, &QTimer::timeout, this, [this] { BlinkCaret(); });
  FImeAdapter = std::make_unique<THtIMEAdapter>(*this);
  // There may be no input method. Passing this as the context object ends the connection when the
  // editor is destroyed.
  if (QInputMethod* im = QGuiApplication::inputMethod())
    connect(im, &QInputMethod::keyboardRectangleChanged, this,
            [this, im] { VKStateChanged(im->isVisible(), im->keyboardRectangle().toRect()); });
}

THtmlEditor::~THtmlEditor() {
  // The element pointers go first, so nothing run by the resets below finds a current element.
  fCurrent = nullptr;
  ShiftElement = nullptr;
  DesignerElement = nullptr;
  MathEditor.reset();
  SelectionToolbar.reset();
  SpellToolbar.reset();
  // The document is freed by the panel after this: its element-deleted
  // notifications must not reach the editor's freed members.
  if (Doc()) Doc()->OnElementDeleted = nullptr;
  History.reset();
  RedoHistory.reset();
}

void THtmlEditor::Loaded() {
  // The no-break space gives the caret a text run to stand in. With the default tag the text
  // becomes "<p>&nbsp;</p>".
  if (HTML().Text().empty())
    HTML().SetText(u"<" + DefaultParaTag + u">&nbsp;</" + DefaultParaTag + u">");
}

// The pointer goes into the document itself, so it must not be kept across a reload.
TDocSelection* THtmlEditor::Selection() const {
  return Doc() ? &Doc()->Selection : nullptr;
}

// ---------------------------------------------------------------------------------
// Options and settings

void THtmlEditor::SetOptions(THtEditorOptions Value) {
  // Stored before anything else, because ActivateCaret asks HasOption and must see the new set.
  fEditorOptions = Value;
  if (Value.contains(THtEditorOption::eoCaretVisible)) {
    if (!fCaretVisible && Focused()) ActivateCaret();
  } else if (fCaretVisible) {
    // The focus is not lost here. DoExit is used because it stops the blinking and wipes the
    // painted caret.
    DoExit();
  }
  THtDocument* d = Doc();
  // Without a document the options just wait in fEditorOptions until CreateDocument reads them.
  if (!d) return;
  d->EnableSelection = !Value.contains(THtEditorOption::eoSelectionDisabled);
  d->ProportionalImageResize = Value.contains(THtEditorOption::eoProportionalImageResize);
  d->AddColMarks = Value.contains(THtEditorOption::eoAddColMarks);
  d->AddRowMarks = Value.contains(THtEditorOption::eoAddRowMarks);
}

void THtmlEditor::SetBlockHighlightColor(uint32_t Value) {
  fBlockHighlightColor = Value;
  if (Doc()) Doc()->DesignerSelectionColor = Value;
}

void THtmlEditor::SetSpellChecking(bool Value) {
  fSpellChecking = Value;
  if (Doc()) Doc()->SpellChecking = Value;
}

void THtmlEditor::SetTemplateMode(THtTemplateMode Value) {
  fTemplateMode = Value;
  // The template expressions are laid out anew with the mode's text.
  if (THtDocument* d = Doc()) {
    // The walk covers the whole tree in document order, but only template parameters are marked
    // for preparing again; other text keeps its prepared state.
    for (TElement* e = d; e; e = e->NextElement())
      if (e->IsText() && static_cast<TTextElement*>(e)->IsTemplateParam())
        static_cast<TTextElement*>(e)->TextPrepared = false;
    d->ResetCache();
  }
  Refresh(true);
}

void THtmlEditor::SetReadOnly(bool Value) {
  // Setting the same value again ends here, so it does not reach DoCaretMoved.
  if (Value == fReadOnly) return;
  fReadOnly = Value;
  if (THtDocument* d = Doc()) {
    d->EnableResize = !Value;
    d->DesignerGrid = !Value;
  }
  DoCaretMoved();
}

void THtmlEditor::SetModified(bool Value) {
  fChanged = Value;
  // Raised on each call with true, even when the flag was already set; clearing the flag is
  // silent.
  if (Value) Notify(OnChange);
}

// ---------------------------------------------------------------------------------
// The document

void THtmlEditor::CreateDocument() {
  // The panel has to make the document first, since Doc() is dereferenced on the next line.
  THtPanel::CreateDocument();
  THtDocument& d = *Doc();
  d.EnableResize = !fReadOnly;
  d.EnableSelection = !HasOption(THtEditorOption::eoSelectionDisabled);
  d.SpellChecking = fSpellChecking;
  d.OnSpellCheck = [this](TElement* E, StringView W) { return CheckSpelling(E, W); };
  d.OnGetTemplateParam = [this](TElement* E, StringView P) { return DoGetParam(E, P); };
  d.ShowPageBreaks = true;
  d.AddColMarks = HasOption(THtEditorOption::eoAddColMarks);
  d.AddRowMarks = HasOption(THtEditorOption::eoAddRowMarks);
  d.HighlightCurrentBlock = HasOption(THtEditorOption::eoHighlightCurrentBlock);
  d.DesignerSelectionColor = fBlockHighlightColor;
  d.DesignerGrid = !fReadOnly;
  d.DefaultCursor = DefaultCursor;
  // The panel's notifications first, then the editing consequences.
  d.OnElementDragEnd = [this, prev = std::move(d.OnElementDragEnd)](TElement* E, float X, float Y) {
    // prev is the panel's own handler, moved out while the lambda was being built and so before
    // the assignment replaced it. It may be empty, hence the test.
    if (prev) prev(E, X, Y);
    ElementDragEnded(E, TPointF{X, Y});
  };
  d.OnElementResizeEnd = [this, prev = std::move(d.OnElementResizeEnd)](TElement* E) {
    if (prev) prev(E);
    ElementResizeEnded(E);
  };
}

// The order matters: pointers into the old tree are dropped, then the panel replaces the tree,
// then the caret is placed in the new one. Undo snapshots survive because they hold HTML and
// paths; only their TextElement is cleared. The stacks are tested for null because the constructor
// makes them late.
void THtmlEditor::HTMLChanged() {
  fCurrent = nullptr;
  ShiftElement = nullptr;
  DesignerElement = nullptr;
  fSelectedImage = nullptr;
  MathElement = nullptr;
  fTableDrawElement = nullptr;
  MathEditor.reset();
  FLastSurrogate = 0;
  // The old tree goes: no snapshot may merge typing with one of its runs.
  for (THtEditorStateStack* s : {History.get(), RedoHistory.get()})
    if (s)
      for (auto& st : s->Stack) st->TextElement = nullptr;
  // The toolbar's items point into the old tree's state; the next caret move
  // makes a new one.
  ContextToolbar.reset();
  FMouseInContext = false;
  THtPanel::HTMLChanged();
  if (Doc()) Doc()->ForceFullRepaint = false;
  if (Focused()) {
    CaretStart();
    ShowCaret();
  } else {
    // Without the focus fCurrent stays null, and DoEnter picks the first line element later.
    RecalcCaretPoint();
  }
  // Raised last, so a handler finds the new document and the caret already settled.
  Notify(AfterLoad);
}

void THtmlEditor::ElementDeleted(TElement* E) {
  THtPanel::ElementDeleted(E);
  if (!E) return;
  for (THtEditorStateStack* s : {History.get(), RedoHistory.get()})
    if (s)
      for (auto& st : s->Stack)
        if (st->TextElement == E) st->TextElement = nullptr;
  if (fSelectedImage == E) fSelectedImage = nullptr;
  // HasAsParent catches the removal of an ancestor, which takes the formula along with it.
  if (MathElement && (MathElement == E || MathElement->HasAsParent(E))) {
    MathElement = nullptr;
    MathEditor.reset();
  }
  if (fTableDrawElement == E) fTableDrawElement = nullptr;
  if (ShiftElement == E) ShiftElement = nullptr;
  if (DesignerElement == E) DesignerElement = nullptr;
  if (fCurrent && (fCurrent == E || fCurrent->HasAsParent(E))) {
    // Runs while fCurrent still names the old element; the replacement is looked for afterwards.
    FinalizeEditing();
    THtDocument* d = Doc();
    TElement* next = nullptr;
    if (d && !d->Destroying) {
      // E may already be out of its parent's list: the line elements of the
      // document are compared with it by their place in document order.
      const auto leaving = [E](const TElement* X) {
        return X == E || X->HasAsParent(E) || X->Flags.contains(TElementFlag::efDestroying);
      };
      // E and its descendants fill the index range from first to last. If it is 10 to 14, the
      // first line element past 14 is taken, or failing that the nearest one below 10.
      const int64_t first = E->Index;
      const int64_t last = static_cast<const TElement*>(E->Last())->Index;
      TElement* before = nullptr;
      for (TElement* x = d->NextLineElement(); x; x = x->NextLineElement()) {
        if (leaving(x)) continue;
        if (x->Index > last) {
          next = x;
          break;
        }
        if (x->Index < first) before = x;
      }
      if (!next) next = before;
    }
    // Assigned directly, not through SetCurrent, which demands an element that is already laid
    // out. It becomes null when no line element is left.
    fCurrent = next;
    if (next) {
      if (next->IsText()) {
        auto* t = static_cast<TTextElement*>(next);
        // Character positions count from 1, so a smaller FirstChar is raised to 1.
        Caret.CurrentChar = std::max(1, t->IsForcedBreak() ? 1 : t->FirstChar());
      } else {
        Caret.CurrentChar = 1;
      }
    }
  }
}

void THtmlEditor::RelayoutDocument() {
  THtDocument* d = Doc();
  if (!d) return;
  d->ResetCache();
  // ElementDeleted compares elements by Index, so the numbering has to follow each change of the
  // tree.
  d->RecalcIndexes();
  d->RecalcStyles();
  d->CalcSize(TRect{0, 0, viewport()->width(), viewport()->height()});
  // The scroll range follows the new content, and an offset past its end
  // comes back into it.
  UpdateContentBounds();
}

// ---------------------------------------------------------------------------------
// Change notification

void THtmlEditor::DocChanged(TElement* TopElement, THtEditorOperation AOperation, bool ClearRedo) {
  // A null TopElement records no undo step, but the redo steps may still be cleared and the editor
  // is still marked modified.
  if (TopElement) History->Push(TopElement, AOperation);
  // A toolbar's preview (history off) keeps the redo steps: it may be reverted.
  if (ClearRedo && !fDisableHistory) RedoHistory->Clear();
  // As commands call this before they touch the tree, an OnChange handler still sees the old
  // content.
  SetModified(true);
}

void THtmlEditor::Refresh(bool ARepaint) {
  if (!Doc()) return;
  RelayoutDocument();
  if (ARepaint) viewport()->update();
  // Comes after the layout, because the caret's place is taken from the laid-out text.
  UpdateCaret();
}

void THtmlEditor::FinalizeEditing() {
  HideAllToolbars();
  FinishMathEditing();
}

bool THtmlEditor::Focused() const {
  return hasFocus();
}

TPoint THtmlEditor::DoctoScreen(int32_t x, int32_t y) const {
  const float s = Doc() ? Doc()->Surface().ScaleFactor() : 1.0f;
  // Halves go to the even neighbour: at scale 1.5, 3 gives 4.5 and so 4, while 5 gives 7.5 and so
  // 8. The scroll offset is not applied.
  return TPoint{int32_t(RoundHalfEven(double(x) * s)), int32_t(RoundHalfEven(double(y) * s))};
}

// ---------------------------------------------------------------------------------
// Focus and painting

void THtmlEditor::focusInEvent(QFocusEvent* Event) {
  THtPanel::focusInEvent(Event);
  DoEnter();
}

void THtmlEditor::focusOutEvent(QFocusEvent* Event) {
  DoExit();
  THtPanel::focusOutEvent(Event);
}

void THtmlEditor::DoEnter() {
  if (Doc()) Doc()->ForceFullRepaint = false;
  // fCurrent is kept when the focus leaves, so the caret normally resumes where it was; the start
  // is used only when there is no current element.
  if (!fCurrent && HasOption(THtEditorOption::eoCaretVisible) && Doc()) CaretStart();
  ShowCaret();
}

void THtmlEditor::DoExit() {
  if (Doc()) Doc()->ForceFullRepaint = false;
  fCaretVisible = false;
  fBlinkTimer->stop();
  viewport()->update(fPaintedCaret.adjusted(-1, -1, 1, 1));
}

void THtmlEditor::resizeEvent(QResizeEvent* Event) {
  THtPanel::resizeEvent(Event);
  RecalcCaretPoint();
  UpdateContextToolbar();
}

void THtmlEditor::scrollContentsBy(int DX, int DY) {
  const float before_x = OffsetX, before_y = OffsetY;
  THtPanel::scrollContentsBy(DX, DY);
  // Placed before the early return, since the formula editor must follow the scroll even while the
  // caret is disabled.
  PlaceMathEditor();
  if (fCaretDisabled || !Doc()) return;
  // A scale of zero would divide by zero below, so 1 stands in for it. At scale 2, an OffsetY
  // going from 100 to 140 lowers Caret.Y by 20.
  const float s = Doc()->Surface().ScaleFactor() > 0 ? Doc()->Surface().ScaleFactor() : 1.0f;
  // The caret stays on its character: it moves with the content.
  Caret.X -= float(RoundHalfEven(double(OffsetX - before_x) / s));
  Caret.Y -= float(RoundHalfEven(double(OffsetY - before_y) / s));
  MovePlatformCaret();
}

QRect THtmlEditor::CaretRect() const {
  const float s =
      Doc() && Doc()->Surface().ScaleFactor() > 0 ? Doc()->Surface().ScaleFactor() : 1.0f;
  // The width is one pixel at any scale, and the height never drops below one, so the caret cannot
  // vanish when zoomed far out.
  return QRect(int(RoundHalfEven(double(Caret.X) * s)), int(RoundHalfEven(double(Caret.Y) * s)), 1,
               std::max(1, int(RoundHalfEven(double(Caret.Height) * s))));
}

void THtmlEditor::paintEvent(QPaintEvent* Event) {
  THtPanel::paintEvent(Event);
  if (FImeAdapter && FImeAdapter->Composing()) {
    // This painter ends with the block, before the caret's painter opens: Qt allows one active
    // painter on a widget at a time.
    QPainter p(viewport());
    PaintPreedit(p);
  }
  if (!fCaretVisible || !fCaretBlinkOn || !fCurrent || !Focused() ||
      !HasOption(THtEditorOption::eoCaretVisible))
    return;
  const QRect r = CaretRect();
  QPainter p(viewport());
  p.fillRect(r, QColor::fromRgba(fCaretColor));
  // Remembered so that DoExit, HideCaret and MovePlatformCaret can repaint the spot where the
  // caret was last drawn.
  fPaintedCaret = r;
}

void THtmlEditor::BlinkCaret() {
  fCaretBlinkOn = !fCaretBlinkOn;
  viewport()->update(CaretRect().adjusted(-1, -1, 1, 1));
}

void THtmlEditor::MovePlatformCaret() {
  if (!Focused() || !HasOption(THtEditorOption::eoCaretVisible)) return;
  const QRect r = CaretRect();
  // Nothing to do when the caret is already lit at this place.
  if (r == fPaintedCaret && fCaretBlinkOn) return;
  // The old place is repainted to wipe the caret and the new one to draw it, each with a margin of
  // one pixel.
  viewport()->update(fPaintedCaret.adjusted(-1, -1, 1, 1));
  viewport()->update(r.adjusted(-1, -1, 1, 1));
  fCaretBlinkOn = true;
  fPaintedCaret = r;
  // Restarting gives the moved caret a full lit interval. A stopped timer is left alone, so a
  // caret that does not blink stays steady.
  if (fBlinkTimer->isActive()) fBlinkTimer->start();
  if (QInputMethod* im = QGuiApplication::inputMethod()) im->update(Qt::ImCursorRectangle);
}

void THtmlEditor::ShowCaret() {
  if (!HasOption(THtEditorOption::eoCaretVisible)) return;
  fCaretBlinkOn = true;
  // The flash time covers a whole on and off cycle, so the timer gets half: 1000 ms toggles every
  // 500 ms. With zero or less the timer stops and the caret stays lit.
  const int flash = QGuiApplication::styleHints()->cursorFlashTime();
  if (flash > 0 && Focused())
    fBlinkTimer->start(flash / 2);
  else
    fBlinkTimer->stop();
  viewport()->update(CaretRect().adjusted(-1, -1, 1, 1));
  if (QInputMethod* im = QGuiApplication::inputMethod(); im && Focused())
    im->update(Qt::ImCursorRectangle);
}

void THtmlEditor::HideCaret() {
  if (!HasOption(THtEditorOption::eoCaretVisible)) return;
  fBlinkTimer->stop();
  // Only the blink phase is cleared; fCaretVisible stays, so ShowCaret can bring the caret back.
  fCaretBlinkOn = false;
  viewport()->update(fPaintedCaret.adjusted(-1, -1, 1, 1));
}

void THtmlEditor::ActivateCaret() {
  if (!HasOption(THtEditorOption::eoCaretVisible)) return;
  if (Focused()) ShowCaret();
  // Set even without the focus; paintEvent tests the focus itself before it draws.
  fCaretVisible = true;
}

}  // namespace ht
