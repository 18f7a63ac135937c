// The running page header and footer: the elements positioned
// "running(heading)" and "running(footer)" that paged output repeats on every
// page, read and written as their inner HTML.
#include "css/element_style.h"
#include "editor/state/html_editor.h"
#include "layout/document/document.h"
#include "layout/document/element.h"

namespace ht {

namespace {

struct TRunningForm {
  const char16_t* Name;
  const char16_t* Class;
  const char16_t* Style;
};
const TRunningForm kHeader{u"heading", u"header", u"position: running(heading)"};
const TRunningForm kFooter{u"footer", u"footer", u"position: running(footer)"};

// The first element (not a text run) whose computed position runs under Name;
// one made running by a style sheet counts as well.
TElement* FindRunning(THtDocument* D, StringView Name) {
  for (TElement* e = D; e; e = e->NextElement()) {
    if (e->IsText()) continue;
    const TBaseElementStyle* s = e->BaseStyle();
    if (s && s->Position() == TElementPosition::epRunning && s->RunningBlock() == Name) return e;
  }
  return nullptr;
}

}  // namespace

static String GetRunning(THtmlEditor& Ed, const TRunningForm& F) {
  THtDocument* d = Ed.Doc();
  TElement* e = d ? FindRunning(d, F.Name) : nullptr;
  return e ? e->GetInnerHTML() : String();
}

static void SetRunning(THtmlEditor& Ed, const TRunningForm& F, StringView Value) {
  THtDocument* d = Ed.Doc();
  if (!d || !d->Body()) return;
  // One undo step for the body: the element may be new, and a snapshot of it
  // alone, found again by its place, would be put back over another element.
  Ed.DocChanged(d->Body(), THtEditorOperation::eopOther, true);
  TElement* e = FindRunning(d, F.Name);
  if (!e) {
    std::unique_ptr<TElement> div = d->CreateElement(u"div");
    div->SetTag(u"div");
    e = d->Body()->InsertAfter(nullptr, div.release());
    e->SetAttribute(u"class", F.Class);
    e->SetAttribute(u"style", F.Style);
  }
  e->SetInnerHTML(String(Value));
  Ed.Refresh(false);
}

String THtmlEditor::GetPageHeader() {
  return GetRunning(*this, kHeader);
}
void THtmlEditor::SetPageHeader(StringView Value) {
  SetRunning(*this, kHeader, Value);
}
String THtmlEditor::GetPageFooter() {
  return GetRunning(*this, kFooter);
}
void THtmlEditor::SetPageFooter(StringView Value) {
  SetRunning(*this, kFooter, Value);
}

}  // namespace ht
