/*
 * Builds the editor toolbar's buttons as HTML strings and connects them to the editor's TextStyle,
 * which they read to show the current format and write to change it. A click on a toggle flips one
 * property at once. The colour, size and font buttons open a submenu instead: StartPreview saves
 * the document, entering an entry applies its value, and hiding the submenu restores the saved
 * state unless Commit has already given it to the history. Render must run before a click, because
 * it sets the submenu class and width that OnClick uses. UpdateState later brings a button's
 * markup into line with TextStyle.
 */
#include "editor/items/edit_items.h"

#include <algorithm>

#include "canvas/caches.h"
#include "canvas/canvas.h"
#include "controls/toolbars/dialog_service.h"
#include "controls/windows/float_window.h"
#include "core/base/str_utils.h"
#include "core/html/html_colors.h"
#include "core/html/html_encode.h"
#include "core/values/float_format.h"
#include "css/element_style.h"
#include "editor/items/edit_items_util.h"
#include "editor/state/html_editor.h"
#include "layout/document/document.h"
#include "layout/document/element.h"

namespace ht {

// ---------------------------------------------------------------------------
// Shared helpers

TElement* FindById(THtDocument* D, StringView Id) {
  if (!D) return nullptr;
  // The walk starts at the document, which is itself an element, and follows NextElement, so when
  // an id occurs more than once the first element in that order wins.
  for (TElement* e = D; e; e = e->NextElement())
    if (e->GetAttribute(u"id") == Id) return e;
  return nullptr;
}

// A null element gives an empty string, so the submenu handlers can test an id, size or name
// without checking Sender first. The cast is there because GetAttribute is called on a non-const
// element.
String AttrOf(const TElement* E, StringView Name) {
  return E ? String(const_cast<TElement*>(E)->GetAttribute(Name)) : String();
}

bool IsPictureTag(const TElement* E) {
  if (!E) return false;
  const String& t = E->Tag();
  return t == u"img" || t == u"image" || t == u"svg";
}

// Returns true only when it wrote, which callers use to decide whether to repaint. The comparison
// is with the markup read back from the element, so Html has to be encoded the same way as that
// markup for the shortcut to work.
bool SetInnerIfChanged(TElement* E, const String& Html) {
  if (!E || E->GetInnerHTML() == Html) return false;
  E->SetInnerHTML(Html);
  return true;
}

// Lead is inserted as markup and Text is encoded. Only the last child is compared, as plain text
// against the unencoded Text, so a call that changes nothing but Lead leaves the element alone and
// returns false.
bool SetValueIfChanged(TElement* E, StringView Lead, const String& Text) {
  if (!E) return false;
  if (const int32_t n = E->Count(); n > 0)
    if (TElement* last = E->Element(n - 1); last->IsText() && last->Content() == Text)
      return false;
  E->SetInnerHTML(String(Lead) + HTMLEncode(Text));
  return true;
}

// Surrounding blanks are ignored and anything that is not a number counts as 0: " 12 " gives 12,
// "12pt" gives 0.
int32_t IntOf(StringView S) {
  int32_t v = 0;
  return TryStrToInt(Trim(S), v) ? v : 0;
}

// At 96 dots per inch the limit is 1000 pixels, at 144 it is 1500. The comparison is strict, so a
// view exactly at the limit is not wide.
bool EditorIsWide(const THtmlEditor& E) {
  const double limit = double(E.DPI()) * 1000.0 / 96.0;
  return double(E.viewport()->width()) > limit;
}

// ---------------------------------------------------------------------------
// THtEditContextHTMLItem

bool THtEditContextHTMLItem::IsApplicable(const THtEditorRef& E, bool) {
  if (!E.Is<THtmlEditor>()) return true;
  THtmlEditor* ed = E.As<THtmlEditor>();
  // A selection is tested before the current element, so the item stays available when text is
  // selected even though the current element is a picture. Having no current element counts as
  // applicable too.
  if (ed->Doc() && !ed->Doc()->Selection.Empty()) return true;
  TElement* cur = ed->Current();
  if (!cur) return true;
  return !IsPictureTag(cur);
}

THtmlEditor* THtEditContextHTMLItem::Editor() const {
  return THtEditContextItem::Editor().As<THtmlEditor>();
}

void THtEditContextHTMLItem::RepaintEditor() const {
  if (THtmlEditor* ed = Editor()) ed->viewport()->update();
}

// ---------------------------------------------------------------------------
// THtEditContextLiveItem

THtEditContextLiveItem::~THtEditContextLiveItem() = default;

// Picks the smallest part of the document that a preview may change. With a selection this is its
// top element, or the caret's block when that lies elsewhere; with only a caret it is the block
// around it. The returned pointer is owned by FLastState and is valid until the state is replaced,
// committed or dropped.
THtEditorState* THtEditContextLiveItem::SaveState() {
  THtmlEditor* ed = Editor();
  THtDocument* d = ed ? ed->Doc() : nullptr;
  if (!d) return nullptr;
  TElement* scope = nullptr;
  TElement* cur = ed->Current();
  TElement* block = cur ? static_cast<TElement*>(cur->NearestBlockParent()) : nullptr;
  if (!d->Selection.Empty()) {
    scope = d->Selection.TopElement();
    // The block of the caret may lie outside the selection's top element.
    if (block && scope && block != scope && !block->HasAsParent(scope)) scope = block;
  } else if (cur) {
    scope = block;
  }
  // With no scope found the whole document is saved, so there is a state to go back to whenever a
  // document exists.
  FLastState = std::make_unique<THtEditorState>(*ed, scope ? scope : d);
  return FLastState.get();
}

bool THtEditContextLiveItem::IsCommitElement(TElement* Sender) {
  return Sender && !AttrOf(Sender, u"id").empty();
}

// The state has to be saved before the first preview touches the document, since EndPreview goes
// back to exactly this point. FDocumentChanged starts false and is set by the enter handlers, so
// opening and closing a submenu without hovering over an entry restores nothing. The caller must
// make sure there is an editor.
void THtEditContextLiveItem::StartPreview() {
  THtmlEditor* ed = Editor();
  SaveState();
  FDocumentChanged = false;
  if (ed->Doc()) ed->Doc()->HideSelection = true;
  ed->SetDisableHistory(true);
  RepaintEditor();
}

void THtEditContextLiveItem::OnClick(TElement* Sender, THtMouseButton, uint32_t) {
  // A second click on the button closes the submenu, which also reverts a preview that was not
  // committed.
  if (SubmenuShown()) {
    HideSubmenu();
    return;
  }
  StartPreview();
  ShowSubmenu(Sender, FSubmenuClass, FDefaultSubmenuWidth);
}

void THtEditContextLiveItem::ShowSubmenuAt(TPoint P, CHtEditContextItem SubmenuClass,
                                           int32_t DefaultWidth) {
  // While a submenu is already shown the preview is not started again: a second SaveState would
  // record the previewed document as the original and the revert would lose the user's real
  // formatting.
  if (!SubmenuShown()) StartPreview();
  THtEditContextHTMLItem::ShowSubmenuAt(P, SubmenuClass, DefaultWidth);
  // A submenu that closes by itself reverts an uncommitted preview as well.
  if (FSubmenu && FSubmenu->Window())
    FSubmenu->Window()->OnHide = [this](THtFloatWindow*) {
      // Repeats the clean-up of HideSubmenu for a window that closes on its own. If HideSubmenu
      // has already run, FLastState is null and EndPreview returns at once, so the document is not
      // restored twice.
      THtmlEditor* ed = Editor();
      if (ed->Doc()) ed->Doc()->HideSelection = false;
      ed->SetDisableHistory(false);
      EndPreview();
    };
}

// Moving FLastState into the history leaves it null. That is what keeps the previewed change: the
// EndPreview that follows finds no state and reverts nothing.
void THtEditContextLiveItem::Commit() {
  THtmlEditor* ed = Editor();
  if (!FLastState || !ed) return;
  // Through the stack's push: the limit holds and a stale redo step cannot
  // later overwrite the element this step restores.
  ed->History->Push(std::move(FLastState));
}

void THtEditContextLiveItem::OnSubmenuClick(TElement* Sender, THtMouseButton, uint32_t) {
  if (!IsCommitElement(Sender)) return;
  // Commit must come before HideSubmenu. In the other order the preview would be reverted and no
  // state would be left to push.
  Commit();
  HideSubmenu();
}

void THtEditContextLiveItem::RestoreLastState() {
  THtmlEditor* ed = Editor();
  if (FLastState && ed) ed->History->ApplyState(*FLastState, false);
}

// A null FLastState means there is no preview or it was committed, and then nothing is touched.
// Otherwise the document is restored only if an entry was previewed, and the state is freed in
// either case.
void THtEditContextLiveItem::EndPreview() {
  if (!FLastState) return;
  if (FDocumentChanged) RestoreLastState();
  FLastState.reset();
  FDocumentChanged = false;
  RepaintEditor();
}

// Turns the selection display and the history back on before the preview ends, so code that runs
// after this call, such as the click handlers applying the final value, works on the restored
// document with undo recording enabled.
void THtEditContextLiveItem::HideSubmenu() {
  if (THtmlEditor* ed = Editor()) {
    if (ed->Doc()) ed->Doc()->HideSelection = false;
    ed->SetDisableHistory(false);
  }
  EndPreview();
  THtEditContextHTMLItem::HideSubmenu();
}

// ---------------------------------------------------------------------------
// Layout items

String THtEditContextSpace::Render() {
  Id = u"spacer";
  return u"<div class=\"spacer\"> </div>";
}

String THtEditContextLineBreak::Render() {
  Id = u"break";
  return u"<br/>";
}

// ---------------------------------------------------------------------------
// Style toggles

namespace {

// Wraps the letter in the given tag, so the B of the bold button is itself drawn bold. The
// arguments go into the markup unencoded and must be plain literals; an empty Title leaves the
// attribute out.
String ToggleButton(StringView Id, StringView Title, StringView Tag, StringView Letter) {
  String s = u"<div id=\"" + String(Id) + u"\"";
  if (!Title.empty()) s += u" title=\"" + String(Title) + u"\"";
  s += u" class=\"ecbutton fade\"><" + String(Tag) + u">" + String(Letter) + u"</" + String(Tag) +
       u"></div>";
  return s;
}

}  // namespace

String THtEditContexBold::Render() {
  Id = u"bold";
  return ToggleButton(Id, u"Ctrl+B", u"b", u"B");
}
// The new value is the opposite of what TextStyle reports now, not of what the button shows. The
// other three toggles work the same way.
void THtEditContexBold::OnClick(TElement*, THtMouseButton, uint32_t) {
  THtEditorTextStyle& ts = Editor()->TextStyle;
  ts.SetBold(!ts.Bold());
}
// The pressed look is taken from TextStyle, so it also follows changes that did not come from this
// button, such as moving the caret into bold text.
void THtEditContexBold::UpdateState() {
  THtEditContextHTMLItem::UpdateState();
  SetActive(Editor()->TextStyle.Bold());
}

String THtEditContextItalic::Render() {
  Id = u"italic";
  return ToggleButton(Id, u"", u"i", u"I");
}
void THtEditContextItalic::OnClick(TElement*, THtMouseButton, uint32_t) {
  THtEditorTextStyle& ts = Editor()->TextStyle;
  ts.SetItalic(!ts.Italic());
}
void THtEditContextItalic::UpdateState() {
  THtEditContextHTMLItem::UpdateState();
  SetActive(Editor()->TextStyle.Italic());
}

String THtEditContextUnderline::Render() {
  Id = u"underline";
  return ToggleButton(Id, u"", u"u", u"U");
}
void THtEditContextUnderline::OnClick(TElement*, THtMouseButton, uint32_t) {
  THtEditorTextStyle& ts = Editor()->TextStyle;
  ts.SetUnderline(!ts.Underline());
}
void THtEditContextUnderline::UpdateState() {
  THtEditContextHTMLItem::UpdateState();
  SetActive(Editor()->TextStyle.Underline());
}

String THtEditContexStrike::Render() {
  Id = u"strike";
  return ToggleButton(Id, u"", u"s", u"S");
}
void THtEditContexStrike::OnClick(TElement*, THtMouseButton, uint32_t) {
  THtEditorTextStyle& ts = Editor()->TextStyle;
  ts.SetStrikeout(!ts.Strikeout());
}
void THtEditContexStrike::UpdateState() {
  THtEditContextHTMLItem::UpdateState();
  SetActive(Editor()->TextStyle.Strikeout());
}

// ---------------------------------------------------------------------------
// Colours

namespace {

// Each column is one base colour, in the first row, followed by five lighter or darker variants of
// it. PaletteTemplate writes the rows in this order.
constexpr const char16_t* kThemeRows[6][10] = {
    {u"#FFFFFF", u"#000000", u"#EEECE1", u"#1F497D", u"#4F81BD", u"#C0504D", u"#9BBB59", u"#8064A2",
     u"#4BACC6", u"#F79646"},
    {u"#F2F2F2", u"#7F7F7F", u"#DDD9C3", u"#C6D9F0", u"#DBE5F1", u"#F2DCDB", u"#EBF1DD", u"#E5E0EC",
     u"#DBEEF3", u"#FDEADA"},
    {u"#D8D8D8", u"#595959", u"#C4BD97", u"#8DB3E2", u"#B8CCE4", u"#E5B9B7", u"#D7E3BC", u"#CCC1D9",
     u"#B7DDE8", u"#FBD5B5"},
    {u"#BFBFBF", u"#3F3F3F", u"#938953", u"#548DD4", u"#95B3D7", u"#D99694", u"#C3D69B", u"#B2A2C7",
     u"#92CDDC", u"#FAC08F"},
    {u"#A5A5A5", u"#262626", u"#494429", u"#17365D", u"#366092", u"#953734", u"#76923C", u"#5F497A",
     u"#31859B", u"#E36C09"},
    {u"#7F7F7F", u"#0C0C0C", u"#1D1B10", u"#0F243E", u"#244061", u"#632423", u"#4F6128", u"#3F3151",
     u"#205867", u"#974806"}};
constexpr const char16_t* kStandardRow[10] = {u"#C00000", u"#FF0000", u"#FFC000", u"#FFFF00",
                                              u"#92D050", u"#00B050", u"#00B0F0", u"#0070C0",
                                              u"#002060", u"#7030C0"};

// The parameter is a reference to an array of exactly ten, so a row of another length does not
// compile. All swatches share the id "c": handlers use it to recognise a swatch and read the
// colour from its background, not from the id.
String PaletteRow(const char16_t* const (&Colors)[10]) {
  String s = u"<div class=\"colors colors2\">";
  for (const char16_t* c : Colors)
    s += u"<div id=\"c\" style=\"background-color: " + String(c) + u"\"></div>";
  return s + u"</div>";
}

String PaletteTemplate() {
  String s =
      u"<div class=\"colors auto\" id=\"auto\"><div style=\"display: inline-block; width: 14px; "
      u"height: 14px; background-color: #000\"></div>&nbsp;<%AUTO_COLOR%></div>"
      u"<div class=\"title\"></div>";
  for (const auto& row : kThemeRows) s += PaletteRow(row);
  s += u"<div class=\"title\"></div>";
  s += PaletteRow(kStandardRow);
  s += u"<br/>";
  s += u"<div class=\"auto colors\" id=\"other\"><%OTHER_COLORS%></div>";
  // A swatch is 12 pixels wide plus a 1 pixel border and a 2 pixel margin on each side, 18 in all,
  // so a row of ten takes 180, the maximum width set below. Changing one of these sizes means
  // changing the others, or the rows wrap.
  s += u"<style>"
       u".colors div {float: left; border: solid transparent 1px; width: 12px; height: 12px; "
       u"margin: 0px 2px}\r\n"
       u".colors div:hover {z-index: 2; border-color: orange; box-shadow: 0px 0px 2px orange}\r\n"
       u".colors2 div {margin-top: -1px; margin-bottom: -1px}\r\n"
       u".colors2 {clear: both}\r\n"
       u"div {max-width: 180px}\r\n"
       u".title {clear: both; color: captiontext; font-size: 13px; font-family: 'Arial'; "
       u"padding: 1px 3px 0px 3px; margin: 4px 0px}\r\n"
       u".auto {color: menutext; font-size: 13px; font-family: 'Arial'; padding: 3px 3px}\r\n"
       u".auto:hover {background: infobk}\r\n"
       u"</style>";
  return s;
}

// The background colour an element is drawn with.
uint32_t BackgroundOf(TElement* E) {
  // Reads the colour from the element's style, which is how a swatch hands over its value. No
  // element or no style gives 0.
  TBaseElementStyle* s = E ? E->BaseStyle() : nullptr;
  return s ? s->BackgroundColor() : 0;
}

}  // namespace

String ColorPaletteHTML(THtEditContextItem& Item) {
  String s = PaletteTemplate();
  // The captions are encoded because a translation may contain characters that mean something in
  // HTML.
  s = ReplaceStr(s, u"<%AUTO_COLOR%>", HTMLEncode(Item.Translate(u"Auto", u"")));
  s = ReplaceStr(s, u"<%OTHER_COLORS%>", HTMLEncode(Item.Translate(u"Other colors...", u"")));
  return s;
}

// Color is both input and output: the caller passes the colour to start from and uses the result
// only when the return value is true.
bool ChooseColor(uint32_t& Color) {
  return DialogService().ChooseColor(Color);
}

String THtEditContextColor::Render() {
  return ColorPaletteHTML(*this);
}

String THtEditContextTextColor::Render() {
  FSubmenuClass = THtEditContextColor::Class();
  FDefaultSubmenuWidth = 300;
  Id = u"textcolor";
  return u"<div id=\"textcolor\" class=\"ecbutton down fade\" style=\"position: relative\">"
         u"<div id=\"textcolor-color\" style=\"position:absolute; bottom: 2px; width: 50%;  "
         u"height: 3px; background:red\"></div>A</div>";
}

void THtEditContextTextColor::UpdateState() {
  THtEditContextLiveItem::UpdateState();
  TElement* e = FindById(Document(), u"textcolor-color");
  if (!e) return;
  const String css = u"background: #" + HTMLColortoHex(Editor()->TextStyle.Color());
  // The declaration written last is remembered, so the indicator is restyled and the toolbar
  // repainted only when the colour differs from it.
  if (css == FShownColor) return;
  FShownColor = css;
  e->AddCSS(css, true, 0);
  Repaint();
}

void THtEditContextTextColor::ApplyColor(uint32_t Color) {
  Editor()->TextStyle.SetColor(Color);
}

// Only swatches preview. The flag is set along with the change, because without it EndPreview
// would leave the previewed colour in the document.
void THtEditContextTextColor::OnSubmenuElementEnter(TElement* Sender) {
  if (AttrOf(Sender, u"id") != u"c") return;
  FDocumentChanged = true;
  ApplyColor(BackgroundOf(Sender));
}

void THtEditContextTextColor::OnSubmenuClick(TElement* Sender, THtMouseButton, uint32_t) {
  // Read before the submenu hides: its document goes with it.
  const String id = AttrOf(Sender, u"id");
  if (id == u"c") {
    const uint32_t color = BackgroundOf(Sender);
    // Hiding first reverts the hover preview and enables the history again; the colour is then
    // applied once to the original document. This handler therefore needs no Commit, and
    // BackgroundOf has to be read beforehand.
    HideSubmenu();
    ApplyColor(color);
  } else if (id == u"other") {
    // The submenu is closed before the dialog opens, so the starting colour is the document's own
    // and not a previewed one. Cancelling leaves the document unchanged.
    HideSubmenu();
    uint32_t color = Editor()->TextStyle.Color();
    if (ChooseColor(color)) ApplyColor(color);
  }
}

String THtEditContextBGColor::Render() {
  FSubmenuClass = THtEditContextColor::Class();
  FDefaultSubmenuWidth = 300;
  Id = u"bgcolor";
  return u"<div id=\"bgcolor\" class=\"ecbutton down fade\" title=\"" +
         HTMLEncodeAttr(Translate(u"Background", u"")) +
         u"\" style=\"position: relative;width:16px\"><div id=\"bgcolor-color\" "
         u"style=\"position:absolute; top: 25%; width: 17px; height: 17px; left: 2px; "
         u"border-radius: 50%; text-align: center; padding-left:1px;background: infobk\">"
         u"A</div>&nbsp;</div>";
}

// The only behaviour that differs from the text colour item; previewing and choosing are inherited
// and reach the background through this override.
void THtEditContextBGColor::ApplyColor(uint32_t Color) {
  Editor()->TextStyle.SetBgColor(Color);
}

// ---------------------------------------------------------------------------
// Font size

namespace {

constexpr int32_t kFontSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48};

}  // namespace

String THtEditContextFontSize::Render() {
  FSubmenuClass = THtEditContextFontSizeList::Class();
  FDefaultSubmenuWidth = 300;
  Id = u"fontsize";
  return u"<div id=\"fontsize\" class=\"ecbutton down fade\" style=\"border: solid btnface 1px; "
         u"min-width: 24px;\">10</div>";
}

void THtEditContextFontSize::UpdateState() {
  THtEditContextLiveItem::UpdateState();
  THtmlEditor* ed = Editor();
  // The size is read only when there is a current element. The format shows at most one decimal:
  // 12 points appear as "12", 10.5 as "10.5".
  if (ed->Current() &&
      SetInnerIfChanged(
          SelfElement(),
          FormatFloat(u"0.#", double(ed->TextStyle.GetFontSizeValue(TMeasureUnit::muPt)))))
    Repaint();
}

void THtEditContextFontSize::OnSubmenuElementEnter(TElement* Sender) {
  const String size = AttrOf(Sender, u"size");
  if (size.empty()) return;
  FDocumentChanged = true;
  Editor()->TextStyle.SetFontSizeValue(float(IntOf(size)), TMeasureUnit::muPt);
}

// The size is copied before HideSubmenu, which reverts the preview, and then applied to the
// restored document. Focus goes back to the editor so that typing continues there, and UpdateState
// shows the new size on the button.
void THtEditContextFontSize::OnSubmenuClick(TElement* Sender, THtMouseButton, uint32_t) {
  const String size = AttrOf(Sender, u"size");
  if (size.empty()) return;
  HideSubmenu();
  THtmlEditor* ed = Editor();
  ed->setFocus();
  ed->TextStyle.SetFontSizeValue(float(IntOf(size)), TMeasureUnit::muPt);
  UpdateState();
}

String THtEditContextFontSizeList::Render() {
  String s = u"<style>div{max-width: 100px;}</style>";
  // Each entry is drawn in its own size and carries the number in a size attribute, which the
  // handlers of the font size button read back. An element without that attribute is ignored by
  // them.
  for (int32_t n : kFontSizes) {
    const String v = IntToStr(n);
    s += u"<div class=\"ecitem fade\" style=\"font-size: " + v + u"pt\" size=\"" + v + u"\">" + v +
         u"</div>";
  }
  return s;
}

// ---------------------------------------------------------------------------
// Font name

String THtEditContextFont::RenderButton(StringView Style) {
  // Shared by the normal and the flexible font button, which differ only in Style. The inner box
  // starts with a blank and gets the font name from UpdateState.
  FSubmenuClass = THtEditContextFontList::Class();
  FDefaultSubmenuWidth = 300;
  Id = u"font";
  return u"<style>.fontname {max-width: 140px; display: inline-block; overflow: hidden; "
         u"white-space: nowrap;}</style><div id=\"font\" class=\"ecbutton down fade\" style=\"" +
         String(Style) + u"\"><div class=\"fontname\">&nbsp;</div></div>";
}

String THtEditContextFont::Render() {
  return RenderButton(u"border: solid btnface 1px; min-width: 110px; text-align: left; ");
}

String THtEditContextFontFlex::Render() {
  // The narrow form needs both an owner that allows collapsing and an editor that is not wide. The
  // width is tested while rendering, so a resized editor changes the button only when it is
  // rendered again.
  const bool narrow = FOwner && FOwner->AllowCollapse && !EditorIsWide(*Editor());
  const String width = narrow ? u"width:auto;min-width: 50px;" : u"min-width:110px;";
  return RenderButton(width + u"border:solid btnface 1px; padding-right:14px; text-align: left; ");
}

void THtEditContextFont::UpdateState() {
  THtEditContextLiveItem::UpdateState();
  TElement* self = SelfElement();
  TElement* box = nullptr;
  // Text nodes have an empty tag, so this finds the first real child, the name box. If there is
  // none, box stays null and SetInnerIfChanged does nothing.
  for (int32_t i = 0; i < self->Count() && !box; ++i)
    if (!self->Element(i)->Tag().empty()) box = self->Element(i);
  // The name comes from the document's style: it is text, never markup.
  if (SetInnerIfChanged(box, HTMLEncode(Editor()->TextStyle.FontName()))) Repaint();
}

void THtEditContextFont::OnSubmenuElementEnter(TElement* Sender) {
  const String name = AttrOf(Sender, u"name");
  if (name.empty()) return;
  FDocumentChanged = true;
  Editor()->TextStyle.SetFontName(name);
}

void THtEditContextFont::OnSubmenuClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) {
  const String name = AttrOf(Sender, u"name");
  if (!name.empty()) {
    HideSubmenu();
    THtmlEditor* ed = Editor();
    ed->setFocus();
    ed->TextStyle.SetFontName(name);
    UpdateState();
    return;
  }
  // Anything but the "..." row is ignored from here on. That row switches the list to all fonts
  // and reopens it with a width of 600 instead of 300.
  if (AttrOf(Sender, u"id") != u"expand" || !FSubmenu || FSubmenu->Count() == 0) return;
  if (auto* list = dynamic_cast<THtEditContextFontList*>(FSubmenu->GetItem(0)))
    list->Expanded = true;
  // The submenu must be closed before OnClick, which toggles: with the submenu still open it would
  // only close it. The list is marked as expanded beforehand so that it can render every family
  // when shown again.
  HideSubmenu();
  FSubmenu->DefaultWidth = 600;
  OnClick(SelfElement(), Button, Shift);
}

// Expanded lists everything the canvas class reports. Otherwise the list holds up to eight
// families of the shared collection plus those of six common names not yet in it, 14 at most.
// Without a canvas class the short list is just the six names and the expanded one is empty.
std::vector<String> THtEditContextFontList::Families() const {
  std::vector<String> names;
  THtmlEditor* ed = Editor();
  THtDocument* d = ed ? ed->Doc() : nullptr;
  const THtCanvasClass* cc = d ? d->CanvasClass() : DefaultCanvasClass;
  if (Expanded) {
    if (cc) cc->GetFonts(names);
  } else {
    if (THtFontCollection* fc = cc ? cc->SharedFontCollection() : nullptr) fc->GetFamilies(names);
    // The cut comes before the common names are added, so they are never the ones dropped. They
    // are added whether or not they are installed.
    if (names.size() > 8) names.resize(8);
    for (const char16_t* f :
         {u"Arial", u"Courier New", u"Times New Roman", u"Tahoma", u"Verdana", u"Calibri"})
      if (std::find(names.begin(), names.end(), f) == names.end()) names.push_back(f);
  }
  // The order is by character code, so capitals come before small letters. The icon font is then
  // removed whatever its capitalisation, as its glyphs are no use for text.
  std::sort(names.begin(), names.end());
  names.erase(std::remove_if(names.begin(), names.end(),
                             [](const String& n) { return AsciiLower(n) == u"fontawesome"; }),
              names.end());
  return names;
}

String THtEditContextFontList::Render() {
  String s;
  for (const String& name : Families()) {
    // Font names come from the system, so they are encoded separately for the attributes and for
    // the visible text. Each row is drawn in its own font, and its name attribute is what the font
    // button reads on hover and click.
    const String a = HTMLEncodeAttr(name);
    s += u"<div class=\"ecitem fade\" name=\"" + a +
         u"\" style=\"max-width:200px; padding: 4px 5px; font-size: 11pt;font-family: '" + a +
         u"'\">" + HTMLEncode(name) + u"</div>";
  }
  // The "..." row has an id but no name, so hovering over it previews nothing and a click on it
  // reaches the expanding branch.
  if (!Expanded)
    s += u"<div class=\"ecitem fade\" id=\"expand\" style=\"max-width:200px; padding: 4px 3px; "
         u"text-align: center\">...</div>";
  return s;
}

}  // namespace ht
