// The editor's toolbar items: the HTML and live item classes, the separator and
// line break, the character format items with their submenus (colour palette,
// font sizes, font names) and the live preview's undo contract.
#include <QTest>
#include <algorithm>
#include <deque>

#include "controls/toolbars/dialog_service.h"
#include "controls/toolbars/edit_context.h"
#include "core/base/str_utils.h"
#include "core/values/format_settings.h"
#include "editor/items/edit_items.h"
#include "editor/items/edit_items_para.h"
#include "editor_fixture.h"

namespace httest {
namespace {

using namespace ht;

// Answers the dialogs from a script; a question without an answer is a
// cancel.
struct TScriptedDialogs : THtDialogService {
  // Answers are taken from the front, one for each question, so a test queues them in the order in
  // which it will ask.
  std::deque<uint32_t> Colors;
  std::deque<String> Texts;
  // Cancelled questions count too, which lets a test tell a refused dialog from one that was not
  // opened.
  int32_t Asked = 0;
  // On a cancel the caller's colour is left as it came in; it is written only when there is an
  // answer.
  bool ChooseColor(uint32_t& Color) override {
    ++Asked;
    if (Colors.empty()) return false;
    Color = Colors.front();
    Colors.pop_front();
    return true;
  }
  // Title and prompt are ignored, so the answers depend on the order of the questions and not on
  // their wording. Value stays untouched on a cancel.
  bool InputQuery(StringView, StringView, String& Value) override {
    ++Asked;
    if (Texts.empty()) return false;
    Value = Texts.front();
    Texts.pop_front();
    return true;
  }
  // Opening a file is refused without being counted in Asked.
  bool OpenFile(StringView, StringView, String&) override { return false; }
};

// The fixture owns the panel, while the dialog service is handed over and watched through a plain
// pointer. A test loads its markup, shows one item or fills a panel, and then sends clicks and
// hovers straight to the panel or submenu, without real mouse events.
struct Items : EditorFixture {
  std::unique_ptr<THtEditContextPanel> Panel;
  // Not owned: the object belongs to the service slot, so this pointer is of no use once TearDown
  // has replaced the service.
  TScriptedDialogs* Dialogs = nullptr;

  void SetUp() override {
    EditorFixture::SetUp();
    auto d = std::make_unique<TScriptedDialogs>();
    // The pointer must be taken before the move, since the unique_ptr is empty afterwards.
    Dialogs = d.get();
    SetDialogService(std::move(d));
  }
  void TearDown() override {
    // The panel was built on the editor's reference and configuration, so it goes first, before
    // the base class takes those down.
    Panel.reset();
    SetDialogService(nullptr);
    EditorFixture::TearDown();
  }
  // A second call destroys the earlier panel, so references to its items must not be used after
  // it.
  THtEditContextPanel& NewPanel() {
    Panel = std::make_unique<THtEditContextPanel>(QtEditorRef(Ed.get()), nullptr, Config.get());
    return *Panel;
  }
  // A panel of the one item class, shown floating.
  template <class T>
  T& Shown() {
    // The cast relies on the class landing at index 0. A separator or line break isn't added to an
    // empty panel, so those two can't be shown this way.
    NewPanel().Add(T::Class());
    Panel->Show(100, 100, nullptr);
    return *static_cast<T*>(Panel->GetItem(0));
  }
  // The walk starts at the document and follows document order, so among elements that share an id
  // the first one wins. The result is null when none has it.
  static TElement* InDoc(THtDocument* D, StringView Id) {
    for (TElement* e = D; e; e = e->NextElement())
      if (e->GetAttribute(u"id") == Id) return e;
    return nullptr;
  }
  // Texts are skipped before F is asked, so a predicate can read attributes and classes without
  // checking for them.
  static std::vector<TElement*> All(THtDocument* D, const std::function<bool(TElement*)>& F) {
    std::vector<TElement*> r;
    for (TElement* e = D; e; e = e->NextElement())
      if (!e->IsText() && F(e)) r.push_back(e);
    return r;
  }
  // The element is looked up by id at each click, because a toolbar drawn again may have new
  // elements.
  void Click(THtEditContextItem& I) {
    Panel->OnElementClick(InDoc(Panel->Document(), I.Id), THtMouseButton::mbLeft, 0);
  }
};

TEST_F(Items, RenderTextsOfTheCharacterButtons) {
  // The items below are created with this panel as parent but not added to it, so their HTML can
  // be compared without showing anything.
  NewPanel();
  struct Case {
    CHtEditContextItem Class;
    const char* Html;
  };
  // The texts must match in full. Separator and line break carry no id, and the font size reads 10
  // while no document is loaded.
  const Case cases[] = {
      {THtEditContexBold::Class(),
       "<div id=\"bold\" title=\"Ctrl+B\" class=\"ecbutton fade\"><b>B</b></div>"},
      {THtEditContextItalic::Class(), "<div id=\"italic\" class=\"ecbutton fade\"><i>I</i></div>"},
      {THtEditContextUnderline::Class(),
       "<div id=\"underline\" class=\"ecbutton fade\"><u>U</u></div>"},
      {THtEditContexStrike::Class(), "<div id=\"strike\" class=\"ecbutton fade\"><s>S</s></div>"},
      {THtEditContextSpace::Class(), "<div class=\"spacer\"> </div>"},
      {THtEditContextLineBreak::Class(), "<br/>"},
      {THtEditContextFontSize::Class(),
       "<div id=\"fontsize\" class=\"ecbutton down fade\" style=\"border: solid btnface 1px; "
       "min-width: 24px;\">10</div>"},
  };
  for (const Case& c : cases) {
    auto item = c.Class->Create(Panel.get());
    EXPECT_EQ(StringToUtf8(item->Render()), c.Html) << c.Class->Name;
  }
  auto color = THtEditContextTextColor::Class()->Create(Panel.get());
  const std::string html = StringToUtf8(color->Render());
  // Just the end of the markup is checked: the colour bar under the letter, red before any choice
  // has been made.
  EXPECT_NE(html.find("<div id=\"textcolor-color\" style=\"position:absolute; bottom: 2px; "
                      "width: 50%;  height: 3px; background:red\"></div>A</div>"),
            std::string::npos)
      << html;
  EXPECT_EQ(color->Id, u"textcolor");
}

TEST_F(Items, TextItemsHideWithAPictureCurrentAndNothingSelected) {
  Load("<p>a|b<img id=\"m\" width=\"10\" height=\"10\">c</p>");
  const THtEditorRef ref = QtEditorRef(Ed.get());
  EXPECT_TRUE(THtEditContexBold::IsApplicable(ref, false));
  Ed->SetCurrent(ById("m"));
  // The test has no meaning unless the picture really became the current element.
  ASSERT_EQ(Ed->Current()->Tag(), u"img");
  EXPECT_FALSE(THtEditContexBold::IsApplicable(ref, false));
  EXPECT_FALSE(THtEditContextTextColor::IsApplicable(ref, false));
  // Separators and line breaks always show; any other editor object shows all.
  EXPECT_TRUE(THtEditContextSpace::IsApplicable(ref, false));
  EXPECT_TRUE(THtEditContextLineBreak::IsApplicable(ref, false));
  // Any object that isn't the known editor will do here; an item that can't tell what is current
  // has to show itself.
  int other = 0;
  EXPECT_TRUE(THtEditContexBold::IsApplicable(THtEditorRef(&other), false));
  // Text selected: shown again.
  Doc().Selection.SetStartElement(TextOf("ab"));
  Doc().Selection.StartPos = 1;
  Doc().Selection.SetEndElement(TextOf("ab"));
  Doc().Selection.EndPos = 2;
  EXPECT_TRUE(THtEditContexBold::IsApplicable(ref, false));
}

TEST_F(Items, AddPlacesSeparatorsAndLineBreaksByTheirTraits) {
  NewPanel();
  // Nothing stands before them, so there is nothing to separate or break, and both are dropped.
  Panel->Add(THtEditContextSpace::Class()).Add(THtEditContextLineBreak::Class());
  EXPECT_EQ(Panel->Count(), 0);
  // Of these six, four stay: the second separator repeats the first, and the one after the line
  // break would open a row. Bold, one separator, the break and italic remain.
  Panel->Add(THtEditContexBold::Class())
      .Add(THtEditContextSpace::Class())
      .Add(THtEditContextSpace::Class())
      .Add(THtEditContextLineBreak::Class())
      .Add(THtEditContextSpace::Class())
      .Add(THtEditContextItalic::Class());
  ASSERT_EQ(Panel->Count(), 4);
  EXPECT_EQ(Panel->GetItem(1)->ClassType(), THtEditContextSpace::Class());
  EXPECT_EQ(Panel->GetItem(2)->ClassType(), THtEditContextLineBreak::Class());
  EXPECT_EQ(Panel->GetItem(3)->ClassType(), THtEditContextItalic::Class());
}

TEST_F(Items, BoldButtonTogglesAndShowsActive) {
  // The brackets mark the selection and the bar the caret, so the whole word is selected although
  // the caret mark stands inside it.
  Load("<p>hello [wor|ld]</p>");
  auto& bold = Shown<THtEditContexBold>();
  Click(bold);
  EXPECT_EQ(BodyHtml(), "<p>hello <b>world</b></p>");
  // The button is looked up after the click, so its class is the one drawn for the new state.
  EXPECT_TRUE(InDoc(Panel->Document(), u"bold")->HasClass(u"active"));
}

// Hovering swatches previews; closing without a choice leaves the document
// and both stacks as they were; a choice is one undo step that empties redo.
TEST_F(Items, TextColorPreviewsOnHoverAndCommitsOnce) {
  Load("<p>hello [wor|ld] x</p>");
  // One redo step to watch.
  Ed->TextStyle.SetBold(true);
  // This leaves one redo step. A preview that touched the stacks would lose it, and the count
  // would show that.
  Ed->Undo();
  const std::string before = BodyHtml();
  const int32_t undo = Ed->History->Count();
  ASSERT_EQ(Ed->RedoHistory->Count(), 1);
  // Loading again restores the selection while both stacks keep their counts, so the numbers taken
  // above still hold.
  Load("<p>hello [wor|ld] x</p>");
  auto& item = Shown<THtEditContextTextColor>();
  Click(item);
  ASSERT_TRUE(item.SubmenuShown());
  THtDocument* sub = item.Submenu()->Document();
  std::vector<TElement*> swatches =
      All(sub, [](TElement* e) { return e->GetAttribute(u"id") == u"c"; });
  ASSERT_EQ(swatches.size(), 70u);
  EXPECT_EQ(All(sub, [](TElement* e) { return e->HasClass(u"colors2"); }).size(), 7u);
  // Several hovers in a row must replace one another. If they piled up, closing could not bring
  // back the first state.
  for (int i : {3, 15, 61}) {
    item.Submenu()->OnElementEnter(swatches[size_t(i)]);
    EXPECT_NE(BodyHtml(), before);
  }
  EXPECT_NE(BodyHtml().find("color"), std::string::npos) << BodyHtml();
  // Closed by its button: nothing changed.
  Click(item);
  EXPECT_FALSE(item.SubmenuShown());
  EXPECT_EQ(BodyHtml(), before);
  // Neither stack may show a trace of the previews: the undo count is unchanged and the redo step
  // is still there.
  EXPECT_EQ(Ed->History->Count(), undo);
  EXPECT_EQ(Ed->RedoHistory->Count(), 1);
  // Recording of history and drawing of the selection must both be on again once the submenu has
  // closed.
  EXPECT_FALSE(Ed->DisableHistory());
  EXPECT_FALSE(Doc().HideSelection);

  // Hover, then click a swatch.
  Load("<p>hello [wor|ld] x</p>");
  Click(item);
  // The submenu was opened anew, so its document and swatches are fetched again and the old
  // pointers are dropped.
  sub = item.Submenu()->Document();
  swatches = All(sub, [](TElement* e) { return e->GetAttribute(u"id") == u"c"; });
  item.Submenu()->OnElementEnter(swatches[4]);
  // The colour clicked differs from the one hovered, so the result shows which of them was
  // committed.
  item.Submenu()->OnElementClick(swatches[61], THtMouseButton::mbLeft, 0);
  EXPECT_FALSE(item.SubmenuShown());
  const std::string after = BodyHtml();
  EXPECT_NE(after.find("#ff0000"), std::string::npos) << after;
  EXPECT_EQ(Ed->History->Count(), undo + 1);
  EXPECT_EQ(Ed->RedoHistory->Count(), 0);
  // One undo must lead to the text before the first hover. Landing on the hovered colour would
  // mean that a preview had been recorded.
  Ed->Undo();
  EXPECT_EQ(BodyHtml(), before);
}

TEST_F(Items, OtherColorsCancelledAndAutoChangeNothing) {
  Load("<p>hello [wor|ld]</p>");
  const std::string before = BodyHtml();
  const int32_t undo = Ed->History->Count();
  auto& item = Shown<THtEditContextTextColor>();
  Click(item);
  TElement* autoEntry = InDoc(item.Submenu()->Document(), u"auto");
  ASSERT_TRUE(autoEntry);
  // The automatic entry leaves the submenu open and changes nothing, unlike the dialog entry
  // below, which closes the submenu even when the dialog is cancelled.
  item.Submenu()->OnElementClick(autoEntry, THtMouseButton::mbLeft, 0);
  EXPECT_TRUE(item.SubmenuShown());
  EXPECT_EQ(BodyHtml(), before);
  // No colour is queued, so the dialog answers with a cancel.
  item.Submenu()->OnElementClick(InDoc(item.Submenu()->Document(), u"other"),
                                 THtMouseButton::mbLeft, 0);
  EXPECT_EQ(Dialogs->Asked, 1);
  EXPECT_FALSE(item.SubmenuShown());
  EXPECT_EQ(BodyHtml(), before);
  EXPECT_EQ(Ed->History->Count(), undo);
  // Answered: the chosen colour, one step.
  Dialogs->Colors.push_back(0xFF00FF00u);
  // The cancelled dialog had closed the submenu, so it is opened again and its entry looked up in
  // the new page.
  Click(item);
  item.Submenu()->OnElementClick(InDoc(item.Submenu()->Document(), u"other"),
                                 THtMouseButton::mbLeft, 0);
  EXPECT_NE(BodyHtml().find("#00ff00"), std::string::npos) << BodyHtml();
  EXPECT_EQ(Ed->History->Count(), undo + 1);
}

TEST_F(Items, BackgroundColorGoesToTheBackground) {
  Load("<p>hello [wor|ld]</p>");
  auto& item = Shown<THtEditContextBGColor>();
  EXPECT_EQ(item.Id, u"bgcolor");
  Click(item);
  std::vector<TElement*> swatches =
      All(item.Submenu()->Document(), [](TElement* e) { return e->GetAttribute(u"id") == u"c"; });
  // The same swatch that gives red text for the text colour button; here it must end up in the
  // background.
  item.Submenu()->OnElementClick(swatches[61], THtMouseButton::mbLeft, 0);
  EXPECT_NE(BodyHtml().find("background"), std::string::npos) << BodyHtml();
}

TEST_F(Items, FontSizesAndTheSizeShownInPoints) {
  Load("<p style=\"font-size: 14px\">hel|lo</p>");
  FormatSettings fs = DefaultFormatSettings();
  FormatSettings comma = fs;
  // A comma instead of a point shows that the label follows the format settings. The px value
  // itself is converted by 72/96: 14 x 0.75 = 10.5.
  comma.DecimalSeparator = u',';
  SetDefaultFormatSettings(comma);
  auto& item = Shown<THtEditContextFontSize>();
  // 14 px are 10.5 pt.
  EXPECT_EQ(InDoc(Panel->Document(), u"fontsize")->GetInnerHTML(), u"10,5");
  // The settings are shared by the whole process, so they are put back as soon as the label has
  // been read.
  SetDefaultFormatSettings(fs);
  Click(item);
  std::vector<TElement*> sizes = All(item.Submenu()->Document(),
                                     [](TElement* e) { return !e->GetAttribute(u"size").empty(); });
  std::vector<std::string> got;
  for (TElement* e : sizes) got.push_back(StringToUtf8(e->GetAttribute(u"size")));
  EXPECT_EQ(got, (std::vector<std::string>{"8", "9", "10", "11", "12", "14", "16", "18", "20", "22",
                                           "24", "26", "28", "36", "48"}));
  const std::string before = BodyHtml();
  const int32_t undo = Ed->History->Count();
  // Index 14 is size 48 and index 4, clicked next, is 12. The step and the label must come from
  // the click, not from the hover.
  item.Submenu()->OnElementEnter(sizes[14]);
  EXPECT_NE(BodyHtml(), before);
  item.Submenu()->OnElementClick(sizes[4], THtMouseButton::mbLeft, 0);
  EXPECT_EQ(Ed->History->Count(), undo + 1);
  EXPECT_EQ(InDoc(Panel->Document(), u"fontsize")->GetInnerHTML(), u"12");
  // The single step goes back to the 14 px text and not to the hovered 48.
  Ed->Undo();
  EXPECT_EQ(BodyHtml(), before);
}

TEST_F(Items, ShortFontListAndTheExpandEntry) {
  Load("<p>hel|lo</p>");
  auto& item = Shown<THtEditContextFont>();
  Click(item);
  ASSERT_TRUE(item.SubmenuShown());
  auto* list = static_cast<THtEditContextFontList*>(item.Submenu()->GetItem(0));
  const std::vector<String> names = list->Families();
  // The short list has a limit of 14 names; the test sets no lower one, but the common fonts below
  // must be in it.
  EXPECT_LE(names.size(), 14u);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  // Counting catches a doubled name as well as a missing one: either gives a number other than 1.
  for (const char16_t* f :
       {u"Arial", u"Courier New", u"Times New Roman", u"Tahoma", u"Verdana", u"Calibri"})
    EXPECT_EQ(std::count(names.begin(), names.end(), f), 1) << StringToUtf8(f);
  // The icon font has no letters to write with. Names are lowered first, so its spelling doesn't
  // matter.
  for (const String& n : names) EXPECT_NE(AsciiLower(n), u"fontawesome");
  std::vector<TElement*> rows =
      All(item.Submenu()->Document(), [](TElement* e) { return e->HasClass(u"ecitem"); });
  // One row for each name, plus the entry at the end that expands the list.
  ASSERT_EQ(rows.size(), names.size() + 1);
  EXPECT_EQ(rows.back()->GetAttribute(u"id"), u"expand");
  EXPECT_EQ(Trim(rows.back()->InnerText()), u"...");
  // Expanding keeps the submenu open and the list item alive, but the page is drawn anew, wider
  // and without the entry. The rows collected before must not be used after this.
  item.Submenu()->OnElementClick(rows.back(), THtMouseButton::mbLeft, 0);
  EXPECT_TRUE(list->Expanded);
  EXPECT_TRUE(item.SubmenuShown());
  EXPECT_EQ(item.Submenu()->DefaultWidth, 600);
  EXPECT_FALSE(InDoc(item.Submenu()->Document(), u"expand"));
  // Hover a name, then choose another: one step, the button shows it.
  const int32_t undo = Ed->History->Count();
  rows = All(item.Submenu()->Document(), [](TElement* e) { return e->HasClass(u"ecitem"); });
  ASSERT_GE(rows.size(), 2u);
  item.Submenu()->OnElementEnter(rows[0]);
  // Copied before the click, since the row belongs to a page that the click may close.
  const String chosen = rows[1]->GetAttribute(u"name");
  item.Submenu()->OnElementClick(rows[1], THtMouseButton::mbLeft, 0);
  EXPECT_EQ(Ed->History->Count(), undo + 1);
  EXPECT_NE(BodyHtml().find(StringToUtf8(chosen)), std::string::npos) << BodyHtml();
}

TEST_F(Items, FlexFontButtonNarrowsInANarrowDockedToolbar) {
  NewPanel();
  // Created but not added, so the same item can be rendered twice with the panel's setting changed
  // in between.
  auto flex = THtEditContextFontFlex::Class()->Create(Panel.get());
  Ed->resize(600, 400);
  EXPECT_NE(StringToUtf8(flex->Render()).find("min-width:110px;"), std::string::npos);
  // The editor stays 600 wide; this flag alone makes the button give up its 110px minimum for
  // 50px.
  Panel->AllowCollapse = true;
  EXPECT_NE(StringToUtf8(flex->Render()).find("width:auto;min-width: 50px;"), std::string::npos);
}

// A preview saved with redo steps pending must not leave them behind: undoing
// the committed step and then redoing an older step would write that step's
// HTML over the wrong element.
TEST_F(Items, ACommittedPreviewEmptiesRedoAndKeepsTheLimit) {
  Load("<p>a [b|b] c</p>");
  // Switching bold on for even and off for odd numbers makes each round a real change. That is
  // enough to fill the history to its limit.
  for (int i = 0; i < 32; ++i) Ed->TextStyle.SetBold(i % 2 == 0);
  EXPECT_EQ(Ed->History->Count(), THtEditorStateStack::HistoryLimit);
  // Moves one step from undo to redo, so the preview below starts with a redo step pending and a
  // nearly full history.
  Ed->Undo();
  ASSERT_EQ(Ed->RedoHistory->Count(), 1);
  Load("<p>a [b|b] c</p>");
  auto& item = Shown<THtEditContextTextColor>();
  const int32_t undo = Ed->History->Count();
  Click(item);
  TElement* sw = InDoc(item.Submenu()->Document(), u"c");
  item.Submenu()->OnElementEnter(sw);
  // The qualified name calls the base class's handler directly, past any override in the colour
  // item. It is the saving of a preview that is tested, apart from the choice of a colour.
  item.THtEditContextLiveItem::OnSubmenuClick(sw, THtMouseButton::mbLeft, 0);
  EXPECT_EQ(Ed->RedoHistory->Count(), 0);
  // A committed preview adds one step but must not push the stack over its limit, so the expected
  // count is capped.
  EXPECT_EQ(Ed->History->Count(), std::min(undo + 1, THtEditorStateStack::HistoryLimit));
}

TEST_F(Items, ALiveSubmenuClickWithoutAnIdCommitsNothing) {
  Load("<p>a [b|b] c</p>");
  auto& item = Shown<THtEditContextTextColor>();
  const int32_t undo = Ed->History->Count();
  Click(item);
  TElement* row = nullptr;
  // The loop doesn't stop at a match, so the last row of swatches is taken. A click can land on
  // such a row when it hits the space between two swatches.
  for (TElement* e = item.Submenu()->Document()->Body(); e; e = e->NextElement())
    if (e->HasClass(u"colors2")) row = e;
  ASSERT_TRUE(row);
  item.THtEditContextLiveItem::OnSubmenuClick(row, THtMouseButton::mbLeft, 0);
  // The click isn't a choice, so the submenu stays open and the history keeps its count.
  EXPECT_TRUE(item.SubmenuShown());
  EXPECT_EQ(Ed->History->Count(), undo);
}

// --- paragraph items

// An editor whose resolution a test sets.
class TDpiEditor : public THtmlEditor {
 public:
  using THtmlEditor::THtmlEditor;
  // Replaces the resolution of the real screen, so the limits below don't depend on the machine
  // that runs the test.
  int32_t DPI() const override { return Dpi; }
  int32_t Dpi = 96;
};

TEST_F(Items, DockedAlignmentNeedsAWideEditor) {
  // The fixture's editor is let go before its replacement is made. The new one needs its canvas
  // class set before it is shown, as done below.
  Ed.reset();
  // The plain pointer keeps the derived type, which is needed to set Dpi; Ed remains the owner.
  auto* ed = new TDpiEditor(nullptr, Config.get());
  Ed.reset(ed);
  Ed->CanvasClass = &TestCanvasClass();
  Ed->show();
  Load("<p>a|b</p>");
  const THtEditorRef ref = QtEditorRef(static_cast<THtmlEditor*>(ed));
  struct Case {
    int32_t Dpi, Width;
    bool Shown;
  };
  // The limit is 1000 px at 96 dpi and grows with the resolution: at 192 dpi it is 1000 x 192 / 96
  // = 2000. The width must be above it, so 1000 and 2000 fail while 1001 and 2001 pass.
  for (const Case c : {Case{96, 1000, false}, Case{96, 1001, true}, Case{192, 2000, false},
                       Case{192, 2001, true}}) {
    ed->Dpi = c.Dpi;
    Ed->resize(c.Width, 400);
    // The viewport can be smaller than the widget. If a width of 1000 leaves 998, the second call
    // asks for 1000 + 2 and the viewport gets its 1000.
    Ed->resize(c.Width + (c.Width - Ed->viewport()->width()), 400);
    // Lets pending resize events run before the width is read.
    QCoreApplication::processEvents();
    ASSERT_EQ(Ed->viewport()->width(), c.Width);
    for (CHtEditContextItem k :
         {THtEditContexAlignLeft::Class(), THtEditContexAlignCenter::Class(),
          THtEditContexAlignRight::Class(), THtEditContexAlignFull::Class()}) {
      // The second argument stands for a docked toolbar. A floating one shows the four buttons at
      // any width, as the next check says.
      EXPECT_EQ(k->IsApplicable(ref, true), c.Shown) << k->Name << " " << c.Dpi << " " << c.Width;
      EXPECT_TRUE(k->IsApplicable(ref, false)) << k->Name;
    }
    // The one button that stands for the four, only where they do not fit.
    EXPECT_EQ(THtEditContextAlign::IsApplicable(ref, true), !c.Shown) << c.Dpi << " " << c.Width;
    EXPECT_FALSE(THtEditContextAlign::IsApplicable(ref, false));
  }
}

TEST_F(Items, APictureHidesLeftAndRightAlignmentOnly) {
  Load("<p>a|b<img id=\"m\" width=\"10\" height=\"10\">c</p>");
  // The picture becomes the current element here; the caret mark in the text would otherwise leave
  // these buttons available.
  Ed->SetCurrent(ById("m"));
  const THtEditorRef ref = QtEditorRef(Ed.get());
  EXPECT_FALSE(THtEditContexAlignLeft::IsApplicable(ref, false));
  EXPECT_FALSE(THtEditContexAlignRight::IsApplicable(ref, false));
  EXPECT_TRUE(THtEditContexAlignCenter::IsApplicable(ref, false));
  EXPECT_TRUE(THtEditContexAlignFull::IsApplicable(ref, false));
}

TEST_F(Items, AlignmentButtonsAlignAndShowTheState) {
  Load("<p>a|b</p>");
  NewPanel()
      .Add(THtEditContexAlignLeft::Class())
      .Add(THtEditContexAlignCenter::Class())
      .Add(THtEditContexAlignRight::Class())
      .Add(THtEditContexAlignFull::Class());
  Panel->Show(100, 100, nullptr);
  // Counting from 0 in the order added, item 2 is the right alignment button.
  Click(*Panel->GetItem(2));
  EXPECT_NE(BodyHtml().find("text-align:right"), std::string::npos) << BodyHtml();
  EXPECT_TRUE(InDoc(Panel->Document(), u"right")->HasClass(u"active"));
  // The four exclude one another, so the new mark alone isn't enough: the left button, which
  // stands for the default, must have lost its own.
  EXPECT_FALSE(InDoc(Panel->Document(), u"left")->HasClass(u"active"));
}

// The collapsed alignment button of a narrow docked toolbar: its icon shows the
// paragraph's alignment, its submenu's choice is one ordinary undo step, and
// the icon follows the caret.
TEST_F(Items, CollapsedAlignmentShowsAndSetsTheAlignment) {
  Load("<p>a|b</p><p style=\"text-align:right\">cd</p>");
  NewPanel();
  // Set before the item is added, because this button doesn't apply to an ordinary floating
  // toolbar. The count checked below shows that it was accepted.
  Panel->AllowCollapse = true;
  Panel->Add(THtEditContextAlign::Class());
  Panel->Show(100, 100, nullptr);
  ASSERT_EQ(Panel->Count(), 1);
  auto& item = *static_cast<THtEditContextAlign*>(Panel->GetItem(0));
  // Finds the first path at or after the button in document order and gives its drawing, or an
  // empty string if there is none. It searches anew at each call, so a redrawn icon is seen.
  const auto icon = [&] {
    TElement* svg = nullptr;
    for (TElement* e = InDoc(Panel->Document(), u"align"); e && !svg; e = e->NextElement())
      if (e->Tag() == u"path") svg = e;
    return svg ? StringToUtf8(svg->GetAttribute(u"d")) : std::string();
  };
  const std::string left = icon();
  // Five lines, of which the second and fourth are 8 wide instead of 14. Their start tells the
  // alignment: 0 for left, (14 - 8) / 2 = 3 for centred and 14 - 8 = 6 for right.
  EXPECT_EQ(left, "M0 1.5h14M0 4.5h8M0 7.5h14M0 10.5h8M0 13.5h14");
  Click(item);
  ASSERT_TRUE(item.SubmenuShown());
  std::vector<std::string> ids;
  for (TElement* e : All(item.Submenu()->Document(),
                         [](TElement* e) { return e->HasClass(u"ecbutton"); }))
    ids.push_back(StringToUtf8(e->GetAttribute(u"id")));
  EXPECT_EQ(ids, (std::vector<std::string>{"left", "center", "right", "full"}));
  const int32_t undo = Ed->History->Count();
  item.Submenu()->OnElementClick(InDoc(item.Submenu()->Document(), u"center"),
                                 THtMouseButton::mbLeft, 0);
  EXPECT_FALSE(item.SubmenuShown());
  EXPECT_NE(BodyHtml().find("text-align:center"), std::string::npos) << BodyHtml();
  EXPECT_EQ(Ed->History->Count(), undo + 1);
  EXPECT_EQ(icon(), "M0 1.5h14M3 4.5h8M0 7.5h14M3 10.5h8M0 13.5h14");
  // The caret in the right-aligned paragraph.
  Ed->CarettoElement(TextOf("cd"), 1, true, false);
  // The icon is read right after the caret moves, so the update is asked for directly.
  item.UpdateState();
  EXPECT_EQ(icon(), "M0 1.5h14M6 4.5h8M0 7.5h14M6 10.5h8M0 13.5h14");
  // The caret now stands in the other paragraph, yet the undo must revert the first one and leave
  // the right-aligned text as it was.
  Ed->Undo();
  EXPECT_EQ(BodyHtml(), "<p>ab</p><p style=\"text-align:right\">cd</p>");
}

TEST_F(Items, LineSpacingOneAndAHalf) {
  Load("<p>a|b</p>");
  FormatSettings fs = DefaultFormatSettings();
  FormatSettings comma = fs;
  // With a comma set, the labels have to be written and read back with the same separator: "1,5"
  // must still be understood as one and a half when it is clicked.
  comma.DecimalSeparator = u',';
  SetDefaultFormatSettings(comma);
  auto& item = Shown<THtEditContextLineHeight>();
  const int32_t undo = Ed->History->Count();
  EXPECT_EQ(Trim(InDoc(Panel->Document(), u"lineheight")->InnerText()), u"1,0");
  Click(item);
  std::vector<TElement*> rows = All(item.Submenu()->Document(), [](TElement* e) {
    return !e->GetAttribute(u"lineheight").empty();
  });
  ASSERT_EQ(rows.size(), 6u);
  // Two hovers before the click; the second must replace the first, and neither may become a step.
  item.Submenu()->OnElementEnter(rows[4]);
  item.Submenu()->OnElementEnter(rows[2]);
  EXPECT_EQ(rows[2]->GetAttribute(u"lineheight"), u"1,5");
  item.Submenu()->OnElementClick(rows[2], THtMouseButton::mbLeft, 0);
  // Put back only after the click, which still has to read "1,5". The button was drawn while the
  // comma was in force, so its label is expected with one below.
  SetDefaultFormatSettings(fs);
  // The CSS value is not the number on the label: 1.5 is written as 1.5 x 1.2 = 1.8.
  EXPECT_NE(BodyHtml().find("line-height:1.8"), std::string::npos) << BodyHtml();
  EXPECT_EQ(Trim(InDoc(Panel->Document(), u"lineheight")->InnerText()), u"1,5");
  EXPECT_EQ(Ed->History->Count(), undo + 1);
  Ed->Undo();
  EXPECT_EQ(BodyHtml(), "<p>ab</p>");
}

TEST_F(Items, AListStyleChoiceIsOneOrdinaryStep) {
  Load("<ul><li>a|b</li></ul><p>cd</p>");
  auto& item = Shown<THtEditContextListStyle>();
  Click(item);
  // The samples are known by their attribute and stay in page order, so index 1 is the circle and
  // index 8 the upper roman numbering.
  std::vector<TElement*> samples = All(item.Submenu()->Document(), [](TElement* e) {
    return !e->GetAttribute(u"listtype").empty();
  });
  std::vector<std::string> types;
  for (TElement* e : samples) types.push_back(StringToUtf8(e->GetAttribute(u"listtype")));
  EXPECT_EQ(types,
            (std::vector<std::string>{"none", "circle", "disc", "square", "decimal", "lower-alpha",
                                      "lower-roman", "upper-alpha", "upper-roman"}));
  const int32_t undo = Ed->History->Count();
  item.Submenu()->OnElementEnter(samples[1]);
  EXPECT_NE(BodyHtml().find("circle"), std::string::npos) << BodyHtml();
  // Going from circle to a numbered style changes the list's tag as well as its marker.
  item.Submenu()->OnElementEnter(samples[8]);
  item.Submenu()->OnElementClick(samples[8], THtMouseButton::mbLeft, 0);
  EXPECT_FALSE(item.SubmenuShown());
  EXPECT_NE(BodyHtml().find("<ol"), std::string::npos) << BodyHtml();
  EXPECT_NE(BodyHtml().find("upper-roman"), std::string::npos) << BodyHtml();
  // The old tag must be gone: the list is converted, not wrapped in a new one.
  EXPECT_EQ(BodyHtml().find("<ul"), std::string::npos) << BodyHtml();
  EXPECT_EQ(Ed->History->Count(), undo + 1);
  // Tag and marker come back together, since both were part of one step.
  Ed->Undo();
  EXPECT_EQ(BodyHtml(), "<ul><li>ab</li></ul><p>cd</p>");
}

TEST_F(Items, GalleryPreviewsBlockThenInlineAndLeavesThePageUntouched) {
  Load("<p>he[ll|o] world</p>");
  const std::string before = BodyHtml();
  const int32_t undo = Ed->History->Count();
  auto& item = Shown<THtEditContextTextStyle>();
  Click(item);
  THtDocument* sub = item.Submenu()->Document();
  // The entries share an id, so the name decides. The lambda reads sub by reference, which lets it
  // search the new page after sub is assigned again below. The cast at its end makes both returns
  // the same type.
  auto entry = [&](const char16_t* Name) {
    for (TElement* e = sub; e; e = e->NextElement())
      if (e->GetAttribute(u"id") == u"_style" && e->GetAttribute(u"name") == Name) return e;
    ADD_FAILURE() << StringToUtf8(Name);
    return static_cast<TElement*>(nullptr);
  };
  item.Submenu()->OnElementEnter(entry(u"Header 2"));
  EXPECT_NE(BodyHtml().find("<h2>"), std::string::npos) << BodyHtml();
  // From a block style to an inline one: the heading must be taken back before the mark is
  // applied, or both would stand in the text.
  item.Submenu()->OnElementEnter(entry(u"Marked"));
  EXPECT_EQ(BodyHtml().find("<h2>"), std::string::npos) << BodyHtml();
  EXPECT_NE(BodyHtml().find("<mark>"), std::string::npos) << BodyHtml();
  Click(item);
  EXPECT_FALSE(item.SubmenuShown());
  // Compared with the HTML from before the gallery opened, so a leftover from either kind of
  // preview would show.
  EXPECT_EQ(BodyHtml(), before);
  EXPECT_EQ(Ed->History->Count(), undo);
  // A choice is one step.
  Click(item);
  sub = item.Submenu()->Document();
  item.Submenu()->OnElementEnter(entry(u"Header 3"));
  item.Submenu()->OnElementClick(entry(u"Header 3"), THtMouseButton::mbLeft, 0);
  // A block style takes the whole paragraph, although just "llo" was selected.
  EXPECT_EQ(BodyHtml(), "<h3>hello world</h3>");
  EXPECT_EQ(Ed->History->Count(), undo + 1);
  Ed->Undo();
  EXPECT_EQ(BodyHtml(), before);
}

TEST_F(Items, AStyleMadeFromBoldRedText) {
  Load("<p>x <b style=\"color: red\">bo|ld</b> y</p>");
  auto& item = Shown<THtEditContextTextStyle>();
  Click(item);
  THtDocument* sub = item.Submenu()->Document();
  TElement* create = InDoc(sub, u"createstyle");
  ASSERT_TRUE(create);
  // A baseline is needed, as the book may already hold more than its defaults. It is also the
  // index that a newly added style will get.
  const int32_t styles = StyleBook().Count();
  // Cancelled: nothing.
  item.Submenu()->OnElementClick(create, THtMouseButton::mbLeft, 0);
  EXPECT_EQ(Dialogs->Asked, 1);
  EXPECT_EQ(StyleBook().Count(), styles);
  Dialogs->Texts.push_back(u"Alarm");
  item.Submenu()->OnElementClick(create, THtMouseButton::mbLeft, 0);
  ASSERT_EQ(StyleBook().Count(), styles + 1);
  const THtStyleBookItem& made = StyleBook().GetItem(styles);
  EXPECT_EQ(made.Name, u"Alarm");
  // A style made from formatted text has no tag and isn't a block: it consists of CSS alone.
  // Colour and weight are looked for separately, so their order doesn't matter.
  EXPECT_TRUE(made.Tag.empty());
  EXPECT_FALSE(made.IsBlock);
  EXPECT_NE(made.Style.find(u"color: "), String::npos) << StringToUtf8(made.Style);
  EXPECT_NE(made.Style.find(u"font-weight: bold;"), String::npos) << StringToUtf8(made.Style);
  EXPECT_TRUE(item.SubmenuShown());
  // The submenu stays open and shows the new style at once, directly before the entry that creates
  // styles.
  TElement* prev = InDoc(sub, u"createstyle")->Previous();
  ASSERT_TRUE(prev);
  EXPECT_EQ(prev->GetAttribute(u"name"), u"Alarm");
}

TEST_F(Items, CreatingAStyleWithoutACurrentElementDoesNothing) {
  Load("<p>ab</p>");
  // Loading may have set a current element, so it is taken away here and the assert makes sure of
  // it.
  Ed->SetCurrent(nullptr);
  ASSERT_FALSE(Ed->Current());
  auto& item = Shown<THtEditContextTextStyle>();
  item.Submenu() ? void() : void();
  Click(item);
  // A name is ready, so a style that isn't made can't be put down to a cancelled dialog. The count
  // of 0 below shows that the question wasn't even asked.
  Dialogs->Texts.push_back(u"Nothing");
  const int32_t styles = StyleBook().Count();
  item.Submenu()->OnElementClick(InDoc(item.Submenu()->Document(), u"createstyle"),
                                 THtMouseButton::mbLeft, 0);
  EXPECT_EQ(StyleBook().Count(), styles);
  EXPECT_EQ(Dialogs->Asked, 0);
}

TEST_F(Items, StyleBookDefaults) {
  // A book of its own, so styles that other tests add to the shared one can't change these counts.
  THtStyleBook book;
  ASSERT_EQ(book.Count(), 10);
  EXPECT_EQ(book.GetItem(0).Name, u"Normal");
  EXPECT_EQ(book.GetItem(2).Tag, u"h2");
  EXPECT_EQ(book.GetItem(7).Attr, u"type=\"cite\"");
  // Items 8 and 9 lie on either side of the border between block and inline styles.
  EXPECT_TRUE(book.GetItem(8).IsBlock);
  EXPECT_FALSE(book.GetItem(9).IsBlock);
  EXPECT_EQ(book.GetItem(9).Name, u"Marked");
}

TEST_F(Items, ClearFormattingNeedsASelection) {
  Load("<p><i><b>x|y</b></i></p>");
  const THtEditorRef ref = QtEditorRef(Ed.get());
  // A caret inside formatted text isn't enough; there must be selected text to clear.
  EXPECT_FALSE(THtEditContextClearFormat::IsApplicable(ref, false));
  Load("<p><i><b>[x|y]</b></i></p>");
  // The reference belongs to the editor and not to the document, so it is still good after the
  // second load.
  EXPECT_TRUE(THtEditContextClearFormat::IsApplicable(ref, false));
  auto& item = Shown<THtEditContextClearFormat>();
  Click(item);
  // Both nested tags go in one click, and the text stays in its paragraph.
  EXPECT_EQ(BodyHtml(), "<p>xy</p>");
}

TEST_F(Items, IndentButtons) {
  Load("<ul><li>a</li><li>b|b</li></ul>");
  NewPanel().Add(THtEditContextDecreaseIndent::Class()).Add(THtEditContextIncreaseIndent::Class());
  Panel->Show(100, 100, nullptr);
  // Item 1 increases the indent: the second list item moves into a list of its own inside the
  // outer one.
  Click(*Panel->GetItem(1));
  EXPECT_NE(BodyHtml().find("<ul><li>bb</li></ul>"), std::string::npos) << BodyHtml();
  // Decreasing must undo the nesting completely. The exact HTML shows that no empty inner list is
  // left behind.
  Click(*Panel->GetItem(0));
  EXPECT_EQ(BodyHtml(), "<ul><li>a</li><li>bb</li></ul>");
}

}  // namespace
}  // namespace httest
