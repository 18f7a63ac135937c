// Input methods in the HTML editor: the adapter between the input method's
// line text and the element tree (ime_adapter.h), the Qt input-method events
// and queries, the underlined preedit and the on-screen keyboard.
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QPainter>
#include <algorithm>

#include "core/html/html_encode.h"
#include "editor/keys/ime_adapter.h"
#include "editor/model/editor_nodes.h"
#include "editor/state/html_editor.h"
#include "layout/document/doc_selection.h"
#include "layout/document/document.h"
#include "layout/document/layout_util.h"
#include "layout/document/line_blocks.h"
#include "layout/document/text_element.h"
#include "platform/qt/qt_strings.h"

namespace ht {

namespace {

constexpr Char kNbsp = 0xA0;

int32_t Len(const String& S) {
  return int32_t(S.size());
}

// The mark of added text E lies in, or null.
TElement* AddedMarkOf(TElement* E) {
  for (TElement* p = E; p; p = p->Parent())
    if (!p->Tag().empty() && p->HasClass(u"_added")) return p;
  return nullptr;
}

// The element a composition's undo state keeps: the block of the caret's line;
// the body when a selection goes first (the caret may end up anywhere then).
TElement* CompositionScope(THtmlEditor& Ed) {
  TDocSelection* sel = Ed.Selection();
  if ((sel && !sel->Empty()) || !Ed.Current())
    return Ed.Doc()->Body() ? Ed.Doc()->Body() : Ed.Doc();
  TElement* top = FlowContainer(Ed.Current());
  return top ? top : Ed.Doc();
}

// The text position of the caret before the Index-th character (1-based) of
// T's VisibleText, what the line counts in. CharIndex, but counted in the
// content where text-transform laid it out longer ("ß" upper-cased is "SS"):
// the inverse of VisibleContentIndex. Past the end, Text's length + 1.
int32_t CaretAtVisible(const TTextElement* T, int32_t Index) {
  int32_t seen = 0;
  for (int32_t i = 0; i < T->LineBlocks.Count(); ++i) {
    const THtLineBlock* b = T->LineBlocks.GetBlock(i);
    if (b->IsHidden() || b->Count <= 0) continue;
    const int32_t from = T->ContentPos(b->Start);
    const int32_t n = std::max(0, T->ContentPos(b->Start + b->Count) - from);
    if (Index <= seen + n) return T->TextPos(from + std::max(0, Index - seen - 1));
    seen += n;
  }
  return int32_t(T->Text().size()) + 1;
}

}  // namespace

// ---------------------------------------------------------------------------------
// The adapter

String THtIMEAdapter::NormalizeIMEText(StringView S) {
  if (S.size() == 1 && S[0] == kNbsp) return String();
  String r(S);
  for (Char& c : r)
    if (c == kNbsp || c == u'\n') c = u' ';
  return r;
}

int32_t THtIMEAdapter::EntryAt(int32_t Position) const {
  if (TextAttrs.empty()) return -1;
  size_t i = 0;
  while (i < TextAttrs.size() && TextAttrs[i].Start < Position) ++i;
  return i > 0 ? int32_t(i) - 1 : 0;
}

void THtIMEAdapter::CaptureLine(bool SelectionAsText) {
  EditorText.clear();
  EditorCaret = TPoint{0, 0};
  TextAttrs.clear();
  TDocSelection* sel = FEditor.Selection();
  if (SelectionAsText && sel && !sel->Empty()) {
    EditorText = sel->Text();
    return;
  }
  TElement* cur = FEditor.Current();
  THtLineBlock* run = FEditor.CurrentRun(true);
  if (!cur || !run) return;
  THtLineBlock* start = run->LineStart();
  if (!start) start = run;
  bool caretSeen = false;
  const TElement* last = nullptr;
  for (THtLineBlock* r = start; r; r = r->NextVisible()) {
    if (!r->SameBlock(start)) break;
    const bool lineBreak = r->IsLineBreak() || IsLineBreakRun(r->E);
    if (lineBreak && !EditorText.empty()) break;
    if (r->E != last) {
      last = r->E;
      // A tracked deletion stays on the line for review but is no text the
      // input method composes with.
      if (r->E->IsText() && !lineBreak && THtmlEditor::InsideDeleted(r->E)) continue;
      if (r->E->IsText()) {
        auto* t = static_cast<TTextElement*>(r->E);
        const String v = lineBreak ? String() : t->VisibleText();
        TextAttrs.push_back({Len(EditorText) + 1, Len(v), t});
        if (t == cur) {
          caretSeen = true;
          EditorCaret.X =
              Len(EditorText) +
              (lineBreak
                   ? 0
                   : std::clamp(t->VisibleContentIndex(FEditor.Caret.CurrentChar) - 1, 0, Len(v)));
        }
        EditorText += v;
      } else if (r->E == cur) {
        // A picture at the caret: before or after it.
        caretSeen = true;
        EditorCaret.X = Len(EditorText);
      }
    }
    if (lineBreak) break;
  }
  // The caret on the line break that ends the captured text stands after it.
  if (!caretSeen) EditorCaret.X = Len(EditorText);
}

int32_t THtIMEAdapter::LineOffset(const TElement* E, int32_t Pos) const {
  for (const TLineEntry& e : TextAttrs) {
    if (e.Element != E) continue;
    if (e.Length == 0) return e.Start - 1;
    const auto* t = static_cast<const TTextElement*>(E);
    return e.Start - 1 + std::clamp(t->VisibleContentIndex(Pos) - 1, 0, e.Length);
  }
  return -1;
}

void THtIMEAdapter::UpdateIME() {
  if (!FEditor.Doc()) return;
  CaptureLine();
  const String text = NormalizeIMEText(EditorText);
  if (ServiceText != text) {
    IMEText = text;
    FEditor.FImeProcessing = true;
    ServiceText = IMEText;
    ServiceCaret = EditorCaret.X;
    IMECaret = EditorCaret;
    FEditor.FImeProcessing = false;
  }
  if (ServiceCaret != EditorCaret.X) {
    ServiceCaret = EditorCaret.X;
    IMECaret = EditorCaret;
  }
}

void THtIMEAdapter::OnIMEUpdated() {
  if (FIgnoreNextUpdate) {
    FIgnoreNextUpdate = false;
    return;
  }
  if (ServiceText != IMEText || ServiceCaret != IMECaret.X) {
    IMEText = ServiceText;
    IMECaret = TPoint{ServiceCaret, 0};
    UpdateEditor();
  }
  MarkedText = ServiceMarked;
}

void THtIMEAdapter::UpdateEditor() {
  THtDocument* d = FEditor.Doc();
  if (!d) return;
  if (IMEText == NormalizeIMEText(EditorText)) {
    CaretFromIME();
    return;
  }
  d->ResetCache();
  TDocSelection* sel = FEditor.Selection();
  const bool selected = sel && !sel->Empty();
  if (IMEText.find(u'\n') != String::npos && !selected) {
    // A line feed from the input method is Enter: a new paragraph.
    FIgnoreNextUpdate = true;
    const bool was = FEditor.FImeProcessing;
    FEditor.FImeProcessing = true;
    Char enter = 13;
    try {
      FEditor.KeyPressed(enter);
    } catch (...) {
      FEditor.FImeProcessing = was;
      throw;
    }
    UpdateIME();
    FEditor.FImeProcessing = was;
    return;
  }
  if (selected) {
    // Composing over a selection: it goes, and the whole composed text stands
    // at the caret.
    const String composed = IMEText;
    FEditor.DeleteSelection(false, true, true);
    CaptureLine();
    IMEText = NormalizeIMEText(EditorText);
    IMEText.insert(size_t(EditorCaret.X), composed);
    IMECaret = TPoint{EditorCaret.X + Len(composed), 0};
  }
  MapChange();
}

void THtIMEAdapter::MapChange() {
  THtDocument* d = FEditor.Doc();
  TElement* cur = FEditor.Current();
  if (!d || !cur) return;
  const String T = NormalizeIMEText(EditorText);
  const String I = IMEText.empty() ? String(1, kNbsp) : IMEText;
  // A line without text: the composed text is the caret's run.
  if (TextAttrs.empty() || (!cur->IsText() && T.empty())) {
    TTextElement* t = FEditor.AddTextElement(FEditor.Caret.CurrentChar >= 2 ? nullptr : cur,
                                             FEditor.Caret.CurrentChar >= 2 ? cur : nullptr, u"");
    if (!t) return;
    FEditor.DocChanged(t->Parent(), THtEditorOperation::eopOther, true);
    t->SetAndPrepareContent(I);
    if (!IsBlankText(I)) FEditor.TrackInsertion(t);
    FEditor.ApplyPendingFormat(t);
    FEditor.RelayoutAround(t);
    FEditor.SetCurrent(t);
    FEditor.Caret.CurrentChar = 1;
    CaptureLine();
    CaretFromIME();
    return;
  }
  // An empty line while a format is pending, or while changes are tracked:
  // the caret's run takes the text (marked as added) and the format.
  const bool trackedHere = FEditor.TrackChanges && !THtmlEditor::InsideAdded(cur);
  if (cur->IsText() && T.empty() && !IsLineBreakRun(cur) &&
      (!FEditor.TextStyle.Same(cur) || (trackedHere && !IsBlankText(I)))) {
    FEditor.DocChanged(cur->Parent(), THtEditorOperation::eopOther, true);
    auto* t = static_cast<TTextElement*>(cur);
    t->SetAndPrepareContent(I);
    if (!IsBlankText(I)) FEditor.TrackInsertion(t);
    FEditor.ApplyPendingFormat(t);
    FEditor.RelayoutAround(FEditor.Current());
    CaptureLine();
    CaretFromIME();
    return;
  }
  // The changed range: T[p, e) became I[p, I.size() - s).
  const int32_t lt = Len(T), li = Len(I);
  int32_t p = 0;
  while (p < lt && p < li && T[size_t(p)] == I[size_t(p)]) ++p;
  int32_t s = 0;
  while (s < lt - p && s < li - p && T[size_t(lt - 1 - s)] == I[size_t(li - 1 - s)]) ++s;
  // The range never cuts a surrogate pair.
  if (p > 0 && p < lt && IsHighSurrogate(T[size_t(p) - 1]) && IsLowSurrogate(T[size_t(p)])) --p;
  if (s > 0 && lt - s > p && IsHighSurrogate(T[size_t(lt - s) - 1]) &&
      IsLowSurrogate(T[size_t(lt - s)]))
    --s;
  const int32_t e = lt - s;
  const String inserted = I.substr(size_t(p), size_t(li - s - p));
  // The entry written: the caret's run when the change starts in it or at its
  // edge (the format the caret shows), else the run holding position p.
  const int32_t n = int32_t(TextAttrs.size());
  const auto from = [&](int32_t k) { return TextAttrs[size_t(k)].Start - 1; };
  const auto to = [&](int32_t k) { return from(k) + TextAttrs[size_t(k)].Length; };
  int32_t F = -1;
  for (int32_t k = 0; k < n; ++k)
    if (TextAttrs[size_t(k)].Element == cur && from(k) <= p && p <= to(k)) F = k;
  if (F < 0)
    for (int32_t k = 0; k < n && F < 0; ++k)
      if (TextAttrs[size_t(k)].Length > 0 && from(k) <= p && p < to(k)) F = k;
  if (F < 0)
    for (int32_t k = n - 1; k >= 0 && F < 0; --k)
      if (TextAttrs[size_t(k)].Length > 0 && to(k) <= p) F = k;
  if (F < 0) F = 0;
  // Under track changes an insertion at the edge of the author's own mark
  // joins it, as typing on in it does.
  const auto element = [&](int32_t k) { return TextAttrs[size_t(k)].Element; };
  if (FEditor.TrackChanges && e == p && !inserted.empty() &&
      !THtmlEditor::InsideAdded(element(F))) {
    const String own = u"<b>" + HTMLEncode(FEditor.Author) + u"</b> ";
    for (const int32_t k : {F - 1, F + 1}) {
      if (k < 0 || k >= n || !IsTextRun(element(k)) || from(k) > p || p > to(k)) continue;
      TElement* mark = AddedMarkOf(element(k));
      if (mark && mark->GetAttribute(u"title").starts_with(own)) {
        F = k;
        break;
      }
    }
  }
  int32_t L = F;
  if (e > p)
    for (int32_t k = F; k < n; ++k)
      if (TextAttrs[size_t(k)].Length > 0 && from(k) <= e - 1 && e - 1 < to(k)) L = k;
  // A template expression shows other text than it holds: the input method
  // never rewrites it (the line is taken anew at the next event).
  for (int32_t k = F; k <= L; ++k)
    if (element(k)->UpTo(u"xtemplate") && (k == F || TextAttrs[size_t(k)].Length > 0)) return;
  // New text takes a run of its own where typing would start one: outside
  // the marks of added text while changes are tracked, and where a format
  // chosen at the caret differs from the caret's run. Removed text outside
  // those marks is marked deleted instead of going.
  {
    TElement* at = element(F);
    bool trackedRemoval = false;
    if (FEditor.TrackChanges && e > p)
      for (int32_t k = F; k <= L; ++k)
        if (TextAttrs[size_t(k)].Length > 0 && !THtmlEditor::InsideAdded(element(k)))
          trackedRemoval = true;
    const bool tracked = FEditor.TrackChanges && !THtmlEditor::InsideAdded(at);
    const bool styled = at == cur && !FEditor.TextStyle.Same(cur);
    if (IsTextRun(at) && (trackedRemoval || ((tracked || styled) && !inserted.empty()))) {
      MapIntoNewRun(F, L, p, e, inserted);
      return;
    }
  }
  const auto textOf = [&](int32_t k) {
    return T.substr(std::min(size_t(lt), size_t(from(k))),
                    size_t(std::max(0, std::min(lt, to(k)) - from(k))));
  };
  const String head = textOf(F).substr(0, size_t(std::clamp(p - from(F), 0, Len(textOf(F)))));
  const String lastText = textOf(L);
  const String tail = lastText.substr(size_t(std::clamp(e - from(L), 0, Len(lastText))));
  const String newText = head + inserted + tail;
  TElement* first = TextAttrs[size_t(F)].Element;
  TElement* kept = first;
  if (!newText.empty()) {
    if (IsLineBreakRun(first)) {
      // Text typed at a line break goes into a new run before it.
      FEditor.DocChanged(first->Parent(), THtEditorOperation::eopOther, true);
      kept = FEditor.AddTextElement(first, nullptr, newText);
    } else {
      FEditor.DocChanged(first->Parent(), THtEditorOperation::eopTyping, true);
      static_cast<TTextElement*>(first)->SetAndPrepareContent(newText);
    }
  }
  const auto removeRun = [&](TElement* E) { RemoveRun(E); };
  std::vector<TElement*> gone;
  if (newText.empty() && !IsLineBreakRun(first)) gone.push_back(first);
  for (int32_t k = F + 1; k <= L; ++k) gone.push_back(TextAttrs[size_t(k)].Element);
  TElement* survivor = nullptr;
  for (int32_t k = 0; k < n && !survivor; ++k) {
    TElement* x = TextAttrs[size_t(k)].Element;
    if (std::find(gone.begin(), gone.end(), x) == gone.end()) survivor = x;
  }
  if (kept && std::find(gone.begin(), gone.end(), kept) == gone.end()) survivor = kept;
  TextAttrs.clear();
  for (TElement* x : gone) removeRun(x);
  FEditor.RelayoutAround(FEditor.Current() ? FEditor.Current() : survivor);
  if (!FEditor.Current() && survivor) FEditor.SetCurrent(survivor);
  FEditor.viewport()->update();
  if (!FEditor.Current()) return;
  KeepCaretInRange();
  CaptureLine();
  CaretFromIME();
  KeepCaretInRange();
}

void THtIMEAdapter::RemoveRun(TElement* E) {
  // The run goes, with the inline elements it leaves empty.
  FEditor.DocChanged(E->Parent(), THtEditorOperation::eopOther, true);
  THtNode* parent = E->Parent();
  FEditor.RemoveTextElement(static_cast<TTextElement*>(E));
  while (parent && parent->Parent() && THtmlEditor::IsEmptyInline(parent) &&
         !parent->Tag().empty() &&
         DisplayOf(static_cast<TElement*>(parent)) == TDisplayStyle::dsInline) {
    THtNode* up = parent->Parent();
    if (FEditor.Current() && FEditor.Current()->HasAsParent(static_cast<TElement*>(parent))) break;
    up->DeleteChild(parent);
    parent = up;
  }
}

void THtIMEAdapter::MapIntoNewRun(int32_t F, int32_t L, int32_t P, int32_t E,
                                  const String& Inserted) {
  THtmlEditor& ed = FEditor;
  const auto from = [&](int32_t k) { return TextAttrs[size_t(k)].Start - 1; };
  const auto to = [&](int32_t k) { return from(k) + TextAttrs[size_t(k)].Length; };
  auto* first = static_cast<TTextElement*>(TextAttrs[size_t(F)].Element);
  TElement* scope = FlowContainer(first);
  ed.DocChanged(scope ? scope : first->Parent(), THtEditorOperation::eopOther, true);
  // A removed piece: marked deleted outside added text under track changes,
  // else gone. The return is what stands in its place (null when it went).
  std::vector<TElement*> gone;
  const auto removePiece = [&](TElement* Piece) -> TElement* {
    if (ed.TrackChanges && !THtmlEditor::InsideAdded(Piece)) {
      ed.TrackDeletion(Piece);
      return Piece->Parent();
    }
    gone.push_back(Piece);
    return nullptr;
  };
  // The later entries first: the head of each up to the end of the range.
  for (int32_t k = L; k > F; --k) {
    auto* x = static_cast<TTextElement*>(TextAttrs[size_t(k)].Element);
    const int32_t b = std::min(E, to(k)) - from(k);
    if (b <= 0 || !IsTextRun(x)) continue;
    TElement *piece = x, *rest = nullptr;
    if (b < TextAttrs[size_t(k)].Length) ed.SplitTextAt(x, CaretAtVisible(x, b + 1), piece, rest);
    if (piece) removePiece(piece);
  }
  // The first entry: split where the change starts and, with text removed
  // from it, where that ends.
  const int32_t a = P - from(F), b = std::max(a, std::min(E, to(F)) - from(F));
  const int32_t ca = CaretAtVisible(first, a + 1), cb = CaretAtVisible(first, b + 1);
  TElement *after = nullptr, *before = nullptr;
  ed.SplitTextAt(first, ca, after, before);
  if (b > a && before) {
    // A part the first cut made holds the content from the cut on, not laid
    // out again yet: it counts in the content.
    TElement *mid = nullptr, *rest = nullptr;
    ed.SplitTextAt(static_cast<TTextElement*>(before), before == first ? cb : b - a + 1, mid, rest);
    if (mid) {
      if (TElement* mark = removePiece(mid)) after = mark;
      before = rest;
    }
  }
  TTextElement* run = nullptr;
  if (!Inserted.empty()) {
    run = ed.AddTextElement(before, before ? nullptr : after, u"");
    if (run) {
      run->SetAndPrepareContent(Inserted);
      ed.TrackInsertion(run);
      ed.ApplyPendingFormat(run);
      ed.SetCurrent(run);
      ed.Caret.CurrentChar = 1;
    }
  }
  TextAttrs.clear();
  for (TElement* x : gone) RemoveRun(x);
  TElement* here = run ? run : ed.Current();
  if (!here) here = before ? before : after;
  if (!ed.Current() && here) ed.SetCurrent(here);
  ed.RelayoutAround(here);
  ed.viewport()->update();
  if (!ed.Current()) return;
  KeepCaretInRange();
  CaptureLine();
  CaretFromIME();
  KeepCaretInRange();
}

void THtIMEAdapter::KeepCaretInRange() {
  TElement* cur = FEditor.Current();
  int32_t& c = FEditor.Caret.CurrentChar;
  if (!cur) return;
  if (cur->IsText() && !IsLineBreakRun(cur))
    c = std::clamp(c, std::max(1, cur->FirstChar()),
                   std::max(std::max(1, cur->FirstChar()), cur->LastChar() + 1));
  else
    c = std::clamp(c, 1, 2);
}

void THtIMEAdapter::CaretFromIME() {
  if (TextAttrs.empty()) return;

  int32_t p = IMECaret.X;
  for (const TLineEntry& e : TextAttrs) {
    if (e.Length >= p) {
      auto* t = static_cast<TTextElement*>(e.Element);
      const int32_t at = IsLineBreakRun(t) ? 1 : CaretAtVisible(t, p + 1);
      FEditor.CarettoElement(t, at, true, false);
      return;
    }
    p -= e.Length;
  }
  TElement* last = TextAttrs.back().Element;
  FEditor.CarettoElement(last, IsLineBreakRun(last) ? 1 : last->LastChar() + 1, true, false);
}

void THtIMEAdapter::BeginGroup() {
  if (FGroup) return;
  // Over a selection a step of its own; else typing, which compositions in
  // the same run after it join as typed keys do.
  TDocSelection* sel = FEditor.Selection();
  FEditor.DocChanged(
      CompositionScope(FEditor),
      sel && !sel->Empty() ? THtEditorOperation::eopOther : THtEditorOperation::eopTyping, true);
  FGroup = true;
}

void THtIMEAdapter::EndGroup() {
  FGroup = false;
}

void THtIMEAdapter::Notify() {
  // The text service's notification: pulled in unless the editor is writing
  // to the service itself, or cannot be edited.
  if (FEditor.ReadOnly() || FEditor.FImeProcessing) return;
  const bool history = FEditor.DisableHistory();
  // The composition keeps the one undo state it began with.
  if (FGroup) FEditor.SetDisableHistory(true);
  // The caret the input method places never selects (a Shift held meanwhile
  // included).
  TDocSelection* sel = FEditor.Selection();
  const bool unselected = sel && sel->Empty();
  FEditor.FImeProcessing = true;
  try {
    OnIMEUpdated();
  } catch (...) {
    FEditor.FImeProcessing = false;
    FEditor.SetDisableHistory(history);
    throw;
  }
  FEditor.FImeProcessing = false;
  FEditor.SetDisableHistory(history);
  KeepCaretInRange();
  if (unselected && FEditor.Selection() && !FEditor.Selection()->Empty())
    FEditor.Selection()->Clear();
}

void THtIMEAdapter::Compose(StringView Commit, StringView Preedit, int32_t PreeditCursor,
                            int32_t ReplaceFrom, int32_t ReplaceLength, int32_t CaretTo) {
  THtDocument* d = FEditor.Doc();
  if (!d || !FEditor.CanEdit()) return;
  // A new composition is a new undo step.
  if (!Composing()) EndGroup();
  if (!FEditor.Current()) FEditor.CaretEnd();
  if (!FEditor.Current()) return;
  const bool changes = !Commit.empty() || !Preedit.empty() || ReplaceLength > 0 || Composing();
  TDocSelection* sel = FEditor.Selection();
  if (changes && sel && !sel->Empty() && !sel->CellMode) {
    // Composing over a selection deletes it: one undo state with the text
    // (a new one when the selection came during a composition).
    MarkedText.clear();
    EndGroup();
    BeginGroup();
    const bool history = FEditor.DisableHistory();
    FEditor.SetDisableHistory(true);
    FEditor.DeleteSelection(false, false, true);
    FEditor.SetDisableHistory(history);
    if (!FEditor.Current()) return;
  }
  // As typing, nothing goes into a tracked deletion or a template expression.
  if (!THtmlEditor::IsEditable(FEditor.Current()) || FEditor.Current()->UpTo(u"xtemplate")) {
    Reset();
    return;
  }
  UpdateIME();
  String line = ServiceText;
  int32_t caret = ServiceCaret;
  if (Composing()) {
    const String marked = NormalizeIMEText(MarkedText);
    if (FPreeditStart + Len(marked) <= Len(line) &&
        line.compare(size_t(FPreeditStart), marked.size(), marked) == 0) {
      line.erase(size_t(FPreeditStart), marked.size());
      caret = FPreeditStart;
    } else {
      // The line changed under the composition: it ended there.
      MarkedText.clear();
      EndGroup();
    }
  }
  if (changes) BeginGroup();
  // Text goes in, and a replacement takes, whole surrogate pairs.
  const auto insidePair = [&](int32_t At) {
    return At > 0 && At < Len(line) && IsHighSurrogate(line[size_t(At) - 1]) &&
           IsLowSurrogate(line[size_t(At)]);
  };
  caret = std::clamp(caret, 0, Len(line));
  if (insidePair(caret)) ++caret;
  int32_t a = std::clamp(caret + ReplaceFrom, 0, Len(line));
  int32_t z = std::clamp(a + std::max(0, ReplaceLength), a, Len(line));
  if (insidePair(a)) --a;
  if (z > a && insidePair(z)) ++z;
  line.replace(size_t(a), size_t(z - a), String());
  caret = a;
  // The commit, a paragraph for each line feed in it.
  StringView rest = Commit;
  for (size_t nl = rest.find(u'\n'); nl != StringView::npos; nl = rest.find(u'\n')) {
    line.insert(size_t(caret), rest.substr(0, nl));
    caret += int32_t(nl);
    ServiceText = line;
    ServiceCaret = caret;
    ServiceMarked.clear();
    Notify();
    // The line feed gets an undo step of its own, as Enter does.
    EndGroup();
    ServiceText.insert(size_t(caret), u"\n");
    ServiceCaret = caret + 1;
    Notify();
    // Qt answers no update of ours with an event: nothing is left to swallow.
    FIgnoreNextUpdate = false;
    rest.remove_prefix(nl + 1);
    UpdateIME();
    line = ServiceText;
    caret = ServiceCaret;
    if (!rest.empty() || !Preedit.empty()) BeginGroup();
  }
  line.insert(size_t(caret), rest);
  caret += Len(String(rest));
  FPreeditStart = caret;
  line.insert(size_t(caret), Preedit);
  const int32_t pl = int32_t(Preedit.size());
  ServiceText = line;
  ServiceCaret = caret + (PreeditCursor < 0 ? pl : std::min(PreeditCursor, pl));
  if (Preedit.empty() && CaretTo >= 0) ServiceCaret = std::min(CaretTo, Len(line));
  ServiceMarked = String(Preedit);
  Notify();
  if (Preedit.empty()) EndGroup();
  FEditor.viewport()->update();
}

void THtIMEAdapter::Reset() {
  MarkedText.clear();
  ServiceMarked.clear();
  EndGroup();
}

String THtIMEAdapter::SurroundingText() const {
  String s = ServiceText;
  if (Composing() && FPreeditStart + Len(MarkedText) <= Len(s))
    s.erase(size_t(FPreeditStart), MarkedText.size());
  return s;
}

int32_t THtIMEAdapter::CursorPosition() const {
  return Composing() ? FPreeditStart : ServiceCaret;
}

// ---------------------------------------------------------------------------------
// The editor's side

void THtmlEditor::inputMethodEvent(QInputMethodEvent* Event) {
  Event->accept();
  if (!FImeAdapter || !CanEdit()) return;
  int32_t cursor = -1, caretTo = -1;
  for (const QInputMethodEvent::Attribute& a : Event->attributes()) {
    if (a.type == QInputMethodEvent::Cursor) cursor = a.start;
    // A selection without composed text moves the caret in the line.
    if (a.type == QInputMethodEvent::Selection) caretTo = a.start + a.length;
  }
  FImeInput = !Event->preeditString().isEmpty();
  FImeAdapter->Compose(FromQString(Event->commitString()), FromQString(Event->preeditString()),
                       cursor, Event->replacementStart(), Event->replacementLength(), caretTo);
  if (QInputMethod* im = QGuiApplication::inputMethod(); im && Focused())
    im->update(Qt::ImSurroundingText | Qt::ImCursorPosition | Qt::ImCursorRectangle);
}

QVariant THtmlEditor::inputMethodQuery(Qt::InputMethodQuery Query) const {
  switch (Query) {
    case Qt::ImCursorRectangle:
      return CaretRect().translated(viewport()->pos());
    case Qt::ImEnabled:
      return !fReadOnly;
    case Qt::ImSurroundingText:
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition:
    case Qt::ImCurrentSelection:
    case Qt::ImTextBeforeCursor:
    case Qt::ImTextAfterCursor: {
      if (!FImeAdapter || !Doc()) return QVariant();
      // The caret's line as it stands now (the composition aside).
      THtIMEAdapter& ime = *FImeAdapter;
      String text;
      int32_t at = 0;
      // The selection's other end: on the line, its place there; off it, the
      // line's start or end.
      int32_t anchor = -1;
      bool anchorOnLine = false;
      if (ime.Composing()) {
        text = ime.SurroundingText();
        at = ime.CursorPosition();
      } else {
        ime.CaptureLine(false);
        text = THtIMEAdapter::NormalizeIMEText(ime.EditorText);
        at = ime.EditorCaret.X;
        if (Selected()) {
          const TDocSelection& sel = Doc()->Selection;
          const bool caretAtEnd =
              fCurrent == sel.RealEndElement() && Caret.CurrentChar == sel.RealEndPos();
          anchor = caretAtEnd ? ime.LineOffset(sel.RealStartElement(), sel.RealStartPos())
                              : ime.LineOffset(sel.RealEndElement(), sel.RealEndPos());
          anchorOnLine = anchor >= 0;
          if (!anchorOnLine) anchor = caretAtEnd ? 0 : int32_t(text.size());
        }
      }
      at = std::clamp(at, 0, int32_t(text.size()));
      anchor = anchor < 0 ? at : std::clamp(anchor, 0, int32_t(text.size()));
      if (Query == Qt::ImSurroundingText) return ToQString(text);
      if (Query == Qt::ImCurrentSelection) {
        if (!Selected()) return QString();
        // A selection within the line is read from the line, as its ends are
        // counted (the letters as written, not as text-transform shows them).
        if (anchorOnLine)
          return ToQString(
              text.substr(size_t(std::min(at, anchor)), size_t(std::abs(at - anchor))));
        return ToQString(Doc()->Selection.Text());
      }
      if (Query == Qt::ImTextBeforeCursor) return ToQString(text.substr(0, size_t(at)));
      if (Query == Qt::ImTextAfterCursor) return ToQString(text.substr(size_t(at)));
      if (Query == Qt::ImAnchorPosition) return anchor;
      return at;
    }
    default:
      return THtPanel::inputMethodQuery(Query);
  }
}

void THtmlEditor::PaintPreedit(QPainter& P) {
  if (!FImeAdapter || !FImeAdapter->Composing() || !Doc()) return;
  THtIMEAdapter& ime = *FImeAdapter;
  const float s = Doc()->Surface().ScaleFactor() > 0 ? Doc()->Surface().ScaleFactor() : 1.0f;
  const float ox = float(RoundHalfEven(double(OffsetX) / s)),
              oy = float(RoundHalfEven(double(OffsetY) / s));
  // Each composed character gets its stretch of the line under it, so that a
  // composition wrapped over two lines is underlined on both.
  const int32_t first = ime.PreeditStart(), count = int32_t(ime.MarkedText.size());
  QPen pen(QColor::fromRgba(fCaretColor));
  pen.setWidthF(std::max(1.0, double(s)));
  P.setPen(pen);
  for (int32_t c = first; c < first + count; ++c) {
    int32_t p = c;
    for (const THtIMEAdapter::TLineEntry& e : ime.TextAttrs) {
      if (p < e.Length) {
        auto* t = static_cast<TTextElement*>(e.Element);
        const TPointF a = t->CharPoint(CaretAtVisible(t, p + 1), false);
        const TPointF b = t->CharPoint(CaretAtVisible(t, p + 2), true);
        if (a.X < 0 || b.X < 0 || std::abs(a.Y - b.Y) > 0.5f) break;
        const float y = a.Y + t->LineHeight() - 1;
        P.drawLine(QPointF((a.X - ox) * s, (y - oy) * s), QPointF((b.X - ox) * s, (y - oy) * s));
        break;
      }
      p -= e.Length;
    }
  }
}

void THtmlEditor::VKStateChanged(bool Visible, const QRect& KeyboardRect) {
  if (!Focused() && !(!Visible && VirtualKeyboardOffset != 0)) return;
  if (!Visible || KeyboardRect.isEmpty()) {
    VirtualKeyboardOffset = 0;
    UpdateContentBounds();
    return;
  }
  const int32_t top = mapFromGlobal(KeyboardRect.topLeft()).y();
  VirtualKeyboardOffset = std::max(0, height() - top);
  UpdateContentBounds();
  // The caret below the keyboard's top comes back into view.
  const float s =
      Doc() && Doc()->Surface().ScaleFactor() > 0 ? Doc()->Surface().ScaleFactor() : 1.0f;
  if (!fCurrent || Caret.Y + float(Caret.Height) <= float(top - viewport()->y()) / s) return;
  const TPointF p = fCurrent->CharPoint(Caret.CurrentChar, LineEndFlag);
  if (p.X < 0) return;
  ScrollRectIntoView(TRect{int32_t(std::lround(p.X)), int32_t(std::lround(p.Y)),
                           int32_t(std::lround(p.X + 20)),
                           int32_t(std::lround(p.Y + float(Caret.Height) + 5))});
  UpdateCaret();
}

void THtmlEditor::SyncPlatformCaret(bool Show) {
  if (!Show) {
    HideCaret();
    return;
  }
  if (!Focused()) return;
  MovePlatformCaret();
  ShowCaret();
}

int32_t THtmlEditor::ViewToDocument(int32_t V) const {
  return int32_t(std::lround(ViewToDocument(float(V))));
}

float THtmlEditor::ViewToDocument(float V) const {
  const float s =
      Doc() && Doc()->Surface().ScaleFactor() > 0 ? Doc()->Surface().ScaleFactor() : 1.0f;
  return float(std::lround(V / s));
}

}  // namespace ht
