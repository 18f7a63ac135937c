// The character format commands of the text style record: the setters that tag
// or untag the selection (or the word at the caret), colours, font name and
// size, text transform, paragraph and cell alignment, and the format painter's
// capture of the format at the selection's start.
#include <cmath>

#include "core/base/math.h"
#include "core/base/str_utils.h"
#include "core/html/html_colors.h"
#include "core/html/html_encode.h"
#include "core/values/number_text.h"
#include "css/css_value.h"
#include "css/element_style.h"
#include "css/style_set.h"
#include "editor/model/editor_nodes.h"
#include "editor/state/html_editor.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/layout_util.h"
#include "layout/flow/flow.h"

namespace ht {

namespace {

using D = TDisplayStyle;

// The result may be null, and each caller tests it before reading.
TBaseElementStyle* StyleAt(const TElement* E) {
  return const_cast<TBaseElementStyle*>(RunStyle(E));
}

// Values without a CSS word give an empty string, which makes SetParaAlign leave the paragraph's
// alignment alone.
String AlignWord(THAlign A) {
  switch (A) {
    case THAlign::thLeft:
      return u"left";
    case THAlign::thRight:
      return u"right";
    case THAlign::thCenter:
      return u"center";
    case THAlign::thJustify:
      return u"justify";
    default:
      return String();
  }
}

// Every selected text run has the pixel font size of the first selected element.
bool SelectionFontSizeUniform(THtDocument& Doc) {
  // SetFontSizeValue may skip its work only if the whole selection already has the size, not just
  // the current element. Sizes are compared in pixels, so 12pt and 16px count as equal. An empty
  // selection, or a start without a style, counts as uniform.
  const TDocSelection& sel = Doc.Selection;
  if (sel.Empty()) return true;
  TElement* a = sel.RealStartElement();
  TElement* z = sel.RealEndElement();
  const TBaseElementStyle* first = StyleAt(a);
  if (!first) return true;
  const float px = first->FontSize().ToPixels();
  for (TElement* e = a; e; e = e->NextElement()) {
    if (IsTextRun(e))
      if (const TBaseElementStyle* s = StyleAt(e); s && s->FontSize().ToPixels() != px)
        return false;
    if (e == z) break;
  }
  return true;
}

// Limits what the painter copies to character formatting; box properties such as margins stay
// behind.
bool IsFormatPainterProperty(StringView Name) {
  static const char16_t* const kNames[] = {u"font",
                                           u"font-family",
                                           u"color",
                                           u"text-decoration-color",
                                           u"text-decoration-style",
                                           u"text-decoration-line",
                                           u"text-decoration",
                                           u"text-shadow",
                                           u"text-transform",
                                           u"font-size",
                                           u"font-style",
                                           u"font-weight",
                                           u"vertical-align",
                                           u"background-color",
                                           u"white-space"};
  for (const char16_t* n : kNames)
    if (Name == n) return true;
  return false;
}

// The displays that end the format painter's walk upwards.
bool EndsFormatWalk(D d) {
  return OneOf(d, {D::dsBlock, D::dsInlineBlock, D::dsTable, D::dsTableRow, D::dsTableRowGroup,
                   D::dsTableCell, D::dsListItem, D::dsFlex, D::dsInlineTable});
}

// Number text with at most two decimals ("12", "12.5", "12.33").
String TwoDecimals(float V) {
  return FormatFloatInv(u"0.##", double(V));
}

}  // namespace

// ---------------------------------------------------------------------------------
// The update protocol

bool THtEditorTextStyle::StartUpdate(bool SelectWord) {
  // True means that the change may go ahead and must be closed with EndUpdate, because the caret
  // stays disabled until then. False means there is nothing to change; with SelectWord set, the
  // format is then marked as pending through fStyleChanged.
  THtmlEditor* ed = fEditor;
  THtDocument* d = ed ? ed->Doc() : nullptr;
  TElement* cur = ed ? ed->Current() : nullptr;
  if (!d || !cur) {
    if (SelectWord) fStyleChanged = true;
    return false;
  }
  ed->DisableCaret();
  TDocSelection& sel = d->Selection;
  // An inverted selection is turned round first, so that the code after this sees the start before
  // the end.
  if (sel.Inverted()) sel.Invert();
  // Noted before a word is selected on the user's behalf: EndUpdate uses it to tell that temporary
  // selection from a real one.
  selempty = sel.Empty();
  bool result = true;
  const bool line = cur->IsLineElement();
  if (SelectWord && line) {
    if (sel.Empty()) ed->SelectWordAtCursor();
    // The caret may touch no word, in which case the selection is still empty and the format can
    // only be kept for later.
    result = !sel.Empty();
  }
  // A line element that is no text run, such as an image, is selected by itself. The end is
  // exclusive: 0 to 1 covers such an element, 1 to 2 the first character of one that counts as
  // text.
  if (!result && line && !IsTextRun(cur)) {
    sel.SetStartElement(cur);
    sel.SetEndElement(cur);
    sel.StartPos = cur->IsText() ? 1 : 0;
    sel.EndPos = cur->IsText() ? 2 : 1;
    result = true;
  }
  if (result) {
    if (line) {
      // Tagging and untagging move runs in and out of the inline elements
      // around them: the snapshot is of the block that holds them all.
      TElement* top = BlockAround(
          Covering(sel.TopElement(), Covering(sel.RealStartElement(), sel.RealEndElement())));
      // The undo state has to be recorded before the caller touches the tree.
      if (SelectWord) ed->DocChanged(top, THtEditorOperation::eopOther, true);
    } else {
      // The commands that tag the selection whatever the current element
      // (sub- and superscript, colours) change the selection's block too.
      TElement* scope = cur;
      if (!sel.Empty())
        scope = BlockAround(Covering(cur, Covering(sel.RealStartElement(), sel.RealEndElement())));
      ed->DocChanged(scope, THtEditorOperation::eopOther, true);
    }
  } else {
    // No EndUpdate follows a false answer, so the caret is enabled again here.
    ed->EnableCaret();
    if (SelectWord) fStyleChanged = true;
  }
  sel.SaveSelection();
  return result;
}

// Closes a StartUpdate that answered true. If the selection was empty at the start, the word
// selected meanwhile is dropped along with the shift anchor, leaving a plain caret. Otherwise the
// saved selection is put back, since the change may have cut its runs.
void THtEditorTextStyle::EndUpdate() {
  THtmlEditor* ed = fEditor;
  THtDocument* d = ed ? ed->Doc() : nullptr;
  if (!d) return;
  if (selempty) {
    d->Selection.Clear();
    ed->ShiftElement = nullptr;
  } else {
    d->Selection.RestoreSelection();
  }
  ed->UpdateCaret();
  ed->EnableCaret();
  ed->SetModified(true);
}

// ---------------------------------------------------------------------------------
// Bold, italic, underline, strike-out

namespace {

// The two ways to express a flag: Tag wraps or unwraps selected text, while Declaration and
// Property set and clear the style of an element that is not part of a line. RewriteOnRemoval is
// handed to ClearCSS.
struct TFlagForm {
  const char16_t* Tag;
  const char16_t* Declaration;
  const char16_t* Property;
  bool RewriteOnRemoval;
};
const TFlagForm kBold{u"b", u"font-weight: bold", u"font-weight", true};
const TFlagForm kItalic{u"i", u"font-style: italic", u"font-style", true};
const TFlagForm kUnderline{u"u", u"text-decoration: underline", u"text-decoration", false};
const TFlagForm kStrikeout{u"s", u"text-decoration: line-through;", u"text-decoration", false};

}  // namespace

// Runs Change between StartUpdate(true) and EndUpdate, or raises the caret-moved
// notification when there is nothing to change.
// Answers whether the change was made (false: the value stays pending for the
// next typed character).
template <class F>
static bool Update(THtEditorTextStyle& TS, F&& Change) {
  // StartUpdate answers false without a current element, so the reference taken from Current below
  // has an object behind it.
  if (!TS.StartUpdate(true)) {
    if (TS.fEditor) TS.fEditor->DoCaretMoved();
    return false;
  }
  try {
    Change(*TS.fEditor, *TS.fEditor->Current());
  } catch (...) {
    // EndUpdate runs on the way out of an exception too; otherwise the caret would stay disabled.
    TS.EndUpdate();
    throw;
  }
  TS.EndUpdate();
  return true;
}

// One pattern for the four flags: the selection is tagged or untagged; a block
// or a floated image takes the declaration in its own style instead.
static bool ApplyFlag(THtEditorTextStyle& TS, bool& Field, bool Value, const TFlagForm& F) {
  // False covers two cases: the value was already set, or there was nothing to change. In the
  // second case Field has already taken the new value, which is what keeps it pending.
  if (Field == Value) return false;
  Field = Value;
  return Update(TS, [&](THtmlEditor& ed, TElement& cur) {
    if (cur.IsLineElement()) {
      if (Value)
        ed.TagSelection(F.Tag, u"");
      else
        ed.UntagSelection(F.Tag, u"");
    } else {
      if (Value)
        cur.AddCSS(F.Declaration, true, 0);
      else
        cur.ClearCSS(F.Property, F.RewriteOnRemoval);
      // Needed only on this branch, because TagSelection and UntagSelection refresh by themselves.
      ed.Refresh(true);
    }
  });
}

// The only one of the four flags that is read back from the style after a change; the others keep
// the value asked for.
void THtEditorTextStyle::SetBold(bool Value) {
  // A value kept for the next typed character stays as it was asked for: the
  // bold around the caret is what it turns off.
  if (!ApplyFlag(*this, fBold, Value, kBold)) return;
  // Bold that still comes from around the selection shows as on.
  if (fEditor && fEditor->Current())
    if (const TBaseElementStyle* s = StyleAt(fEditor->Current()))
      fBold = s->TextStyle().contains(THtFontStyle::hfsBold) || (fBold && fStyleChanged);
}
void THtEditorTextStyle::SetItalic(bool Value) {
  ApplyFlag(*this, fItalic, Value, kItalic);
}
void THtEditorTextStyle::SetUnderline(bool Value) {
  ApplyFlag(*this, fUnderline, Value, kUnderline);
}
void THtEditorTextStyle::SetStrikeout(bool Value) {
  ApplyFlag(*this, fStrikeout, Value, kStrikeout);
}

// ---------------------------------------------------------------------------------
// Subscript and superscript

// Some element of the selection is a Tag or lies in one.
static bool SelectionInTag(const TDocSelection& Sel, StringView Tag) {
  // Looks at the elements from start to end in document order, the end included. An ancestor
  // counts as well, so a selection in the middle of a "sup" is found.
  TElement* end = Sel.RealEndElement();
  for (TElement* e = Sel.RealStartElement(); e; e = e->NextElement()) {
    if (e->Tag() == Tag || e->UpTo(Tag)) return true;
    if (e == end) break;
  }
  return false;
}

static void ApplyScript(THtEditorTextStyle& TS, bool& Field, bool Value, const char16_t* Tag,
                        const char16_t* Other) {
  // Sub- and superscript exclude each other: switching one on first takes the other off the
  // selection. Switching off works on the element around the caret if there is one, else on the
  // selection.
  if (Field == Value) return;
  Field = Value;
  Update(TS, [&](THtmlEditor& ed, TElement& cur) {
    if (Value) {
      // Untagging puts the selection back from its saved positions, which across table
      // cells can land outside them: it runs only when there is something to untag.
      if (SelectionInTag(ed.Doc()->Selection, Other)) ed.UntagSelection(Other, u"");
      ed.TagSelection(Tag, u"");
    } else if (auto* S = static_cast<TElement*>(cur.UpTo(Tag)); S && S->Parent()) {
      // The nearest such element goes as a whole, even when only part of its text is selected.
      TElement* p = S->Parent();
      ed.DocChanged(p, THtEditorOperation::eopOther, true);
      // Attributes must outlive the tag: "<sub class="x">2</sub>" becomes a span with the same
      // class. A bare element is dissolved, its children moving up in their order before it is
      // deleted.
      if (S->Attributes() && S->Attributes()->Count() > 0) {
        S->SetTag(u"span");
      } else {
        while (S->Count() > 0) p->InsertBefore(S, S->Element(0));
        p->DeleteChild(S);
      }
      ed.Refresh(true);
    } else {
      // The current element lies in no such tag, but parts of the selection still may.
      ed.UntagSelection(Tag, u"");
    }
  });
}

void THtEditorTextStyle::SetSubscript(bool Value) {
  ApplyScript(*this, fSubscript, Value, u"sub", u"sup");
}
void THtEditorTextStyle::SetSuperscript(bool Value) {
  ApplyScript(*this, fSuperscript, Value, u"sup", u"sub");
}

// ---------------------------------------------------------------------------------
// Colours, font name, text transform

void THtEditorTextStyle::SetColor(uint32_t Value) {
  if (fColor == Value) return;
  // Set before the update, so that with nothing to change the colour is still remembered.
  fColor = Value;
  Update(*this, [&](THtmlEditor& ed, TElement& cur) {
    const String css = u"color: " + HTMLColortoStr(Value);
    // An element outside the line takes the colour in its own style. For selected cells
    // TagSelection turns the span into a declaration on the cells.
    if (!cur.IsLineElement())
      cur.AddCSS(css, true, 0);
    else if (!ed.Doc()->Selection.Empty())
      ed.TagSelection(u"span", u"style=\"" + HTMLEncodeAttr(css) + u"\"");
  });
}

void THtEditorTextStyle::SetBgColor(uint32_t Value) {
  if (fBgColor == Value) return;
  fBgColor = Value;
  Update(*this, [&](THtmlEditor& ed, TElement&) {
    const String css = u"background-color: " + HTMLColortoStr(Value);
    // With cells selected the background belongs to the cell as a whole, not just to the stretch
    // behind its text.
    if (ed.Doc()->Selection.CellMode)
      ed.SetCellsCSS(css);
    else
      ed.TagSelection(u"span", u"style=\"" + HTMLEncodeAttr(css) + u"\"");
  });
}

void THtEditorTextStyle::SetFontName(StringView Value) {
  if (fFontName == Value) return;
  fFontName = String(Value);
  Update(*this, [&](THtmlEditor& ed, TElement& cur) {
    const String css = u"font-family: '" + fFontName + u"'";
    if (cur.IsLineElement()) {
      // The CSS sits between double quotes in an attribute, so it is encoded: a quote in the font
      // name must not end the attribute early.
      ed.TagSelection(u"span", u"style=\"" + HTMLEncodeAttr(css) + u"\"");
    } else {
      cur.AddCSS(css, true, 0);
      ed.Refresh(true);
    }
  });
}

void THtEditorTextStyle::SetTextTransform(TCSSTextTransform Value) {
  if (fTextTransform == Value) return;
  fTextTransform = Value;
  Update(*this, [&](THtmlEditor& ed, TElement&) {
    switch (Value) {
      case TCSSTextTransform::cttLowerCase:
        ed.TagSelection(u"span", u"style=\"text-transform: lower-case\"");
        break;
      case TCSSTextTransform::cttUpperCase:
        ed.TagSelection(u"span", u"style=\"text-transform: upper-case\"");
        break;
      case TCSSTextTransform::cttCapitalize:
        ed.TagSelection(u"span", u"style=\"text-transform: capitalize\"");
        break;
      case TCSSTextTransform::cttNone:
        ed.SetSelectionCSS(u"text-transform: none");
        break;
    }
  });
}

// ---------------------------------------------------------------------------------
// Paragraph and cell alignment

void THtEditorTextStyle::SetParaAlign(THAlign Value) {
  THtmlEditor* ed = fEditor;
  THtDocument* d = ed ? ed->Doc() : nullptr;
  TElement* cur = ed ? ed->Current() : nullptr;
  const String word = AlignWord(Value);
  // Image, selected cells and paragraph are tried in this order. The first two return before
  // fParaAlign is compared or changed, so the same alignment can be given to one image after
  // another.
  if (d && cur && cur->Tag() == u"img") {
    ed->DocChanged(cur, THtEditorOperation::eopOther, true);
    // The old attribute goes first, whatever the new value is: only left and right write it again.
    DropAttribute(cur, u"align");
    if (Value == THAlign::thLeft || Value == THAlign::thRight) {
      cur->AddCSS(u"float: " + word + u";", true, 0);
      // Left and right are kept twice, as float and as attribute: left gives "float: left;" and
      // align="left".
      cur->SetAttribute(u"align", word);
    } else if (Value == THAlign::thCenter || Value == THAlign::thJustify) {
      // A floated image would stay at its side, so centring and justifying both take the float
      // away.
      cur->ClearCSS(u"float", true);
    }
    ed->Refresh(true);
    return;
  }
  if (d && d->Selection.CellMode && !d->Selection.Empty()) {
    TDocSelection& sel = d->Selection;
    ed->DocChanged(sel.TopElement(), THtEditorOperation::eopOther, true);
    // With the whole table selected, the table itself is aligned; with fewer cells, the text
    // inside them is.
    TElement* table = sel.SelectedTable();
    if (table && sel.AllSelected()) {
      table->SetAttribute(u"align", word);
      ed->Refresh(true);
    } else {
      ed->SetCellsCSS(u"text-align:" + word);
    }
    return;
  }
  // Only the paragraph case depends on the remembered value. It is stored even when there is no
  // document or current element.
  if (Value == fParaAlign) return;
  fParaAlign = Value;
  if (!d || !cur) return;
  // No word needs selecting for a paragraph, so this brackets the change itself instead of using
  // StartUpdate. SetAlignment may move runs, hence the saved selection.
  d->Selection.SaveSelection();
  ed->DisableCaret();
  try {
    if (!word.empty()) ed->SetAlignment(word);
  } catch (...) {
    // The caret is enabled on the failing path too, before the exception goes on.
    ed->EnableCaret();
    throw;
  }
  ed->EnableCaret();
  ed->UpdateCaret();
  d->Selection.RestoreSelection();
  ed->viewport()->update();
}

void THtEditorTextStyle::SetVAlign(TVAlign Value) {
  if (Value == fVAlign) return;
  // The value is remembered even without an editor. A value without a case below changes only this
  // field.
  fVAlign = Value;
  THtmlEditor* ed = fEditor;
  if (!ed) return;
  switch (Value) {
    case TVAlign::vaBaseLine:
      ed->SetVerticalAlignment(u"baseline");
      break;
    case TVAlign::vaTop:
      ed->SetVerticalAlignment(u"top");
      break;
    case TVAlign::vaBottom:
      ed->SetVerticalAlignment(u"bottom");
      break;
    case TVAlign::vaMiddle:
      ed->SetVerticalAlignment(u"middle");
      break;
    default:
      break;
  }
  ed->viewport()->update();
}

// ---------------------------------------------------------------------------------
// Font size

float THtEditorTextStyle::GetFontSizeValue(TMeasureUnit AUnit) const {
  // Answers the size at the caret in the unit asked for, and throws if there is no current element
  // or it has no style.
  TElement* cur = fEditor ? fEditor->Current() : nullptr;
  const TBaseElementStyle* s = cur ? StyleAt(cur) : nullptr;
  if (!s) throw EHtmlEditorException(u"Editor selection is empty");
  const TMeasure M = s->FontSize();
  // The unit the size was written in needs no conversion and so suffers no rounding.
  if (AUnit == M.MUnit()) return M.Value();
  const float P = M.ToPixels();
  using U = TMeasureUnit;
  switch (AUnit) {
    case U::muPercent:
      // The percentage refers to the parent size carried by the measure: 24 px over 16 px gives
      // 150. Without a parent size the answer is 0, which also avoids a division by zero.
      if (!M.Parent || *M.Parent == 0) return 0;
      return float(RoundHalfAway(double(P) * 100.0 / double(*M.Parent)));
    case U::muIN:
      // The absolute units count 96 px to the inch: 24 px is 0.25 in.
      return P / 96;
    case U::muMM:
      return float(double(P) * 25.4 / 96);
    case U::muPt:
      // At 72 pt to the inch, 16 px is 12 pt.
      return P * 72 / 96;
    case U::muCM:
      return float(double(P) * 2.54 / 96);
    case U::muEM: {
      // The nearest ancestor with a style object of its own gives the
      // reference size (a text run shares its parent's).
      for (const TElement* p = cur->Parent(); p; p = p->Parent())
        if (p->BaseStyle() && p->BaseStyle() != s) {
          // A size of 24 px below an ancestor of 16 px gives 1.5. With no usable reference size
          // the rounded pixel figure is returned.
          const float ref = p->BaseStyle()->FontSize().ToPixels();
          return ref > 0 ? P / ref : float(RoundHalfAway(P));
        }
      return float(RoundHalfAway(P));
    }
    case U::muEX:
      return P / 11;
    case U::muPC:
      // There are 6 picas to the inch, so 16 px is 1 pc.
      return P * 6 / 96;
    case U::muREM: {
      THtDocument* d = cur->Document();
      TElement* root = d ? static_cast<TElement*>(d->FirstChildTag()) : nullptr;
      // The root element's size is the reference, or 16 px when it has no style. A reference of
      // zero gives back the pixels.
      const float ref = root && root->BaseStyle() ? root->BaseStyle()->FontSize().ToPixels() : 16;
      return ref > 0 ? float(RoundHalfAway(double(P) / double(ref))) : P;
    }
    case U::muVW:
    case U::muVH: {
      THtDocument* d = cur->Document();
      const TRect vp = d ? d->Scene.ViewPort : TRect{};
      // One unit is a hundredth of the viewport's width or height: 16 px in a viewport 800 px wide
      // is 2 vw. Without a viewport size the pixels are returned.
      const int32_t size = AUnit == U::muVW ? vp.Width() : vp.Height();
      return size > 0 ? float(RoundHalfAway(double(P) * 100.0 / size)) : P;
    }
    default:
      return P;
  }
}

void THtEditorTextStyle::SetFontSizeValue(float Value, TMeasureUnit AUnit) {
  THtmlEditor* ed = fEditor;
  TElement* cur = ed ? ed->Current() : nullptr;
  // Nothing happens if the current element already has this value in this unit and the rest of the
  // selection matches. The same size written in another unit is still applied.
  if (const TBaseElementStyle* s = cur ? StyleAt(cur) : nullptr) {
    const TMeasure m = s->FontSize();
    if (m.MUnit() == AUnit && SameValueF(m.Value(), Value) && SelectionFontSizeUniform(*ed->Doc()))
      return;
  }
  // Rebuilt from scratch, so nothing of the old size, such as its unit, carries over.
  fFontSize = TMeasure();
  if (AUnit == TMeasureUnit::muPX) {
    fFontSize.SetPx(Value);
  } else {
    fFontSize.SetValue(Value);
    fFontSize.FMUnit = AUnit;
  }
  const String T = fFontSize.AsString();
  // Written out instead of going through Update, because the caret-moved notification below is due
  // whether or not anything changed. Update raises it only when there was nothing to change.
  if (StartUpdate(true)) {
    try {
      ed->SetSelectionCSS(u"font-size:" + T + u";");
    } catch (...) {
      EndUpdate();
      throw;
    }
    EndUpdate();
  }
  if (ed) ed->DoCaretMoved();
}

// ---------------------------------------------------------------------------------
// Own styles below the current element

void THtEditorTextStyle::ClearCSS(StringView PropName) {
  THtmlEditor* ed = fEditor;
  TElement* cur = ed ? ed->Current() : nullptr;
  if (!cur) return;
  // Only descendants are cleared; the current element keeps its own value. The undo state is
  // recorded even if no descendant has a style of its own.
  ed->DocChanged(cur, THtEditorOperation::eopOther, true);
  for (TElement* e = cur->NextElement(); e && e->HasAsParent(cur); e = e->NextElement())
    if (e->SelfStyleSheet()) e->ClearCSS(PropName, true);
}

// ---------------------------------------------------------------------------------
// The format painter's capture

void THtmlEditor::GetFormatFromSelection() {
  THtDocument* d = Doc();
  if (!d || d->Selection.Empty()) return;
  TElement* E = d->Selection.StartElement();
  // Text has no declarations to collect, so the walk starts at the element holding it.
  if (E && E->IsText()) E = E->Parent();
  if (!E) return;
  TCSSStyleSet S;
  // Goes from the innermost element outwards. A property already in S is not replaced, so the
  // nearest element decides.
  for (TElement* x = E; x; x = x->Parent()) {
    const TBaseElementStyle* st = x->BaseStyle();
    // The first element is read whatever its display, even a paragraph. Above it the walk ends at
    // the first block-like or unstyled element, so that the formatting of outer containers is not
    // copied.
    if (x != E && (!st || EndsFormatWalk(st->Display()))) break;
    if (!st) continue;
    // Read from the back: as the first value found is kept, the later of two entries with the same
    // name wins.
    for (auto it = st->FProps.rbegin(); it != st->FProps.rend(); ++it) {
      const TCSSValue* v = *it;
      if (!v || !IsFormatPainterProperty(v->Name) || !S.GetValue(v->Name).empty()) continue;
      String text = v->AsString();  // "name:value;"
      const size_t c = text.find(u':');
      if (c == String::npos) continue;
      // From "color:red;" this leaves "red;", and the loop below removes the semicolon.
      String value = text.substr(c + 1);
      while (!value.empty() && value.back() == u';') value.pop_back();
      S.SetValue(v->Name, Trim(value));
    }
  }
  // What no element on the way declared is filled in from the style in effect, so the copy also
  // carries inherited colour, size and font.
  if (TBaseElementStyle* st = E->BaseStyle()) {
    if (S.GetValue(u"color").empty()) S.SetValue(u"color", HTMLColortoStr(st->TextColor()));
    if (S.GetValue(u"font-size").empty())
      S.SetValue(u"font-size", TwoDecimals(st->FontSize().ToPixels()) + u"px");
    if (S.GetValue(u"font-family").empty())
      S.SetValue(u"font-family", u"'" + st->FontFamily() + u"'");
  }
  if (S.GetValue(u"background-color").empty() && S.GetValue(u"background").empty())
    S.SetValue(u"background", u"none");
  // Plain values are written out on purpose: painted onto bold or italic text, the format has to
  // switch those off, which a missing property would not do.
  if (S.GetValue(u"font-weight").empty()) S.SetValue(u"font-weight", u"normal");
  if (S.GetValue(u"font-style").empty()) S.SetValue(u"font-style", u"normal");
  if (S.GetValue(u"text-decoration").empty() && S.GetValue(u"text-decoration-line").empty())
    S.SetValue(u"text-decoration", u"none");
  if (S.GetValue(u"vertical-align").empty()) S.SetValue(u"vertical-align", u"inherit");
  // Kept as CSS text, not as pointers into the document, so later edits of the source do not
  // affect it.
  FFormatPainter = S.AsString();
}

void THtmlEditor::ApplyFormatPainter() {
  THtDocument* d = Doc();
  if (FFormatPainter.empty() || !d || d->Selection.Empty() || !CanEdit()) return;
  // The format serves once: it is taken out and cleared, and a second call returns at the check
  // above. The explicit clear is needed because a string that was moved from has no guaranteed
  // content.
  const String css = std::move(FFormatPainter);
  FFormatPainter.clear();
  // The undo state is recorded for the element spanning the selection before any style is written.
  DocChanged(d->Selection.TopElement(), THtEditorOperation::eopOther, true);
  SetSelectionCSS(css);
  Refresh(true);
}

}  // namespace ht
