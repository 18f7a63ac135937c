// Elements inserted at the caret: pictures (embedded from bytes or linked by
// address), footnotes, and any prepared element put at an element and a
// character position (also the end of dragging an element to a new place).
#include "controls/toolbars/dialog_service.h"
#include "core/encoding/base64.h"
#include "core/html/html_encode.h"
#include "core/xml_json/language.h"
#include "css/element_style.h"
#include "editor/model/editor_nodes.h"
#include "editor/state/html_editor.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/text_element.h"
#include "layout/replaced/image_element.h"

namespace ht {

namespace {

// Rows, row groups and tables hold only their own parts: inline content put
// there would stand outside every cell.
bool TableStructureRefuses(const TElement* Parent, StringView Tag) {
  // Cells are not in this list, so td and th take ordinary inline content; a parent outside the
  // list refuses nothing here.
  if (!TagIn(Parent, {u"table", u"thead", u"tbody", u"tfoot", u"tr"})) return false;
  return !(Tag == u"tr" || Tag == u"td" || Tag == u"th" || Tag == u"thead" || Tag == u"tbody" ||
           Tag == u"tfoot" || Tag == u"caption" || Tag == u"colgroup" || Tag == u"col");
}

}  // namespace

// The format is used as given, without looking at the bytes: "png" gives data:image/png;base64 and
// an empty format gives the subtype bitmap.
String THtmlEditor::ImageDataUrl(const TBytes& ImageData, StringView AFormat) {
  return u"data:image/" + (AFormat.empty() ? String(u"bitmap") : String(AFormat)) + u";base64," +
         BytesToBase64(ImageData);
}

// On true the tree owns Element. On false nothing has been changed or recorded, as the refusals
// come before the snapshot, and an element without a parent still belongs to the caller.
bool THtmlEditor::InsertElementTo(TElement* Element, TElement* InsertTo, int32_t CharPos,
                                  bool& MoveCaret) {
  MoveCaret = false;
  if (!Element || !InsertTo || !InsertTo->Parent()) return false;
  TElement* parent = InsertTo->Parent();
  // An element with an empty tag, such as a text run, skips both tests.
  if (!Element->Tag().empty() &&
      (!AllowsTag(parent, Element->Tag()) || TableStructureRefuses(parent, Element->Tag())))
    return false;
  // Moving changes two places, so the snapshot has to hold the old and the new one; a new element
  // changes only parent.
  if (Element->Parent())
    DocChanged(Covering(Element, InsertTo), THtEditorOperation::eopOther, true);
  else
    DocChanged(parent, THtEditorOperation::eopOther, true);
  // A moved element leaves its place first (the caret with it).
  std::unique_ptr<TElement> owned;
  // The caret is detached while Element is still in the tree, because its new place is found from
  // Element's neighbouring lines. Until it is inserted again, owned keeps the extracted element
  // alive.
  if (TElement* old = Element->Parent()) {
    DetachCaretFrom(Element);
    owned = old->Extract(Element);
  }
  auto* run = IsTextRun(InsertTo) ? static_cast<TTextElement*>(InsertTo) : nullptr;
  // Positions count from 1, so anything below 2 is in front of the first character and the run
  // need not be cut.
  if (run && CharPos < 2) {
    parent->InsertBefore(InsertTo, owned ? owned.release() : Element);
  } else if (run && CharPos <= run->LastChar()) {
    // CharPos counts in the laid-out text (text-transform may make it longer
    // than the content); the cut is made in the content.
    const String s(run->Content());
    // Turns the 1-based position into a 0-based offset held within the content. For "abcd" with
    // ContentPos giving 3, at is 2: the run keeps "ab", a new run after it gets "cd", and the
    // element lands between them.
    const size_t at = std::min(s.size(), size_t(std::max(1, run->ContentPos(CharPos))) - 1);
    AddTextElement(nullptr, run, StringView(s).substr(at));
    run->SetAndPrepareContent(StringView(s).substr(0, at));
    parent->InsertAfter(run, owned ? owned.release() : Element);
    MoveCaret = true;
  } else {
    // Reached past the end of a text run, and for a non-text InsertTo whatever CharPos is.
    parent->InsertAfter(InsertTo, owned ? owned.release() : Element);
    MoveCaret = true;
  }
  if (THtDocument* d = Doc()) {
    // Layout is only marked as due here; the callers in this file lay the document out themselves.
    d->NeedRecalc = true;
    d->Changed = true;
  }
  return true;
}

// Bytes win over Url: with ImageData present the picture is embedded and Url is not used.
TImageElement* THtmlEditor::AddImageAtCursor(const TBytes& ImageData, StringView Url,
                                             StringView AFormat, StringView AStyle) {
  THtDocument* d = Doc();
  if (!d || !CanEdit()) return nullptr;
  if (!fCurrent) CaretEnd();
  if (!fCurrent || !IsEditable(fCurrent)) return nullptr;
  std::unique_ptr<TElement> made = d->CreateElement(u"img");
  auto* img = dynamic_cast<TImageElement*>(made.get());
  if (!img) return nullptr;
  img->SetUrl(ImageData.empty() ? String(Url) : ImageDataUrl(ImageData, AFormat));
  if (!AStyle.empty()) img->SetAttribute(u"style", AStyle);
  bool moveCaret = false;
  if (!InsertElementTo(img, fCurrent, Caret.CurrentChar, moveCaret)) return nullptr;
  // Until this release made frees the picture, so a refused insertion leaks nothing; afterwards
  // the tree owns it.
  made.release();
  RelayoutDocument();
  SetModified(true);
  Notify(AfterChange);
  // Position 2 is behind the picture. When the picture went in front of the run, the caret keeps
  // its place in the run, which already follows the picture.
  if (moveCaret) {
    SetCurrent(img);
    Caret.CurrentChar = 2;
  }
  UpdateCaret();
  return img;
}

TImageElement* THtmlEditor::AddImageAtCursor(StringView Url, int32_t AWidth, int32_t AHeight,
                                             StringView Align) {
  THtDocument* d = Doc();
  if (!d || !CanEdit()) return nullptr;
  if (!fCurrent) CaretEnd();
  TElement* cur = fCurrent;
  // The schema is asked before the picture is made, since the insertions below go straight to the
  // parent and ask nothing.
  if (!cur || !cur->Parent() || !IsEditable(cur) || !AllowsTag(cur->Parent(), u"img") ||
      TableStructureRefuses(cur->Parent(), u"img"))
    return nullptr;
  std::unique_ptr<TElement> made = d->CreateElement(u"img");
  auto* img = dynamic_cast<TImageElement*>(made.get());
  if (!img) return nullptr;
  img->SetUrl(Url);
  if (!Align.empty()) img->SetAttribute(u"align", Align);
  // A size of zero or less sets no attribute, which leaves that dimension to the picture or its
  // style.
  if (AWidth > 0) img->SetAttribute(u"width", IntToStr(AWidth));
  if (AHeight > 0) img->SetAttribute(u"height", IntToStr(AHeight));
  img->SetAttribute(u"src", Url);
  TElement* parent = cur->Parent();
  const int32_t cc = Caret.CurrentChar;
  if (auto* run = IsTextRun(cur) ? static_cast<TTextElement*>(cur) : nullptr) {
    // A caret at or before the first laid-out character counts as the start: with FirstChar() 3,
    // position 3 still puts the picture before the whole run.
    if (cc < 2 || cc <= std::max(1, run->FirstChar())) {
      parent->InsertBefore(run, made.release());
    } else if (cc > run->LastChar()) {
      parent->InsertAfter(run, made.release());
    } else {
      TElement *left = nullptr, *right = nullptr;
      SplitTextAt(run, cc, left, right);
      // The split may leave only one half, so the picture is placed beside whichever exists.
      if (left)
        parent->InsertAfter(left, made.release());
      else
        parent->InsertBefore(right, made.release());
    }
  } else if (cc <= 1 && !cur->IsText()) {
    parent->InsertBefore(cur, made.release());
  } else {
    parent->InsertAfter(cur, made.release());
  }
  RelayoutDocument();
  viewport()->update();
  // An unaligned picture stands in the text, so the caret steps past it; with an Align value the
  // caret stays where it was.
  if (Align.empty()) {
    CarettoElement(img, 1, true, false);
    CaretNext();
  } else {
    UpdateCaret();
  }
  SetModified(true);
  return img;
}

TElement* THtmlEditor::InsertFootnote(StringView Footnote) {
  THtDocument* d = Doc();
  if (!d || !CanEdit()) return nullptr;
  if (!fCurrent) CaretEnd();
  if (!fCurrent || !IsEditable(fCurrent)) return nullptr;
  std::unique_ptr<TElement> span = d->CreateElement(u"span");
  span->SetAttribute(u"style", u"float:footnote");
  TElement* at = fCurrent;
  int32_t pos = Caret.CurrentChar;
  // A selection is not replaced: the footnote goes to its end. The position matters only for a
  // text run, as InsertElementTo puts the span after any other element.
  if (!d->Selection.Empty()) {
    at = d->Selection.RealEndElement();
    pos = d->Selection.RealEndPos() + (at && !at->IsText() ? 1 : 0);
  }
  if (!at || !at->Parent()) return nullptr;
  // A refused footnote changes nothing and records nothing: the schema is asked
  // before the snapshot that InsertElementTo takes.
  if (!AllowsTag(at->Parent(), u"span") || TableStructureRefuses(at->Parent(), u"span"))
    return nullptr;
  bool moveCaret = false;
  if (!InsertElementTo(span.get(), at, pos, moveCaret)) return nullptr;
  TElement* s = span.release();
  // Encoding keeps the footnote literal: a typed "<" shows as that character and opens no tag.
  s->AddHTML(HTMLEncode(Footnote));
  Refresh(true);
  SetModified(true);
  return s;
}

// The float style decides, not the tag, and only P and its direct parent are looked at; a run
// nested deeper inside a footnote gives null.
TElement* THtmlEditor::FootnoteAt(TElement* P) {
  const auto isFootnote = [](const TElement* E) {
    const TBaseElementStyle* st = E ? E->BaseStyle() : nullptr;
    return st && st->Float() == TFloat::fFootNote;
  };
  if (isFootnote(P)) return P;
  if (P && isFootnote(P->Parent())) return P->Parent();
  return nullptr;
}

bool THtmlEditor::EditFootnote(TElement* Footnote) {
  if (!Footnote || !CanEdit()) return false;
  String text = Footnote->GetInnerText();
  // The query comes before the snapshot, so cancelling leaves no undo state.
  if (!DialogService().InputQuery(TranslateText(u"Edit footnote"),
                                   TranslateText(u"Footnote text:"), text))
    return false;
  DocChanged(Footnote, THtEditorOperation::eopOther, true);
  // The new text replaces all the content, so inline formatting inside the footnote does not
  // survive an edit.
  Footnote->SetInnerHTML(HTMLEncode(text));
  Refresh(true);
  SetModified(true);
  return true;
}

}  // namespace ht
