// The HTML label: sizing (empty text, docked and undocked auto size), link
// clicks, style changes and the resource handler of later documents.
#include <gtest/gtest.h>

#include <QTest>
#include <QVBoxLayout>

#include "controls/views/html_label.h"
#include "panel_test_app.h"

namespace ht {
namespace {

struct Label : testing::Test {
  // Labels are locals of the test bodies and take the address of this Config, so the fixture
  // member outlives them.
  httest::TPanelConfig C;
};

TEST_F(Label, EmptyTextKeepsOneLine) {
  THtLabel a(nullptr, &C.Config), b(nullptr, &C.Config);
  a.AutoSize = b.AutoSize = true;
  a.SetText(u"");
  b.SetText(u"x");
  ASSERT_TRUE(a.Doc());
  EXPECT_GT(a.height(), 5);
  // Measured against a one-letter label, so empty text must neither collapse nor get a line height
  // of its own.
  EXPECT_EQ(a.height(), b.height());
}

TEST_F(Label, DockedWrapsAndGrowsUndockedTakesItsWidestRun) {
  // Declared before its labels: locals are destroyed in reverse order, so each label leaves the
  // parent before the parent would delete its children.
  QWidget parent;
  parent.resize(120, 2000);
  String text;
  for (int i = 0; i < 8; ++i) text += u"alpha beta gamma delta ";
  THtLabel docked(&parent, &C.Config);
  docked.AutoSize = true;
  docked.SetAlign(TAlignLayout::alTop);
  docked.SetText(text);
  EXPECT_EQ(docked.width(), 120);
  THtLabel one(&parent, &C.Config);
  one.AutoSize = true;
  one.SetAlign(TAlignLayout::alTop);
  one.SetText(u"alpha");
  // The text is 8 x 4 = 32 words in 120 pixels, against a single word on one line in the same
  // dock.
  EXPECT_GT(docked.height(), 3 * one.height());
  // Undocked: the width of the text on one line (no wrapping opportunity used).
  THtLabel free(&parent, &C.Config);
  free.AutoSize = true;
  free.SetText(text);
  EXPECT_GT(free.width(), 120);
  EXPECT_EQ(free.height(), one.height());
  THtLabel word(&parent, &C.Config);
  word.AutoSize = true;
  // Text may break before "d". If the width came from the widest unbreakable run, this label would
  // be no wider than wordOnly.
  word.SetText(u"<span style=\"white-space:nowrap\">a b c</span> d");
  THtLabel wordOnly(&parent, &C.Config);
  wordOnly.AutoSize = true;
  wordOnly.SetText(u"<span style=\"white-space:nowrap\">a b c</span>");
  EXPECT_GT(word.width(), wordOnly.width());
}

TEST_F(Label, WithoutAutoSizeItKeepsItsSizeAndLaysOutAtItsWidth) {
  THtLabel l(nullptr, &C.Config);
  EXPECT_FALSE(l.AutoSize);
  l.resize(100, 50);
  l.SetText(u"alpha beta gamma delta epsilon zeta eta theta");
  EXPECT_EQ(l.size(), QSize(100, 50));
  ASSERT_TRUE(l.Doc());
  EXPECT_LE(l.Doc()->DocumentWidth, 100);
  EXPECT_GT(l.Doc()->DocumentHeight, 20);  // wrapped into several lines
}

TEST_F(Label, ALinkClickFiresOnUrlClickWithTheLink) {
  THtLabel l(nullptr, &C.Config);
  std::vector<String> clicked;
  l.AutoSize = true;
  l.OnUrlClick = [&](TElement* E) { clicked.push_back(E->Tag() + u"#" + E->GetAttribute(u"id")); };
  l.SetText(
      u"<span style=\"font-size:20px\">plain text here</span> <a id=\"go\" "
      u"href=\"x\" style=\"font-size:20px\">link</a>");
  l.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&l));
  // Renders the label at once, so it has been painted before the clicks arrive.
  l.grab();
  QTest::mouseClick(&l, Qt::LeftButton, {}, QPoint(10, l.height() / 2));
  EXPECT_TRUE(clicked.empty());
  // Auto size ends the label where the link ends, so 8 pixels in from the right edge hits the
  // link, while x = 10 above hits the plain text.
  QTest::mouseClick(&l, Qt::LeftButton, {}, QPoint(l.width() - 8, l.height() / 2));
  ASSERT_EQ(clicked.size(), 1u);
  EXPECT_EQ(clicked[0], u"a#go");
}

TEST_F(Label, AStylesChangeKeepsAdaptiveZoom) {
  THtLabel l(nullptr, &C.Config);
  l.AutoSize = true;
  l.SetText(u"<b>x</b>");
  THtDocument* first = l.Doc();
  first->AdaptiveZoom = true;
  // Taken before the change because SetStyles replaces the document and leaves first dangling.
  // Comparing addresses would prove little, as a new document may reuse the old one's.
  const auto alive = first->AliveToken();
  l.SetStyles(u"b {font-size: 40px}");
  EXPECT_TRUE(alive.expired());
  ASSERT_TRUE(l.Doc());
  EXPECT_TRUE(l.Doc()->AdaptiveZoom);
  EXPECT_GT(l.height(), 40);
}

TEST_F(Label, OnGetURLSetFirstReachesLaterDocuments) {
  THtLabel l(nullptr, &C.Config);
  int asked = 0;
  // Set while no text has been given yet. The count going from 1 to 2 shows that the second text
  // asks again through the same handler.
  l.SetOnGetURL([&](THtDocument*, StringView Url, TElement*) {
    ++asked;
    EXPECT_EQ(Url, u"s.css");
    return String(u"p {margin: 0}");
  });
  l.SetText(u"<link rel=\"stylesheet\" href=\"s.css\"><p>a</p>");
  EXPECT_EQ(asked, 1);
  l.SetText(u"<link rel=\"stylesheet\" href=\"s.css\"><p>b</p>");
  EXPECT_EQ(asked, 2);
  ASSERT_TRUE(l.Doc()->OnGetUrl);
}

}  // namespace
}  // namespace ht
