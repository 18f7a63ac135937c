// The goods downloads of the main window against the fake marketplace: labels
// made and refreshed, sorting, photos and the progress caption, the busy state,
// errors, a missing key and closing the window while a download runs.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QProgressBar>
#include <QPushButton>
#include <cstdlib>
#include <set>

#include "app/app_fixture.h"
#include "app/fake_marketplace.h"
#include "app/marketplace/marketplace_download.h"
#include "app/marketplace/marketplace_rest.h"
#include "app/settings/dialog_service.h"
#include "controls/views/list_view.h"
#include "core/xml_json/xml_node.h"

namespace {

using namespace httest;

struct Download : AppWindow {
  std::unique_ptr<FakeMarketplace> Fake;
  std::vector<std::string> Captions;  // the WB button's captions seen while waiting

  void Serve(const std::vector<std::string>& Routes) {
    Fake = std::make_unique<FakeMarketplace>(Scenario(Routes));
    setenv(app::kWBContentURLEnv, Fake->Url().c_str(), 1);
    setenv(app::kOzonURLEnv, Fake->Url().c_str(), 1);
  }
  void TearDown() override {
    AppWindow::TearDown();
    unsetenv(app::kWBContentURLEnv);
    unsetenv(app::kOzonURLEnv);
  }
  // Clicks the button and waits for the download to end.
  void Run(QPushButton* B) {
    QTest::mouseClick(B, Qt::LeftButton);
    Captions.clear();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          const std::string c = B->text().toStdString();
          if (Captions.empty() || Captions.back() != c) Captions.push_back(c);
          return W->GetWBGoodsBtn->isEnabled() && !W->IsLoading;
        },
        20000));
  }
  std::vector<ht::THtXMLNode*> Labels(const char16_t* Node = u"wb:goods") {
    std::vector<ht::THtXMLNode*> r;
    ht::THtXMLNode* g = W->Config->GetCreateNode(Node);
    for (int32_t i = 0; i < g->Count(); ++i) r.push_back(g->GetNode(i));
    return r;
  }
  std::string A(ht::THtXMLNode* N, const char16_t* Name) { return U8(N->GetAttribute(Name)); }
};

// The sizes of a card keep the card's order, download after download and among
// names that sort around them; a list of an earlier download in another order
// takes the card's.
TEST_F(Download, ACardsSizesKeepTheCardsOrder) {
  const std::vector<std::string> sizes = {"XS", "S", "M", "L", "XL", "XXL", "3XL"};
  std::vector<WBSize> card;
  for (size_t i = 0; i < sizes.size(); ++i) card.push_back({sizes[i], std::to_string(700 + i)});
  std::vector<std::string> cards = {WBCard(9, "Я последний", {{"0", "999"}}), WBCard(5, "Платье", card),
                                    WBCard(1, "Аа первый", {{"0", "100"}}), WBCard(6, "Платье", {{"0", "800"}})};
  for (int i = 0; i < 6; ++i)
    cards.push_back(WBCard(20 + i, "Платье " + std::to_string(i), {{"0", std::to_string(900 + i)}}));
  Serve({Route("POST", kWBPath, {JsonAnswer(WBPage(cards, "11")), JsonAnswer(WBPage(cards, "11"))})});
  // Labels of an earlier download, in another order.
  Write("config.xml",
        "<config><wb:goods><label name=\"Платье\" barcode=\"703\" size=\"L\"/><label "
        "name=\"Платье\" barcode=\"701\" size=\"S\"/></wb:goods></config>");
  Open();
  W->WBApiKey->setText("key-1");
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    Run(W->GetWBGoodsBtn);
    EXPECT_TRUE(Dialogs->Errors.empty()) << (Dialogs->Errors.empty() ? "" : Dialogs->Errors[0]);
    const auto l = Labels();
    ASSERT_EQ(l.size(), 16u);
    EXPECT_EQ(A(l[0], u"name"), "Аа первый");
    std::vector<std::string> got;
    for (size_t i = 1; i <= sizes.size() + 1; ++i) got.push_back(A(l[i], u"name") + " " + A(l[i], u"size"));
    std::vector<std::string> want;
    for (const std::string& s : sizes) want.push_back("Платье " + s);
    want.push_back("Платье ");  // the other card of that name, after the first
    EXPECT_EQ(got, want);
    EXPECT_EQ(A(l[15], u"name"), "Я последний");
  }
}

TEST_F(Download, SizesBecomeLabelsSortedByName) {
  Serve({Route("POST", kWBPath,
               {JsonAnswer(WBPage({WBCard(1, "Шорты", {{"0", "111"}}),
                                   WBCard(2, "Футболка", {{"M", "222"}, {"L", "333"}}, {}, "15.5")},
                                  "2"))})});
  Open();
  W->WBApiKey->setText("key-1");
  Run(W->GetWBGoodsBtn);
  EXPECT_TRUE(Dialogs->Errors.empty()) << (Dialogs->Errors.empty() ? "" : Dialogs->Errors[0]);
  const auto l = Labels();
  ASSERT_EQ(l.size(), 3u);
  // Sorted by name; labels of one name (one card's sizes) in the card's order.
  EXPECT_EQ(A(l[0], u"name"), "Футболка");
  EXPECT_EQ(A(l[1], u"name"), "Футболка");
  EXPECT_EQ(A(l[2], u"name"), "Шорты");
  EXPECT_EQ(A(l[0], u"size"), "M");
  EXPECT_EQ(A(l[1], u"size"), "L");
  EXPECT_EQ(A(l[2], u"size"), "");
  EXPECT_EQ(A(l[2], u"barcode"), "111");
  for (auto* n : l) {
    EXPECT_EQ(A(n, u"mp"), "wb");
    EXPECT_EQ(A(n, u"orientation"), "0");
    EXPECT_EQ(A(n, u"color"), "синий");
    EXPECT_EQ(A(n, u"length"), "10");
  }
  EXPECT_EQ(A(l[0], u"weight"), "15.5");
  EXPECT_EQ(A(l[0], u"vendorcode"), "V2");
  EXPECT_EQ(A(l[2], u"weight"), "250");
  EXPECT_EQ(U8(W->LastNotice), "Товары загружены успешно");
  EXPECT_EQ(W->GetWBGoodsBtn->text().toStdString(), "Обновить список товаров");
  EXPECT_TRUE(W->WBIndicator->isHidden());
  EXPECT_EQ(W->Labels->Count(), 3);
  // Saved, the key included.
  EXPECT_NE(Read("config.xml").find("barcode=\"333\""), std::string::npos);
  const auto reqs = Fake->Requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].Header("Authorization"), "key-1");
}

TEST_F(Download, ASecondDownloadRefreshesOnlyMeasuredData) {
  Serve({Route("POST", kWBPath,
               {JsonAnswer(WBPage({WBCard(1, "Шорты", {{"0", "111"}}, "http://127.0.0.1:9/none")}, "1")),
                JsonAnswer(WBPage({WBCard(1, "Шорты new", {{"0", "111"}}, {}, "999", "red", 11, 22, 33)}, "1"))})});
  Open();
  W->WBApiKey->setText("k");
  Run(W->GetWBGoodsBtn);
  ASSERT_EQ(Labels().size(), 1u);
  EXPECT_EQ(A(Labels()[0], u"image"), "http://127.0.0.1:9/none");
  Labels()[0]->SetAttr(u"name", u"Мои шорты");
  Labels()[0]->SetAttr(u"text", u"<p>mine</p>");
  Run(W->GetWBGoodsBtn);
  const auto l = Labels();
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(A(l[0], u"name"), "Мои шорты");
  EXPECT_EQ(A(l[0], u"text"), "<p>mine</p>");
  EXPECT_EQ(A(l[0], u"color"), "синий");
  EXPECT_EQ(A(l[0], u"weight"), "999");
  EXPECT_EQ(A(l[0], u"length"), "11");
  EXPECT_EQ(A(l[0], u"width"), "22");
  EXPECT_EQ(A(l[0], u"height"), "33");
  EXPECT_EQ(A(l[0], u"image"), "http://127.0.0.1:9/none") << "a card without a photo keeps the old one";
}

TEST_F(Download, PhotosAndTheProgressCaption) {
  // The photos come from a server of their own, so the cards can name its port.
  FakeMarketplace photos(Scenario({Route("GET", "/p/3.jpg", {"{\"jpeg\":true,\"delay\":0.4}"}),
                                   Route("GET", "/p/7.jpg", {"{\"status\":404,\"body\":\"gone\",\"delay\":0.4}"})}));
  std::vector<std::string> cards;
  for (int i = 0; i < 10; ++i) {
    std::string photo;
    if (i == 2) photo = photos.Url() + "/p/3.jpg";
    if (i == 6) photo = photos.Url() + "/p/7.jpg";
    cards.push_back(WBCard(i, "Item " + std::to_string(i), {{"0", "B" + std::to_string(i)}}, photo));
  }
  Serve({Route("POST", kWBPath, {JsonAnswer(WBPage(cards, "10"))})});
  Open();
  W->WBApiKey->setText("k");
  Run(W->GetWBGoodsBtn);
  std::vector<std::string> progress;
  for (const auto& c : Captions)
    if (c.starts_with("Карточка")) progress.push_back(c);
  EXPECT_EQ(progress, (std::vector<std::string>{"Карточка 3 из 10", "Карточка 7 из 10"}));
  EXPECT_EQ(Captions.back(), "Обновить список товаров");
  EXPECT_EQ(U8(W->LastNotice), "Товары загружены успешно");
  EXPECT_TRUE(Dialogs->Errors.empty());
  EXPECT_TRUE(Exists("images/wb/B2.jpg"));
  EXPECT_EQ(Read("images/wb/B2.jpg").substr(0, 3), "\xFF\xD8\xFF");
  EXPECT_FALSE(Exists("images/wb/B6.jpg")) << "a 404 is no photo";
  EXPECT_EQ(Labels().size(), 10u);
}

TEST_F(Download, CutPhotosAndUnsafeBarcodesWriteNoFile) {
  FakeMarketplace photos(Scenario({Route("GET", "/cut.jpg", {"{\"jpeg\":true,\"truncate\":100}"}),
                                   Route("GET", "/ok.jpg", {"{\"jpeg\":true}"})}));
  Serve({Route("POST", kWBPath,
               {JsonAnswer(WBPage({WBCard(1, "a", {{"0", "CUT"}}, photos.Url() + "/cut.jpg"),
                                   WBCard(2, "b", {{"0", "../x"}}, photos.Url() + "/ok.jpg"),
                                   WBCard(3, "c", {{"0", "a/b"}}, photos.Url() + "/ok.jpg"),
                                   WBCard(4, "d", {{"0", "OK_1-2"}}, photos.Url() + "/ok.jpg")},
                                  "4"))})});
  Open();
  W->WBApiKey->setText("k");
  Run(W->GetWBGoodsBtn);
  EXPECT_TRUE(Dialogs->Errors.empty());
  EXPECT_EQ(Labels().size(), 4u);
  EXPECT_FALSE(Exists("images/wb/CUT.jpg"));
  EXPECT_FALSE(Exists("images/x.jpg"));
  EXPECT_FALSE(Exists("images/wb/a/b.jpg"));
  EXPECT_TRUE(Exists("images/wb/OK_1-2.jpg"));
  // Only the photos with allowed names were asked for.
  int asked = 0;
  for (const auto& r : photos.Requests()) asked += r.Path == "/ok.jpg";
  EXPECT_EQ(asked, 1);
}

TEST_F(Download, NoKeyStartsNothing) {
  Serve({Route("POST", kWBPath, {JsonAnswer(WBPage({}, "0"))})});
  Open();
  W->WBApiKey->setText("   ");
  QTest::mouseClick(W->GetWBGoodsBtn, Qt::LeftButton);
  W->OzonAPIKey->setText("");
  QTest::mouseClick(W->GetOzonGoodsBtn, Qt::LeftButton);
  EXPECT_EQ(Dialogs->Errors, (std::vector<std::string>{"Не указан API ключ", "Не указан API ключ"}));
  EXPECT_FALSE(W->IsLoading);
  EXPECT_TRUE(W->GetWBGoodsBtn->isEnabled());
  QTest::qWait(100);
  EXPECT_TRUE(Fake->Requests().empty());
}

TEST_F(Download, WhileRunningButtonsAreOffAndNothingIsSaved) {
  Serve({Route("POST", kWBPath, {"{\"json\":" + WBPage({WBCard(1, "a", {{"0", "1"}})}, "1") + ",\"delay\":1}"})});
  Open();
  W->WBApiKey->setText("k");
  QTest::mouseClick(W->GetWBGoodsBtn, Qt::LeftButton);
  const std::string before = Read("config.xml");
  EXPECT_FALSE(W->GetWBGoodsBtn->isEnabled());
  EXPECT_FALSE(W->GetOzonGoodsBtn->isEnabled());
  EXPECT_TRUE(W->IsLoading);
  EXPECT_FALSE(W->WBIndicator->isHidden());
  W->SaveConfig();
  W->OzonSellerID->setText("changed");
  W->SaveConfig();
  EXPECT_EQ(Read("config.xml"), before);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !W->IsLoading; }, 20000));
  EXPECT_TRUE(W->GetWBGoodsBtn->isEnabled());
  EXPECT_TRUE(W->GetOzonGoodsBtn->isEnabled());
  EXPECT_NE(Read("config.xml"), before);
}

TEST_F(Download, AnAuthorisationErrorLeavesTheListAndSavingWorks) {
  Write("config.xml", "<config><wb/><ozon/><wb:goods><label name=\"old\" barcode=\"5\"/></wb:goods></config>");
  Serve({Route("POST", kWBPath, {"{\"status\":401,\"json\":{\"detail\":\"bad key\"}}"})});
  Open();
  W->WBApiKey->setText("k");
  Run(W->GetWBGoodsBtn);
  EXPECT_EQ(Dialogs->Errors, std::vector<std::string>{"Ошибка авторизации по API ключу\r\nbad key"});
  ASSERT_EQ(Labels().size(), 1u);
  EXPECT_EQ(A(Labels()[0], u"name"), "old");
  EXPECT_TRUE(W->GetWBGoodsBtn->isEnabled());
  EXPECT_TRUE(W->GetOzonGoodsBtn->isEnabled());
  EXPECT_TRUE(W->LastNotice.empty());
  W->OzonSellerID->setText("77");
  W->SaveConfig();
  EXPECT_NE(Read("config.xml").find("ozon:seller=\"77\""), std::string::npos);
}

// An error answer says what the server said and its status (a title alone, or
// nothing at all, gave an empty error box).
TEST_F(Download, AnErrorSaysTheServersWordsAndStatus) {
  Write("config.xml", "<config><wb/><ozon/><wb:goods><label name=\"old\" barcode=\"5\"/></wb:goods></config>");
  Serve({Route("POST", kWBPath,
               {"{\"status\":403,\"json\":{\"title\":\"x\"}}", "{\"status\":502,\"body\":\"\"}"}),
         Route("POST", kOzonPath,
               {"{\"status\":403,\"json\":{\"code\":7,\"message\":\"Invalid Api-Key, please "
                "contact support\"}}"})});
  Open();
  W->WBApiKey->setText("k");
  Run(W->GetWBGoodsBtn);
  Run(W->GetWBGoodsBtn);
  W->OzonAPIKey->setText("wrong");
  W->OzonSellerID->setText("1");
  Run(W->GetOzonGoodsBtn);
  EXPECT_EQ(Dialogs->Errors,
            (std::vector<std::string>{"HTTP 403: x", "HTTP 502: пустой ответ сервера",
                                      "HTTP 403: Invalid Api-Key, please contact support"}));
  EXPECT_EQ(Labels().size(), 1u);
  EXPECT_TRUE(W->LastNotice.empty());
}

// The Ozon list past its end (no rows, an empty last_id) ends the download and
// what was read is stored: the client started again at the first page until
// the download's time limit, and nothing was stored.
TEST_F(Download, TheOzonListEndsAndIsStored) {
  std::vector<std::string> products;
  for (int i = 0; i < 100; ++i)
    products.push_back(
        OzonProduct(i, "Товар " + std::to_string(100 + i), std::to_string(4600 + i)));
  Serve({"{\"cycle\":true," +
         Route("POST", kOzonPath,
               {JsonAnswer(OzonPage(products, 100, "a1")), JsonAnswer(OzonPage({}, 100, ""))})
             .substr(1)});
  Open();
  W->DownloadLimit = std::chrono::milliseconds(10000);
  W->OzonAPIKey->setText("oz");
  W->OzonSellerID->setText("7");
  Run(W->GetOzonGoodsBtn);
  EXPECT_TRUE(Dialogs->Errors.empty()) << Dialogs->Errors[0];
  EXPECT_EQ(U8(W->LastNotice), "Товары загружены успешно");
  EXPECT_EQ(Labels(u"ozon:goods").size(), 100u);
  EXPECT_EQ(Fake->Requests().size(), 2u);
  EXPECT_NE(Read("config.xml").find("Товар 199"), std::string::npos);
}

// A server's error page reaches the real message box as its text, cut short:
// its heading is not drawn, its picture not loaded, its markup not shown.
TEST_F(Download, AServersErrorPageShowsAsPlainText) {
  const std::string page = "<h1 style=\\\"color:red\\\">Сбой</h1><img src=\\\"file:///tmp/x.png\\\">" +
                           std::string(3000, 'x');
  Serve({Route("POST", kWBPath, {"{\"status\":500,\"body\":\"" + page + "\"}"})});
  Open();
  app::SetDialogs(nullptr);  // the message boxes themselves
  Dialogs = nullptr;
  W->WBApiKey->setText("k");
  // The box runs its own event loop: a timer looks at it from inside and closes it.
  bool seen = false;
  Qt::TextFormat format = Qt::AutoText, labelFormat = Qt::AutoText;
  QString text;
  QTimer look;
  look.setInterval(50);
  QObject::connect(&look, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || seen) return;
    seen = true;
    format = box->textFormat();
    if (const QLabel* l = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
      labelFormat = l->textFormat();
    text = box->text();
    box->accept();
  });
  look.start();
  QTest::mouseClick(W->GetWBGoodsBtn, Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return seen && W->GetWBGoodsBtn->isEnabled() && !W->IsLoading; }, 20000));
  ASSERT_TRUE(seen);
  EXPECT_EQ(format, Qt::PlainText);
  EXPECT_EQ(labelFormat, Qt::PlainText);
  // The page's text, not its markup, with the status; its long line cut.
  EXPECT_EQ(text, QStringLiteral("HTTP 500: Сбой\r\n") +
                      QString(qsizetype(app::kErrorLineMax) - 1, QChar(u'x')) + QChar(0x2026))
      << text.left(80).toStdString();
  EXPECT_EQ(Labels().size(), 0u);
}

// Dialog texts are cut between characters, never inside a surrogate pair.
TEST(DialogText, CutsLongTextsWhole) {
  EXPECT_EQ(app::DialogText(u"short"), u"short");
  const ht::String exact(app::kDialogTextMax, u'a');
  EXPECT_EQ(app::DialogText(exact), exact);
  // The last unit that fits is the first half of a pair: the pair goes whole.
  ht::String pairs = u"a";
  while (pairs.size() < app::kDialogTextMax + 10) pairs += u"\U0001F600";
  const ht::String cut = app::DialogText(pairs);
  EXPECT_EQ(cut.size(), app::kDialogTextMax);
  EXPECT_EQ(cut.back(), u'\u2026');
  EXPECT_FALSE(cut[cut.size() - 2] >= 0xD800 && cut[cut.size() - 2] <= 0xDBFF);
}

// A server that drips its answer a byte at a time never reaches the idle limit:
// the download's own time limit ends it, says so, and leaves the list as it was.
TEST_F(Download, ADownloadPastItsTimeLimitFailsAndKeepsTheGoods) {
  Write("config.xml", "<config><wb/><ozon/><wb:goods><label name=\"old\" barcode=\"5\"/></wb:goods></config>");
  Serve({Route("POST", kWBPath,
               {"{\"json\":" + WBPage({WBCard(1, "new", {{"0", "1"}})}, "1") + ",\"drip\":0.5}"})});
  Open();
  W->DownloadLimit = std::chrono::milliseconds(1500);
  W->WBApiKey->setText("k");
  const auto start = std::chrono::steady_clock::now();
  Run(W->GetWBGoodsBtn);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(Dialogs->Errors, std::vector<std::string>{"Загрузка товаров не завершилась за 1 мин."});
  ASSERT_EQ(Labels().size(), 1u);
  EXPECT_EQ(A(Labels()[0], u"name"), "old");
  EXPECT_TRUE(W->LastNotice.empty());
  EXPECT_TRUE(W->GetOzonGoodsBtn->isEnabled());
}

// The setting: whole minutes from 1 to 60, else the default of 10.
TEST(DownloadTimeLimit, TheSettingInMinutes) {
  const std::pair<const char*, int> cases[] = {{nullptr, 10}, {"3", 3}, {"60", 60}, {"61", 10},
                                               {"0", 10},     {"-5", 10}, {"2.5", 10}, {"x", 10}};
  for (const auto& [value, minutes] : cases) {
    if (value)
      setenv(app::kDownloadMinutesEnv, value, 1);
    else
      unsetenv(app::kDownloadMinutesEnv);
    EXPECT_EQ(app::DownloadTimeLimit(), std::chrono::minutes(minutes)) << (value ? value : "unset");
  }
  unsetenv(app::kDownloadMinutesEnv);
  EXPECT_EQ(ht::StringToUtf8(app::DownloadTooLongText(std::chrono::minutes(10))),
            "Загрузка товаров не завершилась за 10 мин.");
  EXPECT_EQ(ht::StringToUtf8(app::DownloadTooLongText(std::chrono::seconds(61))),
            "Загрузка товаров не завершилась за 2 мин.");
}

TEST_F(Download, OzonProducts) {
  Serve({Route("POST", kOzonPath,
               {JsonAnswer(OzonPage({OzonProduct(1, "Кружка", "4601"), OzonProduct(2, "Блюдце", "4602")}, 2, "z"))})});
  Open();
  W->OzonAPIKey->setText("oz");
  W->OzonSellerID->setText("99");
  Run(W->GetOzonGoodsBtn);
  EXPECT_TRUE(Dialogs->Errors.empty());
  const auto l = Labels(u"ozon:goods");
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(A(l[0], u"name"), "Блюдце");
  EXPECT_EQ(A(l[0], u"mp"), "ozon");
  EXPECT_EQ(A(l[0], u"length"), "15.5");
  EXPECT_EQ(A(l[0], u"width"), "20");
  EXPECT_EQ(A(l[0], u"size"), "");
  EXPECT_EQ(A(l[1], u"barcode"), "4601");
  const auto reqs = Fake->Requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].Header("Api-Key"), "oz");
  EXPECT_EQ(reqs[0].Header("Client-Id"), "99");
}

TEST_F(Download, ClosingWhileADownloadRunsDropsIt) {
  Serve({Route("POST", kWBPath, {"{\"json\":" + WBPage({WBCard(1, "a", {{"0", "1"}})}, "1") + ",\"delay\":20}"})});
  Open();
  W->WBApiKey->setText("k");
  QTest::mouseClick(W->GetWBGoodsBtn, Qt::LeftButton);
  QTest::qWait(200);
  const auto start = std::chrono::steady_clock::now();
  Close();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_TRUE(Dialogs->Errors.empty());
  // The live configuration was saved on closing, without the download's goods.
  EXPECT_EQ(Read("config.xml").find("label"), std::string::npos);
  QTest::qWait(50);  // a finishing step already posted finds no window
}

}  // namespace
