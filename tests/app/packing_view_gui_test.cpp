// The calculator tabs in the window: the goods card, the box and pallet buttons,
// the split switch, the optimal-box search off the UI thread and the pallet
// scheme sheet. The road from a downloaded goods item to the drawn pallet and
// its sheet runs under a private Xvfb, where Qt 3D draws with Mesa's software
// OpenGL; its captures and JPEG pictures are judged by pixels and ImageMagick.
#include <gtest/gtest.h>

#include <algorithm>

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolTip>
#include <QWindow>
#include <set>

#include "app/app_fixture.h"
#include "app/packing/box3d_view.h"
#include "app/packing/pallet_scheme.h"
#include "app/window/main_window.h"
#include "controls/panel/panel.h"
#include "controls/preview/preview_frame.h"
#include "controls/views/list_view.h"
#include "controls/xvfb_child.h"
#include <fstream>
#include "core/encoding/base64.h"
#include "core/xml_json/xml_node.h"
#include "layout/document/element.h"

namespace {

using httest::AppWindow;
using httest::U8;

// A goods item as the Wildberries download leaves it in config.xml (the download
// itself is another part of the window): its card fields, sizes, weight and
// photo address, with the photo saved as images/wb/BARCODE.jpg.
const char kDownloaded[] =
    "\xEF\xBB\xBF<config template=\"label\"><wb/><ozon/><wb:goods>"
    "<label name=\"Кружка керамическая\" barcode=\"2041234567890\" size=\"0\" "
    "vendorcode=\"MUG-20\" color=\"белый\" mp=\"wb\" weight=\"250\" length=\"20\" width=\"20\" "
    "height=\"20\" image=\"https://basket-01.wbbasket.ru/vol1/part1/1/images/big/1.webp\"/>"
    "</wb:goods></config>";

struct PackingTabs : AppWindow {
  void OpenWithGoods() {
    Write("config.xml", kDownloaded);
    QImage photo(64, 64, QImage::Format_RGB32);
    photo.fill(QColor(0x30, 0x80, 0xd0));
    std::filesystem::create_directories(Root + "images/wb");
    ASSERT_TRUE(photo.save(QString::fromStdString(Root + "images/wb/2041234567890.jpg"), "JPG"));
    Open();
    ASSERT_EQ(W->Labels->Count(), 1);
    W->Labels->SetSelected(W->Labels->GetItem(0));
    ASSERT_TRUE(W->Labels->SelectedNode());
  }
  std::string BoxCalc(const char16_t* Name) {
    auto n = ht::THtXMLNode::Create(W->LastBoxCalc);
    return U8(n->GetAttribute(Name));
  }
  std::string PalletCalc(const char16_t* Name) {
    auto n = ht::THtXMLNode::Create(W->LastPalletCalc);
    return U8(n->GetAttribute(Name));
  }
  std::string PanelText(ht::THtPanel* P) { return U8(P->Doc()->InnerText()); }
};

TEST_F(PackingTabs, GoodsCardAndBoxCalculator) {
  Open();
  W->TabItem3Click();
  EXPECT_EQ(PanelText(W->BoxGood), "Выберите товар на вкладке Печать");
  EXPECT_NE(PanelText(W->HtPanel3).find("Заполнение:"), std::string::npos);
  // Without a goods item the button only resets the view.
  W->BoxView->Rig.InnerY = 77;
  W->CalcBoxBtn->click();
  EXPECT_FLOAT_EQ(W->BoxView->Rig.InnerY, 40);
  EXPECT_DOUBLE_EQ(W->BoxView->Rig.Position.Y, 10);
  EXPECT_TRUE(W->BoxView->Scene.empty());
  EXPECT_TRUE(Dialogs->Errors.empty());
}

// The inputs, buttons and panels of both calculator tabs stand right of the 3D
// view and inside the tab: the box tab's three buttons in one row were wider than
// the room beside the view, and the view covered the column's left edge.
TEST_F(PackingTabs, TheControlsStandBesideTheView) {
  Open();
  struct Tab {
    QWidget* Page;
    QWidget* View;
    std::vector<QWidget*> Controls;
  } tabs[] = {{W->TabItem3, W->BoxView->Widget(),
               {W->BoxGood, W->XBoxX, W->XBoxY, W->XBoxZ, W->GoodsInSupply, W->CalcBoxBtn,
                W->Button7, W->OptimalBox, W->HtPanel3}},
              {W->TabItem5, W->PalletView->Widget(),
               {W->PalletBoxes[0], W->PalletBoxes[1], W->PalletBoxes[2], W->BoxMax, W->Switch1, W->Button2,
                W->Button3, W->PalletInfo}}};
  for (const Tab& t : tabs) {
    W->TabControl1->setCurrentWidget(t.Page);
    QApplication::processEvents();
    const int viewRight = t.View->mapTo(t.Page, QPoint(t.View->width(), 0)).x();
    for (QWidget* c : t.Controls) {
      const QRect r(c->mapTo(t.Page, QPoint(0, 0)), c->size());
      EXPECT_GE(r.left(), viewRight) << c->objectName().toStdString();
      EXPECT_TRUE(t.Page->rect().contains(r)) << c->objectName().toStdString();
      EXPECT_GE(c->width(), c->minimumSizeHint().width()) << c->objectName().toStdString();
    }
  }
}

TEST_F(PackingTabs, DownloadedItemInTheBoxAndOnThePallet) {
  OpenWithGoods();
  W->TabControl1->setCurrentWidget(W->TabItem3);
  W->TabItem3Click();
  const std::string card = PanelText(W->BoxGood);
  EXPECT_NE(card.find("Кружка керамическая"), std::string::npos) << card;
  EXPECT_NE(card.find("Артикул: MUG-20"), std::string::npos) << card;
  EXPECT_NE(card.find("250 г."), std::string::npos) << card;
  W->CalcBoxBtn->click();
  EXPECT_EQ(BoxCalc(u"total"), "12");
  EXPECT_EQ(BoxCalc(u"density"), "100");
  EXPECT_EQ(BoxCalc(u"boxinpallet"), "18");
  EXPECT_EQ(BoxCalc(u"goodsinpallet"), "216");
  EXPECT_EQ(BoxCalc(u"palletcount"), "1");
  EXPECT_EQ(W->BoxView->Scene.size(), 12u);
  const std::string table = PanelText(W->HtPanel3);
  EXPECT_NE(table.find("12 шт."), std::string::npos) << table;
  EXPECT_NE(table.find("18 кор., 216 шт."), std::string::npos) << table;

  // The pallet tab with the same boxes.
  W->TabControl1->setCurrentWidget(W->TabItem5);
  W->Button2->click();
  EXPECT_EQ(PalletCalc(u"total"), "18");
  EXPECT_EQ(PalletCalc(u"split"), "false");
  EXPECT_EQ(W->PalletView->Scene.size(), 19u);  // the base and 18 boxes
  EXPECT_EQ(W->PalletView->TextCount(), 36);
  const std::string info = PanelText(W->PalletInfo);
  EXPECT_NE(info.find("Коробов всего:\t18"), std::string::npos) << info;
  EXPECT_EQ(info.find("Короб 60x40x40"), std::string::npos) << info;
  // BoxMax holds the count.
  W->BoxMax->setValue(10);
  W->Button2->click();
  EXPECT_EQ(PalletCalc(u"total"), "10");
}

TEST_F(PackingTabs, SplitSwitchEnablesTheSecondSize) {
  Open();
  EXPECT_FALSE(W->PalletBoxes[6]->isEnabled());
  EXPECT_FALSE(W->Box2Max->isEnabled());
  W->Switch1->setChecked(true);
  EXPECT_TRUE(W->PalletBoxes[6]->isEnabled());
  EXPECT_TRUE(W->PalletBoxes[8]->isEnabled());
  EXPECT_TRUE(W->Box2Max->isEnabled());
  W->Button2->click();
  const int total = std::stoi(PalletCalc(u"total"));
  EXPECT_EQ(total, std::stoi(PalletCalc(u"count1")) + std::stoi(PalletCalc(u"count2")));
  const std::string info = PanelText(W->PalletInfo);
  EXPECT_NE(info.find("Короб 60x40x40:"), std::string::npos) << info;
  EXPECT_NE(info.find("Короб 40x30x30:"), std::string::npos) << info;
  W->Switch1->setChecked(false);
  EXPECT_FALSE(W->PalletBoxes[7]->isEnabled());
}

TEST_F(PackingTabs, OptimalBoxRunsOffTheUiThread) {
  OpenWithGoods();
  W->GoodsInSupply->setValue(1000);
  W->OptimalBox->click();
  // The buttons wait for the answer; the window keeps answering meanwhile.
  EXPECT_FALSE(W->OptimalBox->isEnabled());
  EXPECT_FALSE(W->CalcBoxBtn->isEnabled());
  QTRY_VERIFY_WITH_TIMEOUT(W->OptimalBox->isEnabled(), 20000);
  EXPECT_TRUE(W->CalcBoxBtn->isEnabled());
  EXPECT_TRUE(W->Button7->isEnabled());
  // 20 cm cubes: the best box is a multiple of 20 on each side.
  for (QDoubleSpinBox* b : {W->XBoxX, W->XBoxY, W->XBoxZ}) {
    EXPECT_GE(b->value(), 30);
    EXPECT_LE(b->value(), 80);
  }
  EXPECT_FALSE(BoxCalc(u"total").empty());  // the recalculation ran
  EXPECT_GT(std::stoi(BoxCalc(u"goodsinpallet")), 0);
}

// A number typed outside a field's range: the field says its range and keeps
// the value it had (the spin box took "10" of "100" in "Макс. штук", or dropped
// the number, without a word). A number inside the range is taken.
TEST_F(PackingTabs, TypedValuesOutOfRangeSayTheRange) {
  Open();
  W->show();
  struct Case {
    QWidget* Tab;
    QDoubleSpinBox* Box;
    const char* Typed;
    double Value;
    const char* Said;  // empty: nothing is said
  };
  const Case cases[] = {
      {W->TabItem5, W->BoxMax, "100", 32, "Введите число от 1 до 64"},
      {W->TabItem5, W->BoxMax, "65", 32, "Введите число от 1 до 64"},
      {W->TabItem5, W->BoxMax, "0", 32, "Введите число от 1 до 64"},
      {W->TabItem5, W->BoxMax, "64", 64, ""},
      {W->TabItem5, W->PalletBoxes[0], "250", 126, "Введите число от 20 до 200"},
      {W->TabItem5, W->PalletBoxes[1], "5", 180, "Введите число от 20 до 300"},
      {W->TabItem3, W->XBoxZ, "301", 40, "Введите число от 20 до 300"},
      {W->TabItem3, W->GoodsInSupply, "200000", 100, "Введите число от 1 до 100000"},
      {W->TabItem3, W->GoodsInSupply, "1500", 1500, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Box->objectName().toStdString()) + " " + c.Typed);
    W->TabControl1->setCurrentWidget(c.Tab);
    QToolTip::hideText();
    QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 3000);
    c.Box->setFocus();
    c.Box->selectAll();
    QTest::keyClicks(c.Box, QString::fromLatin1(c.Typed));
    EXPECT_EQ(c.Box->text(), QString::fromLatin1(c.Typed)) << "the number stays as typed";
    QTest::keyClick(c.Box, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(c.Box->value(), c.Value);
    EXPECT_EQ((QToolTip::isVisible() ? QToolTip::text() : QString()).toStdString(), c.Said);
    EXPECT_TRUE(c.Box->toolTip().startsWith(QStringLiteral("Введите число от ")))
        << "hovering says it too";
  }
  // Leaving the field ends the entry as well.
  QToolTip::hideText();
  QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 3000);
  W->TabControl1->setCurrentWidget(W->TabItem5);
  W->BoxMax->setFocus();
  W->BoxMax->selectAll();
  QTest::keyClicks(W->BoxMax, "99");
  W->PalletBoxes[0]->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(W->BoxMax->value(), 64);
  EXPECT_EQ(QToolTip::text().toStdString(), "Введите число от 1 до 64");
  QToolTip::hideText();
}

TEST_F(PackingTabs, OptimalBoxWithoutACandidateKeepsTheInputs) {
  Write("config.xml",
        "<config><wb/><ozon/><wb:goods><label name=\"Ковёр\" barcode=\"5\" mp=\"wb\" "
        "length=\"200\" width=\"20\" height=\"20\"/></wb:goods></config>");
  Open();
  W->Labels->SetSelected(W->Labels->GetItem(0));
  W->XBoxX->setValue(55);
  W->OptimalBox->click();
  QTRY_VERIFY_WITH_TIMEOUT(W->OptimalBox->isEnabled(), 20000);
  EXPECT_EQ(W->XBoxX->value(), 55);
  EXPECT_EQ(BoxCalc(u"total"), "0");
}

TEST_F(PackingTabs, SchemeSheetWithoutDrawing) {
  Open();
  W->Switch1->setChecked(true);
  W->Button2->click();
  std::vector<std::string> shown;
  ht::PreviewWindowRunner = [&](ht::THackForm& F) {
    shown.push_back(F.windowTitle().toStdString() + " " + std::to_string(F.width()) + "x" +
                    std::to_string(F.height()));
  };
  W->TabControl1->setCurrentWidget(W->TabItem3);
  W->Button7->click();
  QTRY_VERIFY_WITH_TIMEOUT(!W->LastSchemeHtml.empty(), 5000);
  ht::PreviewWindowRunner = nullptr;
  EXPECT_EQ(shown, std::vector<std::string>{"Print Preview 1200x800"});
  const std::string html = U8(W->LastSchemeHtml);
  EXPECT_NE(html.find("<h2>Схема паллеты</h2>"), std::string::npos);
  EXPECT_NE(html.find("<p>Разделить картоном вдоль длинной стороны</p>"), std::string::npos);
  EXPECT_EQ(W->TabControl1->currentWidget(), W->TabItem3);  // the user's tab comes back
}

// The columns of a picture that differ from its top left pixel's colour.
std::pair<int, int> SceneColumns(const QImage& I) {
  const QColor bg = I.pixelColor(0, 0);
  int first = -1, last = -1;
  for (int y = 0; y < I.height(); ++y)
    for (int x = 0; x < I.width(); ++x) {
      const QColor c = I.pixelColor(x, y);
      if (std::abs(c.red() - bg.red()) + std::abs(c.green() - bg.green()) +
              std::abs(c.blue() - bg.blue()) >
          18) {
        if (first < 0 || x < first) first = x;
        last = std::max(last, x);
      }
    }
  return {first, last};
}

// A picture of the sheet holds the whole load of its snapshot: the sheet's
// window (half the width from a fifth of it) where the load is within it, else
// one moved onto the load, widened for a load wider than half the snapshot.
TEST(SchemePicture, HoldsTheWholeLoad) {
  struct Case {
    int From, To;      // the load's columns in an 800 x 400 snapshot
    int Left, Width;   // the picture's window
  };
  const Case cases[] = {
      {200, 500, 160, 400},  // within the window: as it stands
      {300, 600, 250, 400},  // past its right edge: centred on the load
      {600, 780, 400, 400},  // at the snapshot's right: the window goes as far as it can
      {40, 760, 20, 761},    // wider than half: as wide as the load and its margins
      {-1, -1, 160, 400},    // no load
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.From << "-" << c.To);
    QImage snap(800, 400, QImage::Format_RGB32);
    snap.fill(QColor(0xf2, 0xf2, 0xf2));
    if (c.From >= 0)
      for (int x = c.From; x <= c.To; ++x)
        for (int y = 100 + x % 50; y < 300; ++y) snap.setPixelColor(x, y, QColor(0xc9, 0x9e, 0x67));
    const QImage pic = app::SchemePicture(snap, 800 / 5);
    ASSERT_EQ(pic.size(), QSize(c.Width, 400));
    EXPECT_EQ(pic, snap.copy(c.Left, 0, c.Width, 400));
    if (c.From >= 0) {
      const auto [first, last] = SceneColumns(pic);
      EXPECT_EQ(last - first, c.To - c.From);  // every column of the load
      EXPECT_GT(first, 0);
      EXPECT_LT(last, pic.width() - 1);
    }
  }
}

// A view whose picture does not come within the time limit ends the sheet with a
// message; the button works again and the user's tab comes back.
TEST_F(PackingTabs, ASchemeWhosePictureNeverComesEndsWithAMessage) {
  Open();
  W->Button2->click();
  int previews = 0;
  ht::PreviewWindowRunner = [&](ht::THackForm&) { ++previews; };
  W->PalletView->CaptureTimeoutMs = 0;  // expires before any frame is drawn
  W->TabControl1->setCurrentWidget(W->TabItem3);
  W->Button7->click();
  QTRY_VERIFY_WITH_TIMEOUT(!Dialogs->Errors.empty(), 5000);
  EXPECT_EQ(Dialogs->Errors.front(),
            "Снимок 3D-вида не получен за 10 с: схема паллеты не построена.");
  EXPECT_EQ(W->TabControl1->currentWidget(), W->TabItem3);
  QTest::qWait(300);  // a picture that comes late is not used
  EXPECT_EQ(previews, 0);
  EXPECT_TRUE(W->LastSchemeHtml.empty());
  // The button works again.
  W->PalletView->CaptureTimeoutMs = 10000;
  W->Button7->click();
  QTRY_VERIFY_WITH_TIMEOUT(!W->LastSchemeHtml.empty(), 5000);
  ht::PreviewWindowRunner = nullptr;
  EXPECT_EQ(previews, 1);
}

// --- under Xvfb: the views draw.

int Colours(const QImage& I) {
  std::set<QRgb> c;
  for (int y = 0; y < I.height(); y += 2)
    for (int x = 0; x < I.width(); x += 2) c.insert(I.pixel(x, y) & 0xF8F8F8);
  return int(c.size());
}

double ShareOff(const QImage& A, const QImage& B) {
  if (A.size() != B.size()) return 1;
  int64_t off = 0;
  for (int y = 0; y < A.height(); ++y)
    for (int x = 0; x < A.width(); ++x) {
      const QColor a = A.pixelColor(x, y), b = B.pixelColor(x, y);
      off += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                 std::abs(a.blue() - b.blue()) >
             24;
    }
  return double(off) / (A.width() * A.height());
}

QImage CaptureOf(app::TBox3dView* V) {
  QImage out;
  bool done = false;
  V->Capture([&](QImage I) {
    out = I;
    done = true;
  });
  QElapsedTimer t;
  t.start();
  while (!done && t.elapsed() < 10000) QTest::qWait(20);
  EXPECT_TRUE(done) << "no capture";
  return out;
}

struct PackingXvfb : PackingTabs {
  void SetUp() override {
    if (!httest::InXvfbChild()) GTEST_SKIP() << "runs in the Xvfb child";
    PackingTabs::SetUp();
  }
};

HT_XVFB_SUITE(PackingDraws, PackingXvfb)

// The 3D views make their Qt 3D windows when their tab is first shown: a window
// that opens on another tab starts none, and the pallet base put on the pallet
// view before it was shown is drawn once it is.
TEST_F(PackingXvfb, TheViewsStartWhenTheirTabIsShown) {
  Open();
  ASSERT_EQ(W->TabControl1->currentWidget(), W->SettingsTab);
  auto views3d = [] {
    int n = 0;
    for (QWindow* w : QGuiApplication::allWindows()) n += w->inherits("Qt3DExtras::Qt3DWindow");
    return n;
  };
  EXPECT_EQ(views3d(), 0);
  ASSERT_TRUE(W->PalletView->Draws());
  EXPECT_EQ(W->PalletView->Scene.size(), 1u);  // the pallet base, kept until shown
  W->TabControl1->setCurrentWidget(W->TabItem5);
  EXPECT_EQ(views3d(), 1);
  // The new window's first frames come when the machine gives them time.
  QImage base;
  QElapsedTimer waited;
  waited.start();
  do {
    QTest::qWait(100);
    base = CaptureOf(W->PalletView);
  } while ((base.isNull() || Colours(base) <= 16) && waited.elapsed() < 10000);
  ASSERT_FALSE(base.isNull());
  // The clear colour and the lit base in several shades.
  EXPECT_GT(Colours(base), 16);
  W->TabControl1->setCurrentWidget(W->TabItem3);
  EXPECT_EQ(views3d(), 2);
}

TEST_F(PackingXvfb, RoadFromDownloadToSchemeSheet) {
  OpenWithGoods();
  ASSERT_TRUE(W->PalletView->Draws());
  W->TabControl1->setCurrentWidget(W->TabItem5);
  QTest::qWait(500);
  const QImage empty = CaptureOf(W->PalletView);
  ASSERT_FALSE(empty.isNull());

  // The box tab: 12 pieces a box, 18 boxes a pallet, as the brute force packs them.
  W->TabControl1->setCurrentWidget(W->TabItem3);
  W->CalcBoxBtn->click();
  EXPECT_EQ(BoxCalc(u"total"), "12");
  EXPECT_EQ(BoxCalc(u"boxinpallet"), "18");
  QTRY_COMPARE_WITH_TIMEOUT(W->BoxView->RunningDrops(), 0, 10000);
  const QImage box = CaptureOf(W->BoxView);
  EXPECT_GT(Colours(box), 16);

  W->TabControl1->setCurrentWidget(W->TabItem5);
  W->Button2->click();
  EXPECT_EQ(PalletCalc(u"total"), "18");
  EXPECT_GT(W->PalletView->RunningDrops(), 0);
  QTRY_COMPARE_WITH_TIMEOUT(W->PalletView->RunningDrops(), 0, 10000);
  QTest::qWait(200);
  const QImage loaded = CaptureOf(W->PalletView);
  ASSERT_FALSE(loaded.isNull());
  loaded.save(QString::fromStdString(Root + "pallet.png"));
  EXPECT_GT(Colours(loaded), 16);
  EXPECT_GT(ShareOff(loaded, empty), 0.02);
  // The base (blue-grey boards) shows below the lowest cardboard.
  int lowestBox = -1, lowestBase = -1;
  for (int y = 0; y < loaded.height(); ++y)
    for (int x = 0; x < loaded.width(); ++x) {
      const QColor c = loaded.pixelColor(x, y);
      if (c.red() > c.blue() + 40 && c.red() > 60) lowestBox = y;
      if (c.blue() > c.red() + 15 && c.blue() > 60) lowestBase = y;
    }
  EXPECT_GT(lowestBox, 0);
  EXPECT_GT(lowestBase, lowestBox);

  // The sheet from the box tab: the pallet table and two pictures of the pallet.
  W->Switch1->setChecked(false);
  W->PalletView->Rig.InnerY = 70;
  W->PalletView->Rig.OuterX = 12;
  W->PalletView->Rig.Wheel(1);
  W->TabControl1->setCurrentWidget(W->TabItem3);
  ht::PreviewWindowRunner = [](ht::THackForm&) {};
  W->Button7->click();
  QTRY_VERIFY_WITH_TIMEOUT(!W->LastSchemeHtml.empty(), 15000);
  ht::PreviewWindowRunner = nullptr;
  const std::string html = U8(W->LastSchemeHtml);
  EXPECT_NE(html.find("<h2>Схема паллеты</h2>"), std::string::npos);
  EXPECT_NE(html.find("Коробов всего:</td><td>18</td>"), std::string::npos);
  EXPECT_EQ(html.find("Разделить картоном"), std::string::npos);
  // Turns restored, the camera at its start.
  EXPECT_FLOAT_EQ(W->PalletView->Rig.InnerY, 70);
  EXPECT_FLOAT_EQ(W->PalletView->Rig.OuterX, 12);
  EXPECT_DOUBLE_EQ(W->PalletView->Rig.Position.Z, -21);
  EXPECT_EQ(W->TabControl1->currentWidget(), W->TabItem3);
  // Two JPEG pictures, half the snapshot's width, read by ImageMagick.
  const std::string tag = "src=\"data:image/jpeg;base64,";
  size_t at = 0;
  int pictures = 0;
  while ((at = html.find(tag, at)) != std::string::npos) {
    at += tag.size();
    const size_t end = html.find('"', at);
    const ht::TBytes jpeg = ht::Base64DecodetoBytes(ht::Utf8ToString(html.substr(at, end - at)));
    const std::string file = Root + "picture" + std::to_string(pictures) + ".jpg";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
    const std::string id = httest::RunCommand("identify -format '%m %w %h' '" + file + "'");
    EXPECT_EQ(id, "JPEG " + std::to_string(loaded.width() / 2) + " " +
                      std::to_string(loaded.height()))
        << id;
    const QImage pic(QString::fromStdString(file));
    EXPECT_GT(Colours(pic), 16);
    // The whole load is in the picture: background at both edges.
    const auto [first, last] = SceneColumns(pic);
    EXPECT_GT(first, 0) << file;
    EXPECT_LT(last, pic.width() - 1) << file;
    ++pictures;
  }
  EXPECT_EQ(pictures, 2);

  // With the split on, the sheet carries the cardboard line.
  W->Switch1->setChecked(true);
  W->Button2->click();
  W->LastSchemeHtml.clear();
  ht::PreviewWindowRunner = [](ht::THackForm&) {};
  W->Button3->click();
  QTRY_VERIFY_WITH_TIMEOUT(!W->LastSchemeHtml.empty(), 15000);
  ht::PreviewWindowRunner = nullptr;
  EXPECT_NE(U8(W->LastSchemeHtml).find("<p>Разделить картоном вдоль длинной стороны</p>"),
            std::string::npos);
  EXPECT_TRUE(Dialogs->Errors.empty());
}

// The pixels of a capture that show the scene (not the clear colour).
struct TScenePixels {
  int64_t All = 0, Dark = 0, Photo = 0;
  double TopLight = 0, BottomLight = 0;  // mean lightness of the upper and lower third
};
TScenePixels ScenePixels(const QImage& I, QColor PhotoColour) {
  TScenePixels r;
  int top = I.height(), bottom = -1;
  const auto scene = [](QColor c) {
    return std::abs(c.red() - 0xf2) + std::abs(c.green() - 0xf2) + std::abs(c.blue() - 0xf2) > 18;
  };
  for (int y = 0; y < I.height(); ++y)
    for (int x = 0; x < I.width(); ++x)
      if (scene(I.pixelColor(x, y))) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  int64_t upper = 0, lower = 0;
  const int third = (bottom - top) / 3;
  for (int y = top; y <= bottom; ++y)
    for (int x = 0; x < I.width(); ++x) {
      const QColor c = I.pixelColor(x, y);
      if (!scene(c)) continue;
      ++r.All;
      r.Dark += std::max({c.red(), c.green(), c.blue()}) < 40;
      r.Photo += std::abs(c.hue() - PhotoColour.hue()) < 20 && c.saturation() > 80 && c.value() > 50;
      if (y < top + third) r.TopLight += c.lightness(), ++upper;
      if (y > bottom - third) r.BottomLight += c.lightness(), ++lower;
    }
  if (upper) r.TopLight /= double(upper);
  if (lower) r.BottomLight /= double(lower);
  return r;
}

// Readable in a capture of the software OpenGL: the pieces wear the goods photo
// at every calculation (from the second on they were drawn black), and every
// pallet box is lit, down to the lowest front row (the lights shone away from
// the scene), with its size texts on it (Qt 3D's own texts did not show).
TEST_F(PackingXvfb, EveryPieceAndEveryBoxIsReadable) {
  OpenWithGoods();
  const QColor photo(0x30, 0x80, 0xd0);
  W->TabControl1->setCurrentWidget(W->TabItem3);
  for (int calculation = 1; calculation <= 3; ++calculation) {
    SCOPED_TRACE(calculation);
    W->CalcBoxBtn->click();
    QTRY_COMPARE_WITH_TIMEOUT(W->BoxView->RunningDrops(), 0, 10000);
    QTest::qWait(200);
    const QImage box = CaptureOf(W->BoxView);
    box.save(QString::fromStdString(Root + "box-" + std::to_string(calculation) + ".png"));
    const TScenePixels p = ScenePixels(box, photo);
    ASSERT_GT(p.All, 10000);
    EXPECT_GT(double(p.Photo) / double(p.All), 0.5) << p.Photo << " of " << p.All;
    EXPECT_LT(double(p.Dark) / double(p.All), 0.05) << p.Dark << " of " << p.All;
  }
  W->TabControl1->setCurrentWidget(W->TabItem5);
  W->Button2->click();
  QTRY_COMPARE_WITH_TIMEOUT(W->PalletView->RunningDrops(), 0, 10000);
  QTest::qWait(200);
  const QImage pallet = CaptureOf(W->PalletView);
  pallet.save(QString::fromStdString(Root + "pallet-lit.png"));
  const TScenePixels p = ScenePixels(pallet, photo);
  ASSERT_GT(p.All, 10000);
  // Lit from top to bottom (in the dark the lightness was about 70 throughout).
  EXPECT_GT(p.TopLight, 90);
  EXPECT_GT(p.BottomLight, 90);
  // The black of the size texts, and little else that dark (in the dark, a
  // quarter of the pallet).
  const double dark = double(p.Dark) / double(p.All);
  EXPECT_GT(dark, 0.005);
  EXPECT_LT(dark, 0.08);
  EXPECT_EQ(W->PalletView->TextCount(), 2 * (int(W->PalletView->Scene.size()) - 1));
}

TEST_F(PackingXvfb, MouseTurnsAndWheelZooms) {
  Open();
  W->TabControl1->setCurrentWidget(W->TabItem5);
  QTest::qWait(300);
  QWindow* win = W->PalletView->Surface();
  ASSERT_TRUE(win);
  const float y0 = W->PalletView->Rig.InnerY;
  QTest::mousePress(win, Qt::LeftButton, {}, QPoint(300, 200));
  QTest::mouseMove(win, QPoint(320, 200));
  QMouseEvent move(QEvent::MouseMove, QPointF(340, 200), QPointF(340, 200), Qt::NoButton,
                   Qt::LeftButton, {});
  QCoreApplication::sendEvent(win, &move);
  QTest::mouseRelease(win, Qt::LeftButton, {}, QPoint(340, 200));
  EXPECT_LT(W->PalletView->Rig.InnerY, y0);
  const double z0 = W->PalletView->Rig.Position.Z;
  QWheelEvent wheel(QPointF(300, 200), QPointF(300, 200), QPoint(), QPoint(0, 120), Qt::NoButton,
                    {}, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(win, &wheel);
  EXPECT_NEAR(W->PalletView->Rig.Position.Z, z0 + 1.64, 1e-9);
}

}  // namespace

