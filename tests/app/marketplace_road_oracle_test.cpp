// The seller's road under Xvfb, driven with QTest: an empty data folder, the key
// typed, "Обновить список товаров" on the fake marketplace (three cards with
// photos; the busy indicator seen), a label template chosen, the three labels
// printed onto a private CUPS-PDF queue and judged from outside (page size by
// pdfinfo, the barcode by zbarimg and ZXingReader, the name by tesseract), then
// the three scanned into a box and the box closed: its totals are the goods'.
// The template is a 58 x 40 mm one of the data folder, chosen in the combo box.
// Screenshots of each step are kept in the test's working folder
// (marketplace_road_N.png), and of every tab at the window's fixed size
// (seller_tab_N.png). Then the window as a seller meets it: a resize from outside
// leaves it at 992 x 460; 20 scans of one code show "20" and 4.1 kg on screen at
// once; "newpallet" with a filled box prints that box's label first; a config.xml
// cut inside a label is kept aside and never overwritten; a supply survives
// kill -9 of the program fifty times.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>

#include <cstring>
#include <map>
#include <random>
#include <regex>
#include <sstream>

#include "app/app_fixture.h"
#include "app/fake_marketplace.h"
#include "app/marketplace/marketplace_rest.h"
#include "app/settings/app_config.h"
#include "controls/printers/printer_paper.h"
#include "controls/views/list_view.h"
#include "controls/xvfb_child.h"
#include "core/xml_json/xml_node.h"
#include "cups_pdf_queue.h"
#include "platform/qt/qt_print.h"

namespace {

using namespace httest;

struct TCard {
  const char* Name;
  const char* Barcode;
  const char* Weight;  // grams
};
const TCard kCards[] = {{"Носки белые", "2000000012346", "150"},
                        {"Футболка синяя", "4600000000008", "250"},
                        {"Шорты летние", "4601234567893", "300"}};

struct TPageReading {
  std::string Zbar, Zxing, Ocr;
  double W = 0, H = 0;
};
TPageReading ReadPage(const std::string& Pdf) {
  TPageReading r;
  const auto [w, h] = PdfInfoPageSize(RunCommand("pdfinfo '" + Pdf + "' 2>&1"));
  r.W = w;
  r.H = h;
  const std::string png = Pdf + "-300";
  RunCommand("pdftoppm -r 300 -png -singlefile '" + Pdf + "' '" + png + "'");
  r.Zbar = RunCommand("zbarimg -q '" + png + ".png' 2>/dev/null");
  std::smatch m;
  const std::string z = RunCommand("ZXingReader '" + png + ".png' 2>/dev/null");
  if (std::regex_search(z, m, std::regex("Text:\\s*\"([^\"]*)\""))) r.Zxing = m[1];
  r.Ocr = RunCommand("tesseract '" + png + ".png' - -l rus 2>/dev/null");
  return r;
}

struct SellerRoad : AppWindow {
  std::unique_ptr<CupsPdfQueue> Queue;
  std::unique_ptr<FakeMarketplace> Photos, Api;
  int Shot = 0;
  void SetUp() override {
    if (!InXvfbChild()) GTEST_SKIP() << "runs under Xvfb (SellerRoadXvfb)";
    AppWindow::SetUp();
    Queue = std::make_unique<CupsPdfQueue>();
    ASSERT_TRUE(Queue->Ready()) << Queue->Log();
    ht::SetPrinterQueue(nullptr);
    ht::Printer().SetResolution(300);
    PrinterNames = {ht::Utf8ToString(Queue->Queue())};
    Photos = std::make_unique<FakeMarketplace>(Scenario({Route("GET", "/p.jpg", {"{\"jpeg\":true}"})}));
    std::vector<std::string> cards;
    for (int i = 0; i < 3; ++i)
      cards.push_back(WBCard(10 + i, kCards[i].Name, {{"0", kCards[i].Barcode}},
                             Photos->Url() + "/p.jpg?" + std::to_string(i), kCards[i].Weight));
    // The list comes a little late, so the busy state can be seen.
    Api = std::make_unique<FakeMarketplace>(Scenario(
        {Route("POST", kWBPath, {"{\"json\":" + WBPage(cards, "3") + ",\"delay\":0.5}"})}));
    setenv(app::kWBContentURLEnv, Api->Url().c_str(), 1);
    // The installed data folder: the assets, and the sample templates beside them.
    std::filesystem::remove_all(Root);
    app::PrepareDataFolder(ht::Utf8ToString(Root), ht::Utf8ToString(std::string(HT_SOURCE_DIR) + "/assets"));
    // The sample templates shipped with the program.
    std::filesystem::create_directories(Root + "/templates");
    std::filesystem::copy_file(std::string(HT_EXAMPLES) + "/templates/label-58x40.xml",
                               Root + "/templates/label-58x40.xml",
                               std::filesystem::copy_options::overwrite_existing);
  }
  void TearDown() override {
    AppWindow::TearDown();
    unsetenv(app::kWBContentURLEnv);
    Queue.reset();
  }
  void Screenshot() {
    QApplication::processEvents();
    W->grab().save(QString::fromStdString("marketplace_road_" + std::to_string(++Shot) + ".png"));
  }
};

TEST_F(SellerRoad, FromTheKeyToTheBoxLabel) {
  Open();
  EXPECT_FALSE(Exists("config.xml") && Read("config.xml").find("label") != std::string::npos);
  ASSERT_EQ(W->TabControl1->currentWidget(), W->SettingsTab);
  W->LabelPrinterCombo->setCurrentIndex(0);
  QTest::keyClicks(W->WBApiKey, "seller-key");
  Screenshot();
  QTest::mouseClick(W->GetWBGoodsBtn, Qt::LeftButton);
  EXPECT_TRUE(W->WBIndicator->isVisible());
  EXPECT_FALSE(W->GetWBGoodsBtn->isEnabled());
  Screenshot();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !W->IsLoading; }, 20000));
  EXPECT_TRUE(Dialogs->Errors.empty()) << Dialogs->Errors[0];
  EXPECT_EQ(ht::StringToUtf8(W->LastNotice), "Товары загружены успешно");
  EXPECT_FALSE(W->WBIndicator->isVisible());
  ASSERT_EQ(W->Labels->Count(), 3);
  for (const TCard& c : kCards) EXPECT_TRUE(Exists(std::string("images/wb/") + c.Barcode + ".jpg")) << c.Barcode;
  EXPECT_EQ(Api->Requests()[0].Header("Authorization"), "seller-key");

  // The sample template, then the three labels.
  W->TabControl1->setCurrentWidget(W->TabItem1);
  W->TemplateCombo->setCurrentIndex(W->TemplateCombo->findText("label-58x40"));
  for (int i = 0; i < 3; ++i) {
    W->Labels->SetSelected(W->Labels->GetItem(i));
    if (i == 0) Screenshot();
    QTest::mouseClick(W->PrintBtn, Qt::LeftButton);
    EXPECT_TRUE(W->CalloutPanel1->isHidden()) << "the label overflows: " << i;
  }
  EXPECT_TRUE(Dialogs->Errors.empty()) << Dialogs->Errors[0];
  EXPECT_TRUE(Dialogs->Messages.empty()) << Dialogs->Messages[0];
  const std::vector<std::string> pdfs = Queue->WaitForPdfs(3);
  ASSERT_EQ(pdfs.size(), 3u) << Queue->Log();
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(kCards[i].Name);
    const TPageReading r = ReadPage(pdfs[size_t(i)]);
    EXPECT_NEAR(r.W, 58 * 72 / 25.4, 0.5);
    EXPECT_NEAR(r.H, 40 * 72 / 25.4, 0.5);
    EXPECT_EQ(r.Zbar, std::string("EAN-13:") + kCards[i].Barcode + "\n");
    EXPECT_EQ(r.Zxing, kCards[i].Barcode);
    std::string word;
    for (std::istringstream words(kCards[i].Name); words >> word;)
      EXPECT_NE(r.Ocr.find(word), std::string::npos) << word << " in " << r.Ocr;
  }

  // The three scanned into a box and the box closed.
  W->TabControl1->setCurrentWidget(W->TabItem2);
  std::vector<std::string> codes = {"newbox"};
  for (const TCard& c : kCards) codes.push_back(c.Barcode);
  codes.push_back("closebox");
  for (const std::string& code : codes) {
    QTest::keyClicks(W->ScanEdit, QString::fromStdString(code));
    QTest::keyClick(W->ScanEdit, Qt::Key_Return);
    if (code == kCards[2].Barcode) Screenshot();
  }
  EXPECT_TRUE(Dialogs->Errors.empty()) << Dialogs->Errors[0];
  EXPECT_FALSE(W->BoxOpened);
  Screenshot();
  ASSERT_GE(W->SupplyTotal->Count(), 1);
  ht::THtXMLNode* box = W->SupplyTotal->GetNode(W->SupplyTotal->Count() - 1);
  EXPECT_EQ(ht::StringToUtf8(box->GetAttribute(u"count")), "3");
  EXPECT_EQ(ht::StringToUtf8(box->GetAttribute(u"weight")), "0.7");  // 150 + 250 + 300 g
  const std::vector<std::string> all = Queue->WaitForPdfs(4);
  ASSERT_EQ(all.size(), 4u) << Queue->Log();
  const TPageReading r = ReadPage(all[3]);
  EXPECT_NEAR(r.W, 58 * 72 / 25.4, 0.5);
  for (const char* word : {"Носки", "Футболка", "Шорты"})
    EXPECT_NE(r.Ocr.find(word), std::string::npos) << word << " in " << r.Ocr;
}

// The window's X geometry as xwininfo reads it ("W H").
std::string XSize(QWidget* W) {
  const std::string info =
      RunCommand("xwininfo -id " + std::to_string(W->winId()) + " 2>/dev/null");
  std::smatch w, h;
  if (!std::regex_search(info, w, std::regex("Width: (\\d+)")) ||
      !std::regex_search(info, h, std::regex("Height: (\\d+)")))
    return info;
  return w[1].str() + " " + h[1].str();
}

// What the X server shows of a widget (not a fresh paint of it).
QImage OnScreen(QWidget* W) {
  QApplication::processEvents();
  QTest::qWait(150);
  const QPoint at = W->mapTo(W->window(), QPoint(0, 0));
  return W->screen()
      ->grabWindow(W->window()->winId(), at.x(), at.y(), W->width(), W->height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

// Goods of the scanning road: a mug of 205 g and a plate.
const char kScanGoods[] =
    "<config><wb:goods><label name=\"Кружка\" barcode=\"2000000002057\" weight=\"205\" "
    "length=\"10\" width=\"10\" height=\"10\" mp=\"wb\" orientation=\"0\"/><label "
    "name=\"Тарелка\" barcode=\"2000000003009\" weight=\"300\" mp=\"wb\" orientation=\"0\"/>"
    "</wb:goods></config>";

// The window at its fixed size: a resize request from outside leaves it at
// 992 x 460; each tab as the X server shows it is kept as seller_tab_N.png.
TEST_F(SellerRoad, TheWindowKeepsItsSizeAndShowsEveryTab) {
  Write("config.xml", kScanGoods);
  Open();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(W.get()));
  for (const char* size : {"800 600", "1920 1080"}) {
    SCOPED_TRACE(size);
    RunCommand("xdotool windowsize " + std::to_string(W->winId()) + " " + size);
    QTest::qWait(300);
    EXPECT_TRUE(QTest::qWaitFor([&] { return W->size() == QSize(992, 460); }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return XSize(W.get()) == "992 460"; }, 3000)) << XSize(W.get());
  }
  W->Labels->SetSelected(W->Labels->GetItem(0));
  for (int t = 0; t < W->TabControl1->count(); ++t) {
    W->TabControl1->setCurrentIndex(t);
    if (W->TabControl1->currentWidget() == W->TabItem3) W->TabItem3Click();
    const QImage shot = OnScreen(W.get());
    EXPECT_EQ(shot.size(), QSize(992, 460));
    shot.save(QString::fromStdString("seller_tab_" + std::to_string(t + 1) + ".png"));
  }
}

// Scanning as a seller meets it: 20 scans of one code show "20" and 4.1 kg at
// once (the line was not painted again until the pointer passed over it, and
// the weight drifted to 4.2), the box label says so; "newpallet" with a filled
// box prints that box's label first.
TEST_F(SellerRoad, ScanningShowsWhatItCounts) {
  Write("config.xml", kScanGoods);
  Open();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(W.get()));
  W->LabelPrinterCombo->setCurrentIndex(0);
  W->TabControl1->setCurrentWidget(W->TabItem2);
  QTest::mouseMove(W->TabItem2, QPoint(1, 1));  // the pointer stays off the lists
  const auto scan = [&](const std::string& Code) {
    QTest::keyClicks(W->ScanEdit, QString::fromStdString(Code));
    QTest::keyClick(W->ScanEdit, Qt::Key_Return);
  };
  scan("newbox");
  scan("2000000002057");
  ASSERT_EQ(W->ScanTotalPanel->Count(), 1);
  (void)OnScreen(W->ScanTotalPanel);
  for (int i = 1; i < 20; ++i) scan("2000000002057");
  EXPECT_EQ(ht::StringToUtf8(W->ScanTotal->GetNode(0)->GetAttribute(u"count")), "20");
  EXPECT_EQ(ht::StringToUtf8(W->ScanTotal->GetNode(0)->GetAttribute(u"weight")), "4.1");
  // The screen shows what a fresh paint of the list shows.
  const QImage screen = OnScreen(W->ScanTotalPanel);
  const QImage paint = W->ScanTotalPanel->grab().toImage().convertToFormat(QImage::Format_RGB32);
  screen.save("seller_scan_screen.png");
  paint.save("seller_scan_paint.png");
  EXPECT_EQ(screen, paint) << "the list on screen is not the list as it is";
  EXPECT_NE(ht::StringToUtf8(W->ScanTotalPanel->Doc()->InnerText()).find("4.1 кг."), std::string::npos);
  scan("closebox");
  EXPECT_NE(ht::StringToUtf8(W->LastPrintHtml).find("20шт. 4"), std::string::npos);
  EXPECT_NE(ht::StringToUtf8(W->LastPrintHtml).find("1кг."), std::string::npos)
      << ht::StringToUtf8(W->LastPrintHtml);
  ASSERT_EQ(Queue->WaitForPdfs(1).size(), 1u) << Queue->Log();

  // A filled box and "newpallet": its label first, then pallet 2 with box 1 open.
  scan("newbox");
  scan("2000000003009");
  scan("2000000002057");
  scan("newpallet");
  EXPECT_EQ(W->SupplyTotal->Count(), 2);
  EXPECT_EQ(W->Label14->text().toStdString(), "Паллета #2 Короб #1");
  EXPECT_TRUE(W->BoxOpened);
  const std::vector<std::string> pdfs = Queue->WaitForPdfs(2);
  ASSERT_EQ(pdfs.size(), 2u) << Queue->Log();
  const TPageReading r = ReadPage(pdfs[1]);
  for (const char* word : {"Тарелка", "Кружка"})
    EXPECT_NE(r.Ocr.find(word), std::string::npos) << word << " in " << r.Ocr;
  EXPECT_TRUE(Dialogs->Errors.empty()) << Dialogs->Errors[0];
}

// A config.xml cut inside a label is kept as config.xml.bad-* and never
// overwritten: the window starts afresh and says why.
TEST_F(SellerRoad, ACutConfigIsKeptAside) {
  const std::string whole = Read("config.xml").empty() ? std::string(kScanGoods) : Read("config.xml");
  const std::string cut = whole.substr(0, whole.find("name=\"Тарелка\"") + 8);
  Write("config.xml", cut);
  Open();
  QApplication::processEvents();
  ASSERT_EQ(Dialogs->Errors.size(), 1u);
  EXPECT_EQ(W->Labels->Count(), 0);
  Close();
  int bad = 0;
  for (const auto& e : std::filesystem::directory_iterator(Root)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("config.xml.bad-", 0) != 0) continue;
    ++bad;
    EXPECT_EQ(ReadFile(e.path().string()), cut);
  }
  EXPECT_EQ(bad, 1);
  EXPECT_EQ(Read("config.xml").find("Кружка"), std::string::npos);
}

// --- a supply through kill -9

// The window program as a seller runs it, on the test's display: started on the
// data folder, typed into with xdotool, killed without warning.
struct TProgram {
  pid_t Pid = -1;
  std::string Window;  // the X window id
  TProgram(const std::string& Root, const std::string& Log) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, Log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    std::string exe = HT_QUORVINE, flag = "--data-dir", dir = Root;
    char* argv[] = {exe.data(), flag.data(), dir.data(), nullptr};
    // Its temporary files (a label's print job among them) go into the test's
    // own folder, so a kill in the middle of a print leaves nothing in /tmp.
    const std::string tmp = Root + "../tmp";
    std::filesystem::create_directories(tmp);
    std::vector<std::string> env = {"TMPDIR=" + tmp};
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "TMPDIR=", 7) != 0) env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    if (posix_spawn(&Pid, argv[0], &fa, nullptr, argv, envp.data()) != 0) Pid = -1;
    posix_spawn_file_actions_destroy(&fa);
  }
  ~TProgram() { Kill(); }
  // Waits for the shown window; false when none shows in time.
  bool WaitForWindow() {
    Window = RunCommand("timeout 60 xdotool search --sync --onlyvisible --pid " +
                        std::to_string(Pid) + " --name 'Quorvine' 2>/dev/null | head -1");
    while (!Window.empty() && (Window.back() == '\n' || Window.back() == ' ')) Window.pop_back();
    if (Window.empty()) return false;
    RunCommand("timeout 10 xdotool windowfocus --sync " + Window + " 2>/dev/null");
    return true;
  }
  void Kill() {
    if (Pid <= 0) return;
    ::kill(Pid, SIGKILL);
    int st = 0;
    ::waitpid(Pid, &st, 0);
    Pid = -1;
  }
};

// A scanner's code typed into the focused window: its keys, then Return, by
// xdotool in a process of its own (so that the program can be killed while it
// types).
pid_t TypeCode(const std::string& Code) {
  const std::string cmd = "xdotool type --delay 4 '" + Code + "' && xdotool key Return";
  pid_t pid = -1;
  std::string sh = "/bin/sh", c = "-c", text = cmd;
  char* argv[] = {sh.data(), c.data(), text.data(), nullptr};
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) return -1;
  return pid;
}
void WaitFor(pid_t Pid) {
  int st = 0;
  if (Pid > 0) ::waitpid(Pid, &st, 0);
}

// What the supply shows: box number, open box, pieces per code in the box's
// list, pieces per closed box, the heading.
struct TSupplySeen {
  int Box = 0;
  bool Opened = false;
  std::map<std::string, int> Open;
  std::vector<int> Closed;
  std::string Heading;
  bool operator==(const TSupplySeen&) const = default;
};
std::ostream& operator<<(std::ostream& O, const TSupplySeen& S) {
  O << "box " << S.Box << (S.Opened ? " open [" : " closed [") << S.Heading << "] items";
  for (const auto& [code, n] : S.Open) O << " " << code << "x" << n;
  O << " boxes";
  for (int n : S.Closed) O << " " << n;
  return O;
}

// The supply after the first Steps codes of Script, as the tab's rules make it.
TSupplySeen AfterSteps(const std::vector<std::string>& Script, size_t Steps) {
  TSupplySeen s;
  for (size_t i = 0; i < Steps; ++i) {
    const std::string& c = Script[i];
    if (c == "newbox") {
      ++s.Box;
      s.Opened = true;
      s.Open.clear();
      s.Heading = "Паллета #1 Короб #" + std::to_string(s.Box);
    } else if (c == "closebox") {
      int n = 0;
      for (const auto& [code, count] : s.Open) n += count;
      s.Closed.push_back(n);
      s.Opened = false;
    } else if (s.Opened) {
      ++s.Open[c];
    }
  }
  return s;
}

// kill -9 of the window program in the middle of a supply of 20 scans over 3
// boxes, 50 times at random moments (while it starts, between scans, while a
// code is being typed, while a box label prints): every next start shows the
// supply as of the last scan it took, and box numbers go on from there (the
// supply lived in memory only: a crash lost it and the next box was #1 again).
// The program goes on from each state it was killed in; a window of the test
// itself opened on the folder after each kill shows the same.
TEST_F(SellerRoad, AKilledProgramTakesTheSupplyUpAgain) {
  const std::string mug = "2000000002057", plate = "2000000003009";
  std::string config = kScanGoods;
  config.replace(config.find("<config>"), 8, "<config printer=\"" + Queue->Queue() + "\">");
  Write("config.xml", config);
  std::vector<std::string> script;
  const std::vector<std::vector<std::string>> boxes = {{mug, mug, plate, mug, plate, mug, plate},
                                                       {plate, plate, mug, plate, mug, plate, mug},
                                                       {mug, mug, mug, plate, mug, mug}};
  for (const auto& box : boxes) {
    script.push_back("newbox");
    script.insert(script.end(), box.begin(), box.end());
    script.push_back("closebox");
  }
  ASSERT_EQ(script.size(), 26u);  // 20 scans, 3 boxes opened and closed
  setenv("QUORVINE_NO_KEYRING", "1", 1);
  const unsigned seed = std::random_device{}();
  RecordProperty("seed", std::to_string(seed));
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  const auto random = [&](int From, int To) {
    return std::uniform_int_distribution<int>(From, To)(rng);
  };
  // Where the tab "Проверка" is, for the first start (later ones open on it).
  Open();
  const QPoint tab = W->TabControl1->tabBar()->mapTo(
      W.get(), W->TabControl1->tabBar()->tabRect(W->TabControl1->indexOf(W->TabItem2)).center());
  Close();
  const std::string log = Root + "../quorvine.log";
  size_t done = 0;  // steps the program surely took
  int kills = 0, inFlight = 0, landed = 0;
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE("round " + std::to_string(round) + " after step " + std::to_string(done));
    const std::string before = Read("supply.xml");
    size_t sent = done;
    {
      TProgram program(Root, log);
      ASSERT_GT(program.Pid, 0);
      if (random(0, 9) == 0) {
        // Killed while it starts.
        QTest::qWait(random(0, 700));
      } else {
        ASSERT_TRUE(program.WaitForWindow()) << ReadFile(log);
        if (round == 10 || round == 30) {
          // The program as it came back: on the tab of the supply.
          QTest::qWait(500);
          const QImage shot = QGuiApplication::primaryScreen()
                                  ->grabWindow(WId(std::stoull(program.Window)))
                                  .toImage();
          shot.save(QString::fromStdString("supply_after_kill_" + std::to_string(round) + ".png"));
        }
        if (done == 0)
          RunCommand("xdotool mousemove --window " + program.Window + " " +
                     std::to_string(tab.x()) + " " + std::to_string(tab.y()) + " click 1");
        // Spread over the rounds: the steps up to this round's share, each
        // waited for in the file, then one more typed and cut short at random.
        const size_t share = script.size() * size_t(round + 1) / 50;
        std::string file = before;
        while (done + 1 < share) {
          WaitFor(TypeCode(script[done]));
          ASSERT_TRUE(QTest::qWaitFor([&] { return Read("supply.xml") != file; }, 20000))
              << "step " << done << " " << script[done] << " was not kept";
          file = Read("supply.xml");
          sent = ++done;
        }
        if (done < script.size()) {
          const pid_t typing = TypeCode(script[done]);
          sent = done + 1;
          ++inFlight;
          QTest::qWait(random(0, script[done] == "closebox" ? 400 : 150));
          program.Kill();
          WaitFor(typing);  // its keys go nowhere: no window takes them
        } else {
          QTest::qWait(random(0, 300));
        }
      }
      program.Kill();
      ++kills;
    }
    // A start of the window on the folder shows the supply as of a step the
    // program took: the last one waited for, or the one cut short.
    Open();
    EXPECT_TRUE(Dialogs->Errors.empty()) << Dialogs->Errors[0];
    TSupplySeen seen;
    seen.Box = W->BoxIndex;
    seen.Opened = W->BoxOpened;
    for (int i = 0; i < W->ScanTotal->Count(); ++i)
      seen.Open[ht::StringToUtf8(W->ScanTotal->GetNode(i)->GetAttribute(u"barcode"))] +=
          std::stoi(ht::StringToUtf8(W->ScanTotal->GetNode(i)->GetAttribute(u"count")));
    for (int i = 0; i < W->SupplyTotal->Count(); ++i)
      seen.Closed.push_back(
          std::stoi(ht::StringToUtf8(W->SupplyTotal->GetNode(i)->GetAttribute(u"count"))));
    seen.Heading = W->Label14->text().toStdString();
    EXPECT_EQ(W->ScanTotalPanel->Count(), W->ScanTotal->Count());
    EXPECT_EQ(W->SupplyPanel->Count(), W->SupplyTotal->Count());
    bool found = false;
    for (size_t k = done; k <= sent && !found; ++k) {
      if (AfterSteps(script, k) == seen) {
        found = true;
        landed += k > done;
        done = k;
      }
    }
    EXPECT_TRUE(found) << "shown: " << seen << "\nafter step " << done << ": "
                       << AfterSteps(script, done) << "\nafter step " << sent << ": "
                       << AfterSteps(script, sent);
    if (!found) break;
    if (round == 20) {
      W->TabControl1->setCurrentWidget(W->TabItem2);
      W->grab().save("supply_window_after_kill.png");
    }
    Close();
  }
  RecordProperty("kills", std::to_string(kills));
  RecordProperty("cut_short", std::to_string(inFlight));
  RecordProperty("cut_short_but_taken", std::to_string(landed));
  EXPECT_EQ(kills, 50);
  // The last box: the program goes on, and its numbering with it.
  TProgram program(Root, log);
  ASSERT_TRUE(program.WaitForWindow()) << ReadFile(log);
  if (done == 0)
    RunCommand("xdotool mousemove --window " + program.Window + " " + std::to_string(tab.x()) +
               " " + std::to_string(tab.y()) + " click 1");
  for (; done < script.size(); ++done) {
    const std::string file = Read("supply.xml");
    WaitFor(TypeCode(script[done]));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Read("supply.xml") != file; }, 20000)) << script[done];
  }
  WaitFor(TypeCode("newbox"));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return Read("supply.xml").find("box=\"4\"") != std::string::npos; }, 20000));
  QTest::qWait(300);
  QGuiApplication::primaryScreen()
      ->grabWindow(WId(std::stoull(program.Window)))
      .toImage()
      .save("supply_after_kills.png");
  program.Kill();
  Open();
  EXPECT_EQ(W->Label14->text().toStdString(), "Паллета #1 Короб #4");
  ASSERT_EQ(W->SupplyTotal->Count(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(ht::StringToUtf8(W->SupplyTotal->GetNode(i)->GetAttribute(u"count")),
              std::to_string(boxes[size_t(i)].size()));
    EXPECT_TRUE(ht::StringToUtf8(W->SupplyTotal->GetNode(i)->GetAttribute(u"name"))
                    .starts_with("Паллета #1 Короб #" + std::to_string(i + 1) + " "));
  }
  unsetenv("QUORVINE_NO_KEYRING");
}

}  // namespace

HT_XVFB_SUITE(SellerRoadXvfb, SellerRoad)
