// Copy, cut and save; the conversion of pasted plain text; the edit schema.
#include "core/base/str_utils.h"
#include "core/system/clipboard.h"
#include "css/element_style.h"
#include "editor/model/editor_schema.h"
#include "editor/state/html_editor.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/replaced/image_element.h"

namespace ht {

namespace {

using D = TDisplayStyle;

// An element copied whole when the caret stands on it with nothing selected.
bool CopiedWhole(TElement* E) {
  if (E->IsReplacedElement()) return true;
  if (E->IsText()) return false;
  const TBaseElementStyle* s = E->BaseStyle();
  if (!s) return false;
  const D d = s->Display();
  return d == D::dsBlock || d == D::dsTable || d == D::dsTableRow || d == D::dsTableRowGroup ||
         d == D::dsListItem || d == D::dsFlex;
}

void ReplaceAll(String& S, StringView From, StringView To) {
  for (size_t at = S.find(From); at != String::npos; at = S.find(From, at + To.size()))
    S.replace(at, From.size(), To);
}

bool IsBlankLine(StringView S) {
  for (Char c : S)
    if (c != u' ' && c != u'\t' && c != 0xA0) return false;
  return true;
}

}  // namespace

void THtmlEditor::CopySelectiontoClipboard() {
  THtDocument* d = Doc();
  // Without a clipboard the command is refused.
  if (!d || !THtClipboard::Backend()) return;
  if (!d->Selection.Empty()) {
    THtPanel::CopySelectiontoClipboard();
    return;
  }
  TElement* e = fCurrent;
  if (!e) return;
  if (auto* img = dynamic_cast<TImageElement*>(e)) {
    // The picture alone: what the clipboard held before goes.
    if (auto b = THtClipboard::Backend()) b->SetFormats({}, true);
    if (img->HI) THtClipboard::SetImage(*img->HI);
    return;
  }
  if (CopiedWhole(e)) THtClipboard::SetHTML(e->GetOuterHTML(), e->GetInnerText(), Location());
}

void THtmlEditor::CutSelectiontoClipboard() {
  // Nothing goes that could not be put on a clipboard.
  if (!THtClipboard::Backend()) return;
  CopySelectiontoClipboard();
  if (!GetReadOnly()) DeleteSelection(true, true, true);
}

void THtmlEditor::SavetoFile(StringView FileName) {
  if (THtDocument* d = Doc()) d->SavetoFile(FileName, Encoding);
  SetCurrentFile(FileName);
  SetModified(false);
  Notify(AfterSave);
}

void THtmlEditor::PlainTextToHTML(String& Text, THtEditorOptions Options) {
  static constexpr StringView kCrLf = u"\r\n";
  // Every line end breaks the line: Unix (LF) and old Mac (CR) text as Windows
  // text (CR LF) does.
  String lines;
  lines.reserve(Text.size() + Text.size() / 16);
  for (size_t i = 0; i < Text.size(); ++i) {
    const Char c = Text[i];
    if (c == u'\r') {
      lines += kCrLf;
      if (i + 1 < Text.size() && Text[i + 1] == u'\n') ++i;
    } else if (c == u'\n') {
      lines += kCrLf;
    } else {
      lines += c;
    }
  }
  Text = std::move(lines);
  if (StrEndsWith(Text, kCrLf)) Text.resize(Text.size() - 2);
  const bool asPara = Options.contains(THtEditorOption::eoPasteTextAsPara);
  const bool blockAsPara = Options.contains(THtEditorOption::eoPasteTextBlockAsPara);
  if (!asPara && !blockAsPara) {
    ReplaceAll(Text, kCrLf, u"<br/>");
  } else {
    if (blockAsPara) {
      // A run of blank lines, each ended by CR LF, becomes one paragraph break.
      for (size_t at = Text.find(kCrLf); at != String::npos;) {
        size_t last = String::npos;  // the CR LF ending the run's last blank line
        for (size_t line = at + 2;;) {
          const size_t end = Text.find(kCrLf, line);
          if (end == String::npos || !IsBlankLine(StringView(Text).substr(line, end - line)))
            break;
          last = end;
          line = end + 2;
        }
        if (last == String::npos) {
          at = Text.find(kCrLf, at + 2);
          continue;
        }
        Text.replace(at, last + 2 - at, u"</p><p>");
        at = Text.find(kCrLf, at + 7);
      }
    }
    ReplaceAll(Text, kCrLf, asPara ? StringView(u"</p><p>") : StringView(u"<br/>"));
    if (Text.find(u"<p>") != String::npos) Text = u"<p>" + Text + u"</p>";
  }
  ReplaceAll(Text, u"  ", u"\u00A0 ");
}

void THtmlEditor::SetEditSchema(StringView XSDSchema) {
  // Built first: a schema that does not parse leaves the one installed.
  auto schema = std::make_unique<THtEditorSchema>(XSDSchema);
  fEditorSchema = std::move(schema);
  SchemaCanAddTag = [s = fEditorSchema.get()](THtNode* Parent, StringView Tag) {
    return s->CanAddTag(Parent, Tag);
  };
}

}  // namespace ht
