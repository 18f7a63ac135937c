// The Qt widgets behind hosted controls: each kind made hidden as a child of
// the host, its bounds, visibility, text, items, range and date-time; typing,
// clicks and focus coming back as notifications at once; widgets found by name
// left to their owner; host classes with the properties the host allows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "core/values/format_settings.h"
#include "platform/qt/qt_hosted_controls.h"
#include "platform/qt/qt_layout_binding.h"
#include "qt_test_app.h"
#include "test_util.h"

namespace ht {
namespace {

// Gives each test its own binding and a 400 x 300 host that starts hidden. Controls made in a test
// are locals, so they go before Host does, unless the test resets Host itself. Tests that need
// focus, typing or mouse input call Activate first.
struct QtHostedControls : testing::Test {
  void SetUp() override {
    // Qt needs its application object before the first QWidget is constructed, so this comes
    // before Host is made.
    httest::TestApp();
    Host = std::make_unique<QWidget>();
    Host->resize(400, 300);
  }
  // Shows the host as the active window, so that focus can move in it.
  void Activate() {
    Host->show();
    Host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Host.get(), 10000));
  }
  THtQtBinding Binding;
  std::unique_ptr<QWidget> Host;
};

TEST_F(QtHostedControls, EachKindIsAHiddenChildOfTheHostOfItsWidgetClass) {
  const struct {
    const char16_t* Kind;
    const char* Class;
  } cases[] = {{u"edit", "QLineEdit"},        {u"transparentedit", "QLineEdit"},
               {u"number", "QDoubleSpinBox"}, {u"date", "QDateEdit"},
               {u"time", "QTimeEdit"},        {u"ComboBox", "QComboBox"},
               {u"listbox", "QListWidget"},   {u"memo", "QPlainTextEdit"}};
  // isVisible() is true only when the ancestors are shown too, so without this the check after
  // SetVisible(true) would fail however the control behaved.
  Host->show();
  for (const auto& c : cases) {
    SCOPED_TRACE(httest::U8(c.Kind));
    std::unique_ptr<IHtHostedControl> h = Binding.CreateControl(Host.get(), c.Kind);
    ASSERT_TRUE(h);
    // A QPointer turns null when its widget is destroyed, which is how the end of the loop sees
    // that the widget went with its wrapper.
    QPointer<QWidget> w = QtControlWidget(h.get());
    ASSERT_TRUE(w);
    EXPECT_STREQ(w->metaObject()->className(), c.Class);
    EXPECT_EQ(w->parentWidget(), Host.get());
    EXPECT_TRUE(w->isHidden());
    EXPECT_FALSE(h->Visible());
    // The edges round to whole pixels: left 10.4 to 10, top 20.6 to 21, right 110.4 to 110 and
    // bottom 45.6 to 46, a widget of 100 x 25. Bounds() then gives back the rounded edges, not the
    // fractions passed in.
    h->SetBounds(TRectF{10.4f, 20.6f, 110.4f, 45.6f});
    EXPECT_EQ(w->geometry(), QRect(10, 21, 100, 25));
    const TRectF b = h->Bounds();
    EXPECT_EQ(b.Left, 10);
    EXPECT_EQ(b.Bottom, 46);
    h->SetVisible(true);
    EXPECT_TRUE(h->Visible());
    EXPECT_TRUE(w->isVisible());
    h->SetEnabled(false);
    EXPECT_FALSE(h->Enabled());
    // The wrapper frees what it made.
    h.reset();
    EXPECT_FALSE(w);
  }
  // The transparent edit has neither frame nor background of its own.
  std::unique_ptr<IHtHostedControl> t = Binding.CreateControl(Host.get(), u"transparentedit");
  auto* e = qobject_cast<QLineEdit*>(QtControlWidget(t.get()));
  ASSERT_TRUE(e);
  EXPECT_FALSE(e->hasFrame());
  EXPECT_EQ(e->palette().color(QPalette::Base).alpha(), 0);
  t->SetTransparent(false);
  EXPECT_TRUE(e->hasFrame());
  // No widget for other names, without a host, or for a button kind.
  EXPECT_FALSE(Binding.CreateControl(Host.get(), u"button"));
  EXPECT_FALSE(Binding.CreateControl(Host.get(), u"QLineEdit"));
  EXPECT_FALSE(Binding.CreateControl(nullptr, u"edit"));
}

TEST_F(QtHostedControls, TypingChangesTheValueAndNotifiesAtOnceButSettingFromCodeDoesNot) {
  Activate();
  for (const char16_t* kind : {u"edit", u"memo"}) {
    SCOPED_TRACE(httest::U8(kind));
    std::unique_ptr<IHtHostedControl> h = Binding.CreateControl(Host.get(), kind);
    ASSERT_TRUE(h);
    int changes = 0;
    h->OnChange = [&changes] { ++changes; };
    h->SetValue(u"ab");
    EXPECT_EQ(h->GetValue(), u"ab");
    EXPECT_EQ(changes, 0);
    // Shown before SetFocus, since a hidden widget cannot take the keyboard focus.
    h->SetVisible(true);
    h->SetFocus();
    QWidget* w = QtControlWidget(h.get());
    // Puts the cursor behind "ab", so the result does not depend on where SetValue left it. The
    // key changes no text and so adds nothing to the count.
    QTest::keyClick(w, Qt::Key_End);
    QTest::keyClicks(w, "cd");
    EXPECT_EQ(h->GetValue(), u"abcd");
    // One notification for each typed character, with no event loop run in between.
    EXPECT_EQ(changes, 2);
  }
}

TEST_F(QtHostedControls, FocusMovingInAndOutNotifiesEnterAndExit) {
  Activate();
  std::vector<std::string> log;
  std::unique_ptr<IHtHostedControl> a = Binding.CreateControl(Host.get(), u"edit");
  std::unique_ptr<IHtHostedControl> b = Binding.CreateControl(Host.get(), u"number");
  ASSERT_TRUE(a && b);
  a->OnEnter = [&log] { log.push_back("a enter"); };
  a->OnExit = [&log] { log.push_back("a exit"); };
  b->OnEnter = [&log] { log.push_back("b enter"); };
  b->OnExit = [&log] { log.push_back("b exit"); };
  a->SetVisible(true);
  b->SetVisible(true);
  a->SetFocus();
  EXPECT_TRUE(a->Focused());
  b->SetFocus();
  EXPECT_TRUE(b->Focused());
  EXPECT_FALSE(a->Focused());
  // The order matters: the control losing the focus reports its exit before the next one reports
  // its enter.
  EXPECT_EQ(log, (std::vector<std::string>{"a enter", "a exit", "b enter"}));
  // A focused widget going away moves the focus to no other hosted widget.
  b.reset();
  // The log is unchanged, so freeing the focused control calls neither its own OnExit nor a's
  // OnEnter.
  EXPECT_EQ(log, (std::vector<std::string>{"a enter", "a exit", "b enter"}));
  EXPECT_FALSE(a->Focused());
}

TEST_F(QtHostedControls, MouseMovesAndReleasesOverTheWidgetComeInItsOwnPixels) {
  Activate();
  std::unique_ptr<IHtHostedControl> h = Binding.CreateControl(Host.get(), u"edit");
  // An offset from the host's corner tells the two coordinate systems apart: the point (12, 7) in
  // the widget is (62, 47) in the host, and the handler must get (12, 7).
  h->SetBounds(TRectF{50, 40, 150, 70});
  h->SetVisible(true);
  std::vector<std::pair<float, float>> moves;
  int ups = 0;
  h->OnMouseMove = [&moves](float X, float Y) { moves.emplace_back(X, Y); };
  h->OnMouseUp = [&ups] { ++ups; };
  QWidget* w = QtControlWidget(h.get());
  QTest::mouseMove(w, QPoint(12, 7));
  // Asserted first because back() on an empty vector is undefined.
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves.back(), (std::pair<float, float>(12, 7)));
  QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(20, 10));
  EXPECT_EQ(ups, 1);
}

TEST_F(QtHostedControls, ItemsOfComboAndListBoxesAndSeveralSelectedItems) {
  Activate();
  std::unique_ptr<IHtHostedControl> c = Binding.CreateControl(Host.get(), u"combobox");
  int comboChanges = 0;
  c->OnChange = [&comboChanges] { ++comboChanges; };
  c->SetItems({u"one", u"two", u"three"});
  // A plain QComboBox selects its first item when items are added to an empty box. The control
  // must report no selection instead.
  EXPECT_EQ(c->ItemIndex(), -1);
  c->SetItemIndex(1);
  EXPECT_EQ(c->GetValue(), u"two");
  // For a combo box SetValue picks the item with that text, here the third, index 2.
  c->SetValue(u"three");
  EXPECT_EQ(c->ItemIndex(), 2);
  EXPECT_EQ(comboChanges, 0);
  auto* cw = qobject_cast<QComboBox*>(QtControlWidget(c.get()));
  ASSERT_TRUE(cw);
  EXPECT_EQ(cw->count(), 3);

  std::unique_ptr<IHtHostedControl> l = Binding.CreateControl(Host.get(), u"listbox");
  int listChanges = 0;
  l->OnChange = [&listChanges] { ++listChanges; };
  // The list needs a size and must be shown before the click further down, which aims at the
  // rectangle of a laid-out item.
  l->SetBounds(TRectF{0, 0, 200, 150});
  l->SetVisible(true);
  l->SetItems({u"a", u"b", u"c", u"d"});
  // Set before the items are selected: in single selection, selecting item 2 would drop item 0.
  l->SetMultiSelect(true);
  l->SetItemSelected(0, true);
  l->SetItemSelected(2, true);
  EXPECT_TRUE(l->ItemSelected(0));
  EXPECT_FALSE(l->ItemSelected(1));
  EXPECT_TRUE(l->ItemSelected(2));
  EXPECT_EQ(listChanges, 0);
  // A click of the user adds an item to the selection, and says so at once.
  auto* lw = qobject_cast<QListWidget*>(QtControlWidget(l.get()));
  ASSERT_TRUE(lw);
  // visualItemRect gives viewport coordinates, so the click goes to the viewport and not to the
  // list widget itself.
  const QRect r = lw->visualItemRect(lw->item(3));
  QTest::mouseClick(lw->viewport(), Qt::LeftButton, {}, r.center());
  EXPECT_TRUE(l->ItemSelected(3));
  // A plain click with no modifier key must keep the earlier selection.
  EXPECT_TRUE(l->ItemSelected(0));
  // Only a lower bound, so that several notifications for one click are accepted.
  EXPECT_GE(listChanges, 1);
  // One selected item at a time.
  l->SetMultiSelect(false);
  // In single selection this replaces whatever was selected, so item 3 from the click is gone
  // afterwards.
  l->SetItemIndex(1);
  EXPECT_EQ(l->ItemIndex(), 1);
  EXPECT_EQ(l->GetValue(), u"b");
  EXPECT_FALSE(l->ItemSelected(3));
  // Kinds without items ignore them.
  std::unique_ptr<IHtHostedControl> e = Binding.CreateControl(Host.get(), u"edit");
  e->SetItems({u"x"});
  EXPECT_EQ(e->ItemIndex(), -1);
}

TEST_F(QtHostedControls, NumberBoxKeepsItsRangeAndDecimals) {
  std::unique_ptr<IHtHostedControl> n = Binding.CreateControl(Host.get(), u"number");
  auto* w = qobject_cast<QDoubleSpinBox*>(QtControlWidget(n.get()));
  ASSERT_TRUE(w);
  // Created with the range 0 .. 1000 and two decimals.
  EXPECT_EQ(w->minimum(), 0);
  EXPECT_EQ(w->maximum(), 1000);
  // Two decimals round 12.345 to 12.35.
  n->SetNumber(12.345);
  EXPECT_EQ(n->GetValue(), u"12.35");
  // The arguments are minimum, maximum, step and decimals. The current 12.35 lies above the new
  // maximum and is pulled down to 10; in the same way -7 below becomes -5.
  n->SetRange(-5, 10, 0.5, 1);
  EXPECT_EQ(n->Number(), 10);
  n->SetValue(u"-7");
  EXPECT_EQ(n->Number(), -5);
  n->SetValue(u"2.5");
  EXPECT_EQ(n->GetValue(), u"2.5");
  EXPECT_EQ(w->singleStep(), 0.5);
  // Text that does not parse leaves the last number, 2.5, in place.
  n->SetValue(u"not a number");
  EXPECT_EQ(n->Number(), 2.5);
}

TEST_F(QtHostedControls, DateAndTimeTextFollowTheFormatSettings) {
  const FormatSettings saved = DefaultFormatSettings();
  FormatSettings fs = FormatSettings::Invariant();
  // The slash in the date format and the colon in the time format stand for the separators set
  // here, which is why the texts below read 19.12.2026 and 12-05-07.
  fs.DateSeparator = u'.';
  fs.ShortDateFormat = u"dd/mm/yyyy";
  fs.TimeSeparator = u'-';
  fs.LongTimeFormat = u"hh:nn:ss";
  SetDefaultFormatSettings(fs);
  // The settings are shared by the whole process. A destructor puts them back even when a failed
  // ASSERT leaves the test early, and the controls, declared later, are freed before it runs.
  struct TRestore {
    FormatSettings S;
    ~TRestore() { SetDefaultFormatSettings(S); }
  } restore{saved};

  std::unique_ptr<IHtHostedControl> d = Binding.CreateControl(Host.get(), u"date");
  auto* dw = qobject_cast<QDateEdit*>(QtControlWidget(d.get()));
  ASSERT_TRUE(dw);
  // 2026-12-19 is day 46375 after 1899-12-30.
  d->SetDateTime(46375.75);
  EXPECT_EQ(dw->date(), QDate(2026, 12, 19));
  EXPECT_EQ(dw->text().toStdU16String(), u"19.12.2026");
  EXPECT_EQ(d->GetValue(), u"19.12.2026");
  EXPECT_EQ(d->DateTime(), 46375);
  d->SetValue(u"01.02.2027");
  EXPECT_EQ(dw->date(), QDate(2027, 2, 1));
  d->SetValue(u"no date");
  EXPECT_EQ(dw->date(), QDate(2027, 2, 1));

  std::unique_ptr<IHtHostedControl> t = Binding.CreateControl(Host.get(), u"time");
  auto* tw = qobject_cast<QTimeEdit*>(QtControlWidget(t.get()));
  ASSERT_TRUE(tw);
  // Half a day is 12:00, and 5 minutes and 7 seconds are added as fractions of a day. Such
  // fractions are not exact in binary, so cutting off instead of rounding could give 12:05:06. The
  // date part plays no role.
  t->SetDateTime(46375.5 + 1.0 / 24 / 60 * 5 + 1.0 / 86400 * 7);
  EXPECT_EQ(tw->time(), QTime(12, 5, 7));
  EXPECT_EQ(tw->text().toStdU16String(), u"12-05-07");
  EXPECT_EQ(t->GetValue(), u"12-05-07");
  t->SetValue(u"08-30-00");
  EXPECT_EQ(tw->time(), QTime(8, 30, 0));
}

TEST_F(QtHostedControls, AHandlerMayFreeTheControlItIsCalledFor) {
  Activate();
  std::unique_ptr<IHtHostedControl> h = Binding.CreateControl(Host.get(), u"edit");
  QPointer<QWidget> w = QtControlWidget(h.get());
  h->SetVisible(true);
  h->SetFocus();
  int changes = 0;
  // The count goes up before h.reset(), because the reset frees the control holding this handler,
  // and nothing captured may be used after that.
  h->OnChange = [&h, &changes] {
    ++changes;
    h.reset();
  };
  // Only the first key notifies. The other two still go to the widget, which therefore has to
  // outlive its wrapper until keyClicks returns.
  QTest::keyClicks(w, "xyz");
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(h);
  // The widget was at work in its own signal: it goes once the events run.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(w);
}

TEST_F(QtHostedControls, AWidgetItsParentFreedFirstIsNotTouched) {
  std::unique_ptr<IHtHostedControl> h = Binding.CreateControl(Host.get(), u"edit");
  h->SetBounds(TRectF{0, 0, 10, 10});
  // Deleting the host deletes its child widget as well, while the wrapper h lives on.
  Host.reset();
  EXPECT_FALSE(QtControlWidget(h.get()));
  // From here setters must do nothing and getters return empty values: Right is 0, neither the 10
  // set before the host went nor the 20 set after.
  h->SetBounds(TRectF{0, 0, 20, 20});
  h->SetVisible(true);
  h->SetValue(u"x");
  EXPECT_FALSE(h->Visible());
  EXPECT_EQ(h->GetValue(), u"");
  EXPECT_EQ(h->Bounds().Right, 0);
  // The wrapper must not delete the widget a second time.
  h.reset();
}

TEST_F(QtHostedControls, AWidgetFoundByNameComesToTheHostAndOutlivesItsWrapper) {
  // The named edit sits one level down, so the search has to go below the host's direct children,
  // and the move to the host can be seen.
  auto* panel = new QWidget(Host.get());
  auto* edit = new QLineEdit(panel);
  edit->setObjectName("edit1");
  edit->setText("typed");
  auto* other = new QLineEdit(Host.get());
  other->setObjectName("other");
  // The name matches without regard to case, while Name() returns the widget's own spelling.
  std::unique_ptr<IHtHostedControl> h = Binding.FindControl(Host.get(), u"EDIT1");
  ASSERT_TRUE(h);
  EXPECT_EQ(QtControlWidget(h.get()), edit);
  EXPECT_EQ(edit->parentWidget(), Host.get());
  EXPECT_EQ(h->Name(), u"edit1");
  EXPECT_EQ(h->GetValue(), u"typed");
  QPointer<QLineEdit> watch = edit;
  h.reset();
  EXPECT_TRUE(watch);
  // The widget stays with the host and does not return to the panel it was found in.
  EXPECT_EQ(watch->parentWidget(), Host.get());
  EXPECT_FALSE(Binding.FindControl(Host.get(), u"missing"));
  // The panel has an empty object name, so a plain comparison would match it. An empty name must
  // find nothing.
  EXPECT_FALSE(Binding.FindControl(Host.get(), u""));
}

TEST_F(QtHostedControls, HostClassesSetOnlyTheirAllowedPropertiesConvertedByType) {
  // A class is registered with a function that makes the widget for a given parent and the list of
  // properties that may be set.
  Binding.RegisterControlClass(u"TButton", [](QWidget* P) { return new QPushButton(P); },
                               {u"text"});
  // Class and property names match without regard to case or hyphens: this class is created below
  // as "tspin", and "layout-direction" reaches layoutDirection.
  Binding.RegisterControlClass(u"T-Spin", [](QWidget* P) { return new QSpinBox(P); },
                               {u"maximum", u"value", u"wrapping", u"layoutDirection", u"missing"});
  Binding.RegisterControlClass(u"TReal", [](QWidget* P) { return new QDoubleSpinBox(P); },
                               {u"single-step"});

  std::unique_ptr<IHtHostedControl> b = Binding.CreateControl(Host.get(), u"tbutton");
  auto* pb = qobject_cast<QPushButton*>(QtControlWidget(b.get()));
  ASSERT_TRUE(pb);
  EXPECT_TRUE(pb->isHidden());
  EXPECT_EQ(pb->parentWidget(), Host.get());
  EXPECT_EQ(b->PropertyNames(), std::vector<String>{u"text"});
  EXPECT_TRUE(b->SetProperty(u"TEXT", u"OK"));
  EXPECT_EQ(pb->text(), "OK");
  EXPECT_EQ(b->Property(u"text"), u"OK");
  // A real property the host did not allow is not set.
  EXPECT_FALSE(b->SetProperty(u"flat", u"true"));
  EXPECT_FALSE(pb->isFlat());
  EXPECT_FALSE(b->SetProperty(u"nothing", u"1"));

  std::unique_ptr<IHtHostedControl> s = Binding.CreateControl(Host.get(), u"tspin");
  auto* sb = qobject_cast<QSpinBox*>(QtControlWidget(s.get()));
  ASSERT_TRUE(sb);
  // Names the widget does not have are not listed.
  EXPECT_EQ(s->PropertyNames(),
            (std::vector<String>{u"maximum", u"value", u"wrapping", u"layoutDirection"}));
  // Set is the result expected from SetProperty, Read the property's value afterwards. The rows
  // run in order on one widget, so a refused row reads what an earlier one left: "4x" and
  // 99999999999, too large for a 32-bit int, both leave 40.
  const struct {
    const char16_t* Name;
    const char16_t* Value;
    bool Set;
    const char16_t* Read;
  } cases[] = {
      {u"maximum", u"50", true, u"50"},
      {u"value", u"40", true, u"40"},
      {u"value", u"4x", false, u"40"},
      {u"value", u"99999999999", false, u"40"},
      {u"wrapping", u"TRUE", true, u"true"},
      {u"wrapping", u"yes", false, u"true"},
      {u"layout-direction", u"right-to-left", true, u"RightToLeft"},
      {u"LayoutDirection", u"sideways", false, u"RightToLeft"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(httest::U8(c.Name) + "=" + httest::U8(c.Value));
    EXPECT_EQ(s->SetProperty(c.Name, c.Value), c.Set);
    EXPECT_EQ(s->Property(c.Name), c.Read);
  }
  EXPECT_EQ(sb->layoutDirection(), Qt::RightToLeft);

  std::unique_ptr<IHtHostedControl> r = Binding.CreateControl(Host.get(), u"TREAL");
  auto* rb = qobject_cast<QDoubleSpinBox*>(QtControlWidget(r.get()));
  ASSERT_TRUE(rb);
  // German writes a decimal comma. Property text must ignore the widget's locale: "0.25" is taken
  // and read back with a point, and "0,5" is refused.
  rb->setLocale(QLocale(QLocale::German));
  EXPECT_TRUE(r->SetProperty(u"singlestep", u"0.25"));
  EXPECT_EQ(rb->singleStep(), 0.25);
  EXPECT_EQ(r->Property(u"singleStep"), u"0.25");
  EXPECT_FALSE(r->SetProperty(u"singlestep", u"0,5"));

  // Unregistering ignores case as well. Afterwards the name makes no control, though b, made
  // earlier, is still held here.
  Binding.UnregisterControlClass(u"TBUTTON");
  EXPECT_FALSE(Binding.CreateControl(Host.get(), u"TButton"));
}

}  // namespace
}  // namespace ht
