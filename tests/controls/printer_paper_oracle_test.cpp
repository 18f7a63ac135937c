// Paper of a real IPP printer: ippeveprinter offers label stock and a custom
// range; our paper list must match ipptool's view of its media, and the label
// road's look-ups must find the stock or fall back to a custom size.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "controls/printers/printer_cups.h"
#include "controls/printers/printer_paper.h"
#include "ipp_printer.h"
#include "platform/qt/qt_print.h"
#include "platform_qt/qt_test_app.h"

namespace {

using namespace ht;

// Sizes and margins are in hundredths of a millimetre: 5800 x 4000 is the 58 x 40 mm stock with
// margins of 1 mm at the sides and 1.5 mm at top and bottom. The third record is a range, 20 to
// 110 mm by 20 to 300 mm without margins, and stands for the custom sizes. The tests below expect
// these very numbers.
const char* kLabelPrinter =
    "ATTR keyword media-supported "
    "om_58x40mm_58x40mm,om_100x150mm_100x150mm,custom_min_20x20mm,custom_max_110x300mm\n"
    "ATTR keyword media-default om_58x40mm_58x40mm\n"
    "ATTR keyword media-ready om_58x40mm_58x40mm\n"
    "ATTR collection media-col-database {\n"
    " MEMBER collection media-size { MEMBER integer x-dimension 5800 MEMBER integer y-dimension "
    "4000 }\n"
    " MEMBER integer media-left-margin 100 MEMBER integer media-right-margin 100\n"
    " MEMBER integer media-top-margin 150 MEMBER integer media-bottom-margin 150\n"
    "},{\n"
    " MEMBER collection media-size { MEMBER integer x-dimension 10000 MEMBER integer y-dimension "
    "15000 }\n"
    " MEMBER integer media-left-margin 200 MEMBER integer media-right-margin 200\n"
    " MEMBER integer media-top-margin 300 MEMBER integer media-bottom-margin 300\n"
    "},{\n"
    " MEMBER collection media-size { MEMBER rangeOfInteger x-dimension 2000-11000 MEMBER "
    "rangeOfInteger y-dimension 2000-30000 }\n"
    " MEMBER integer media-left-margin 0 MEMBER integer media-right-margin 0\n"
    " MEMBER integer media-top-margin 0 MEMBER integer media-bottom-margin 0\n"
    "}\n"
    "ATTR keyword media-source-supported main,manual\n";

// The fixed sizes of media-col-database as ipptool shows them (ranges left out),
// in hundredths of a millimetre, sorted.
std::vector<std::pair<int, int>> IpptoolSizes(const std::string& report) {
  std::vector<std::pair<int, int>> sizes;
  // A range such as "x-dimension=2000-11000" does not match, because the digits must be followed
  // directly by the space or the closing brace.
  const std::regex size("x-dimension=([0-9]+) y-dimension=([0-9]+)\\}");
  for (auto it = std::sregex_iterator(report.begin(), report.end(), size);
       it != std::sregex_iterator(); ++it)
    sizes.emplace_back(std::stoi((*it)[1]), std::stoi((*it)[2]));
  std::sort(sizes.begin(), sizes.end());
  return sizes;
}

// One printer process serves the whole suite through the static pointer, while each test gets a
// new queue object on its URI.
class IppPaper : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    httest::TestApp();
    printer = new httest::IppEvePrinter(kLabelPrinter);
  }
  static void TearDownTestSuite() {
    delete printer;
    printer = nullptr;
  }
  void SetUp() override {
    // The printer object has been made by now, whether the program is installed or not, so this
    // check must come before the question whether it runs.
    if (!std::filesystem::exists("/usr/sbin/ippeveprinter"))
      GTEST_SKIP() << "cups-ipp-utils is not installed";
    ASSERT_TRUE(printer->Running()) << printer->Log();
    SetPrinterQueue(std::make_shared<THtCupsPrinterQueue>(Utf8ToString(printer->URI())));
    Printer().SetOutputFile(Utf8ToString(httest::TempDir() + "ipp.pdf"));
  }
  // The queue is dropped after each test, so none is left pointing at a printer that the end of
  // the suite has deleted.
  void TearDown() override { SetPrinterQueue(nullptr); }
  static httest::IppEvePrinter* printer;
};
httest::IppEvePrinter* IppPaper::printer = nullptr;

TEST_F(IppPaper, PaperListMatchesIpptool) {
  int status = 0;
  const std::string report = printer->Attributes(&status);
  ASSERT_EQ(status, 0) << report;
  const auto expected = IpptoolSizes(report);
  // Two fixed sizes and, in the next check, the custom range: this makes sure that the report
  // holds what the comparisons rest on, so that two empty lists cannot pass as equal.
  ASSERT_EQ(expected.size(), 2u) << report;
  ASSERT_NE(report.find("custom_min_20x20mm"), std::string::npos) << report;

  const THtPapers papers = THtPrinter::ListPapers();
  ASSERT_EQ(papers.size(), expected.size() + 1);
  std::vector<std::pair<int, int>> ours;
  // The last entry is the custom one and has no size to compare. Writing i + 1 < size() instead of
  // subtracting from an unsigned size also copes with an empty list.
  for (size_t i = 0; i + 1 < papers.size(); ++i) {
    EXPECT_EQ(papers[i].ID, int64_t(1000 + i));
    EXPECT_FALSE(papers[i].Name.empty());
    // The float millimetres go back to whole hundredths by rounding; plain truncation could turn a
    // value just below 5800 into 5799.
    ours.emplace_back(int(std::lround(papers[i].SizeMM.X * 100)),
                      int(std::lround(papers[i].SizeMM.Y * 100)));
  }
  std::sort(ours.begin(), ours.end());
  EXPECT_EQ(ours, expected);
  EXPECT_EQ(papers.back().ID, THtPrinter::CustomPaperID);
  EXPECT_EQ(papers.back().Name, u"Custom");
  EXPECT_TRUE(THtPrinter::SupportsCustomPaperSize());
}

TEST_F(IppPaper, HtcliListsWhatIpptoolSees) {
  int status = 0;
  const std::string out =
      httest::RunCommand(httest::Htcli("papers '" + printer->URI() + "'"), &status);
  ASSERT_EQ(status, 0) << out;
  std::vector<std::pair<int, int>> ours;
  // Matches the paper rows: id, width, height and name between tabs. The custom row starts with
  // 256 and the bin rows with "bin", so neither is taken. The line feed is matched before a row
  // and not after it, which leaves it free for the next row.
  const std::regex line("(?:^|\\n)(10[0-9][0-9])\\t([0-9.]+)\\t([0-9.]+)\\t[^\\n]+");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator();
       ++it)
    ours.emplace_back(int(std::lround(std::stod((*it)[2]) * 100)),
                      int(std::lround(std::stod((*it)[3]) * 100)));
  std::sort(ours.begin(), ours.end());
  EXPECT_EQ(ours, IpptoolSizes(printer->Attributes())) << out;
  EXPECT_NE(out.find("\n256\t0.00\t0.00\tCustom\n"), std::string::npos) << out;
  EXPECT_NE(out.find("bin\t1001\tmanual"), std::string::npos) << out;
}

TEST_F(IppPaper, TheLabelRoadFindsTheStockOrGoesCustom) {
  int64_t id = 0;
  float w = 0, h = 0;
  // 58.5 is half a millimetre from the 58 mm stock and within the tolerance of 1. The outputs get
  // the size of the stock, not the size asked for.
  ASSERT_TRUE(THtPrinter::HasPaperSize(58.5f, 40, id, w, h, 1.0f));
  EXPECT_EQ(w, 58);
  EXPECT_EQ(h, 40);
  THtPrinter::SetPaperSize(int32_t(id));
  EXPECT_EQ(Printer().PageSizeMM(), (TPointF{58, 40}));
  EXPECT_EQ(THtPrinter::GetPageMarginsMM(), (TRectF{1, 1.5f, 1, 1.5f}));

  // 60 is 2 mm away from 58, more than the tolerance. That the custom range would allow 60 x 40
  // does not count as a match; the caller has to set a custom size itself.
  EXPECT_FALSE(THtPrinter::HasPaperSize(60, 40, id, w, h, 1.0f));
  THtPrinter::SetCustomPaperSize(60, 40);
  EXPECT_EQ(Printer().PageSizeMM(), (TPointF{60, 40}));
  EXPECT_EQ(THtPrinter::GetPageMarginsMM(), (TRectF{}));  // the custom range has none
}

TEST_F(IppPaper, BinsAreThePrintersSources) {
  THtBins bins;
  THtPrinter::ListBins(bins);
  // Bins are numbered from 1000 in the order of media-source-supported.
  EXPECT_EQ(bins, (THtBins{{u"main", 1000}, {u"manual", 1001}}));
}

TEST(IppPaperGone, AQueueThatDoesNotAnswerHasNoPapers) {
  httest::TestApp();
  // A port nobody listens on: the reader answers nothing rather than failing.
  SetPrinterQueue(std::make_shared<THtCupsPrinterQueue>(u"ipp://127.0.0.1:9/ipp/print"));
  Printer().SetOutputFile(Utf8ToString(httest::TempDir() + "gone.pdf"));
  EXPECT_TRUE(THtPrinter::ListPapers().empty());
  EXPECT_FALSE(THtPrinter::SupportsCustomPaperSize());
  // The list goes in with one entry to show that a queue without an answer leaves it alone instead
  // of emptying it.
  THtBins bins{{u"kept", 1}};
  THtPrinter::ListBins(bins);
  EXPECT_EQ(bins.size(), 1u);
  // This test has no fixture to put the queue back.
  SetPrinterQueue(nullptr);
}

}  // namespace
