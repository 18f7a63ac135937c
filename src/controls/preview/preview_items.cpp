/*
 * Builds the HTML of the preview toolbar's buttons and drop-down lists and turns clicks on them
 * into calls on the preview controller. A button's Render stores its Id and returns markup
 * carrying the same id; its click handler looks the controller up at that moment and skips the
 * call when there is none. The drop-down buttons work in two steps: OnClick opens a list whose
 * entries hold their value in an attribute, and OnSubmenuClick reads that attribute back from the
 * clicked entry. The icon constants serve both the buttons and PreviewItemIcon, which returns the
 * bare SVG, so a change to how a constant ends affects both.
 */
#include "controls/preview/preview_items.h"

#include "controls/preview/preview_controller.h"
#include "core/base/string.h"
#include "layout/document/document.h"
#include "layout/document/element.h"

namespace ht {

namespace {

// --- icons: the SVG after each button's opening tag

constexpr char16_t kThumbIcon[] =
    u"<svg width=\"15\" height=\"18\" viewBox=\"6 10 54 64\" fill=\"windowtext\">"
    u"<path d=\"M18,14h-8v13h8V14z M16,25h-4v-9h4V20z\"/>"
    u"<path d=\"M36,14h-8v13h8V14z M34,25h-4v-9h4V20z\"/>"
    u"<path d=\"M54,14h-8v13h8V14z M52,25h-4v-9h4V20z\"/>"
    u"<path d=\"M18,36h-8v13h8V36z M16,47h-4v-9h4V42z\"/>"
    u"<path d=\"M36,36h-8v13h8V36z M34,47h-4v-9h4V42z\"/>"
    u"<path d=\"M54,36h-8v13h8V36z M52,47h-4v-9h4V42z\"/>"
    u"<path d=\"M18,58h-8v13h8V58z M16,69h-4v-9h4V52z\"/>"
    u"<path d=\"M36,58h-8v13h8V58z M34,69h-4v-9h4V52z\"/>"
    u"<path d=\"M54,58h-8v13h8V58z M52,69h-4v-9h4V52z\"/>";

// Its last piece closes the SVG and the button.
constexpr char16_t kFindIcon[] =
    u"<svg width=\"18\" height=\"18\" viewBox=\"0 0 64 64\" fill=\"windowtext\">"
    u"<path d=\"M62.5,53.7l-21.5-21.5c1.5-3,2.4-6.3,2.4-10"
    u"C43.4,10.2,33.7,0.5,21.7,0.5S0,10.2,0,22.2"
    u"c0,12,9.7,21.7,21.7,21.7c4.1,0,7.9-1.1,11.2-3.1"
    u"l21.2,21.2C55.1,63,56.3,63.5,57.7,63.5c1.3,0,2.5-0.5,3.5-1.4"
    u"l1.4-1.4C63.5,59.7,64,58.5,64,57.2"
    u"C64,55.8,63.5,54.6,62.5,53.7z M2,22.2"
    u"c0-10.9,8.9-20,19.7-19.7s19.7,8.8,19.7,19.7"
    u"s-8.8,19.7-19.7,19.7S2,33,2,22.2z M61.1,59.2"
    u"l-1.4,1.4c-1.1,1.1-3,1.1-4.2,0L34.6,39.6"
    u"c2.1-1.6,4-3.5,5.4-5.8l21.2,21.2"
    u"c0.5,0.5,0.9,1.3,0.9,2C62,58,61.7,58.7,61.1,59.2"
    u"z\"/></svg></div>";

// Left without its closing svg tag, like the thumbnail icon and the icons down to kColumnIcon. The
// button's Render appends the closing svg and div tags, while PreviewItemIcon appends only the svg
// one. A closing tag added here would appear twice in both results.
constexpr char16_t kPrintIcon[] =
    u"<svg width=\"18\" height=\"18\" viewBox=\"0 0 64 64\" fill=\"windowtext\">"
    u"<path d=\"M57.7,14H52.5v-8c0-2.2-1.7-4-4-4h-33c-2.2,0-4,1.7-4,4v8H6.2"
    u"C2.7,14,0,16.8,0,20.24V46.5c0,3.4,2.7,6.2,6.2,6.2h2.3"
    u"c0.5,0,1-0.4,1-1c0-0.5-0.4-1-1-1H6.2C3.8,50.7,2,48.8,2,46.5V20.2"
    u"c0-2.3,1.8-4.2,4.2-4.2h51.5C60.1,16,62,17.9,62,20.2V46.5"
    u"c0,2.3-1.8,4.2-4.2,4.2H56c-0.5,0-1,0.4-1,1c0,0.5,0.4,1,1,1h1.7"
    u"C61.2,52.7,64,49.9,64,46.5V20.2C64,16.8,61.2,14,57.7,14z"
    u" M13.5,6c0-1.1,0.8-2,2-2h33c1.1,0,2,0.8,2,2v8h-37V5.9z\"/>"
    u"<path d=\"M44,45H20c-0.5,0-1,0.4-1,1S19.4,47,20,47h24c0.5,0,1-0.4,1-1S44.5,45,44,45z\"/>"
    u"<path d=\"M44,52H20c-0.5,0-1,0.4-1,1S19.4,54,20,54h24"
    u"\tc0.5,0,1-0.4,1-1S44.5,52,44,52z\"/>"
    u"<circle cx=\"7.9\" cy=\"21.8\" r=\"2\"/>"
    u"<circle cx=\"14.2\" cy=\"21.8\" r=\"2\"/>"
    u"<circle cx=\"20.6\" cy=\"21.8\" r=\"2\"/>"
    u"<path d=\"M11,62h42v-26H11V62z M13.4,38.4h37.1v21.1H13.4V38.4z\"/>";

// The label is fixed text inside the icon; it does not follow the paper chosen in the page setup.
// Fill is none at the root, so the letters are drawn by their thin stroke alone.
constexpr char16_t kPageSizeIcon[] =
    u"<svg width=\"18\" height=\"18\" fill=\"none\" stroke=\"windowtext\" stroke-width=\"0.5\" "
    u"style=\"font-size:11pt;font-family:'Arial Black'\">"
    u"<text x=\"9\" y=\"14\" text-anchor=\"middle\">A4</text>";

// The viewBox starts at 20,23 rather than 0,0 because the star's path keeps its own coordinates,
// about 20 to 44 across and 25 to 48 down. Changing the path means changing the viewBox with it.
constexpr char16_t kBrowserIcon[] =
    u"<svg width=\"18\" height=\"18\" viewBox=\"20 23 25 28\" stroke=\"windowtext\">"
    u"<path d=\"M25,39.8L24.2,46.8c-0,0.3,0.1,0.6,0.3,0.9"
    u"c0.2,0.1,0.4,0.2,0.6,0.2c0.1,0,0.3-0,0.4-0L32,44.8"
    u"L38.4,47.8c0.3,0.1,0.7,0.1,1-0.1c0.3-0.2,0.4-0.5,0.4-0.9l-0.8-7l4.8-5.1"
    u"c0.2-0.2,0.2-0.4,0.2-0.7c0-0.8,0-0.8-4.5-1.7L36.3,31.7"
    u"l-3.4-6.2C32.7,25.2,32.3,25,32,25c-0.3,0-0.7,0.2-0.8,0.5L27.7,31.7l-7,1.3"
    u"c-0.3,0-0.6,0.3-0.7,0.6c-0.1,0.3-0,0.7,0.2,0.9"
    u"L25.1,39.8z\"/>";

constexpr char16_t kSaveIcon[] =
    u"<svg width=\"18\" height=\"18\" viewBox=\"0 0 64 64\" fill=\"windowtext\">"
    u"<path d=\"M36.8 26c0-.5-.4-1-1-1h-7.6a1 1 0 0 0-1 1v10H21a1 1 0 0 0-.7 1.7l11 11a1 "
    u"1 0 0 0 1.4 0l11-11A1 1 0 0 0 43 36h-6.2V26zm3.8 12L32 46.6 23.4 38h4.8c.5 0 1-.5 1-1"
    u"V27h5.7v10c0 .5.4 1 1 1h4.7z\"/><path d=\"M56.6 15.8 41.1.3a1 1 0 0 0-.7-.3H10.1A3"
    u" 3 0 0 0 7 3v57.9c0 .8.4 1.6 1 2.2.6.6 1.5.9 2.3.9H54a3 3 0 0 0 3.1-3V16.5c0-.3-.2-.5-"
    u".4-.7zM40.1 2 54 16H40V2.1zm14.9 59-.3.6c-.2.2-.5.3-.8.3H10.3c-.3 0-.7-.1-.9-.3-.2-.2"
    u"-.4-.5-.4-.8v-58c0-.5.5-.9 1-.9h28v15c0 .3.1.5.3.7.2.2.5.3.7.3h16v43z\"/>";

// Three vertical lines at x 3.5, 12 and 20.5, joined by four curves at top and bottom. Both halves
// end on the middle line at x 12, so moving that line means changing the curves too.
constexpr char16_t kColumnIcon[] =
    u"<svg width=\"18\" height=\"18\" viewBox=\"3 3 17 17\" fill=\"none\" stroke=\"windowtext\">"
    u"<path d=\"M12 6.5V18.5\" stroke-linecap=\"round\"/>"
    u"<path d=\"M20.5 6.5V18.5\" stroke-linecap=\"round\"/>"
    u"<path d=\"M3.5 6.5V18.5\" stroke-linecap=\"round\"/>"
    u"<path d=\"M20.5 18.5C20.5 18.5 19.5 16.5 16 16.5C12.5 16.5 12 18.5 12 18.5\"  "
    u"stroke-linecap=\"round\"/>"
    u"<path d=\"M3.5 18.5C3.5 18.5 4.5 16.5 8 16.5C11.5 16.5 12 18.5 12 18.5\"  "
    u"stroke-linecap=\"round\"/>"
    u"<path d=\"M20.5 6.5C20.5 6.5 19.5 4.5 16 4.5C12.5 4.5 12 6.5 12 6.5\"  "
    u"stroke-linecap=\"round\"/>"
    u"<path d=\"M3.5 6.5C3.5 6.5 4.5 4.5 8 4.5C11.5 4.5 12 6.5 12 6.5\" stroke-linecap=\"round\"/>";

// Unlike the icons above, the page buttons' constants are complete: opening tag, id, SVG and
// closing tags. They do not go through Button, so they have no tooltip, and the id in the text has
// to be kept equal to the Id set in Render. First and last draw two 1px chevrons, previous and
// next a single 2px one.
constexpr char16_t kFirstPage[] =
    u"<div id=\"firstpage\" class=\"ecbutton fade\" style=\"width:18px;height:18px\"><svg "
    u"width=\"18\" height=\"18\" ><path style=\"stroke:windowtext;stroke-width:1px;opacity:0.7\" "
    u"d=\"M16 0 l-9 9 l9 9 M13 0 l-9 9 l9 9\"/></svg></div>";
constexpr char16_t kPrevPage[] =
    u"<div id=\"prevpage\" class=\"ecbutton fade\" style=\"width:18px;height:18px\"><svg "
    u"width=\"18\" height=\"18\" ><path style=\"stroke:windowtext;stroke-width:2px;opacity:0.7\" "
    u"d=\"M14 0 l-9 9 l9 9\"/></svg></div>";
constexpr char16_t kNextPage[] =
    u"<div id=\"nextpage\" class=\"ecbutton fade\" style=\"width:18px;height:18px\"><svg "
    u"width=\"18\" height=\"18\" ><path style=\"stroke:windowtext;stroke-width:2px;opacity:0.7\" "
    u"d=\"M4 0 l9 9 l-9 9\"/></svg></div>";
constexpr char16_t kLastPage[] =
    u"<div id=\"lastpage\" class=\"ecbutton fade\" style=\"width:18px;height:18px\"><svg "
    u"width=\"18\" height=\"18\" ><path style=\"stroke:windowtext;stroke-width:1px;opacity:0.7\" "
    u"d=\"M4 0 l9 9 l-9 9 M7 0 l9 9 l-9 9\"/></svg></div>";
// The two text elements have the ids page and pagecount, so the figures can be addressed
// separately. The 1 and 298 are only starting text: Render returns this same constant each time,
// so freshly rendered markup shows them again.
constexpr char16_t kPageNum[] =
    u"<div id=\"pagenum\" class=\"ecbutton\" "
    u"style=\"min-width:18px;min-height:16px;font-size:12px;display:inline-block;position:"
    u"relative;\"><svg style=\"position:absolute;top:8px\" width=\"16\" height=\"16\" "
    u"fill=\"highlight\"><line opacity=\"0.5\" stroke=\"highlight\" x1=\"0\" y1=\"5\" y2=\"5\" "
    u"x2=\"18\"/><text text-anchor=\"middle\" x=\"9\" y=\"2\" id=\"page\">1</text><text "
    u"id=\"pagecount\" x=\"9\" y=\"16\" text-anchor=\"middle\">298</text></svg></div>";

// "<div id=\"ID\" class=\"ecbutton fade\" title=\"" + the tooltip + Rest.
String Button(THtPreviewItem& Item, StringView AId, StringView Key, StringView Default,
              StringView Rest) {
  // Render has this side effect on the item: Id and the id attribute come from the same argument
  // and cannot drift apart.
  Item.Id = String(AId);
  // The tag is still inside the title attribute when Rest is appended. Rest therefore has to begin
  // with whatever ends the tooltip, for example a space and (f) as the key hint, then the closing
  // quote, the style and the end of the tag.
  return u"<div id=\"" + Item.Id + u"\" class=\"ecbutton fade\" title=\"" +
         Item.Translate(Key, Default) + String(Rest);
}

// The entries of a drop-down list: Format has two "%s" (value, label).
String Entries(StringView Attr, std::initializer_list<std::pair<StringView, StringView>> List) {
  // Attr is the attribute name that the matching OnSubmenuClick asks for; the two must agree or
  // the click is ignored. With Attr zoom, value 25 and label 25% the entry is a div with zoom set
  // to 25 and the text 25%. Value and label are inserted as HTML without escaping, which lets the
  // merge labels use a character reference for the arrow.
  String s;
  for (const auto& [value, label] : List)
    s += u"<div class=\"ecitem fade\" " + String(Attr) + u"=\"" + String(value) + u"\">" +
         String(label) + u"</div>";
  return s;
}

}  // namespace

// Fetched anew for each click instead of being stored in the item. The callers test the result for
// null before using it.
THtPreviewController* THtPreviewItem::Controller() const {
  return Editor().As<THtPreviewController>();
}

// --- buttons with an icon

String THtPreviewThumb::Render() {
  return Button(*this, u"thumb", u"thumbnailspage_caption", u"Thumbnails",
                u"\" style=\"width:15px;height:18px\">") +
         kThumbIcon + u"</svg></div>";
}
void THtPreviewThumb::OnClick(TElement*, THtMouseButton, uint32_t) {
  if (THtPreviewController* c = Controller()) c->ShowThumbnails();
}

// Nothing is appended after the icon here, since kFindIcon already ends the SVG and the button.
// Another closing div would end an element outside this button.
String THtPreviewFind::Render() {
  return Button(*this, u"find", u"findbtn_hint", u"Find",
                u" (f)\" style=\"width:18px;height:18px\">") +
         kFindIcon;
}
void THtPreviewFind::OnClick(TElement*, THtMouseButton, uint32_t) {
  if (THtPreviewController* c = Controller()) c->ShowSearch();
}

String THtPreviewPrint::Render() {
  return Button(*this, u"print", u"printbtn_hint", u"Print",
                u" (p)\" style=\"width:18px;height:18px\">") +
         kPrintIcon + u"</svg></div>";
}
void THtPreviewPrint::OnClick(TElement*, THtMouseButton, uint32_t) {
  if (THtPreviewController* c = Controller()) c->Print();
}

String THtPreviewPageSize::Render() {
  return Button(*this, u"pagesize", u"pagesetupbtn_hint", u"Page setup",
                u"\" style=\"width:18px;height:18px\">") +
         kPageSizeIcon + u"</svg></div>";
}
void THtPreviewPageSize::OnClick(TElement*, THtMouseButton, uint32_t) {
  if (THtPreviewController* c = Controller()) c->PageSetup();
}

String THtPreviewBrowser::Render() {
  return Button(*this, u"browser", u"browserbtn_hint", u"Open in browser",
                u"\" style=\"width:18px;height:18px\">") +
         kBrowserIcon + u"</svg></div>";
}
void THtPreviewBrowser::OnClick(TElement*, THtMouseButton, uint32_t) {
  if (THtPreviewController* c = Controller()) c->OpenBrowser();
}

String THtPreviewColumnMode::Render() {
  return Button(*this, u"column", u"columnsmodeitem_caption", u"Columns",
                u"\" style=\"width:18px;height:18px\">") +
         kColumnIcon + u"</svg></div>";
}
// A toggle: the new mode is the opposite of the one the controller reports now, so the button
// keeps no state of its own that could disagree with it.
void THtPreviewColumnMode::OnClick(TElement*, THtMouseButton, uint32_t) {
  if (THtPreviewController* c = Controller()) c->SetColumnMode(!c->ColumnMode());
}

// --- the drop-down buttons

String THtPreviewSave::Render() {
  return Button(*this, u"save", u"saveasbtn_hint", u"Save as",
                u" (s)\" style=\"width:18px;height:18px\">") +
         kSaveIcon + u"</svg></div>";
}
void THtPreviewSave::OnClick(TElement* Sender, THtMouseButton, uint32_t) {
  ShowSubmenu(Sender, THtPreviewSaveList::Class(), 100);
}
// The entry's ext text, such as PDF or E-Mail, goes to SaveAs unchanged. A click on something
// without that attribute returns early and does not hide the list.
void THtPreviewSave::OnSubmenuClick(TElement* Sender, THtMouseButton, uint32_t) {
  if (!Sender) return;
  const String ext = Sender->GetAttribute(u"ext");
  if (ext.empty()) return;
  if (THtPreviewController* c = Controller()) c->SaveAs(ext);
  HideSubmenu();
}

String THtPreviewMerge::Render() {
  return Button(*this, u"merge", u"pagesmergingbtn_hint", u"Merge",
                u"\" style=\"width:auto;height:16px;text-align:center;font-size:12px;\">") +
         u"1&#8594;1</div>";
}
void THtPreviewMerge::OnClick(TElement* Sender, THtMouseButton, uint32_t) {
  ShowSubmenu(Sender, THtPreviewMergeList::Class(), 100);
}
void THtPreviewMerge::OnSubmenuClick(TElement* Sender, THtMouseButton, uint32_t) {
  if (!Sender) return;
  const String merge = Sender->GetAttribute(u"merge");
  if (merge.empty()) return;
  int32_t value = 0;
  // Parsed before anything is touched, so a value that is not a number leaves the button's label,
  // the merge setting and the open list as they were.
  if (!TryStrToInt(merge, value)) return;
  // The button takes over the text of the chosen entry. Picking the entry with merge 2 shows its
  // label, 2 arrow 1, on the button and then calls SetMerge(2).
  SelfElement()->SetInnerText(Sender->GetInnerText());
  if (THtPreviewController* c = Controller()) c->SetMerge(value);
  HideSubmenu();
  Repaint();
}

String THtPreviewZoom::Render() {
  return Button(*this, u"zoom", u"zoomboxbtn_hint", u"Zoom",
                u" (1)-(9) (+) (-)\" "
                u"style=\"width:auto;height:16px;top:1px;text-align:center;font-size:13px;\">") +
         u"<span id=\"zoompercent\">100%</span></div>";
}
void THtPreviewZoom::OnClick(TElement* Sender, THtMouseButton, uint32_t) {
  ShowSubmenu(Sender, THtPreviewZoomList::Class(), 100);
}
void THtPreviewZoom::OnSubmenuClick(TElement* Sender, THtMouseButton, uint32_t) {
  if (!Sender) return;
  const String zoom = Sender->GetAttribute(u"zoom");
  if (zoom.empty()) return;
  int32_t value = 0;
  if (!TryStrToInt(zoom, value)) return;
  // The label is written into the inner span, not the whole button, so the span with the id
  // zoompercent survives for later updates. If no such element is found, the label stays as it was
  // but the zoom is still applied.
  if (auto* span = dynamic_cast<TElement*>(SelfElement()->FindNode(u"span")))
    span->SetInnerText(Sender->GetInnerText());
  // Negative values are passed on as they are: the entry 2 : 1 carries -2, so the button shows 2 :
  // 1 and SetZoom receives -2.
  if (THtPreviewController* c = Controller()) c->SetZoom(value);
  HideSubmenu();
  Repaint();
}

// --- pages

String THtPreviewPageFirst::Render() {
  Id = u"firstpage";
  return kFirstPage;
}
void THtPreviewPageFirst::OnClick(TElement*, THtMouseButton, uint32_t) {
  // Page indexes count from 0.
  if (THtPreviewController* c = Controller()) c->SetPage(0);
}

String THtPreviewItemPrevious::Render() {
  Id = u"prevpage";
  return kPrevPage;
}
void THtPreviewItemPrevious::OnClick(TElement*, THtMouseButton, uint32_t) {
  // The second argument is ChangeRow: true outside column mode, false in it. No lower bound is
  // applied here; from page 0 the request is for -1, and limiting it is left to ChangePage.
  if (THtPreviewController* c = Controller()) c->ChangePage(c->Page() - 1, !c->ColumnMode());
}

String THtPreviewPageNum::Render() {
  Id = u"pagenum";
  return kPageNum;
}

String THtPreviewItemNext::Render() {
  Id = u"nextpage";
  return kNextPage;
}
void THtPreviewItemNext::OnClick(TElement*, THtMouseButton, uint32_t) {
  // The counterpart of the previous button, with no upper bound here: on the last of 5 pages,
  // index 4, it asks for index 5.
  if (THtPreviewController* c = Controller()) c->ChangePage(c->Page() + 1, !c->ColumnMode());
}

String THtPreviewPageLast::Render() {
  Id = u"lastpage";
  return kLastPage;
}
void THtPreviewPageLast::OnClick(TElement*, THtMouseButton, uint32_t) {
  THtPreviewController* c = Controller();
  // The page count comes from the print document, so this button also needs that to exist, unlike
  // the first-page button.
  if (!c || !c->PrintDoc()) return;
  // The count becomes a zero-based index: 12 pages give page 11.
  c->SetPage(c->PrintDoc()->Surface().PageCount() - 1);
}

// --- lists

String THtPreviewSaveList::Render() {
  // The first text of each pair is what SaveAs receives, the second what the user reads. They are
  // equal here, but only the first one matters to the code.
  return Entries(u"ext", {{u"HTML", u"HTML"},
                          {u"PDF", u"PDF"},
                          {u"CSV", u"CSV"},
                          {u"TXT", u"TXT"},
                          {u"E-Mail", u"E-Mail"}});
}

String THtPreviewZoomList::Render() {
  // The sign separates two kinds of zoom value: positive ones are percentages, and -1 to -5 stand
  // for the ratios 1 : 1 to 5 : 1. The style in front belongs to the list's own markup and indents
  // its entries.
  return u"<style>.ecitem {padding-left:5px}</style>" +
         Entries(u"zoom", {{u"25", u"25%"},
                           {u"50", u"50%"},
                           {u"75", u"75%"},
                           {u"100", u"100%"},
                           {u"125", u"125%"},
                           {u"150", u"150%"},
                           {u"200", u"200%"},
                           {u"300", u"300%"},
                           {u"-1", u"1 : 1"},
                           {u"-2", u"2 : 1"},
                           {u"-3", u"3 : 1"},
                           {u"-4", u"4 : 1"},
                           {u"-5", u"5 : 1"}});
}

String THtPreviewMergeList::Render() {
  return u"<style>.ecitem {padding-left:5px}</style>" +
         Entries(u"merge", {{u"1", u"1&#8594;1"}, {u"2", u"2&#8594;1"}, {u"4", u"4&#8594;1"}});
}

// Returns a complete SVG without the button around it. Classes that are not in the table, such as
// the merge, zoom and page buttons, give an empty string, so callers have to expect one.
String PreviewItemIcon(CHtEditContextItem AClass) {
  struct Entry {
    CHtEditContextItem Class;
    const char16_t* Icon;
    // The text still needed to complete the SVG: the closing svg tag, or nothing for the find
    // icon, which already contains it.
    const char16_t* Close;
  };
  // A new button with an icon needs a row here as well as its Render, otherwise its icon comes
  // back empty.
  const Entry icons[] = {
      {THtPreviewThumb::Class(), kThumbIcon, u"</svg>"},
      {THtPreviewFind::Class(), kFindIcon, u""},
      {THtPreviewPrint::Class(), kPrintIcon, u"</svg>"},
      {THtPreviewPageSize::Class(), kPageSizeIcon, u"</svg>"},
      {THtPreviewBrowser::Class(), kBrowserIcon, u"</svg>"},
      {THtPreviewSave::Class(), kSaveIcon, u"</svg>"},
      {THtPreviewColumnMode::Class(), kColumnIcon, u"</svg>"},
  };
  for (const Entry& e : icons)
    if (e.Class == AClass) {
      // The 6 removed below is the length of the closing div tag. Only the find icon ends with it;
      // the others end with the closing svg tag just added and pass unchanged.
      String s = String(e.Icon) + e.Close;
      // The find icon's last piece also closes its button.
      if (s.ends_with(u"</div>")) s.resize(s.size() - 6);
      return s;
    }
  return {};
}

}  // namespace ht
