/*
 * Builds toolbar buttons and their drop-down lists as HTML strings and turns clicks and hovers on
 * them into edits around the caret. A button and its list talk through attributes: the list's
 * Render writes each choice as columns, line, textcase or src, and the button's submenu handlers
 * read it back from the element they are given. The column and text case buttons change the
 * document on hover and use the inherited saved state to take a preview back. Emoji pictures are
 * resources that have to be registered before their addresses resolve, so RegisterEditorResources
 * runs ahead of the list's markup.
 */
#include "editor/items/edit_items_text.h"

#include "controls/toolbars/dialog_service.h"
#include "core/base/str_utils.h"
#include "core/html/html_encode.h"
#include "core/xml_json/language.h"
#include "css/element_style.h"
#include "editor/items/edit_items_util.h"
#include "editor/state/html_editor.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/replaced/image_element.h"

namespace ht {

namespace {

// Both ends are inclusive: 63017 - 62976 + 1 = 42 pictures.
constexpr int32_t kFirstSmile = 62976, kLastSmile = 63017;

// Null goes in and out, so callers test the result once instead of testing the current element as
// well.
TElement* BlockAround(TElement* E) {
  return E ? static_cast<TElement*>(E->NearestBlockParent()) : nullptr;
}

bool CellsSelected(const THtEditorRef& E) {
  if (!E.Is<THtmlEditor>()) return false;
  THtDocument* d = E.As<THtmlEditor>()->Doc();
  return d && d->Selection.CellMode;
}

// The column count and the rule width (whole pixels, 0 without a rule) of the
// block around the caret; both 0 without a current element.
void ColumnsAt(THtmlEditor* Ed, int32_t& Count, int32_t& Rule) {
  Count = 0;
  Rule = 0;
  TElement* b = Ed ? BlockAround(Ed->Current()) : nullptr;
  const TBaseElementStyle* s = b ? b->BaseStyle() : nullptr;
  if (!s) return;
  Count = s->ColumnCount();
  const TCSSColumnRule r = s->ColumnRule();
  // The width counts only when the rule has a style, so 0 can stand for "no rule" and match the
  // line="0" choice.
  if (r.Style != TLineStyle::lsNone) Rule = r.Width.ToPixelsRounded();
}

// A 32 x 32 icon: N columns of short strokes.
String ColumnsIcon(int32_t N) {
  String d;
  // The columns share 28 units from x = 2, with a gap of one unit at each side. For N = 2, w is 14
  // and the strokes run from 3 to 15 and from 17 to 29, at y = 6, 11, 16, 21 and 26. N must not be
  // 0.
  const double w = 28.0 / N;
  for (int32_t c = 0; c < N; ++c) {
    const String x1 = IntToStr(int32_t(2 + c * w + 1));
    const String x2 = IntToStr(int32_t(2 + (c + 1) * w - 1));
    for (int32_t y = 6; y <= 26; y += 5) d += u"M" + x1 + u" " + IntToStr(y) + u"H" + x2;
  }
  return u"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" viewBox=\"0 0 32 "
         u"32\"><path stroke=\"windowtext\" d=\"" +
         d + u"\"/></svg>";
}

// A 32 x 32 icon: a vertical gray line, dashed for no rule.
String RuleIcon(int32_t W) {
  // Width 0 is still drawn one unit wide, since the dashes that mean "no rule" need a visible
  // line.
  const String width = IntToStr(W == 0 ? 1 : W);
  return u"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" viewBox=\"0 0 32 "
         u"32\"><path stroke=\"gray\" stroke-width=\"" +
         width + u"\"" + (W == 0 ? String(u" stroke-dasharray=\"2 2\"") : String()) +
         u" d=\"M16 3V29\"/></svg>";
}

// Attr is the name under which PreviewColumns and the list's UpdateState find Value again. Icon is
// inserted as markup, not as text.
String ChoiceDiv(StringView Id, StringView Attr, int32_t Value, bool Active, const String& Icon) {
  return u"<div id=\"" + String(Id) + u"\" " + String(Attr) + u"=\"" + IntToStr(Value) +
         u"\" style=\"border: none\" class=\"eclistbox fade" + (Active ? u" active" : u"") +
         u"\">" + Icon + u"</div>";
}

// Shows the column or rule choice Sender on the block around the caret;
// false when Sender is neither.
bool PreviewColumns(THtmlEditor* Ed, TElement* Sender, bool& Changed) {
  // The attribute that is present picks the property: columns="3" gives "column-count: 3",
  // line="2" gives "column-rule: solid 2px gray" and line="0" gives "column-rule: none".
  String css;
  if (const String v = AttrOf(Sender, u"columns"); !v.empty())
    css = u"column-count: " + v;
  else if (const String l = AttrOf(Sender, u"line"); !l.empty())
    css = l == u"0" ? String(u"column-rule: none") : u"column-rule: solid " + l + u"px gray";
  else
    return false;
  // Changed is only ever set here, never cleared, so it keeps its value over a hover on an element
  // that is no choice.
  Changed = true;
  if (TElement* b = BlockAround(Ed->Current())) {
    b->AddCSS(css, true, 0);
    if (THtDocument* d = Ed->Doc()) d->RecalcStyles();
    Ed->Refresh(true);
  }
  return true;
}

// name="value" pairs: href always, title and target when not empty. The
// values are the user's: encoded for an attribute, so that a quotation mark
// stays in its value instead of ending it.
String LinkAttributes(const String& Url, const String& Title, const String& Target) {
  // The result has no leading space, so the caller puts one after the tag name. Url "x" with no
  // title and target "_blank" gives href="x" target="_blank"; an empty Url still gives an empty
  // href.
  String s = u"href=\"" + HTMLEncodeAttr(Url) + u"\"";
  if (!Title.empty()) s += u" title=\"" + HTMLEncodeAttr(Title) + u"\"";
  if (!Target.empty()) s += u" target=\"" + HTMLEncodeAttr(Target) + u"\"";
  return s;
}

void AfterAction(THtmlEditor* Ed, THtEditContextItem* Item) {
  if (Ed->OnAfterAction) Ed->OnAfterAction(Ed, Item);
}

}  // namespace

// May be called repeatedly: the first table entry serves as the sign that the whole table has been
// added. Does nothing when the "_resource" source is missing or of another class.
void RegisterEditorResources(THtEngineConfig& Config) {
  auto* res = dynamic_cast<THtVirtualImageRes*>(Config.Global().VirtualImageSource(u"_resource"));
  if (!res) return;
  const std::span<const TProgramResource> table = EditorResources();
  // front() below is undefined on an empty span.
  if (table.empty()) return;
  TBytes probe;
  const TProgramResource& first = table.front();
  // The key is name, colon, type, the same form that the emoji list writes after "_resource/".
  if (res->GetImage(String(first.Name) + u":" + String(first.Type), probe, 96)) return;
  for (const TProgramResource& r : table)
    res->AddResource(r.Name, r.Type, TBytes(r.Data.begin(), r.Data.end()));
}

// ---------------------------------------------------------------------------
// Emoji

bool THtEditContextSmiles::IsApplicable(const THtEditorRef& E, bool) {
  if (!E.Is<THtmlEditor>()) return true;
  THtmlEditor* ed = E.As<THtmlEditor>();
  // CellMode is tested on its own, so a cell selection hides the button whatever Empty() says.
  if (THtDocument* d = ed->Doc(); d && (d->Selection.CellMode || !d->Selection.Empty()))
    return false;
  TElement* cur = ed->Current();
  return !cur || !cur->IsReplacedElement();
}

String THtEditContextSmiles::Render() {
  Id = u"smiles";
  return u"<div id=\"smiles\" class=\"ecbutton down fade\" style=\"padding-right: 14px\" "
         u"title=\"" +
         HTMLEncodeAttr(Translate(u"Insert emoji", u"")) +
         u"\"><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" viewBox=\"0 0 "
         u"16 16\"><circle cx=\"8\" cy=\"8\" r=\"6.5\" stroke=\"windowtext\"/><path "
         u"stroke=\"windowtext\" d=\"M5 9.5Q8 12.5 11 9.5M5.5 6h1M9.5 6h1\"/></svg></div>";
}

void THtEditContextSmiles::OnClick(TElement* Sender, THtMouseButton, uint32_t) {
  ShowSubmenu(Sender, THtEditContextSmileList::Class(), 250);
}

void THtEditContextSmiles::OnSubmenuClick(TElement* Sender, THtMouseButton, uint32_t) {
  // The list wraps each picture in a padded div; a click on that padding arrives with another tag
  // and inserts nothing.
  if (!Sender || Sender->Tag() != u"img") return;
  THtmlEditor* ed = Editor();
  THtDocument* d = ed->Doc();
  if (!d) return;
  d->Selection.Clear();
  TBytes bytes;
  // The bytes come first from the picture already loaded in the list, and from the configuration's
  // image sources only when that yields none.
  auto* pic = dynamic_cast<TImageElement*>(Sender);
  if (pic && pic->HI)
    if (const std::string* s = pic->HI->GetStream()) bytes.assign(s->begin(), s->end());
  // Not loaded yet: the bytes behind its address.
  if (bytes.empty()) {
    RegisterEditorResources(ed->Config());
    ed->Config().Global().GetImage(Sender->Document(), AttrOf(Sender, u"src"), bytes);
  }
  if (bytes.empty()) return;
  // The editor is refreshed only when an image was really inserted; the repaint below happens
  // either way, because the selection was cleared.
  if (TImageElement* img = ed->AddImageAtCursor(bytes, u"", u"", u"width: 1em")) {
    img->AddCSS(u"resize: none", true, 0);
    ed->Refresh(true);
  }
  RepaintEditor();
}

String THtEditContextSmileList::Render() {
  // Registration comes before the markup, whose img addresses point at these resources.
  if (THtmlEditor* ed = Editor()) RegisterEditorResources(ed->Config());
  String s =
      u"<style>body {margin: 0; padding: 0; } .eclistbox {width: 30px; height: 30px; position: "
      u"relative; border: none; padding: 5px; margin: 0}</style>";
  // For n = 62976 the address becomes "_resource/X62976:PNG".
  for (int32_t n = kFirstSmile; n <= kLastSmile; ++n)
    s += u"<div class=\"eclistbox fade\"><img width=\"30\" src=\"_resource/X" + IntToStr(n) +
         u":PNG\"/></div>";
  return s;
}

// ---------------------------------------------------------------------------
// Columns

bool THtEditContextColumns::IsApplicable(const THtEditorRef& E, bool AllowCollapse) {
  return THtEditContextHTMLItem::IsApplicable(E, AllowCollapse) && !CellsSelected(E);
}

String THtEditContextColumns::Render() {
  // The list class goes into an inherited field here, whereas the emoji button passes its list to
  // ShowSubmenu itself.
  FSubmenuClass = THtEditContextColumnList::Class();
  FDefaultSubmenuWidth = 300;
  Id = u"columns";
  return u"<div id=\"columns\" class=\"ecbutton down fade\" style=\"min-width: 18px\" title=\"" +
         HTMLEncodeAttr(Translate(u"Columns", u"")) +
         u"\"><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"14\" height=\"14\" viewBox=\"0 0 "
         u"14 14\"><path stroke=\"windowtext\" d=\"M1 2.5h5M1 5.5h5M1 8.5h5M1 11.5h5M8 2.5h5M8 "
         u"5.5h5M8 8.5h5M8 11.5h5\"/></svg></div>";
}

void THtEditContextColumns::OnSubmenuElementEnter(TElement* Sender) {
  // Nothing is restored between two hovers, unlike in the text case button, so a column choice and
  // a rule choice hovered in turn are both put on the block.
  PreviewColumns(Editor(), Sender, FDocumentChanged);
}

void THtEditContextColumns::OnSubmenuClick(TElement* Sender, THtMouseButton, uint32_t) {
  THtmlEditor* ed = Editor();
  if (IsCommitElement(Sender)) {
    // The hovered setting becomes an undo step of its own; previewing goes on
    // from the new state.
    if (FLastState) {
      // The preview is taken back before DocChanged is told of the coming change, so that the step
      // starts from the block without the hovered setting. The saved state is used up by this and
      // dropped.
      RestoreLastState();
      FLastState.reset();
    }
    ed->SetDisableHistory(false);
    // The block is looked up after the restore, not carried over from before it.
    if (TElement* b = BlockAround(ed->Current()))
      ed->DocChanged(b, THtEditorOperation::eopOther, true);
    // History is on just for the DocChanged call; the preview that follows, like later hovers,
    // must not add steps.
    ed->SetDisableHistory(true);
    PreviewColumns(ed, Sender, FDocumentChanged);
    // Saved after the clicked choice is applied again, so a later restore returns to the committed
    // setting and not to the one before it.
    SaveState();
  }
  // Runs for clicks that commit nothing too, and brings the active marks in line with the block.
  if (FSubmenu) FSubmenu->UpdateItemsState();
}

String THtEditContextColumnList::Render() {
  int32_t count = 0, rule = 0;
  // A block with 2 columns and a 1 pixel rule gets columns="2" and line="1" active. A count of 0
  // or above 4 marks no column entry, while a rule of 0 marks the "no rule" entry.
  ColumnsAt(Editor(), count, rule);
  String s;
  for (int32_t n = 1; n <= 4; ++n)
    s += ChoiceDiv(u"colitem", u"columns", n, n == count, ColumnsIcon(n));
  s += u"<br/>";
  for (int32_t w = 0; w <= 3; ++w) s += ChoiceDiv(u"lineitem", u"line", w, w == rule, RuleIcon(w));
  return s;
}

// Moves the active class between the existing elements instead of rendering the list again.
void THtEditContextColumnList::UpdateState() {
  THtEditContextHTMLItem::UpdateState();
  THtDocument* d = Document();
  TElement* body = d ? d->Body() : nullptr;
  if (!body) return;
  int32_t count = 0, rule = 0;
  ColumnsAt(Editor(), count, rule);
  bool changed = false;
  // Only direct children of the body are visited, which is where Render puts the choices; the line
  // break between the two rows is passed over by its id.
  for (int32_t i = 0; i < body->Count(); ++i) {
    TElement* e = body->Element(i);
    const String id = AttrOf(e, u"id");
    bool active;
    if (id == u"colitem")
      active = IntOf(AttrOf(e, u"columns")) == count;
    else if (id == u"lineitem")
      active = IntOf(AttrOf(e, u"line")) == rule;
    else
      continue;
    // Elements already in the right state are skipped, so the list repaints only when a mark has
    // moved.
    if (e->HasClass(u"active") == active) continue;
    if (active)
      e->AddClass(u"active");
    else
      e->RemoveClass(u"active");
    changed = true;
  }
  if (changed) Repaint();
}

// ---------------------------------------------------------------------------
// Text case

String THtEditContextTextCase::Render() {
  FSubmenuClass = THtEditContextTextCaseList::Class();
  FDefaultSubmenuWidth = 300;
  Id = u"textcase";
  return u"<div id=\"textcase\" class=\"ecbutton down fade\" style=\"min-width: 18px; "
         u"padding-left: 3px\" title=\"" +
         HTMLEncodeAttr(Translate(u"Text case", u"")) + u"\">Aa</div>";
}

void THtEditContextTextCase::OnSubmenuElementEnter(TElement* Sender) {
  const String v = AttrOf(Sender, u"textcase");
  if (v.empty()) return;
  const int32_t n = IntOf(v);
  // Keeps the cast below within the four actions that the list offers.
  if (n < 0 || n > 3) return;
  // Each preview has to start from the original letters, because a case change loses them: "iPad"
  // shown as "IPAD" can't be turned back by another case action. The flag is set before the change
  // so that the next hover restores first.
  if (FDocumentChanged) RestoreLastState();
  FDocumentChanged = true;
  Editor()->SetSelectionCase(TTextCaseAction(n));
}

String THtEditContextTextCaseList::Render() {
  // The index of a sample is written as textcase and later cast to TTextCaseAction, so the order
  // here must follow that enumeration.
  static const char16_t* const kSamples[] = {u"Aaaa aa aaa.", u"aaaa aa aaa.", u"AAAA AA AAA.",
                                             u"Aaaa Aa Aaa."};
  String s = u"<style>div{max-width: 100px; font-size: 10pt;}</style>";
  for (int32_t i = 0; i < 4; ++i)
    s += u"<div class=\"ecitem fade\" id=\"textcaseitem\" style=\"padding: 5px 0px 5px 10px; "
         u"font-family: 'Courier New'\" textcase=\"" +
         IntToStr(i) + u"\">" + kSamples[i] + u"</div>";
  return s;
}

// ---------------------------------------------------------------------------
// Footnote

String THtEditContextFootnote::Render() {
  Id = u"footnote";
  return u"<div id=\"footnote\" class=\"ecbutton fade\" style=\"min-width: 20px\" title=\"" +
         HTMLEncodeAttr(Translate(u"Insert footnote", u"")) +
         u"\">AB<sup style=\"color: red\">1</sup></div>";
}

void THtEditContextFootnote::OnClick(TElement*, THtMouseButton, uint32_t) {
  String text;
  // A refused dialog leaves the document alone; an accepted but empty text is passed on as it is.
  if (!DialogService().InputQuery(Translate(u"Insert footnote", u""),
                                  Translate(u"Footnote text:", u""), text))
    return;
  Editor()->InsertFootnote(text);
}

// ---------------------------------------------------------------------------
// Link

bool THtEditContextLink::IsApplicable(const THtEditorRef& E, bool) {
  if (!E.Is<THtmlEditor>()) return true;
  THtmlEditor* ed = E.As<THtmlEditor>();
  THtDocument* d = ed->Doc();
  if (!d) return false;
  // Any selection will do; without one, the current element must be a replaced one, such as a
  // picture.
  if (!d->Selection.Empty()) return true;
  TElement* cur = ed->Current();
  return cur && cur->IsReplacedElement();
}

String THtEditContextLink::Render() {
  Id = u"link";
  return u"<div id=\"link\" class=\"ecbutton fade\" title=\"" +
         HTMLEncodeAttr(Translate(u"Add or edit link", u"")) +
         u"\"><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"13\" height=\"13\" viewBox=\"0 0 "
         u"13 13\"><path stroke=\"windowtext\" d=\"M5.5 7.5l2-2M4 6.5l-2 2a2 2 0 0 0 2.5 "
         u"2.5l2-2M9 6.5l2-2a2 2 0 0 0-2.5-2.5l-2 2\"/></svg></div>";
}

void THtEditContextLink::OnClick(TElement*, THtMouseButton, uint32_t) {
  THtmlEditor* ed = Editor();
  TElement* cur = ed->Current();
  THtDocument* d = ed->Doc();
  if (!cur || !d) return;
  // The climb begins at the current element itself, so a caret in bold text inside a link finds
  // that link. Reaching null means a new link is to be made.
  TElement* link = cur;
  while (link && link->Tag() != u"a") link = link->Parent();
  const std::vector<String> prompts = {TranslateText(u"URL:"), TranslateText(u"Title:"),
                                       TranslateText(u"Target:")};
  std::vector<String> v(3);
  if (link) {
    v = {String(link->GetAttribute(u"href")), String(link->GetAttribute(u"title")),
         String(link->GetAttribute(u"target"))};
    if (!DialogService().InputQueryLines(TranslateText(u"Edit link"), prompts, v)) return;
    // Guarantees that v[0] to v[2] exist, whatever number of lines the dialog left in the vector.
    v.resize(3);
    // Announced before the attributes are touched, as the other edits in this method do.
    ed->DocChanged(link, THtEditorOperation::eopOther, true);
    link->SetAttribute(u"href", v[0]);
    link->SetAttribute(u"title", v[1]);
    link->SetAttribute(u"target", v[2]);
    ed->SetModified(true);
    AfterAction(ed, this);
    return;
  }
  if (!DialogService().InputQueryLines(TranslateText(u"Edit link"), prompts, v)) return;
  v.resize(3);
  // From here on both ways out, normal and by exception, have to enable the caret again; the
  // returns above come before this call.
  ed->DisableCaret();
  // Remembered now, because selecting the word below changes the answer.
  const bool wasEmpty = d->Selection.Empty();
  bool autoSelected = false;
  try {
    // A picture without a selection is wrapped as a block. The change is announced on its parent,
    // whose child is replaced by the link.
    if (wasEmpty && dynamic_cast<TImageElement*>(cur)) {
      ed->DocChanged(cur->Parent(), THtEditorOperation::eopOther, true);
      ed->WrapBlock(cur, u"a", LinkAttributes(v[0], v[1], v[2]));
      ed->Refresh(true);
    } else {
      if (wasEmpty) {
        // With only a caret, the word at it becomes the link's text. If no word gets selected, a
        // new link is inserted that shows its own address: URL "x" gives an a element with href
        // "x" and the text "x".
        ed->SelectWordAtCursor();
        autoSelected = !d->Selection.Empty();
      }
      if (d->Selection.Empty()) {
        ed->AddHTMLAtCursor(u"<a " + LinkAttributes(v[0], v[1], v[2]) + u">" + HTMLEncode(v[0]) +
                            u"</a>");
      } else {
        ed->DocChanged(d->Selection.TopElement(), THtEditorOperation::eopOther, true);
        ed->TagSelection(u"a", LinkAttributes(v[0], v[1], v[2]));
      }
      AfterAction(ed, this);
      // Removes the word selection made above; a selection the user had before is kept.
      if (wasEmpty) d->Selection.Clear();
    }
  } catch (...) {
    // After a failure only a selection made here is undone, then the error goes on to the caller.
    if (autoSelected) d->Selection.Clear();
    ed->EnableCaret();
    ed->UpdateCaret();
    throw;
  }
  ed->EnableCaret();
  ed->UpdateCaret();
}

}  // namespace ht
