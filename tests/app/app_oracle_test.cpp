// The application judged by outside tools: zbarimg and ZXingReader read the
// barcode from the preview panel's picture, xmllint accepts config.xml, a key
// kept in gnome-keyring survives a restart without reaching the data folder, and
// the program shows its window under Xvfb.
#include <sys/stat.h>

#include <QImage>
#include <QLineEdit>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include "app/app_fixture.h"
#include "controls/panel/panel.h"
#include "controls/views/list_view.h"
#include "core/xml_json/xml_node.h"
#include "reports/document/report_document.h"

namespace {

using httest::AppWindow;
using httest::RunCommand;

bool Has(const std::string& Tool) {
  return RunCommand("command -v " + Tool + " >/dev/null 2>&1 && echo yes") == "yes\n";
}

TEST_F(AppWindow, PreviewPictureScansAsTheLabelsBarcode) {
  for (const char* t : {"zbarimg", "ZXingReader"})
    if (!Has(t)) GTEST_SKIP() << t << " is not installed";
  Write("config.xml",
        "<config template=\"ean\"><wb:goods><label name=\"Футболка\" barcode=\"4600000000008\" "
        "orientation=\"0\"/><label name=\"Code\" barcode=\"QV-1234-X\" orientation=\"0\"/>"
        "</wb:goods></config>");
  Write("templates/ean.xml",
        "<div id=\"main\" printwidth=\"58\" printheight=\"40\"><barcode code=\"{{barcode}}\" "
        "type=\"auto\" height=\"40\"/><p>{{name}}</p></div>");
  Open();
  W->TabControl1->setCurrentWidget(W->TabItem1);
  struct Case {
    int Item;
    const char* Zbar;
    const char* Zxing;
  } cases[] = {{0, "EAN-13:4600000000008", "4600000000008"}, {1, "CODE-128:QV-1234-X", "QV-1234-X"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Zxing);
    W->Labels->SetSelected(W->Labels->GetItem(c.Item));
    QApplication::processEvents();
    const std::string png = httest::TempDir() + "preview-" + std::to_string(c.Item) + ".png";
    ASSERT_TRUE(W->HtPanel1->grab().save(QString::fromStdString(png), "PNG"));
    EXPECT_EQ(RunCommand("zbarimg -q '" + png + "' 2>/dev/null"), std::string(c.Zbar) + "\n");
    const std::string z = RunCommand("ZXingReader '" + png + "' 2>/dev/null");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(z, m, std::regex("Text:\\s*\"([^\"]*)\""))) << z;
    EXPECT_EQ(m[1].str(), c.Zxing);
  }
}

TEST_F(AppWindow, ConfigPassesXmllint) {
  if (!Has("xmllint")) GTEST_SKIP() << "xmllint is not installed";
  PrinterNames = {u"Office Laser", u"XPrinter <XP> & \"365B\""};
  Write("templates/t.xml", "<div id=\"main\"></div>");
  Open();
  W->OzonSellerID->setText(QStringLiteral("12'3\"<&>"));
  W->Goods->Add(u"label")->SetAttr(u"text", u"<p class=\"x\">a &amp; b</p>");
  Close();
  int status = -1;
  const std::string out = RunCommand("xmllint --noout '" + Root + "config.xml' 2>&1", &status);
  // Well-formed; the marketplace prefixes (wb:key, ozon:goods) are the file's own
  // and declared nowhere, which xmllint reports as namespace warnings only.
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out.find("parser error"), std::string::npos) << out;
  EXPECT_EQ(RunCommand("xmllint --xpath 'string(/config/@printer)' '" + Root + "config.xml' 2>/dev/null"),
            "XPrinter <XP> & \"365B\"\n");
  EXPECT_EQ(RunCommand("xmllint --xpath 'string(//label/@text)' '" + Root + "config.xml' 2>/dev/null"),
            "<p class=\"x\">a &amp; b</p>\n");
}

// The sheet of scanner commands installed with the program: every barcode on it
// reads, with zbarimg, as the command the scan field acts on (lower-case letters
// need the Code 128 B set; the A set writes them as control characters).
TEST(ScannerCommands, TheSheetsBarcodesReadAsTheirCommands) {
  for (const char* t : {"zbarimg", "rsvg-convert"})
    if (!Has(t)) GTEST_SKIP() << t << " is not installed";
  httest::AppForTests();
  const auto report = ht::THtReportDocument::CreatefromFile(
      ht::Utf8ToString(std::string(HT_SOURCE_DIR) + "/assets/commands.txt"));
  const std::string html = ht::StringToUtf8(report->Render());
  std::vector<std::string> read;
  const std::regex svg("<svg[^]*?</svg>");
  int n = 0;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), svg); it != std::sregex_iterator(); ++it) {
    const std::string file = httest::TempFile("command-" + std::to_string(++n) + ".svg", it->str());
    RunCommand("rsvg-convert -z 4 -b white '" + file + "' -o '" + file + ".png'");
    read.push_back(RunCommand("zbarimg -q '" + file + ".png' 2>/dev/null"));
  }
  EXPECT_EQ(read, (std::vector<std::string>{"CODE-128:newbox\n", "CODE-128:closebox\n",
                                            "CODE-128:newpallet\n", "CODE-128:cancel\n"}));
}

// Runs the keyring probe twice in one session bus with an unlocked
// gnome-keyring of its own (HOME is a folder of the test).
TEST(Keyring, AKeySurvivesARestartOutsideTheDataFolder) {
  for (const char* t : {"dbus-run-session", "gnome-keyring-daemon"})
    if (!Has(t)) GTEST_SKIP() << t << " is not installed";
  const std::string home = httest::TempDir() + "keyring-home";
  const std::string root = httest::TempDir() + "keyring-data/";
  std::filesystem::create_directories(home);
  std::filesystem::create_directories(root);
  const std::string probe = HT_KEYRING_PROBE;
  const std::string script = httest::TempFile(
      "keyring.sh",
      "export HOME='" + home + "' XDG_DATA_HOME='" + home + "/data' XDG_RUNTIME_DIR='" + home +
          "'\n"
          "echo -n pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1\n"
          "'" + probe + "' set '" + root + "' WBKEY-7f3a9c || exit 3\n"
          "'" + probe + "' get '" + root + "'\n");
  int status = -1;
  const std::string out = RunCommand("dbus-run-session -- sh '" + script + "' 2>/dev/null", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out, "keyring WBKEY-7f3a9c\n");
  ASSERT_TRUE(std::filesystem::exists(root + "config.xml"));
  EXPECT_EQ(RunCommand("grep -r -l WBKEY '" + root + "'"), "");
  EXPECT_EQ(httest::ReadFile(root + "config.xml").find("wb:key"), std::string::npos);
}

TEST(Keyring, WithoutOneTheKeyStaysInAnOwnerOnlyFile) {
  const std::string root = httest::TempDir() + "nokeyring-data/";
  std::filesystem::create_directories(root);
  const std::string probe = HT_KEYRING_PROBE;
  int status = -1;
  RunCommand("env -u DBUS_SESSION_BUS_ADDRESS '" + probe + "' set '" + root + "' FILEKEY-1 2>/dev/null",
             &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(RunCommand("env -u DBUS_SESSION_BUS_ADDRESS '" + probe + "' get '" + root + "' 2>/dev/null"),
            "file FILEKEY-1\n");
  struct stat st {};
  ASSERT_EQ(::stat((root + "config.xml").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_NE(httest::ReadFile(root + "config.xml").find("wb:key=\"FILEKEY-1\""), std::string::npos);
}

// The README's first label, step 2, run as written on a fresh home (no
// Documents folder yet), then the program started there: it finds the template
// and chooses it (its cp failed as written before: the folder did not exist).
TEST(Readme, TheFirstLabelsCopyRunsOnAFreshHome) {
  const std::string readme = httest::ReadFile(std::string(HT_SOURCE_DIR) + "/README.md");
  const size_t section = readme.find("## Your first label");
  ASSERT_NE(section, std::string::npos);
  const size_t step = readme.find("\n2. ", section);
  ASSERT_NE(step, std::string::npos);
  const size_t open = readme.find("```sh\n", step), close = readme.find("```", open + 6);
  ASSERT_TRUE(open != std::string::npos && close != std::string::npos);
  std::string commands;
  std::istringstream lines(readme.substr(open + 6, close - open - 6));
  for (std::string line; std::getline(lines, line);)
    commands += line.substr(line.find_first_not_of(' ') == std::string::npos ? line.size()
                                                                              : line.find_first_not_of(' ')) +
                "\n";
  EXPECT_NE(commands.find("cp examples/templates/label-58x40.xml"), std::string::npos) << commands;
  const std::string home = httest::TempDir() + "fresh-home";
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home);
  const std::string script = httest::TempFile("readme-step2.sh", "set -e\n" + commands);
  const std::string env = "env -u QUORVINE_DATA_DIR -u XDG_DOCUMENTS_DIR HOME='" + home +
                          "' XDG_CONFIG_HOME='" + home + "/.config' QUORVINE_NO_KEYRING=1 ";
  int status = -1;
  std::string out = RunCommand("cd '" + std::string(HT_SOURCE_DIR) + "' && " + env + "bash '" +
                                   script + "' 2>&1",
                               &status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_TRUE(std::filesystem::exists(home + "/Documents/Quorvine/templates/label-58x40.xml"));
  out = RunCommand(env + "QT_QPA_PLATFORM=offscreen '" + HT_QUORVINE + "' --screenshot '" + home +
                       "/shot.png' 2>&1",
                   &status);
  EXPECT_EQ(status, 0) << out;
  const std::string config = httest::ReadFile(home + "/Documents/Quorvine/config.xml");
  EXPECT_NE(config.find("template=\"label-58x40\""), std::string::npos) << config;
}

TEST(Program, ShowsItsWindowUnderXvfb) {
  if (!Has("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  const std::string dir = httest::TempDir() + "xvfb-program/";
  std::filesystem::create_directories(dir);
  const std::string script = httest::XvfbScript("xvfb-program/xvfb.sh");
  int status = -1;
  const std::string out =
      RunCommand("QUORVINE_NO_KEYRING=1 bash '" + script + "' '" + HT_QUORVINE + "' --data-dir '" + dir +
                     "Q' --screenshot '" + dir + "shot.png' 2>&1",
                 &status);
  EXPECT_EQ(status, 0) << out;
  QImage shot(QString::fromStdString(dir + "shot.png"));
  ASSERT_FALSE(shot.isNull()) << out;
  EXPECT_EQ(shot.size(), QSize(992, 460));
  // Not a blank picture: the tab bar and the settings draw in several colours.
  std::set<QRgb> colours;
  for (int y = 0; y < shot.height(); y += 4)
    for (int x = 0; x < shot.width(); x += 4) colours.insert(shot.pixel(x, y));
  EXPECT_GT(colours.size(), 8u);
  EXPECT_TRUE(std::filesystem::exists(dir + "Q/config.xml"));
  EXPECT_TRUE(std::filesystem::exists(dir + "Q/images/no-image.svg"));
}

// The start-up probe of the benchmark: the program quits by itself once its window has
// painted, and closes the window as a user does (the pallet sizes go to config.xml).
TEST(Program, QuitsAfterItsFirstPaintWhenAsked) {
  if (!Has("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  const std::string dir = httest::TempDir() + "xvfb-probe/";
  std::filesystem::create_directories(dir);
  const std::string script = httest::XvfbScript("xvfb-probe/xvfb.sh");
  int status = -1;
  // The time limit is the program's own: the script may first wait for other
  // tests' X servers to start.
  const std::string out = RunCommand("QUORVINE_NO_KEYRING=1 QUORVINE_EXIT_AFTER_SHOWN=1 bash '" +
                                         script + "' timeout 60 '" + HT_QUORVINE + "' --data-dir '" +
                                         dir + "Q' 2>&1",
                                     &status);
  EXPECT_EQ(status, 0) << out;
  const std::string config = httest::ReadFile(dir + "Q/config.xml");
  EXPECT_NE(config.find("<pallet "), std::string::npos) << config;
}

}  // namespace
