// HTML toolbars: the rules of Add, the panel document (its style sheet judged
// as CSS by tinycss2), click routing to items and drop-downs, the fading of a
// floating toolbar, translation and LocalizeForm.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QLabel>
#include <QTest>
#include <QWidget>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "controls/panel/panel.h"
#include "controls/toolbars/edit_context.h"
#include "controls/windows/float_window.h"
#include "core/encoding/codepage.h"
#include "core/xml_json/language.h"
#include "core/xml_json/xml_node.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "panel_test_app.h"
#include "test_util.h"

namespace {

using namespace ht;

// Shared by all the items, which add a line for each call they get, so its order is the order of
// the calls. Tests clear it just before the action they look at.
std::vector<std::string> Log;

// A button that logs what reaches it. The number makes each instantiation a class of its own,
// which matters because Add compares classes when it looks for repeats.
template <int N>
class TItem : public THtEditContextItem {
  // The class name has no template argument, so TA, TB and TC all report TItem.
  HT_CONTEXT_ITEM(TItem)
 public:
  using THtEditContextItem::THtEditContextItem;
  String Render() override {
    // The id is set while rendering, so before that an item cannot be found by it. It has to equal
    // the id in the markup, as clicks are matched to items through it.
    Id = u"item" + IntToStr(N);
    return u"<div id=\"" + Id + u"\" class=\"ecbutton fade\"><span>" + IntToStr(N) +
           u"</span></div>";
  }
  void UpdateState() override {
    THtEditContextItem::UpdateState();
    Log.push_back("state " + std::to_string(N));
  }
  // The sender's id is logged too, which tells a click on the button from one on another element.
  void OnClick(TElement* Sender, THtMouseButton, uint32_t) override {
    Log.push_back("click " + std::to_string(N) + " " + StringToUtf8(Sender->GetAttribute(u"id")));
  }
  void OnAnyClick(TElement* Sender, THtMouseButton, uint32_t) override {
    Log.push_back("any " + std::to_string(N) + " " + StringToUtf8(Sender->GetAttribute(u"id")));
  }
  // For a sender without an id the line ends in a space, as in "sub 2 ".
  void OnSubmenuClick(TElement* Sender, THtMouseButton, uint32_t) override {
    Log.push_back("sub " + std::to_string(N) + " " + StringToUtf8(Sender->GetAttribute(u"id")));
  }
  void HideSubmenu() override {
    // Logged only if a drop-down is open, and asked before the base call, which closes it.
    if (SubmenuShown()) Log.push_back("hide " + std::to_string(N));
    THtEditContextItem::HideSubmenu();
  }
};
using TA = TItem<1>;
using TB = TItem<2>;
using TC = TItem<3>;

class TSpace : public THtEditContextItem {
  HT_CONTEXT_ITEM(TSpace)
 public:
  using THtEditContextItem::THtEditContextItem;
  // Marks the class as a separator, which puts it under the rules of Add for leading and repeated
  // ones.
  static constexpr bool kIsSpace = true;
  String Render() override { return u"<div class=\"spacer\"></div>"; }
};

class TBreak : public THtEditContextItem {
  HT_CONTEXT_ITEM(TBreak)
 public:
  using THtEditContextItem::THtEditContextItem;
  // Breaks are marked apart from spaces, since the two are treated differently: a space after a
  // break is dropped, a break after a space is kept.
  static constexpr bool kIsLineBreak = true;
  String Render() override { return u"<br>"; }
};

// An item that never applies: it is kept in the list and counted, but Render passes over it.
class THidden : public THtEditContextItem {
  HT_CONTEXT_ITEM(THidden)
 public:
  using THtEditContextItem::THtEditContextItem;
  static bool IsApplicable(const THtEditorRef&, bool) { return false; }
  String Render() override { return u"<b>hidden</b>"; }
};

// A drop-down row without an id.
class TRows : public THtEditContextItem {
  HT_CONTEXT_ITEM(TRows)
 public:
  using THtEditContextItem::THtEditContextItem;
  // With no id on the row, a click on it cannot be matched to an item of the drop-down and goes to
  // the item that opened it.
  String Render() override { return u"<div class=\"ecitem fade\" v=\"7\">seven</div>"; }
};

// Sets up the state the tests share outside the panel, namely the log, the code page and the
// language table, and puts it back afterwards.
struct EditContext : testing::Test {
  httest::TPanelConfig C;
  void SetUp() override {
    Log.clear();
    // The language table is looked up by the ANSI code page, so this has to match the page the
    // tests register their table for.
    SetAnsiCodePage(1251);
  }
  void TearDown() override {
    // The table is global; left in place it would translate texts in later tests.
    SetLanguageNode(1251, nullptr);
    // Objects given to deleteLater are freed only when their event is delivered, and no event loop
    // runs here, so the events are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // The panel gets an empty editor reference and no parent, so clicks have nobody further up to go
  // to.
  std::unique_ptr<THtEditContextPanel> NewPanel() {
    return std::make_unique<THtEditContextPanel>(THtEditorRef(), nullptr, &C.Config);
  }
  static TElement* ById(THtEditContextPanel& P, StringView Id) {
    // Before Show and after hiding there is no document, and the result is null.
    return P.Document() ? P.Document()->GetElementbyId(Id) : nullptr;
  }
};

std::string Classes(const THtEditContextPanel& P) {
  std::string s;
  // Each name is followed by a space, the last one too, so the expected strings end in one.
  for (int i = 0; i < P.Count(); ++i) s += std::string(P.GetItem(i)->ClassType()->Name) + " ";
  return s;
}

TEST_F(EditContext, AddKeepsNoLeadingOrRepeatedSeparators) {
  struct Case {
    std::vector<CHtEditContextItem> Add;
    std::string Kept;
  };
  // The rows show the rules: a separator cannot come first, the same class cannot follow itself,
  // and a space is dropped after a break. An item may return once another stands between, as in
  // the row with TA, TB, TA.
  const Case cases[] = {
      {{TSpace::Class()}, ""},
      {{TBreak::Class()}, ""},
      {{TA::Class(), TA::Class()}, "TItem "},
      {{TA::Class(), TBreak::Class(), TSpace::Class()}, "TItem TBreak "},
      {{TA::Class(), TSpace::Class(), TSpace::Class(), TB::Class()}, "TItem TSpace TItem "},
      {{TA::Class(), TB::Class(), TA::Class()}, "TItem TItem TItem "},
      {{TA::Class(), TSpace::Class(), TBreak::Class()}, "TItem TSpace TBreak "},
  };
  for (const Case& k : cases) {
    auto p = NewPanel();
    // Add returns the panel even when it drops the class, so chained calls go on.
    for (CHtEditContextItem c : k.Add) EXPECT_EQ(&p->Add(c), p.get());
    EXPECT_EQ(Classes(*p), k.Kept);
  }
  // An item added as an object is kept whatever it is.
  auto p = NewPanel();
  p->Add(std::make_unique<TSpace>(p.get()));
  EXPECT_EQ(p->Count(), 1);
}

TEST_F(EditContext, OneSeparatorRendersWhereTwoWouldTouch) {
  auto p = NewPanel();
  // The hidden item keeps the two spaces apart in the list, so Add takes all five. They meet only
  // when the hidden item is left out, and that is where Render has to drop the second one.
  p->Add(TA::Class()).Add(TSpace::Class()).Add(THidden::Class()).Add(TSpace::Class()).Add(
      TB::Class());
  EXPECT_EQ(p->Count(), 5);
  const std::string html = StringToUtf8(p->Render(u""));
  // Skips the style sheet; 8 is the length of the closing style tag.
  const std::string body = html.substr(html.find("</style>") + 8);
  EXPECT_EQ(body,
            "<div id=\"item1\" class=\"ecbutton fade\"><span>1</span></div>"
            "<div class=\"spacer\"></div>"
            "<div id=\"item2\" class=\"ecbutton fade\"><span>2</span></div>");
  p->Caption = u"Title";
  // The extra rules go to the very end of the sheet, where they win over earlier ones of equal
  // weight, and the caption comes before the first item.
  const std::string withCaption = StringToUtf8(p->Render(u".x {color: red}"));
  EXPECT_NE(withCaption.find(".x {color: red}</style><div class=\"caption\">Title</div><div "),
            std::string::npos);
}

// The rules of the style sheet as tinycss2 reads them: "selector { name: value; ... }"
// per line, whitespace normalised.
std::string CssRules(const std::string& Css) {
  const std::string file = httest::TempFile("panel_rules.css", Css);
  // The script prints ERROR for whatever is not a plain rule or declaration, so broken CSS appears
  // as a difference in the comparison and does not vanish.
  const std::string script = httest::TempFile(
      "panel_rules.py",
      "import sys, tinycss2\n"
      "css = open(sys.argv[1], encoding='utf-8').read()\n"
      "for r in tinycss2.parse_stylesheet(css, skip_whitespace=True, skip_comments=True):\n"
      "    if r.type != 'qualified-rule':\n"
      "        print('ERROR', r.type); continue\n"
      "    sel = ' '.join(tinycss2.serialize(r.prelude).split())\n"
      "    ds = [d for d in tinycss2.parse_declaration_list(r.content, skip_whitespace=True)]\n"
      "    out = []\n"
      "    for d in ds:\n"
      "        if d.type != 'declaration':\n"
      "            out.append('ERROR'); continue\n"
      "        v = ' '.join(tinycss2.serialize(d.value).split())\n"
      "        out.append(d.lower_name + ': ' + v + ('!important' if d.important else ''))\n"
      "    print(sel + ' {' + '; '.join(out) + '}')\n");
  int status = -1;
  std::string out = httest::RunCommand(std::string(httest::Python()) + " '" + script + "' '" +
                                           file + "' 2>&1",
                                       &status);
  // Standard error is merged into the output, so a missing Python module is named in the failure
  // message.
  EXPECT_EQ(status, 0) << out;
  return out;
}

TEST_F(EditContext, RenderWritesTheToolbarStyleSheet) {
  auto p = NewPanel();
  const std::string html = StringToUtf8(p->Render(u""));
  // A search from the back limited to position 0 is a test for the beginning of the string.
  ASSERT_EQ(html.rfind("<style>body {background: none; color:windowtext; margin: 0; padding: 0;",
                       0),
            0u)
      << html;
  const size_t end = html.find("</style>");
  ASSERT_NE(end, std::string::npos);
  // With no items and no caption nothing follows the style sheet.
  EXPECT_EQ(end + 8, html.size());
  // 7 is the length of the opening style tag.
  const std::string rules = CssRules(html.substr(7, end - 7));
  // Entries are compared as beginnings of the rules, so the one for .down:after can stop before
  // its image. Their order is that of the sheet.
  const char* expected[] = {
      "body {background: none; color: windowtext; margin: 0; padding: 0; font-family: Calibri; "
      "font-size: 10pt; position: relative}",
      ".ecbutton {display: inline-block; width: 13px; height: 16px; position: relative; "
      "vertical-align: baseline; text-align: center; padding: 4px}",
      ".fade {transition: background-color 0.1s ease}",
      ".ecitem {padding: 2px; margin: 0px 2px; min-height: 10px}",
      ".ecbutton:hover, .ecitem:hover {background-color: menubar}",
      ".ecbutton.active {color: hotlight!important}",
      ".ecbutton.active path {stroke: hotlight!important}",
      ".ecbutton:active {left: 1px; top: 1px}",
      ".spacer {display: inline-block; vertical-align: bottom; position: relative; width: 2px; "
      "height: 16px; margin-left: 2px}",
      ".down {padding-right: 11px}",
      ".down:after {position: absolute; display: block; right: 2px; width: 8px; height: 10px; "
      "top: 70%; background: url(",
      ".fa:before {position: absolute; top: 3px}",
      "i.fa {position: absolute}",
      ".eclistbox {display: inline-block; border: solid btnface 1px; padding: 2px 4px 2px 2px; "
      "margin: 2px 4px}",
      ".eclistbox ul, .eclistbox ol {padding-left: 26px}",
      ".eclistbox:hover {background-color: btnface}",
      ".eclistbox.active {background: btnhighlight}",
      ".spacer:before {display: block; position: absolute; border-left: solid btnface 1px; "
      "opacity: 0.5; height: 12px; top: 5px}",
      "svg {fill: none; position: relative; top: 0px}",
  };
  std::vector<std::string> lines;
  for (size_t a = 0, b; (b = rules.find('\n', a)) != std::string::npos; a = b + 1)
    lines.push_back(rules.substr(a, b - a));
  // Has to stop the test on a mismatch, because the loop below uses the same index for both lists.
  ASSERT_EQ(lines.size(), std::size(expected)) << rules;
  for (size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(lines[i].substr(0, std::string(expected[i]).size()), expected[i]) << rules;
  // The drop-down mark is a 10 x 10 SVG filled with windowtext.
  EXPECT_NE(lines[10].find("width='10' height='10'"), std::string::npos);
  // Index 10 is the .down:after rule; a rule added before it moves this index.
  EXPECT_NE(lines[10].find("fill='windowtext'"), std::string::npos);
}

TEST_F(EditContext, ClicksGoToTheItemByIdOrToEveryItemAndTheParent) {
  auto p = NewPanel();
  p->Add(TA::Class()).Add(TB::Class()).Add(TC::Class());
  // Showing the panel builds its document; until then no element could be looked up for a click.
  p->Show(100, 100, nullptr);
  ASSERT_TRUE(p->Showing());
  ASSERT_TRUE(p->Document());
  // Item 2 opens a drop-down; a click on item 1 closes it first.
  TItem<2>* b = static_cast<TItem<2>*>(p->GetItem(1));
  b->ShowSubmenu(ById(*p, u"item2"), TRows::Class(), 120);
  ASSERT_TRUE(b->SubmenuShown());
  EXPECT_EQ(b->Submenu()->DefaultWidth, 120);
  // Drops what showing the panel and the drop-down has logged.
  Log.clear();
  // The expected order is fixed: the open drop-down closes, the clicked item gets the click, and
  // then all three items update their state.
  p->OnElementClick(ById(*p, u"item1"), THtMouseButton::mbLeft, 0);
  EXPECT_EQ(Log, (std::vector<std::string>{"hide 2", "click 1 item1", "state 1", "state 2",
                                           "state 3"}));
  EXPECT_FALSE(b->SubmenuShown());
  // Another id, or none: every item's OnAnyClick, no parent here.
  Log.clear();
  TElement* body = p->Document()->Body();
  // This id belongs to no item, so the click is offered to each of them in turn and no state
  // update follows.
  body->SetAttribute(u"id", u"elsewhere");
  p->OnElementClick(body, THtMouseButton::mbLeft, 0);
  EXPECT_EQ(Log, (std::vector<std::string>{"any 1 elsewhere", "any 2 elsewhere",
                                           "any 3 elsewhere"}));
  // In the drop-down a row without an id goes to the owning item.
  b->ShowSubmenu(ById(*p, u"item2"), nullptr, 0);
  THtEditContextPanel* sub = b->Submenu();
  ASSERT_TRUE(sub->Showing());
  TElement* row = nullptr;
  // Walks the drop-down's elements in document order and keeps the last match; its only item
  // renders a single row.
  for (TElement* e = sub->Document()->NextElement(); e; e = e->NextElement())
    if (e->HasClass(u"ecitem")) row = e;
  ASSERT_TRUE(row);
  Log.clear();
  sub->OnElementClick(row, THtMouseButton::mbLeft, 0);
  EXPECT_EQ(Log, (std::vector<std::string>{"sub 2 "}));
  // A second ShowSubmenu closes it (the button toggles).
  b->ShowSubmenu(ById(*p, u"item2"), nullptr, 0);
  EXPECT_FALSE(b->SubmenuShown());
  // A real click on the button reaches its item.
  Log.clear();
  TElement* e3 = ById(*p, u"item3");
  // Draws the view once before the click, since hit testing relies on what a paint has drawn.
  p->Panel()->viewport()->grab();
  // Four pixels inside the button's corner, so that rounding to whole pixels cannot miss it.
  const QPoint at(int(e3->PageX() + 4), int(e3->PageY() + 4));
  QWidget* vp = p->Panel()->viewport();
  QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, at);
  // Looks for the line anywhere in the log, because a real click also brings other entries, such
  // as state updates.
  EXPECT_NE(std::find(Log.begin(), Log.end(), "click 3 item3"), Log.end()) << Log.size();
}

TEST_F(EditContext, SelfElementOfAMissingIdRaises) {
  auto p = NewPanel();
  p->Add(TA::Class());
  TItem<1>* a = static_cast<TItem<1>*>(p->GetItem(0));
  // Set by hand, as rendering has not run yet.
  a->Id = u"item1";
  EXPECT_THROW(a->SelfElement(), EHtmlEditorException);  // not shown: no document
  p->Show(50, 50, nullptr);
  EXPECT_EQ(a->SelfElement()->GetAttribute(u"id"), u"item1");
  // The active state is a class on the item's element, so it needs the panel to be shown.
  a->SetActive(true);
  EXPECT_TRUE(a->SelfElement()->HasClass(u"active"));
  // The document still holds item1, so the new id matches no element.
  a->Id = u"gone";
  // Caught by hand and not with EXPECT_THROW, because the message has to be read as well.
  try {
    a->SelfElement();
    ADD_FAILURE() << "no exception";
  } catch (const EHtmlEditorException& e) {
    EXPECT_EQ(e.Message(), u"Element not found for context item gone");
  }
}

// Distances are counted from the window's frame. Coming closer only lowers LastDistance; moving
// out beyond it makes the window fainter, until it is hidden and its document dropped.
TEST_F(EditContext, AFloatingToolbarFadesAsThePointerMovesAway) {
  auto p = NewPanel();
  p->Add(TA::Class()).Add(TB::Class());
  p->Show(200, 200, nullptr);
  ASSERT_TRUE(p->Window() && p->Window()->Form());
  EXPECT_EQ(p->OffDistance, 1);
  EXPECT_EQ(p->LastDistance, 30);
  EXPECT_EQ(p->Window()->AlphaBlend(), 100);
  const QRect r = p->Window()->Form()->frameGeometry();
  // One past the last pixel column, from which the distances below are counted; QRect::right()
  // would give one less.
  const int right = r.x() + r.width(), midY = r.y() + r.height() / 2;
  // At 20 pixels the pointer is nearer than the 30 stored at the start, so 20 is remembered and
  // the opacity left alone.
  p->UpdateState(right + 20, midY, 1.0f);
  EXPECT_EQ(p->Window()->AlphaBlend(), 100);
  EXPECT_EQ(p->LastDistance, 20);
  // Five pixels beyond the nearest point reached: the opacity is 255 - 96 = 159.
  p->UpdateState(right + 25, midY, 1.0f);
  EXPECT_EQ(p->Window()->AlphaBlend(), 159);
  // Above it counts the vertical distance.
  p->UpdateState(r.x() + 5, r.y() - 25, 1.0f);
  EXPECT_EQ(p->Window()->AlphaBlend(), 159);
  // At twice the editor scale the fade is half as steep.
  p->UpdateState(right + 25, midY, 2.0f);
  EXPECT_EQ(p->Window()->AlphaBlend(), 207);
  // While a drop-down shows nothing fades.
  auto* b = static_cast<TItem<2>*>(p->GetItem(1));
  b->ShowSubmenu(ById(*p, u"item2"), TRows::Class(), 100);
  ASSERT_TRUE(p->SubmenuShown());
  // At this distance the toolbar would vanish, as the same call does further down, but with a
  // drop-down open the value stays at 207.
  p->UpdateState(right + 65, midY, 1.0f);
  EXPECT_EQ(p->Window()->AlphaBlend(), 207);
  b->HideSubmenu();
  EXPECT_EQ(p->OffDistance, 0);  // counted again from the next distance
  // Puts the starting value back, so the next call fades at once and does not begin by taking a
  // new distance.
  p->OffDistance = 1;
  int alpha = -1;
  // The opacity is read inside the callback, while the form still exists. Qt gives it as 0 to 1,
  // hence the factor 255.
  p->Window()->OnHide = [&](THtFloatWindow* W) { alpha = int(std::lround(W->Form()->windowOpacity() * 255)); };
  p->UpdateState(right + 65, midY, 1.0f);
  EXPECT_EQ(alpha, 0);  // faded out, then hidden
  EXPECT_FALSE(p->Showing());
  EXPECT_FALSE(p->Document());
}

TEST_F(EditContext, TranslateReadsTheLanguageOfTheAnsiCodePage) {
  auto lang = THtXMLNode::Create(
      u"<language><item name=\"background\" value=\"Фон\"/><item name=\"print\" value=\"\"/>"
      u"<item name=\"okbtn_caption\" value=\"Готово\"/><item name=\"cancel\" "
      u"value=\"Отмена\"/></language>");
  // The table's ownership passes to the language store; the teardown clears it again.
  SetLanguageNode(1251, std::move(lang));
  auto p = NewPanel();
  // Names are matched without regard to case, and a text with no entry comes back unchanged.
  EXPECT_EQ(p->Translate(u"Background"), u"Фон");
  EXPECT_EQ(p->Translate(u"Nothing"), u"Nothing");
  // An entry with an empty value counts as found: the result is empty, not the name.
  EXPECT_EQ(p->Translate(u"print"), u"");
  p->Add(TA::Class());
  THtEditContextItem* a = p->GetItem(0);
  // An item can pass a default for a missing entry. An empty default falls back to the name, and
  // an entry that exists wins over the default.
  EXPECT_EQ(a->Translate(u"Nothing", u""), u"Nothing");
  EXPECT_EQ(a->Translate(u"zoomboxbtn_hint", u"Zoom"), u"Zoom");
  EXPECT_EQ(a->Translate(u"BACKGROUND", u"x"), u"Фон");
  // A drop-down asks the toolbar.
  a->ShowSubmenu(nullptr, TRows::Class(), 100);
  ASSERT_TRUE(a->Submenu());
  EXPECT_EQ(a->Submenu()->Translate(u"background"), u"Фон");
  a->HideSubmenu();
  // Another code page has no table.
  SetAnsiCodePage(1252);
  EXPECT_EQ(NewPanel()->Translate(u"Background"), u"Background");
  // Set back, because the form below is to be translated with the table again.
  SetAnsiCodePage(1251);

  QWidget form;
  // The form owns its children and deletes them when it goes out of scope, so the plain pointers
  // need no cleanup.
  auto* ok = new QPushButton("OK", &form);
  // The button's object name leads to the entry okbtn_caption.
  ok->setObjectName("okbtn");
  auto* cancel = new QPushButton("Cancel", &form);
  // There is no cancelbtn_caption entry, so the button's own text is looked up and finds "cancel".
  cancel->setObjectName("cancelbtn");
  auto* other = new QLabel("Other", &form);
  // Neither the name nor the text has an entry, so this label keeps its text.
  other->setObjectName("otherlabel");
  p->LocalizeForm(&form);
  EXPECT_EQ(ok->text(), "Готово");
  EXPECT_EQ(cancel->text(), "Отмена");
  EXPECT_EQ(other->text(), "Other");
  // An empty first argument gives an empty result, even though the second has a translation.
  EXPECT_EQ(p->LocalizeText(u"", u"Cancel"), u"");
}

// The reference remembers the type it was made with: asking for another type throws, while an
// empty reference answers null for a type it never held.
TEST_F(EditContext, EditorRefCastsBackToItsOwnTypeOnly) {
  int value = 5;
  THtEditorRef r(&value);
  EXPECT_EQ(r.As<int>(), &value);
  EXPECT_TRUE(r.Is<int>());
  EXPECT_THROW(r.As<double>(), EInvalidCast);
  EXPECT_EQ(THtEditorRef().As<double>(), nullptr);
  QWidget w;
  EXPECT_EQ(QtEditorRef(&w).Component(), static_cast<QObject*>(&w));
  // Made the plain way, the reference does not know that its pointer is a QObject; only
  // QtEditorRef records the component.
  EXPECT_EQ(THtEditorRef(&w).Component(), nullptr);
  EXPECT_EQ(r.Component(), nullptr);
}

}  // namespace
