// The main window off screen: start on an empty data folder, config.xml on
// closing, printers, the marketplace switch, links, and the label editor of the
// tab "Печать" (search, button states, save, add, delete, template sizes).
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QLabel>
#include <QScrollBar>
#include <QImage>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <fstream>

#include "app/app_fixture.h"
#include "app/labels/label_preview.h"
#include "app/packing/box3d_view.h"
#include "controls/toolbars/edit_context.h"
#include "controls/views/html_label.h"
#include "controls/views/list_view.h"
#include "core/xml_json/xml_node.h"
#include "editor/state/html_editor.h"
#include "layout/document/document.h"
#include "layout/document/element.h"

namespace {

using httest::AppWindow;
using httest::U8;

std::string Str(const QString& S) { return S.toStdString(); }

const char kGoods[] =
    "\xEF\xBB\xBF<config template=\"label\"><wb/><ozon/><wb:goods>"
    "<label name=\"Футболка\" barcode=\"4600000000008\" size=\"42\" vendorcode=\"A1\" color=\"синий\" "
    "orientation=\"1\" text=\"&lt;p&gt;other&lt;/p&gt;\" mp=\"wb\"/>"
    "<label name=\"Шорты\" barcode=\"4600000000015\" size=\"44\" orientation=\"x\" "
    "text=\"&lt;p&gt;mine&lt;/p&gt;\" mp=\"wb\"/>"
    "<label name=\"a\" barcode=\"1\" orientation=\"0\"/>"
    "</wb:goods></config>";
const char kTemplate[] =
    "<div id=\"main\" printwidth=\"58\" printheight=\"30\"><barcode code=\"{{barcode}}\" "
    "type=\"auto\" height=\"30\"/><p>{{name}}</p>{{{text}}}</div>";

ht::TElement* ById(ht::THtDocument* D, ht::StringView Id) {
  for (ht::TElement* e = D; e; e = e->NextElement())
    if (e->GetAttribute(u"id") == Id) return e;
  return nullptr;
}

TEST_F(AppWindow, FirstStartOnAnEmptyFolder) {
  std::filesystem::remove_all(Root + "templates");
  Open();
  EXPECT_EQ(Str(W->windowTitle()), "Quorvine v1.01");
  EXPECT_EQ(W->size(), QSize(992, 460));
  std::string tabs;
  for (int i = 0; i < W->TabControl1->count(); ++i) tabs += Str(W->TabControl1->tabText(i)) + "|";
  EXPECT_EQ(tabs, "Печать|Проверка|Калькулятор паллет|Калькулятор коробов|Шаблоны|Настройки|");
  EXPECT_EQ(W->TabControl1->currentWidget(), W->SettingsTab);
  EXPECT_EQ(W->TabControl1->cornerWidget(Qt::TopRightCorner), (QWidget*)W->HtPanel2);
  EXPECT_EQ(Str(W->HtPanel2->objectName()), "HtPanel2");
  EXPECT_TRUE(std::filesystem::is_directory(Root + "templates"));
  EXPECT_EQ(W->TemplateCombo->count(), 0);
  EXPECT_EQ(U8(W->Labels->Doc()->InnerText()), "Загрузите товары на вкладке Настройки");
  // The first label added takes the heading's place.
  W->NameEdit->setText("Новый");
  W->AddBtnClick();
  EXPECT_EQ(W->Labels->Count(), 1);
  ASSERT_TRUE(W->Labels->SelectedNode());
  EXPECT_EQ(U8(W->Labels->SelectedNode()->GetAttribute(u"name")), "Новый");
  EXPECT_EQ(U8(W->Labels->Doc()->InnerText()).find("Загрузите"), std::string::npos);
  ASSERT_TRUE(W->ScanTotal && W->SupplyTotal);
  EXPECT_EQ(U8(W->ScanTotal->Code()), "<items/>");
  EXPECT_EQ(U8(W->Marketplace), "wb");
  EXPECT_TRUE(Dialogs->Errors.empty());
  EXPECT_EQ(W->WBApiKey->echoMode(), QLineEdit::Password);
  EXPECT_EQ(W->OzonAPIKey->echoMode(), QLineEdit::Password);
  W->PalletBoxes[0]->setValue(126.4);
  Close();
  const std::string c = Read("config.xml");
  ASSERT_TRUE(c.starts_with("\xEF\xBB\xBF<?xml")) << c;
  EXPECT_NE(c.find("palletx=\"126\" pallety=\"180\" palletz=\"86\""), std::string::npos) << c;
  for (const char* a : {"boxx=\"60\"", "boxy=\"40\"", "boxz=\"40\"", "box2x=\"40\"", "box2y=\"30\"", "box2z=\"30\""})
    EXPECT_NE(c.find(a), std::string::npos) << a;
  EXPECT_NE(c.find("<wb/><ozon/>"), std::string::npos) << c;
  // The next start reads the values back and opens on the first tab.
  Open();
  EXPECT_EQ(W->PalletBoxes[0]->value(), 126);
  EXPECT_EQ(W->TabControl1->currentIndex(), 0);
}

TEST_F(AppWindow, AnUnparsableConfigIsKeptAsideAndReported) {
  Write("config.xml", "not xml at all");
  Open();
  QApplication::processEvents();
  ASSERT_EQ(Dialogs->Errors.size(), 1u);
  EXPECT_FALSE(Dialogs->Errors[0].empty());
  EXPECT_EQ(Read("config.xml.bad-20260101-120000"), "not xml at all");
  EXPECT_EQ(W->TabControl1->currentWidget(), W->SettingsTab);
  Close();
  EXPECT_TRUE(Read("config.xml").starts_with("\xEF\xBB\xBF"));
}

// A config.xml cut inside a label: the window says so and starts afresh; the
// cut file is kept as it was, and closing writes none of its half back.
TEST_F(AppWindow, AConfigCutShortIsKeptAsideAndNeverWrittenBack) {
  const std::string cut =
      "<config printer=\"XPrinter\"><wb:goods><label name=\"Футболка\" barcode=\"4600000000008\"/>"
      "<label name=\"Шорты\" barc";
  Write("config.xml", cut);
  Open();
  QApplication::processEvents();
  ASSERT_EQ(Dialogs->Errors.size(), 1u);
  EXPECT_NE(Dialogs->Errors[0].find("wb:goods"), std::string::npos) << Dialogs->Errors[0];
  EXPECT_EQ(W->Goods->Count(), 0);
  EXPECT_EQ(W->TabControl1->currentWidget(), W->SettingsTab);
  Close();
  EXPECT_EQ(Read("config.xml.bad-20260101-120000"), cut);
  EXPECT_EQ(Read("config.xml").find("Футболка"), std::string::npos) << Read("config.xml");
}

// At the window's fixed size every control of every tab is visible and
// reachable: inside its tab, at no less than its smallest size, over no other
// control, every tab of the bar shown, and the goods card and the result tables
// whole (at 800 x 600 the fixed 3D views covered the calculators' inputs; at the
// fixed size the box tab's card and table needed scroll bars).
TEST_F(AppWindow, EveryControlOfEveryTabIsReachableAtTheFixedSize) {
  Write("config.xml",
        "<config><wb:goods><label name=\"Кружка керамическая с длинным названием\" "
        "barcode=\"2041234567890\" size=\"42\" vendorcode=\"MUG-20\" color=\"белый\" mp=\"wb\" "
        "weight=\"250\" length=\"20\" width=\"20\" height=\"20\" orientation=\"0\"/></wb:goods></config>");
  QImage photo(300, 400, QImage::Format_RGB32);
  photo.fill(QColor(0x30, 0x80, 0xd0));
  std::filesystem::create_directories(Root + "images/wb");
  ASSERT_TRUE(photo.save(QString::fromStdString(Root + "images/wb/2041234567890.jpg"), "JPG"));
  Open();
  EXPECT_EQ(W->size(), QSize(992, 460));
  W->Labels->SetSelected(W->Labels->GetItem(0));
  QTabBar* bar = W->TabControl1->tabBar();
  for (int i = 0; i < bar->count(); ++i)
    EXPECT_TRUE(bar->rect().contains(bar->tabRect(i))) << Str(bar->tabText(i));
  for (int t = 0; t < W->TabControl1->count(); ++t) {
    QWidget* page = W->TabControl1->widget(t);
    SCOPED_TRACE(Str(W->TabControl1->tabText(t)));
    W->TabControl1->setCurrentWidget(page);
    if (page == W->TabItem3) {
      W->TabItem3Click();
      W->CalcBoxBtn->click();
    }
    if (page == W->TabItem5) W->Button2->click();
    QApplication::processEvents();
    W->grab();  // every panel laid out
    // The controls: buttons, edits, number and combo boxes, captions, HTML
    // panels and the 3D views, without the parts of one another.
    std::vector<QWidget*> controls;
    for (QWidget* w : page->findChildren<QWidget*>()) {
      if (!w->isVisibleTo(page)) continue;
      const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                           qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w) ||
                           qobject_cast<QAbstractScrollArea*>(w) ||
                           (qobject_cast<QLabel*>(w) && !qobject_cast<QLabel*>(w)->text().isEmpty()) ||
                           w == W->BoxView->Widget() || w == W->PalletView->Widget();
      if (!control) continue;
      bool part = false;
      for (QWidget* p = w->parentWidget(); p && p != page; p = p->parentWidget())
        part |= qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<QComboBox*>(p) ||
                qobject_cast<QAbstractScrollArea*>(p);
      if (!part) controls.push_back(w);
    }
    EXPECT_GE(controls.size(), 4u);
    std::vector<QRect> rects;
    for (QWidget* c : controls) {
      const QRect r(c->mapTo(page, QPoint(0, 0)), c->size());
      rects.push_back(r);
      EXPECT_TRUE(page->rect().contains(r)) << Str(c->objectName()) << " " << r.x() << "," << r.y();
      if (qobject_cast<QAbstractButton*>(c) || qobject_cast<QAbstractSpinBox*>(c)) {
        EXPECT_GE(c->width(), c->minimumSizeHint().width()) << Str(c->objectName());
      }
    }
    for (size_t i = 0; i < controls.size(); ++i)
      for (size_t j = i + 1; j < controls.size(); ++j)
        EXPECT_FALSE(rects[i].intersects(rects[j]))
            << Str(controls[i]->objectName()) << " over " << Str(controls[j]->objectName());
  }
  // The card and the result tables show whole.
  for (ht::THtPanel* p : {W->BoxGood, W->HtPanel3, W->PalletInfo}) {
    W->TabControl1->setCurrentWidget(p->parentWidget());
    QApplication::processEvents();
    p->grab();
    EXPECT_FALSE(p->verticalScrollBar()->isVisible()) << Str(p->objectName());
  }
  EXPECT_NE(U8(W->BoxGood->Doc()->InnerText()).find("Кружка"), std::string::npos);
  EXPECT_NE(U8(W->HtPanel3->Doc()->InnerText()).find("Паллет на 100"), std::string::npos);
}

TEST_F(AppWindow, TheXPrinterIsChosenAndSavedAtOnce) {
  PrinterNames = {u"Office Laser", u"XPrinter XP-365B"};
  Open();
  EXPECT_EQ(W->LabelPrinterCombo->count(), 2);
  EXPECT_EQ(Str(W->LabelPrinterCombo->currentText()), "XPrinter XP-365B");
  EXPECT_EQ(W->DocPrinterCombo->currentIndex(), -1);
  ASSERT_TRUE(Exists("config.xml"));
  EXPECT_NE(Read("config.xml").find("printer=\"XPrinter XP-365B\""), std::string::npos);
  EXPECT_EQ(Read("config.xml").find("docprinter"), std::string::npos);
  // Choosing the document printer saves as well.
  W->DocPrinterCombo->setCurrentIndex(0);
  EXPECT_NE(Read("config.xml").find("docprinter=\"Office Laser\""), std::string::npos);
  Close();
  // A saved printer is taken as it is, without a save.
  Write("config.xml", "<config printer=\"Office Laser\"/>");
  Open();
  EXPECT_EQ(Str(W->LabelPrinterCombo->currentText()), "Office Laser");
  EXPECT_EQ(Read("config.xml"), "<config printer=\"Office Laser\"/>");
  W.reset();
  // A saved printer no longer listed leaves the box without a selection.
  Write("config.xml", "<config printer=\"Gone\"/>");
  PrinterNames = {u"Office Laser"};
  Open();
  EXPECT_EQ(W->LabelPrinterCombo->currentIndex(), -1);
}

TEST_F(AppWindow, MarketplaceSwitch) {
  Write("config.xml",
        "<config><wb/><ozon><x/></ozon><wb:goods><label name=\"w1\"/><label name=\"w2\"/></wb:goods>"
        "<ozon:goods><label name=\"o1\"/></ozon:goods></config>");
  Open();
  EXPECT_EQ(U8(W->Marketplace), "ozon");
  EXPECT_EQ(W->Labels->Count(), 1);
  ht::TElement* wb = ById(W->HtPanel2->Doc(), u"wb");
  ht::TElement* oz = ById(W->HtPanel2->Doc(), u"ozon");
  ASSERT_TRUE(wb && oz);
  EXPECT_TRUE(wb->HasClass(u"selected"));  // the switch still shows Wildberries
  const std::string before = Read("config.xml");
  // The text inside the link is what a click hits.
  W->HtPanel2ElementClick(wb->NextElement() && wb->NextElement()->Parent() == wb ? wb->NextElement() : wb);
  EXPECT_EQ(U8(W->Marketplace), "wb");
  EXPECT_EQ(W->Labels->Count(), 2);
  W->HtPanel2ElementClick(oz);
  EXPECT_EQ(W->Labels->Count(), 1);
  EXPECT_TRUE(oz->HasClass(u"selected"));
  EXPECT_FALSE(wb->HasClass(u"selected"));
  // A click beside the links changes nothing.
  W->HtPanel2ElementClick(W->HtPanel2->Doc()->Body());
  EXPECT_EQ(U8(W->Marketplace), "ozon");
  EXPECT_EQ(Read("config.xml"), before);
}

TEST_F(AppWindow, LinksOpenOnlyWebAndMail) {
  Open();
  for (ht::THtLabel* l : {W->HtLabel1, W->HtLabel2, W->HtLabel3}) {
    ht::TElement* a = nullptr;
    for (ht::TElement* e = l->Doc(); e && !a; e = e->NextElement())
      if (e->Tag() == u"a") a = e;
    ASSERT_TRUE(a);
    W->HtLabel1UrlClick(a);
  }
  ASSERT_EQ(Opened.size(), 3u);
  EXPECT_TRUE(Opened[0].starts_with("https://"));
  EXPECT_TRUE(Opened[2].starts_with("mailto:"));
  ht::THtLabel probe;
  probe.SetText(u"<a href=\"file:///etc/passwd\">x</a>");
  for (ht::TElement* e = probe.Doc(); e; e = e->NextElement())
    if (e->Tag() == u"a") W->HtLabel1UrlClick(e);
  EXPECT_EQ(Opened.size(), 3u);
}

// A goods item without a photo shows the placeholder picture in the goods list,
// as the other lists do (the list loads its pictures in the background).
TEST_F(AppWindow, AGoodsItemWithoutAPhotoShowsThePlaceholder) {
  Write("config.xml", kGoods);
  Write("images/no-image.svg", httest::ReadFile(std::string(HT_SOURCE_DIR) + "/assets/no-image.svg"));
  Open();
  W->TabControl1->setCurrentWidget(W->TabItem1);
  // The placeholder's grey (#c8c8c8) in the first item's picture place.
  const auto greyPixels = [&] {
    const QImage shot = W->Labels->viewport()->grab().toImage();
    int n = 0;
    for (int y = 0; y < 40 && y < shot.height(); ++y)
      for (int x = 0; x < 40 && x < shot.width(); ++x) {
        const QColor c = shot.pixelColor(x, y);
        n += std::abs(c.red() - 0xc8) < 12 && std::abs(c.green() - 0xc8) < 12 && std::abs(c.blue() - 0xc8) < 12;
      }
    return n;
  };
  EXPECT_TRUE(QTest::qWaitFor([&] { return greyPixels() > 20; }, 3000)) << greyPixels();
}

// A template copied into the data folder while the window runs joins the
// template box when the seller comes to "Печать" (or presses "Печать"); the first
// becomes the chosen one, as at start, and a chosen one stays chosen.
TEST_F(AppWindow, TemplatesCopiedWhileRunningJoinTheBox) {
  Write("config.xml", kGoods);
  PrinterNames = {u"XPrinter"};
  Open();
  ASSERT_EQ(W->TemplateCombo->count(), 0);
  Write("templates/label.xml", kTemplate);
  // The seller comes to the tab through the tab bar.
  W->TabControl1->setCurrentWidget(W->SettingsTab);
  QTabBar* bar = W->TabControl1->tabBar();
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(W->TabControl1->indexOf(W->TabItem1)).center());
  ASSERT_EQ(W->TemplateCombo->count(), 1);
  EXPECT_EQ(Str(W->TemplateCombo->currentText()), "label");
  EXPECT_EQ(W->HSize->value(), 58);
  EXPECT_EQ(W->VSize->value(), 30);
  // Its size is no edit of a label: nothing to save; the preview shows it.
  EXPECT_FALSE(W->SaveBtn->isEnabled());
  EXPECT_NE(U8(W->HtPanel1->Doc()->InnerText()).find("Товар не выбран"), std::string::npos);
  W->Labels->SetSelected(W->Labels->GetItem(0));
  EXPECT_NE(U8(W->HtPanel1->Doc()->InnerText()).find("other"), std::string::npos);  // its free text
  Write("templates/a-first.xml", "<div id=\"main\" printwidth=\"40\" printheight=\"20\"></div>");
  W->TabItem1Click();
  ASSERT_EQ(W->TemplateCombo->count(), 2);
  EXPECT_EQ(Str(W->TemplateCombo->currentText()), "label");
  EXPECT_EQ(W->HSize->value(), 58);
  EXPECT_TRUE(Dialogs->Errors.empty()) << Dialogs->Errors[0];
}

struct Editor : AppWindow {
  void SetUp() override {
    AppWindow::SetUp();
    Write("config.xml", kGoods);
    Write("templates/label.xml", kTemplate);
    Write("templates/nomain.XML", "<div printwidth=\"70\"><p>{{name}}</p></div>");
    Write("templates/badwidth.xml", "<p><span id=\"main\" printwidth=\"x\" printheight=\"33\">{{name}}</span></p>");
    Open();
  }
  void Select(int I) { W->Labels->SetSelected(W->Labels->GetItem(I)); }
  std::string PreviewText() { return U8(W->HtPanel1->Doc()->InnerText()); }
};

TEST_F(Editor, StartsOnTheSavedTemplateWithItsSize) {
  std::string names;
  for (int i = 0; i < W->TemplateCombo->count(); ++i) names += Str(W->TemplateCombo->itemText(i)) + ",";
  EXPECT_EQ(names, "badwidth,label,nomain,");
  EXPECT_EQ(Str(W->TemplateCombo->currentText()), "label");
  EXPECT_EQ(W->HSize->value(), 58);
  EXPECT_EQ(W->VSize->value(), 30);
  EXPECT_FALSE(W->SaveBtn->isEnabled());
  EXPECT_FALSE(W->AddBtn->isEnabled());
  EXPECT_FALSE(W->DelBtn->isEnabled());
  EXPECT_EQ(W->Labels->Count(), 3);
}

TEST_F(Editor, SearchFiltersAfterHalfASecondOfQuiet) {
  W->Edit1->insert(QStringLiteral("фут"));  // as typed (QTest types ASCII only)
  EXPECT_TRUE(W->SearchTimer->isActive());
  EXPECT_EQ(W->SearchTimer->interval(), 500);
  EXPECT_EQ(U8(W->Labels->Filter()), "");
  QTest::qWait(250);
  W->Edit1->insert(QStringLiteral("б"));
  QTest::qWait(300);  // 550 ms after the first key, 300 after the last
  EXPECT_EQ(U8(W->Labels->Filter()), "");
  QTest::qWait(400);
  EXPECT_EQ(U8(W->Labels->Filter()), "футб");
  EXPECT_FALSE(W->SearchTimer->isActive());
  int hidden = 0;
  for (int i = 0; i < W->Labels->Count(); ++i) hidden += W->Labels->GetItem(i)->HasClass(u"hide");
  EXPECT_EQ(hidden, 2);
}

TEST_F(Editor, ABarcodeEditEnablesSaveAndAddUntilTypedBack) {
  Select(0);
  EXPECT_EQ(Str(W->NameEdit->text()), "Футболка");
  EXPECT_EQ(Str(W->BarcodeEdit->text()), "4600000000008");
  EXPECT_EQ(W->OrientationCombo->currentIndex(), 1);
  EXPECT_TRUE(W->DelBtn->isEnabled());
  EXPECT_FALSE(W->SaveBtn->isEnabled());
  EXPECT_FALSE(W->AddBtn->isEnabled());
  QTest::keyClick(W->BarcodeEdit, Qt::Key_End);
  QTest::keyClicks(W->BarcodeEdit, "9");
  EXPECT_TRUE(W->SaveBtn->isEnabled());
  EXPECT_TRUE(W->AddBtn->isEnabled());
  QTest::keyClick(W->BarcodeEdit, Qt::Key_Backspace);
  EXPECT_TRUE(W->SaveBtn->isEnabled());
  EXPECT_FALSE(W->AddBtn->isEnabled());
  // A name edit enables Save only.
  Select(1);
  QTest::keyClicks(W->NameEdit, "!");
  EXPECT_TRUE(W->SaveBtn->isEnabled());
  EXPECT_FALSE(W->AddBtn->isEnabled());
}

// A selected label's fields show their beginnings: a name longer than its field
// showed only its end.
TEST_F(Editor, ALongNameShowsItsBeginning) {
  W->Goods->GetNode(0)->SetAttr(u"name", u"Футболка синяя оверсайз с длинным названием для проверки "
                                         u"переноса строк на этикетке и ещё немного");
  W->Labels->UpdateItem(W->Goods->GetNode(0));
  Select(1);
  Select(0);
  ASSERT_GT(W->NameEdit->fontMetrics().horizontalAdvance(W->NameEdit->text()), W->NameEdit->width());
  for (QLineEdit* e : {W->NameEdit, W->BarcodeEdit, W->VendorCodeEdit, W->ColorEdit, W->SizeEdit})
    EXPECT_EQ(e->cursorPosition(), 0) << Str(e->objectName());
}

TEST_F(Editor, FreeTextReplacesNameInTheContext) {
  Select(0);
  auto ctx = [&] {
    ht::THtXMLNode c(u"<c/>");
    app::FillLabelContext(c, W->CurrentFields());
    return std::make_pair(U8(c.GetAttribute(u"text")), c.HasAttribute(u"name"));
  };
  W->HtmlEditor1->SetHTML(u"<p>Состав: хлопок</p>");
  auto [text, hasName] = ctx();
  EXPECT_NE(text.find("Состав: хлопок"), std::string::npos) << text;
  EXPECT_FALSE(hasName);
  W->RenderPreview();
  EXPECT_NE(PreviewText().find("Состав: хлопок"), std::string::npos) << PreviewText();
  EXPECT_EQ(PreviewText().find("Футболка"), std::string::npos) << PreviewText();
  W->HtmlEditor1->SetHTML(u"<p>&nbsp; </p>");
  std::tie(text, hasName) = ctx();
  EXPECT_EQ(text, "");
  EXPECT_TRUE(hasName);
  W->RenderPreview();
  EXPECT_NE(PreviewText().find("Футболка"), std::string::npos) << PreviewText();
}

TEST_F(Editor, NoSelectionShowsTheNoGoodsName) {
  W->TemplateCombo->setCurrentIndex(W->TemplateCombo->findText("label"));
  W->RenderPreview();
  EXPECT_NE(PreviewText().find("Товар не выбран"), std::string::npos) << PreviewText();
  EXPECT_FALSE(W->CurrentFields().Selected);
}

TEST_F(Editor, SaveWritesTheFieldsTrimmed) {
  Select(0);
  W->NameEdit->setText(" Футболка 2 ");
  W->VendorCodeEdit->setText(" B2 ");
  W->OrientationCombo->setCurrentIndex(0);
  QTest::mouseClick(W->SaveBtn, Qt::LeftButton);
  EXPECT_FALSE(W->SaveBtn->isEnabled());
  const std::string c = Read("config.xml");
  EXPECT_NE(c.find("name=\" Футболка 2 \""), std::string::npos) << c;
  EXPECT_NE(c.find("vendorcode=\"B2\""), std::string::npos) << c;
  EXPECT_NE(c.find("orientation=\"0\""), std::string::npos) << c;
  // The list shows the new name.
  EXPECT_NE(U8(W->Labels->GetItem(0)->InnerText()).find("Футболка 2"), std::string::npos);
  // An empty name is refused.
  W->NameEdit->setText("  ");
  QTest::mouseClick(W->SaveBtn, Qt::LeftButton);
  ASSERT_EQ(Dialogs->Messages.size(), 1u);
  EXPECT_EQ(Dialogs->Messages[0], "Укажите имя");
  EXPECT_EQ(Read("config.xml"), c);
}

TEST_F(Editor, ABrokenOrientationLoadsAsHorizontalWithItsOwnText) {
  Select(0);
  EXPECT_NE(U8(W->HtmlEditor1->Doc()->InnerText()).find("other"), std::string::npos);
  Select(1);  // orientation "x"
  EXPECT_EQ(W->OrientationCombo->currentIndex(), 0);
  EXPECT_EQ(Str(W->NameEdit->text()), "Шорты");
  EXPECT_NE(U8(W->HtmlEditor1->Doc()->InnerText()).find("mine"), std::string::npos);
  EXPECT_FALSE(W->SaveBtn->isEnabled());
  W->SizeEdit->setText("46");
  QTest::mouseClick(W->SaveBtn, Qt::LeftButton);
  ht::THtXMLNode* n = W->Goods->GetNode(1);
  EXPECT_NE(U8(n->GetAttribute(u"text")).find("mine"), std::string::npos) << U8(n->GetAttribute(u"text"));
  EXPECT_EQ(U8(n->GetAttribute(u"text")).find("other"), std::string::npos);
  EXPECT_EQ(U8(n->GetAttribute(u"orientation")), "0");
}

TEST_F(Editor, AddRefusesAnExactNameTwice) {
  Select(2);  // "a"
  W->BarcodeEdit->setText("2");
  QTest::mouseClick(W->AddBtn, Qt::LeftButton);
  ASSERT_EQ(Dialogs->Messages.size(), 1u);
  EXPECT_EQ(Dialogs->Messages[0], "Этикетка с таким именем уже есть");
  EXPECT_EQ(W->Goods->Count(), 3);
  W->NameEdit->setText("a ");
  W->BarcodeEdit->setText(" 3 ");
  QTest::mouseClick(W->AddBtn, Qt::LeftButton);
  ASSERT_EQ(W->Goods->Count(), 4);
  EXPECT_EQ(W->Labels->Count(), 4);
  ht::THtXMLNode* n = W->Goods->GetNode(3);
  EXPECT_EQ(U8(n->GetAttribute(u"name")), "a ");
  EXPECT_EQ(U8(n->GetAttribute(u"barcode")), "3");
  EXPECT_EQ(U8(n->GetAttribute(u"template")), "label");
  EXPECT_FALSE(n->HasAttribute(u"mp"));
  EXPECT_EQ(W->Labels->SelectedNode(), n);
  EXPECT_FALSE(W->SaveBtn->isEnabled());
  EXPECT_FALSE(W->AddBtn->isEnabled());
  EXPECT_NE(Read("config.xml").find("name=\"a \""), std::string::npos);
  W->NameEdit->setText("");
  W->AddBtnClick();
  EXPECT_EQ(Dialogs->Messages.back(), "Укажите имя");
}

TEST_F(Editor, DeleteAsksFirst) {
  Select(1);
  Dialogs->Answer = false;
  QTest::mouseClick(W->DelBtn, Qt::LeftButton);
  ASSERT_EQ(Dialogs->Questions.size(), 1u);
  EXPECT_EQ(Dialogs->Questions[0], "Удалить Шорты?");
  EXPECT_EQ(W->Goods->Count(), 3);
  Dialogs->Answer = true;
  QTest::mouseClick(W->DelBtn, Qt::LeftButton);
  EXPECT_EQ(W->Goods->Count(), 2);
  EXPECT_EQ(W->Labels->Count(), 2);
  EXPECT_EQ(W->Labels->SelectedNode(), nullptr);
  EXPECT_EQ(Read("config.xml").find("Шорты"), std::string::npos);
  EXPECT_EQ(Str(W->NameEdit->text()), "Шорты");  // the fields keep their texts
  EXPECT_TRUE(W->DelBtn->isEnabled());
}

TEST_F(Editor, TemplateSizes) {
  W->TemplateCombo->setCurrentIndex(W->TemplateCombo->findText("nomain"));
  EXPECT_EQ(W->HSize->value(), 58);  // no #main: kept
  EXPECT_EQ(W->VSize->value(), 30);
  W->TemplateCombo->setCurrentIndex(W->TemplateCombo->findText("badwidth"));
  EXPECT_EQ(W->HSize->value(), 50);
  EXPECT_EQ(W->VSize->value(), 33);
  // A template file gone: the error is shown, the preview keeps its content.
  W->TemplateCombo->setCurrentIndex(W->TemplateCombo->findText("label"));
  const std::string before = PreviewText();
  std::filesystem::remove(Root + "templates/nomain.XML");
  W->TemplateCombo->setCurrentIndex(W->TemplateCombo->findText("nomain"));
  ASSERT_EQ(Dialogs->Errors.size(), 1u) << Dialogs->Errors[0] << "\n" << Dialogs->Errors.back();
  EXPECT_EQ(PreviewText(), before);
}

TEST_F(Editor, ClosingStoresTheTemplateChoice) {
  W->TemplateCombo->setCurrentIndex(W->TemplateCombo->findText("badwidth"));
  Close();
  EXPECT_NE(Read("config.xml").find("template=\"badwidth\""), std::string::npos);
}

// Where the program has a spelling service (it installs Hunspell over the
// system's dictionaries at start-up), the label editor marks misspelt words
// and its spelling toolbar corrects them; without one it marks nothing.
TEST_F(AppWindow, TheLabelEditorSpellsWithTheProgramsService) {
  struct TWrong : ht::IHtSpellChecker {
    bool IsCorrect(ht::StringView W, int32_t) override { return W != u"helo"; }
    std::vector<ht::String> GetSuggestions(ht::StringView, int32_t) override { return {u"hello"}; }
    bool CorrectSpelling(ht::StringView, ht::String&, int32_t) override { return false; }
    void AddWord(ht::StringView) override {}
  };
  const std::shared_ptr<ht::IHtSpellChecker> saved = ht::SpellCheckerService;
  Open();
  EXPECT_FALSE(W->HtmlEditor1->SpellChecking());
  Close();
  ht::SpellCheckerService = std::make_shared<TWrong>();
  Open();
  EXPECT_TRUE(W->HtmlEditor1->SpellChecking());
  W->HtmlEditor1->SetHTML(u"<p>say helo</p>");
  W->HtmlEditor1->Refresh(false);
  ht::TElement* t = nullptr;
  for (ht::TElement* e = W->HtmlEditor1->Doc(); e; e = e->NextElement())
    if (e->IsText() && e->Content().View().find(u"helo") != ht::StringView::npos) t = e;
  ASSERT_NE(t, nullptr);
  for (ht::TElement* e = W->HtmlEditor1->Doc(); e; e = e->NextElement())
    if (e->SelfFlow && !e->Flags.contains(ht::TElementFlag::efSpellChecked)) e->ProcessSpellcheck();
  W->HtmlEditor1->CarettoElement(t, 7, true, false);
  W->HtmlEditor1->ShowSpellcheckerSuggestions();
  ASSERT_TRUE(W->HtmlEditor1->SpellToolbar);
  ASSERT_GE(W->HtmlEditor1->SpellToolbar->Count(), 1);
  W->HtmlEditor1->SpellToolbar->GetItem(0)->OnClick(nullptr, ht::THtMouseButton::mbLeft, 0);
  EXPECT_EQ(U8(W->HtmlEditor1->Doc()->Body()->GetInnerHTML()), "<p>say hello</p>");
  Close();
  ht::SpellCheckerService = saved;
}

}  // namespace
