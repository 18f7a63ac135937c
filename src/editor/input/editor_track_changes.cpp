// Track changes: the change report a host lists the marks with, and the
// acceptance of every change. Marks are written by typing, deletion and paste
// (TrackInsertion, TrackDeletion); here they are only read and resolved.
#include "core/html/html_encode.h"
#include "editor/model/editor_nodes.h"
#include "editor/state/html_editor.h"
#include "layout/document/document.h"
#include "layout/document/element.h"

namespace ht {

namespace {

// The report shows at most this many UTF-16 units of a mark's text.
constexpr size_t kReportContentLength = 200;

// The first Max UTF-16 units of S, one fewer where the cut would split a
// surrogate pair.
StringView CutText(StringView S, size_t Max) {
  if (S.size() <= Max) return S;
  size_t n = Max;
  if (n > 0 && IsHighSurrogate(S[n - 1])) --n;
  return S.substr(0, n);
}

// A title in the format typing writes, "<b>" + the encoded author + "</b> "
// + the time: markup the report may show as it is. A title of any other form
// (hand-written, or from a pasted document) could carry markup of its own.
bool IsMarkTitle(StringView T) {
  constexpr StringView open = u"<b>", close = u"</b> ";
  if (!T.starts_with(open)) return false;
  const size_t end = T.find(close, open.size());
  if (end == StringView::npos) return false;
  const StringView author = T.substr(open.size(), end - open.size());
  const StringView rest = T.substr(end + close.size());
  return author.find_first_of(u"<>") == StringView::npos && rest.find(u'<') == StringView::npos;
}

bool IsMark(TElement* E, StringView Class) { return !E->Tag().empty() && E->HasClass(Class); }

}  // namespace

String THtmlEditor::ChangesReport() {
  String out = u"<body>";
  if (THtDocument* d = Doc())
    for (TElement* e = d; e; e = e->NextElement()) {
      const bool added = IsMark(e, u"_added");
      if (!added && !IsMark(e, u"_deleted")) continue;
      const String title = e->GetAttribute(u"title");
      const String text = e->GetInnerText();
      out += added ? u"<a href=\"#\" class=\"added\" pos=\"" : u"<a href=\"#\" class=\"deleted\" pos=\"";
      out += IntToStr(e->AbsoluteLinePosition());
      out += u"\"><span class=\"author\">";
      out += IsMarkTitle(title) ? title : HTMLEncode(title);
      out += added ? u"</span><br><i class=\"fa fa-pencil-square-o\"></i> <span class=\"content\">"
                   : u"</span><br><i class=\"fa fa-scissors\"></i> <span class=\"content\">";
      out += HTMLEncode(CutText(text, kReportContentLength));
      out += u"</span></a>";
    }
  return out + u"</body>";
}

void THtmlEditor::ApplyAllChanges() {
  THtDocument* d = Doc();
  TElement* body = d ? d->Body() : nullptr;
  if (!body || !CanEdit()) return;
  bool marked = false;
  for (TElement* e = body->NextElement(); e && !marked; e = e->NextElement())
    marked = IsMark(e, u"_added") || IsMark(e, u"_deleted");
  if (marked) {
    // Accepting is one step the user can take back.
    DocChanged(body, THtEditorOperation::eopOther, true);
    const TElement* const stop = LastOf(body)->NextElement();
    for (TElement* e = body->NextElement(); e && e != stop;) {
      if (IsMark(e, u"_added")) e->RemoveClass(u"_added");
      if (!IsMark(e, u"_deleted")) {
        e = e->NextElement();
        continue;
      }
      TElement* next = LastOf(e)->NextElement();
      DetachCaretFrom(e);
      e->Parent()->DeleteChild(e);
      e = next;
    }
  }
  Refresh(true);
}

}  // namespace ht
