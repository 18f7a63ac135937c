// Drops on the editor (files, HTML and text from other programs) and the end
// of dragging or sizing an element of the document itself.
//
// Dropped data from outside is never parsed raw: HTML goes through the paste
// cleaning (made inert), text is encoded and broken into lines as a pasted
// text is, and a local picture is linked by a "file://" address whose path is
// encoded by HtEncodeUrl.
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <cmath>

#include "core/base/exception.h"
#include "core/base/str_utils.h"
#include "core/encoding/url.h"
#include "core/html/html_encode.h"
#include "core/io/files.h"
#include "css/element_style.h"
#include "editor/model/editor_nodes.h"
#include "editor/state/html_editor.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/text_element.h"
#include "layout/replaced/image_element.h"

namespace ht {

namespace {

bool IsPictureFile(StringView Name) {
  const String n = AsciiLower(Name);
  for (StringView ext : {u".jpg", u".jpeg", u".bmp", u".png", u".gif", u".wmf"})
    if (n.size() > ext.size() && StringView(n).substr(n.size() - ext.size()) == ext) return true;
  return false;
}

// A declaration named Name in the style attribute text.
bool DeclaresCSS(StringView Style, StringView Name) {
  size_t at = 0;
  while (at < Style.size()) {
    size_t end = Style.find(u';', at);
    if (end == StringView::npos) end = Style.size();
    const StringView decl = Style.substr(at, end - at);
    const size_t colon = decl.find(u':');
    if (colon != StringView::npos && AsciiLower(Trim(decl.substr(0, colon))) == Name) return true;
    at = end + 1;
  }
  return false;
}

}  // namespace

String THtmlEditor::FileUrl(StringView Path) {
  // Each segment of the path by HtEncodeUrl, the separators kept, a space as
  // "%20" (a "+" would stay a plus to other readers of the address).
  String url = u"file://";
  size_t at = 0;
  for (;;) {
    const size_t slash = Path.find(u'/', at);
    const String seg = HtEncodeUrl(Path.substr(at, slash == StringView::npos ? StringView::npos
                                                                             : slash - at));
    for (Char c : seg)
      if (c == u'+')
        url += u"%20";
      else
        url += c;
    if (slash == StringView::npos) break;
    url += u'/';
    at = slash + 1;
  }
  return url;
}

void THtmlEditor::DragDrop(const QMimeData& Data, QPointF Point) {
  if (!Doc()) return;
  if (OnDragDrop) {
    OnDragDrop(this, Data, Point);
    return;
  }
  if (!CanEdit()) return;
  std::vector<String> files;
  for (const QUrl& u : Data.urls())
    if (u.isLocalFile()) files.push_back(u.toLocalFile().toStdU16String());
  if (!files.empty()) {
    DropFiles(files, TPoint{int32_t(std::lround(Point.x())), int32_t(std::lround(Point.y()))});
    return;
  }
  String html;
  if (Data.hasHtml()) {
    html = Data.html().toStdU16String();
    PrepareClipboardHTML(html);
  } else if (Data.hasText()) {
    html = HTMLEncode(Data.text().toStdU16String());
    PlainTextToHTML(html, Options());
  } else {
    return;
  }
  if (html.empty()) return;
  TDropStep step(*this);
  SetCarettoPoint(float(Point.x()), float(Point.y()));
  AddHTMLAtCursor(html);
  step.Done(true);
}

// One undo step for a whole drop: placing the caret by the point may already
// change the document (a click below a final table adds a line), so the body
// is recorded first and the steps inside record nothing.
THtmlEditor::TDropStep::TDropStep(THtmlEditor& Editor, TElement* Scope) : Ed(Editor) {
  const int32_t before = Ed.History->Count();
  THtDocument* d = Ed.Doc();
  Ed.DocChanged(Scope ? Scope : d ? d->Body() : nullptr, THtEditorOperation::eopOther, true);
  Recorded = Ed.History->Count() > before;
  OldDisable = Ed.fDisableHistory;
  Ed.fDisableHistory = true;
}

void THtmlEditor::TDropStep::Done(bool Changed) {
  if (Finished) return;
  Finished = true;
  Ed.fDisableHistory = OldDisable;
  if (Recorded && !Changed && Ed.History->Count() > 0) Ed.History->DeleteLastState();
}

THtmlEditor::TDropStep::~TDropStep() { Done(true); }

void THtmlEditor::DropFiles(const std::vector<String>& Files, TPoint Point) {
  if (!Doc() || !CanEdit()) return;
  TDropStep step(*this);
  bool inserted = false;
  const auto finish = [&] { step.Done(inserted); };
  SetCarettoPoint(float(Point.X), float(Point.Y));
  if (!fCurrent) CaretEnd();
  if (!fCurrent) {
    finish();
    return;
  }
  const int32_t w = width();
  const String align = Point.X < w / 5.0 ? u"left" : Point.X > 0.8 * w ? u"right" : u"";
  try {
    for (const String& name : Files) {
      if (!IsPictureFile(name)) continue;
      TImageElement* img = nullptr;
      if (!HasOption(THtEditorOption::eoEmbedDroppedImages)) {
        img = AddImageAtCursor(FileUrl(name), 0, 0, align);
      } else {
        const std::string raw = LoadFileToRaw(name);
        TBytes bytes(raw.begin(), raw.end());
        if (OnPrepareClipboardImage) OnPrepareClipboardImage(this, bytes);
        bool handled = false;
        if (OnPrepareClipboardImageEx) OnPrepareClipboardImageEx(this, bytes, handled);
        if (handled) break;
        img = AddImageAtCursor(bytes, u"", u"", u"");
      }
      if (!img) continue;
      inserted = true;
      // The next picture follows this one.
      CarettoElement(img, 2, true, false);
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

void THtmlEditor::ElementDragEnded(TElement* E, TPointF Point) {
  THtDocument* d = Doc();
  if (!d || !E || !CanEdit()) return;
  const TBaseElementStyle* st = E->BaseStyle();
  if (!st) return;
  const float W = d->CalcWidth();
  String floatCSS;
  if ((st->Float() == TFloat::fLeft && Point.X > 0.7f * W) || Point.X > W - 20)
    floatCSS = u"float: right";
  else if ((st->Float() == TFloat::fRight && Point.X < W / 3) || Point.X < 20)
    floatCSS = u"float: left";
  TElement* to = nullptr;
  int32_t cp = 0;
  const bool positioned = st->Position() == TElementPosition::epRelative ||
                          st->Position() == TElementPosition::epAbsolute;
  if (!positioned) {
    d->GetNearestElement(int32_t(std::lround(Point.X)), int32_t(std::lround(Point.Y)), to, cp);
    if (to && (to == E || to == d->Body() || to->HasAsParent(E))) to = nullptr;
  }
  bool moved = false;
  if (to) {
    bool moveCaret = false;
    moved = InsertElementTo(E, to, cp, moveCaret);
  }
  if (!floatCSS.empty()) {
    if (!moved) DocChanged(E->Parent(), THtEditorOperation::eopOther, true);
    E->AddCSS(floatCSS, true, 0);
  }
  if (moved || !floatCSS.empty()) {
    RelayoutDocument();
    viewport()->update();
    SetModified(true);
  }
}

void THtmlEditor::ElementResizeEnded(TElement* E) {
  if (!E || !TagIn(E, {u"img", u"svg"})) return;
  // The CSS size the resize wrote wins over the attributes.
  const String style = E->GetAttribute(u"style");
  if (DeclaresCSS(style, u"width")) DropAttribute(E, u"width");
  if (DeclaresCSS(style, u"height")) DropAttribute(E, u"height");
}

void THtmlEditor::dragEnterEvent(QDragEnterEvent* Event) {
  if (!Doc() || !CanEdit()) return;
  Event->setDropAction(Qt::MoveAction);
  Event->accept();
}

void THtmlEditor::dragMoveEvent(QDragMoveEvent* Event) {
  if (!Doc() || !CanEdit()) return;
  Event->setDropAction(Qt::MoveAction);
  FillEmptyCellAt(Event->position());
  Event->accept();
}

void THtmlEditor::dropEvent(QDropEvent* Event) {
  if (!Event->mimeData()) return;
  try {
    DragDrop(*Event->mimeData(), Event->position());
  } catch (const Exception& e) {
    // A file that cannot be read ends the drop; what came before it stays.
    LastDropError = e.Message();
  }
  Event->acceptProposedAction();
}

}  // namespace ht
