/*
 * Builds the paragraph tools of the toolbar: alignment, lists, indentation, named text styles,
 * line spacing and clearing of formats. Plain buttons pass a click on to the editor or its
 * TextStyle. Drop-down buttons name a list class in Render; the entries of that list carry their
 * data as element attributes, which the button reads back from the sender. List, text-style and
 * line-spacing entries already act on the document when they are entered, and a text-style preview
 * is undone before the clicked choice is applied. The style gallery draws on one shared style
 * book, which can grow while the gallery is open.
 */
#include "editor/items/edit_items_para.h"

#include <utility>

#include "controls/toolbars/dialog_service.h"
#include "core/base/str_utils.h"
#include "core/html/html_colors.h"
#include "core/html/html_encode.h"
#include "core/values/float_format.h"
#include "core/values/number_text.h"
#include "css/element_style.h"
#include "editor/items/edit_items_util.h"
#include "editor/model/editor_nodes.h"
#include "editor/state/html_editor.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/layout_util.h"

namespace ht {

// ---------------------------------------------------------------------------
// The style book

THtStyleBook::THtStyleBook() {
  // The order of the calls is the order of the gallery, since its Render walks the book by index.
  // The last argument marks block styles; only "Marked" is inline here.
  Add(u"Normal", u"p", u"", u"", true);
  // Gives "Header 1" with h1 up to "Header 5" with h5; h6 gets no entry.
  for (int32_t i = 1; i <= 5; ++i)
    Add(u"Header " + IntToStr(i), u"h" + IntToStr(i), u"", u"", true);
  Add(u"Pre", u"pre", u"", u"", true);
  Add(u"Quote", u"blockquote", u"type=\"cite\"", u"", true);
  Add(u"Citation", u"cite", u"", u"", true);
  Add(u"Marked", u"mark", u"", u"", false);
}

// Appends without looking for an entry of the same name, so a repeated name gives a second entry.
// The book keeps ownership of the item and the caller gets a reference to it.
THtStyleBookItem& THtStyleBook::Add(StringView AName, StringView ATag, StringView AAttr,
                                    StringView AStyle, bool AIsBlock) {
  auto item = std::make_unique<THtStyleBookItem>();
  item->Name = String(AName);
  item->Tag = String(ATag);
  item->Attr = String(AAttr);
  item->Style = String(AStyle);
  item->IsBlock = AIsBlock;
  FItems.push_back(std::move(item));
  return *FItems.back();
}

// Created on the first call and shared by all callers, so a style added through one toolbar shows
// up in the next gallery rendered by any other.
THtStyleBook& StyleBook() {
  static THtStyleBook book;
  return book;
}

namespace {

using D = TDisplayStyle;

// A null element gives null, so callers can pass Current() unchecked and test only the result.
TElement* BlockOf(TElement* E) {
  return E ? static_cast<TElement*>(E->NearestBlockParent()) : nullptr;
}

// Hides the list, indentation and text-style buttons while whole table cells are selected. Another
// kind of editor, or one without a document, gives false.
bool CellsSelected(const THtEditorRef& E) {
  if (!E.Is<THtmlEditor>()) return false;
  THtDocument* d = E.As<THtmlEditor>()->Doc();
  return d && d->Selection.CellMode;
}

// In a docked toolbar (AllowCollapse) only an editor wider than 1000 pixels
// at 96 dots per inch has room for the alignment buttons.
bool RoomForAlignment(const THtEditorRef& E, bool AllowCollapse) {
  // Outside a docked toolbar, or for another kind of editor, there is always room; the width is
  // asked only in the remaining case.
  if (!AllowCollapse || !E.Is<THtmlEditor>()) return true;
  return EditorIsWide(*E.As<THtmlEditor>());
}

bool PictureCurrent(const THtEditorRef& E) {
  if (!E.Is<THtmlEditor>()) return false;
  TElement* cur = E.As<THtmlEditor>()->Current();
  return cur && cur->IsReplacedElement();
}

// Five strokes, long and short alternating, set as Kind says ("left",
// "center", "right", "justify").
String AlignIcon(StringView Kind) {
  String d;
  for (int32_t i = 0; i < 5; ++i) {
    // Strokes 0, 2 and 4 are long, and 1 and 3 are short unless Kind is "justify".
    const bool longLine = i % 2 == 0 || Kind == u"justify";
    const int32_t len = longLine ? 12 : 8;
    // The icon keeps a margin of 1 on both sides. A short stroke of 8 starts at 13 - 8 = 5 for
    // "right", at (14 - 8) / 2 = 3 for "center" and at 1 for "left"; a long one of 12 starts at 1
    // in each case.
    const int32_t x = Kind == u"right" ? 13 - len : Kind == u"center" ? (14 - len) / 2 : 1;
    d += u"M" + IntToStr(x) + u" " + IntToStr(1 + 3 * i) + u".5h" + IntToStr(len);
  }
  return u"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"14\" height=\"14\" viewBox=\"0 0 "
         u"14 14\" shape-rendering=\"crispEdges\"><path stroke=\"windowtext\" d=\"" +
         d + u"\"/></svg>";
}

// The id is also the Kind given to AlignIcon, so it must be one of the four names listed there;
// any other would be drawn as left-aligned.
String AlignButton(THtEditContextItem& Item, StringView Id) {
  Item.Id = String(Id);
  return u"<div id=\"" + Item.Id + u"\" class=\"ecbutton fade\">" + AlignIcon(Id) + u"</div>";
}

void SetAlign(THtmlEditor* Ed, THAlign A) {
  Ed->TextStyle.SetParaAlign(A);
}

}  // namespace

// ---------------------------------------------------------------------------
// Alignment

bool THtEditContexAlignLeft::IsApplicable(const THtEditorRef& E, bool AllowCollapse) {
  // The left and right buttons disappear while a picture is current, whereas the center and
  // justify buttons do not test for one.
  return !PictureCurrent(E) && RoomForAlignment(E, AllowCollapse);
}
String THtEditContexAlignLeft::Render() {
  return AlignButton(*this, u"left");
}
void THtEditContexAlignLeft::OnClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) {
  THtEditContextHTMLItem::OnClick(Sender, Button, Shift);
  SetAlign(Editor(), THAlign::thLeft);
}
void THtEditContexAlignLeft::UpdateState() {
  THtEditContextHTMLItem::UpdateState();
  SetActive(Editor()->TextStyle.ParaAlign() == THAlign::thLeft);
}

bool THtEditContexAlignCenter::IsApplicable(const THtEditorRef& E, bool AllowCollapse) {
  return RoomForAlignment(E, AllowCollapse);
}
String THtEditContexAlignCenter::Render() {
  return AlignButton(*this, u"center");
}
void THtEditContexAlignCenter::OnClick(TElement*, THtMouseButton, uint32_t) {
  SetAlign(Editor(), THAlign::thCenter);
}
void THtEditContexAlignCenter::UpdateState() {
  THtEditContextHTMLItem::UpdateState();
  SetActive(Editor()->TextStyle.ParaAlign() == THAlign::thCenter);
}

bool THtEditContexAlignRight::IsApplicable(const THtEditorRef& E, bool AllowCollapse) {
  return !PictureCurrent(E) && RoomForAlignment(E, AllowCollapse);
}
String THtEditContexAlignRight::Render() {
  return AlignButton(*this, u"right");
}
void THtEditContexAlignRight::OnClick(TElement*, THtMouseButton, uint32_t) {
  SetAlign(Editor(), THAlign::thRight);
}
void THtEditContexAlignRight::UpdateState() {
  THtEditContextHTMLItem::UpdateState();
  SetActive(Editor()->TextStyle.ParaAlign() == THAlign::thRight);
}

bool THtEditContexAlignFull::IsApplicable(const THtEditorRef& E, bool AllowCollapse) {
  return RoomForAlignment(E, AllowCollapse);
}
String THtEditContexAlignFull::Render() {
  return AlignButton(*this, u"justify");
}
void THtEditContexAlignFull::OnClick(TElement*, THtMouseButton, uint32_t) {
  SetAlign(Editor(), THAlign::thJustify);
}
void THtEditContexAlignFull::UpdateState() {
  THtEditContextHTMLItem::UpdateState();
  SetActive(Editor()->TextStyle.ParaAlign() == THAlign::thJustify);
}

// The collapsed button's icon: five strokes, the long ones 14 wide from the
// left, the short ones 8 wide starting at 0 (left), 3 (centre) or 6 (right);
// all five long when justified. No icon for any other alignment.
namespace {

String CollapsedAlignIcon(THAlign A) {
  int32_t shortAt;
  switch (A) {
    case THAlign::thLeft:
      shortAt = 0;
      break;
    case THAlign::thCenter:
      shortAt = 3;
      break;
    case THAlign::thRight:
      shortAt = 6;
      break;
    case THAlign::thJustify:
      // A negative start is the mark for "no short strokes", tested in the loop below.
      shortAt = -1;
      break;
    default:
      return String();
  }
  String d;
  for (int32_t i = 0; i < 5; ++i) {
    const bool longLine = i % 2 == 0 || shortAt < 0;
    // For the centre the path begins "M0 1.5h14M3 4.5h8": a full stroke, then one of 8 moved in by
    // 3, with each stroke 3 units below the last.
    d += u"M" + IntToStr(longLine ? 0 : shortAt) + u" " + IntToStr(1 + 3 * i) + u".5h" +
         IntToStr(longLine ? 14 : 8);
  }
  return u"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"14\" height=\"14\" viewBox=\"0 0 "
         u"14 14\" shape-rendering=\"crispEdges\"><path stroke=\"windowtext\" d=\"" +
         d + u"\"/></svg>";
}

}  // namespace

// The exact opposite of RoomForAlignment in a docked toolbar, so this collapsed button stands in
// for the separate ones when the editor is too narrow. Outside a docked toolbar it is not shown.
bool THtEditContextAlign::IsApplicable(const THtEditorRef& E, bool AllowCollapse) {
  return AllowCollapse && !RoomForAlignment(E, AllowCollapse);
}

String THtEditContextAlign::Render() {
  Id = u"align";
  FSubmenuClass = THtEditContextAlignList::Class();
  // Remembers the alignment the icon is drawn for, so that UpdateState touches the markup only
  // when the alignment has changed.
  FLastAlign = Editor()->TextStyle.ParaAlign();
  return u"<div id=\"align\" class=\"ecbutton down fade\" style=\"width:18px\">" +
         CollapsedAlignIcon(FLastAlign) + u"</div>";
}

void THtEditContextAlign::UpdateState() {
  THtEditContextLiveItem::UpdateState();
  // Read after the base update and compared with the last drawn value; an unchanged alignment
  // leaves the button alone.
  const THAlign a = Editor()->TextStyle.ParaAlign();
  if (a == FLastAlign) return;
  FLastAlign = a;
  // The button holds only its icon: a button that showed none (an alignment
  // without one) takes the icon too, when the caret reaches one that has it.
  if (SetInnerIfChanged(SelfElement(), CollapsedAlignIcon(a))) Repaint();
}

void THtEditContextAlign::OnSubmenuClick(TElement* Sender, THtMouseButton, uint32_t) {
  // The choice is read first: hiding the submenu frees its document.
  const String id = AttrOf(Sender, u"id");
  HideSubmenu();
  // Set with the history on, so the choice is the alignment's own undo step.
  if (id == u"left")
    SetAlign(Editor(), THAlign::thLeft);
  else if (id == u"center")
    SetAlign(Editor(), THAlign::thCenter);
  else if (id == u"right")
    SetAlign(Editor(), THAlign::thRight);
  else if (id == u"full")
    SetAlign(Editor(), THAlign::thJustify);
  else
    return;
  // Reached only when an id was recognised; the button takes the new icon at once instead of
  // waiting for the next state update.
  UpdateState();
}

// The ids must match those tested in OnSubmenuClick of the button. Justified is "full" here, while
// the separate button's id is "justify".
String THtEditContextAlignList::Render() {
  String s;
  for (const auto& [id, a] : {std::pair<const char16_t*, THAlign>{u"left", THAlign::thLeft},
                              {u"center", THAlign::thCenter},
                              {u"right", THAlign::thRight},
                              {u"full", THAlign::thJustify}})
    s += u"<div id=\"" + String(id) + u"\" class=\"ecbutton fade\">" + CollapsedAlignIcon(a) +
         u"</div>";
  return s;
}

// ---------------------------------------------------------------------------
// Lists and indentation

bool THtEditContextListStyle::IsApplicable(const THtEditorRef& E, bool AllowCollapse) {
  // Cell selections are ruled out first; the base class then decides the rest.
  return !CellsSelected(E) && THtEditContextHTMLItem::IsApplicable(E, AllowCollapse);
}

String THtEditContextListStyle::Render() {
  FSubmenuClass = THtEditContextList::Class();
  FDefaultSubmenuWidth = 300;
  Id = u"list";
  return u"<div id=\"list\" style=\"text-align:left;min-width:18px\" class=\"ecbutton down "
         u"fade\" title=\"" +
         HTMLEncodeAttr(Translate(u"List style", u"")) +
         u"\"><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"14\" height=\"14\" "
         u"viewBox=\"0 0 14 14\" shape-rendering=\"crispEdges\"><path stroke=\"windowtext\" "
         u"d=\"M1 2.5h2M5 2.5h8M1 6.5h2M5 6.5h8M1 10.5h2M5 10.5h8\"/></svg></div>";
}

// Takes the state from the nearest list around the caret, so that a list preview is covered as a
// whole and not just the current item. Outside a list the base class chooses what to save, and
// without a current element nothing is saved and null is returned.
THtEditorState* THtEditContextListStyle::SaveState() {
  THtmlEditor* ed = Editor();
  TElement* cur = ed->Current();
  if (!cur) return nullptr;
  // Starts at the parent, so the current element itself is not tested, and stops at the innermost
  // list when lists are nested.
  for (TElement* p = cur->Parent(); p; p = p->Parent())
    if (p->Tag() == u"ol" || p->Tag() == u"ul") {
      // FLastState owns the saved state; the caller gets a plain pointer that holds good only
      // until FLastState is replaced.
      FLastState = std::make_unique<THtEditorState>(*ed, p);
      return FLastState.get();
    }
  return THtEditContextLiveItem::SaveState();
}

// Used for both the preview on entering a sample and the final click, so the two give the same
// list.
void THtEditContextListStyle::ApplyListType(bool Ordered, StringView ListType) {
  FDocumentChanged = true;
  Editor()->SetListStyle(Ordered ? u"ol" : u"ul", ListType);
  RepaintEditor();
}

namespace {

// Looks at direct children only, which is where the gallery puts its sample list; a null element
// gives false.
bool HoldsOrderedList(TElement* E) {
  for (int32_t i = 0; E && i < E->Count(); ++i)
    if (E->Element(i)->Tag() == u"ol") return true;
  return false;
}

}  // namespace

// Previews the entered sample. Senders without a "listtype" attribute are ignored.
void THtEditContextListStyle::OnSubmenuElementEnter(TElement* Sender) {
  const String type = AttrOf(Sender, u"listtype");
  if (!type.empty()) ApplyListType(HoldsOrderedList(Sender), type);
}

void THtEditContextListStyle::OnSubmenuClick(TElement* Sender, THtMouseButton, uint32_t) {
  // The sample is read first: hiding the submenu frees its document.
  const String type = AttrOf(Sender, u"listtype");
  const bool ordered = HoldsOrderedList(Sender);
  HideSubmenu();
  // Applied again with the history on: the choice is the list command's own step.
  if (!type.empty()) ApplyListType(ordered, type);
}

// Each entry carries its type in "listtype" and shows a real ul or ol as its direct child.
// HoldsOrderedList tells the list kind from that child, so wrapping the sample in another element
// would turn every numbered choice into a ul.
String THtEditContextList::Render() {
  struct Sample {
    const char16_t* Type;
    const char16_t* Tag;
  };
  // The tag must suit the type: "decimal" with ol is applied as an ordered list, "disc" with ul as
  // an unordered one.
  static constexpr Sample kSamples[] = {
      {u"none", u"ul"},        {u"circle", u"ul"},      {u"disc", u"ul"},
      {u"square", u"ul"},      {u"decimal", u"ol"},     {u"lower-alpha", u"ol"},
      {u"lower-roman", u"ol"}, {u"upper-alpha", u"ol"}, {u"upper-roman", u"ol"}};
  String s;
  for (const Sample& m : kSamples) {
    const String tag = m.Tag;
    s += u"<div class=\"eclistbox fade\" style=\"min-width:60px\" listtype=\"" + String(m.Type) +
         u"\"><" + tag + u" style=\"list-style-type: " + String(m.Type) +
         u"\"><li>- - -</li><li>- - -</li><li>- - -</li></" + tag + u"></div>";
  }
  return s;
}

bool THtEditContextIncreaseIndent::IsApplicable(const THtEditorRef& E, bool AllowCollapse) {
  return !CellsSelected(E) && THtEditContextHTMLItem::IsApplicable(E, AllowCollapse);
}
String THtEditContextIncreaseIndent::Render() {
  Id = u"increase-indent";
  return u"<div id=\"increase-indent\" title=\"" +
         HTMLEncodeAttr(Translate(u"Increase indent", u"")) +
         u"\" class=\"ecbutton fade\"><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"14\" "
         u"height=\"14\" viewBox=\"0 0 14 14\" shape-rendering=\"crispEdges\"><path "
         u"stroke=\"windowtext\" d=\"M1 1.5h12M6 5.5h7M6 8.5h7M1 12.5h12\"/><path "
         u"fill=\"windowtext\" d=\"M1 4L4 7L1 10Z\"/></svg></div>";
}
void THtEditContextIncreaseIndent::OnClick(TElement*, THtMouseButton, uint32_t) {
  Editor()->IncreaseIdent();
}

bool THtEditContextDecreaseIndent::IsApplicable(const THtEditorRef& E, bool AllowCollapse) {
  return !CellsSelected(E) && THtEditContextHTMLItem::IsApplicable(E, AllowCollapse);
}
String THtEditContextDecreaseIndent::Render() {
  Id = u"decrease-indent";
  return u"<div id=\"decrease-indent\" title=\"" +
         HTMLEncodeAttr(Translate(u"Decrease indent", u"")) +
         u"\" class=\"ecbutton fade\"><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"14\" "
         u"height=\"14\" viewBox=\"0 0 14 14\" shape-rendering=\"crispEdges\"><path "
         u"stroke=\"windowtext\" d=\"M1 1.5h12M6 5.5h7M6 8.5h7M1 12.5h12\"/><path "
         u"fill=\"windowtext\" d=\"M4 4L1 7L4 10Z\"/></svg></div>";
}
void THtEditContextDecreaseIndent::OnClick(TElement*, THtMouseButton, uint32_t) {
  Editor()->DecreaseIdent();
}

// ---------------------------------------------------------------------------
// The text-style gallery

namespace {

// The text of the edited document's style elements, each followed by a line end.
String DocumentStyles(THtDocument* D) {
  String c;
  // Walks the whole tree in document order, so the sheets are joined in the order in which the
  // cascade reads them.
  for (TElement* e = D; e; e = e->NextElement())
    if (e->Tag() == u"style") c += e->TextContent() + u"\r\n";
  // Kept inside the gallery's own style element.
  return ReplaceStr(c, u"</", u"<\\/");
}

struct TSampleMetrics {
  String Family;
  float SizePx = 0;
};

// The font of each style book entry as the edited document's style sheets
// give it: all entries laid out at once in a scratch document without a view.
std::vector<TSampleMetrics> MeasureSamples(THtDocument* Doc, const String& Styles,
                                           const std::vector<const THtStyleBookItem*>& Items) {
  // Result i belongs to Items[i]. Entries start with an empty family and size 0 and stay so when
  // there is no document or no computed style for them.
  std::vector<TSampleMetrics> r(Items.size());
  if (!Doc) return r;
  THtDocument scratch(Doc->CanvasClass(), false, &Doc->Config());
  String body;
  for (size_t i = 0; i < Items.size(); ++i) {
    // An entry without a tag, as made by "Create style", is measured as a span; SampleHTML makes
    // the same choice.
    const String tag = Items[i]->Tag.empty() ? u"span" : Items[i]->Tag;
    // The index travels in the "_sample" attribute, so each element can be matched to its entry
    // after parsing, whatever other elements lie between. Attr is ready-made attribute markup and
    // goes in as it is, while Style is a value and must be escaped.
    body += u"<" + tag + u" " + Items[i]->Attr + u" _sample=\"" + IntToStr(int64_t(i)) +
            u"\" style=\"" + HTMLEncodeAttr(Items[i]->Style) + u"\">x</" + tag + u">";
  }
  // Set before the styles are computed, so that entries whose size no style sheet fixes start from
  // the edited document's size.
  scratch.DefaultFontSize = Doc->DefaultFontSize;
  scratch.Parse(u"<style>" + Styles + u"</style><body>" + body + u"</body>");
  scratch.RecalcStyles();
  for (TElement* e = &scratch; e; e = e->NextElement()) {
    const String n = e->GetAttribute(u"_sample");
    if (n.empty()) continue;
    const int32_t i = IntOf(n);
    // Only indexes inside r may be written to.
    if (i < 0 || size_t(i) >= r.size()) continue;
    if (TBaseElementStyle* s = e->BaseStyle()) {
      r[size_t(i)].Family = s->FontFamily();
      r[size_t(i)].SizePx = s->FontSize().ToPixels();
    }
  }
  return r;
}

// The sample of one style; Added: the look of a style just created.
String SampleHTML(THtEditContextItem& Item, const THtStyleBookItem& S, const String& SizeText,
                  bool Added) {
  // The entry has exactly two child elements, the name box and then the sample; SampleOf relies on
  // this order. Attr appears twice: escaped in "attrs", for the button to read back, and as plain
  // markup on the sample, where it must take effect.
  const String caption = Item.Translate(S.Name, u"");
  const String tag = S.Tag.empty() ? u"span" : S.Tag;
  return u"<div class=\"eclistbox fade\" name=\"" + HTMLEncodeAttr(caption) +
         u"\" id=\"_style\" attrs=\"" + HTMLEncodeAttr(S.Attr) + u"\" styles=\"" +
         HTMLEncodeAttr(S.Style) + u"\"><div class=\"_tsname\">" + HTMLEncode(caption) +
         u" <span style=\"font-size: 10px; position: absolute; " +
         (Added ? u"right: 0px" : u"right: 4px") + u"; bottom: 1px; color: gray\">" +
         HTMLEncode(SizeText) + u"</span></div><" + tag + u" style=\"margin-top: 2px; " +
         (Added ? u"line-height: 40px; " : u"line-height: 35px; ") + HTMLEncodeAttr(S.Style) +
         u"\" " + S.Attr + u">ABC abc</" + tag + u"></div>";
}

// Decides by the computed display, not by the tag, so a document style that makes an element
// inline also makes its entry an inline style. Null and text give false.
bool IsBlockSample(TElement* S) {
  if (!S || S->IsText()) return false;
  const D d = DisplayOf(S);
  return d == D::dsBlock || d == D::dsTable || d == D::dsTableRow || d == D::dsTableRowGroup ||
         d == D::dsListItem || d == D::dsFlex;
}

// The sample element of a gallery entry: its second child.
TElement* SampleOf(TElement* Sender) {
  int32_t n = 0;
  for (int32_t i = 0; Sender && i < Sender->Count(); ++i) {
    TElement* c = Sender->Element(i);
    // Blank text between the elements is not counted, so white space in the markup does not shift
    // the second child.
    if (c->Tag().empty() && c->IsText() && IsBlankText(c->Content())) continue;
    if (++n == 2) return c;
  }
  return nullptr;
}

// Wraps the selection in Tag (a span only with WrapSpan) and gives it the
// sample's CSS; the selection stays where it was.
void ApplyInlineSample(THtmlEditor& Ed, const String& Tag, const String& Styles, bool WrapSpan) {
  TDocSelection& sel = Ed.Doc()->Selection;
  // Kept as absolute positions because wrapping the selection changes the elements it lies in.
  const int32_t a = sel.AbsoluteStart(), z = sel.AbsoluteEnd();
  Ed.DisableCaret();
  // The caret is disabled above, so both ways out must enable it again; the handler does so and
  // passes the exception on.
  try {
    // A preview passes WrapSpan as false and gives a span style its CSS alone, while the final
    // click passes true and also makes the element. Other tags, such as mark, are wrapped in both
    // cases.
    if (WrapSpan || Tag != u"span") Ed.TagSelection(Tag, u"");
    if (!Styles.empty()) Ed.SetSelectionCSS(Styles);
  } catch (...) {
    Ed.EnableCaret();
    throw;
  }
  Ed.EnableCaret();
  Ed.Refresh(false);
  // Put back last, after the edits and the refresh.
  sel.SetAbsoluteStart(a);
  sel.SetAbsoluteEnd(z);
}

}  // namespace

String THtEditContextStyleList::Render() {
  THtmlEditor* ed = Editor();
  // Without an editor or document the gallery is still built, with no document styles and with
  // empty measurements.
  THtDocument* d = ed ? ed->Doc() : nullptr;
  const String c = d ? DocumentStyles(d) : String();
  // The gallery's own rules follow the document's, so at equal weight they win: a body margin set
  // in the document gives way to the 0 set here.
  String s = u"<style>" + c +
             u"body {margin: 0; padding: 0; } .eclistbox {width: 160px; height: 55px; overflow: "
             u"hidden; position: relative} ._tsname {position: absolute; bottom: 0px; left: 2px; "
             u"width: 100%; font-size: 10pt;}</style>";
  THtStyleBook& book = StyleBook();
  std::vector<const THtStyleBookItem*> items;
  for (int32_t i = 0; i < book.Count(); ++i) items.push_back(&book.GetItem(i));
  const std::vector<TSampleMetrics> m = MeasureSamples(d, c, items);
  for (size_t i = 0; i < items.size(); ++i) {
    // Pixels are rounded to whole ones and turned into points at 96 pixels to 72 points: 16 px
    // shows as 12, 18 px as 13.5.
    const double pt = RoundHalfEven(double(m[i].SizePx)) * 72.0 / 96.0;
    s += SampleHTML(*this, *items[i], m[i].Family + u" " + FormatFloat(u"0.#", pt), false);
  }
  s += u"<div id=\"createstyle\" class=\"eclistbox fade\" style=\"width: 336px; height:20px; "
       u"text-align: center; line-height: 20px\" title=\"" +
       HTMLEncodeAttr(Translate(u"Create style using current selection", u"")) + u"\">" +
       HTMLEncode(Translate(u"Create style", u"")) + u"</div>";
  return s;
}

// Sender is the "Create style" box, and the new sample goes in just before it, so that box stays
// last. A sender without parent or document is ignored.
void THtEditContextStyleList::AddItem(const THtStyleBookItem& AItem, TElement* Sender) {
  if (!Sender || !Sender->Parent()) return;
  THtDocument* d = Sender->Document();
  if (!d) return;
  std::unique_ptr<TElement> holder = d->CreateElement(u"div");
  // The parent takes over the new element, hence the release.
  TElement* div = Sender->Parent()->InsertBefore(Sender, holder.release());
  // The div is only a placeholder: SampleHTML brings its own outer div, which replaces it, so the
  // pointer must not be used afterwards. The size text is empty because the new style has not been
  // measured.
  div->SetOuterHTML(SampleHTML(*this, AItem, String(), true));
  d->RecalcStyles();
  d->Refresh();
}

bool THtEditContextTextStyle::IsApplicable(const THtEditorRef& E, bool AllowCollapse) {
  return !CellsSelected(E) && THtEditContextHTMLItem::IsApplicable(E, AllowCollapse);
}

String THtEditContextTextStyle::Render() {
  FSubmenuClass = THtEditContextStyleList::Class();
  FDefaultSubmenuWidth = 400;
  Id = u"textstyle";
  return u"<div id=\"textstyle\" style=\"min-width:20px\" title=\"" +
         HTMLEncodeAttr(Translate(u"Text style", u"")) +
         u"\" class=\"ecbutton down fade\"><svg xmlns=\"http://www.w3.org/2000/svg\" "
         u"width=\"14\" height=\"14\" viewBox=\"0 -2 24 22\"><path stroke=\"windowtext\" "
         u"stroke-width=\"2\" d=\"M3 17l1-5L15 1l4 4L8 16z M13 3l4 4\"/></svg></div>";
}

// Undoes either kind of preview. NeedRestore marks an inline one and Changed a block one; both are
// cleared because one restore covers both.
void THtEditContextTextStyle::RestorePreview() {
  RestoreLastState();
  NeedRestore = false;
  Changed = false;
}

// Previews the entered style. Block styles retag the block around the caret, inline styles act on
// the selection. Each sets its own flag so that a later call knows what to undo.
void THtEditContextTextStyle::OnSubmenuElementEnter(TElement* Sender) {
  THtmlEditor* ed = Editor();
  if (AttrOf(Sender, u"id") != u"_style" || !ed->Current()) return;
  TElement* S = SampleOf(Sender);
  if (!S) return;
  const String tag = S->Tag();
  // An inline preview is taken back before anything new is applied, and the current element is
  // asked for again only afterwards.
  if (NeedRestore) RestorePreview();
  THtDocument* d = ed->Doc();
  if (IsBlockSample(S)) {
    TElement* B = BlockOf(ed->Current());
    // The document, its body and table parts must keep their tags, since renaming them would break
    // the structure around them. A block that already has the tag needs no preview.
    if (!B || B == d || B == d->Body() || TagIn(B, {u"td", u"th", u"table"}) || B->Tag() == tag)
      return;
    B->SetTag(tag);
    const String attrs = AttrOf(Sender, u"attrs");
    if (!attrs.empty()) B->ParseAttributesString(attrs);
    B->StyleChanged(true);
    d->RecalcStyles();
    ed->Refresh(true);
    Changed = true;
    FDocumentChanged = true;
    return;
  }
  // Coming from a block sample, the block gets its own tag back before the selection is styled.
  if (Changed) RestorePreview();
  ApplyInlineSample(*ed, tag, AttrOf(Sender, u"styles"), false);
  RepaintEditor();
  NeedRestore = true;
  FDocumentChanged = true;
}

void THtEditContextTextStyle::CreateStyle(TElement* Sender) {
  THtmlEditor* ed = Editor();
  THtDocument* d = ed->Doc();
  // The preview is undone first, or the new style would pick up the previewed format instead of
  // the text's own.
  if (NeedRestore) RestorePreview();
  // Without a current element there is no format to take.
  TElement* E = ed->Current();
  if (!d || !E) return;
  String name;
  if (!DialogService().InputQuery(Translate(u"Create style", u""),
                                  Translate(u"Enter style name", u""), name))
    return;
  // Fetched again because the dialog ran in between and the earlier pointer may no longer be the
  // current element.
  E = ed->Current();
  if (!E) return;
  // For a text node the format is that of the element holding it.
  TElement* styled = E->IsText() && E->Parent() ? E->Parent() : E;
  TBaseElementStyle* st = styled->BaseStyle();
  TBaseElementStyle* root = d->Body() ? d->Body()->BaseStyle() : nullptr;
  String css;
  if (st) {
    // Colour and font family are written only where they differ from the body's, so the style does
    // not pin down what the text merely inherits. Without a body style both are written.
    if (!root || st->TextColor() != root->TextColor())
      css += u"color: " + HTMLColortoStr(st->TextColor()) + u";";
    if (st->BackgroundPresent() && st->BackgroundColor() != 0)
      css += u"background-color: " + HTMLColortoStr(st->BackgroundColor()) + u";";
    if (!root || st->FontFamily() != root->FontFamily())
      css += u"font-family:'" + st->FontFamily() + u"';";
    // Both sizes are rounded before the comparison. With a default of 16, text of 15.8 px adds
    // nothing, while 18.4 px gives "font-size: 18px;".
    const double px = RoundHalfEven(double(st->FontSize().ToPixels()));
    if (px != RoundHalfEven(double(d->DefaultFontSize)))
      css += u"font-size: " + FormatFloatInv(u"0.##", px) + u"px;";
  }
  THtEditorTextStyle ts;
  ts.Init(ed);
  ts.Assign(E);
  if (ts.Bold()) css += u"font-weight: bold;";
  if (ts.Italic()) css += u"font-style: italic;";
  if (ts.Underline()) css += u"text-decoration: underline;";
  if (ts.Strikeout()) css += u"text-decoration: line-through;";
  // With an empty tag the entry is shown as a span and therefore applied as an inline style made
  // of its CSS.
  THtStyleBookItem& item = StyleBook().Add(name, u"", u"", css, false);
  // An open gallery gets the sample at once; otherwise the new entry appears the next time the
  // gallery is rendered from the book.
  if (FSubmenu && FSubmenu->Count() > 0)
    if (auto* list = dynamic_cast<THtEditContextStyleList*>(FSubmenu->GetItem(0)))
      list->AddItem(item, Sender);
}

void THtEditContextTextStyle::OnSubmenuClick(TElement* Sender, THtMouseButton, uint32_t) {
  const String id = AttrOf(Sender, u"id");
  if (id == u"createstyle") {
    CreateStyle(Sender);
    return;
  }
  THtmlEditor* ed = Editor();
  if (id != u"_style" || !ed->Current()) return;
  TElement* S = SampleOf(Sender);
  if (!S) return;
  // All that the choice needs is copied from the entry here, before the preview is undone and the
  // submenu closed.
  const String tag = S->Tag();
  const bool block = IsBlockSample(S);
  const String attrs = AttrOf(Sender, u"attrs"), styles = AttrOf(Sender, u"styles");
  // The preview goes first, so that the choice is applied once.
  if (NeedRestore || Changed) RestorePreview();
  THtDocument* d = ed->Doc();
  if (block) {
    TElement* B = BlockOf(ed->Current());
    // Leaves out the same elements as the preview does, but not a block that already has the tag,
    // so that one still receives the style's attributes.
    if (B && B != d && B != d->Body() && !TagIn(B, {u"td", u"th", u"table"})) {
      B->SetTag(tag);
      if (!attrs.empty()) B->ParseAttributesString(attrs);
      B->StyleChanged(true);
      d->RecalcStyles();
      ed->Refresh(true);
    }
  } else {
    // A style made from text is its CSS.
    ApplyInlineSample(*ed, tag, styles, true);
    RepaintEditor();
  }
  ed->SetModified(true);
  Commit();
  HideSubmenu();
}

// ---------------------------------------------------------------------------
// Line spacing

namespace {

// Shared by Render and UpdateState, so the button keeps the same icon when its value changes.
constexpr char16_t kLineHeightIcon[] =
    u"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"12\" viewBox=\"0 0 10 "
    u"12\"><path stroke=\"windowtext\" d=\"M5 1v10M2 4l3-3l3 3M2 8l3 3l3-3\"/></svg>";

}  // namespace

String THtEditContextLineHeight::Render() {
  FSubmenuClass = THtEditContextLineHeightList::Class();
  FDefaultSubmenuWidth = 300;
  Id = u"lineheight";
  return u"<div id=\"lineheight\" class=\"ecbutton down fade\" title=\"" +
         HTMLEncodeAttr(Translate(u"Line spacing", u"")) +
         u"\" style=\"min-width: 36px; padding-left: 3px;\">" + String(kLineHeightIcon) +
         u"1.0</div>";
}

// Shows the spacing of the block around the caret. A plain number is divided by 1.2, the factor
// that single spacing stands for here, so 1.8 shows as "1.5"; a percentage is divided by 100
// alone, so 150% shows as "1.5" too. No block, no style or any other unit leaves "1.0".
void THtEditContextLineHeight::UpdateState() {
  THtEditContextLiveItem::UpdateState();
  THtmlEditor* ed = Editor();
  String value = u"1.0";
  if (TElement* B = BlockOf(ed->Current()))
    if (TBaseElementStyle* s = B->BaseStyle()) {
      const TMeasure L = s->LineHeight();
      if (L.FMUnit == TMeasureUnit::muNone)
        value = FormatFloat(u"0.0#", double(L.FValue) / 1.2);
      else if (L.FMUnit == TMeasureUnit::muPercent)
        value = FormatFloat(u"0.0#", double(L.FValue) / 100.0);
    }
  if (SetValueIfChanged(SelfElement(), kLineHeightIcon, value)) Repaint();
}

void THtEditContextLineHeight::OnSubmenuElementEnter(TElement* Sender) {
  String v = AttrOf(Sender, u"lineheight");
  if (v.empty()) return;
  FDocumentChanged = true;
  // The entries are written with a comma, which must become a point before the text is read as a
  // number.
  ReplaceChar(v, u',', u'.');
  const double factor = iStrToFloat(v) * 1.2;
  // Written with the invariant format, since CSS needs a point as decimal sign whatever the
  // locale.
  Editor()->SetLineHeight(FormatFloatInv(u"0.##", factor));
  UpdateState();
}

// The "lineheight" attribute holds the same text as the label; the button reads the attribute, so
// a new spacing needs only another value in this list.
String THtEditContextLineHeightList::Render() {
  String s = u"<style>div{max-width: 100px;font-family: 'Segoe UI'; font-size: 10pt;}</style>";
  for (const char16_t* v : {u"1,0", u"1,15", u"1,5", u"2,0", u"2,5", u"3,0"})
    s += u"<div class=\"ecitem fade\" id=\"lineheightitem\" style=\"padding: 5px 0px 5px 10px; "
         u"\" lineheight=\"" +
         String(v) + u"\">" + String(v) + u"</div>";
  return s;
}

// ---------------------------------------------------------------------------
// Clearing

bool THtEditContextClearFormat::IsApplicable(const THtEditorRef& E, bool AllowCollapse) {
  // Beyond the base test, an HTML editor with a document must have a selection, as there is
  // otherwise nothing to clear. Another kind of editor, or one without a document, passes on the
  // base test alone.
  if (!THtEditContextHTMLItem::IsApplicable(E, AllowCollapse)) return false;
  if (!E.Is<THtmlEditor>()) return true;
  THtDocument* d = E.As<THtmlEditor>()->Doc();
  return !d || !d->Selection.Empty();
}

String THtEditContextClearFormat::Render() {
  Id = u"clearformat";
  return u"<div id=\"clearformat\" style=\"width:16px\" class=\"ecbutton fade\" title=\"" +
         HTMLEncodeAttr(Translate(u"Clear formatting", u"")) +
         u"\"><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" viewBox=\"0 "
         u"0 16 16\"><path fill=\"#f4b183\" d=\"M9 2l5 5l-5 5l-5-5z\"/><path fill=\"#9dc3e6\" "
         u"d=\"M4 7l5 5l-2 2h-3l-3-3z\"/><path stroke=\"#404040\" d=\"M9 2l5 5l-7 7h-3l-3-3z\"/>"
         u"<path stroke=\"#c00000\" d=\"M8 14.5h7\"/></svg></div>";
}

void THtEditContextClearFormat::OnClick(TElement*, THtMouseButton, uint32_t) {
  Editor()->ClearSelectionFormatting();
}

}  // namespace ht
