// Paper of the process's printer against a queue of the test's own making.
#include "controls/printers/printer_paper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/base/exception.h"
#include "platform/qt/qt_print.h"
#include "platform_qt/qt_test_app.h"
#include "test_util.h"

namespace {

using namespace ht;

// Read answers with whatever Info holds at that moment, so a test can change the queue between two
// calls. AskedFor starts with a text that is no printer name, which tells "asked with an empty
// name" from "not asked at all".
struct FakeQueue : THtPrinterQueue {
  THtQueueInfo Info;
  String AskedFor = u"(not asked)";
  THtQueueInfo Read(StringView APrinter) override {
    AskedFor = String(APrinter);
    return Info;
  }
};

THtQueueMedia Medium(const char16_t* name, int32_t w, int32_t l, int32_t left = 0,
                     int32_t top = 0) {
  // The last two margins are each 0.01 mm larger than left and top. Code that took them from here
  // instead of mirroring left and top would give 1.01 where the margin test expects 1.
  return {name, w, l, left, top, left + 1, top + 1};
}

class PrinterPaper : public testing::Test {
 protected:
  void SetUp() override {
    httest::TestApp();
    queue = std::make_shared<FakeQueue>();
    // The position in this list makes the paper's ID: 1000, 1001 and 1002. The last one is in
    // whole inches, 4 x 25.4 = 101.6 mm and 6 x 25.4 = 152.4 mm.
    queue->Info.Media = {Medium(u"58 x 40 mm", 5800, 4000, 100, 150),
                         Medium(u"100 x 150 mm", 10000, 15000, 200, 300),
                         Medium(u"4 x 6\"", 10160, 15240)};
    SetPrinterQueue(queue);
    Printer().SetOutputFile(
        Utf8ToString(httest::TempDir() + "paper.pdf"));  // no queue of the machine's
    // The printer is shared by the whole process, so each test starts from A4 whatever the one
    // before has left.
    Printer().SetPageSizeMM(210, 297);
  }
  void TearDown() override { SetPrinterQueue(nullptr); }
  std::shared_ptr<FakeQueue> queue;
};

TEST_F(PrinterPaper, ListsTheQueuesPapersWithCustomLast) {
  // 58.04 mm instead of 58 shows that the list keeps the hundredths, unlike SetCustomPaperSize,
  // which goes by tenths.
  queue->Info.Media[0].Width = 5804;
  queue->Info.CustomSizes = true;
  const THtPapers papers = THtPrinter::ListPapers();
  ASSERT_EQ(papers.size(), 4u);
  EXPECT_EQ(queue->AskedFor, u"");  // a file printer names no queue
  EXPECT_EQ(papers[0].ID, 1000);
  EXPECT_EQ(papers[0].Name, u"58 x 40 mm");
  EXPECT_FLOAT_EQ(papers[0].SizeMM.X, 58.04f);
  EXPECT_FLOAT_EQ(papers[0].SizeMM.Y, 40.0f);
  EXPECT_EQ(papers[2].ID, 1002);
  EXPECT_FLOAT_EQ(papers[2].SizeMM.X, 101.6f);
  EXPECT_EQ(papers[3].ID, THtPrinter::CustomPaperID);
  EXPECT_EQ(papers[3].Name, u"Custom");
  EXPECT_EQ(papers[3].SizeMM, (TPointF{0, 0}));
  EXPECT_TRUE(THtPrinter::SupportsCustomPaperSize());

  // The same queue object now answers differently, and the next calls must show it at once.
  queue->Info.CustomSizes = false;
  EXPECT_EQ(THtPrinter::ListPapers().size(), 3u);
  EXPECT_FALSE(THtPrinter::SupportsCustomPaperSize());
  queue->Info = {};
  EXPECT_TRUE(THtPrinter::ListPapers().empty());
}

TEST_F(PrinterPaper, MatchesAStockSizeWithinTheTolerance) {
  queue->Info.CustomSizes = true;
  // Both sides must fit the same paper. 101 x 151 is exactly 1 mm off 100 x 150 and still matches,
  // so the limit itself belongs to the tolerance. 101.5 x 150 is too wide for that paper and 2.4
  // mm too short for 101.6 x 152.4. 150 x 100 shows that sizes are not turned, and 0.5 x 0.5 that
  // the custom entry with its size of 0 x 0 is no match.
  struct Case {
    float w, h, eps;
    int64_t id;  // 0: no match
  } cases[] = {
      {99.5f, 150, 1.0f, 1001},  {101, 151, 1.0f, 1001}, {101.5f, 150, 1.0f, 0},
      {150, 100, 1.0f, 0},       {58, 40, 0, 1000},      {58.01f, 40, 0, 0},
      {58.5f, 40, 1.0f, 1000},   {60, 40, 1.0f, 0},      {0.5f, 0.5f, 1.0f, 0},
      {101.6f, 152.4f, 0, 1002},
  };
  for (const Case& c : cases) {
    // Values that no paper has, so that an output written without a match would be noticed.
    int64_t id = -7;
    float w = -1, h = -1;
    const bool found = THtPrinter::HasPaperSize(c.w, c.h, id, w, h, c.eps);
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " eps " << c.eps);
    EXPECT_EQ(found, c.id != 0);
    if (c.id == 0) {
      EXPECT_EQ(id, -7);  // the outputs stay as they were
      EXPECT_EQ(w, -1);
      continue;
    }
    EXPECT_EQ(id, c.id);
    const THtPaper p = THtPrinter::ListPapers()[size_t(c.id - 1000)];
    EXPECT_EQ(w, p.SizeMM.X);
    EXPECT_EQ(h, p.SizeMM.Y);
  }
}

TEST_F(PrinterPaper, TheFirstOfTwoPapersWithinTheToleranceWins) {
  // B fits 100 x 150 exactly and A is half a millimetre off, yet A comes first in the list and is
  // taken: the search does not look for the nearest.
  queue->Info.Media = {Medium(u"A", 10050, 15000), Medium(u"B", 10000, 15000)};
  int64_t id = 0;
  float w = 0, h = 0;
  ASSERT_TRUE(THtPrinter::HasPaperSize(100, 150, id, w, h, 1.0f));
  EXPECT_EQ(id, 1000);
  EXPECT_FLOAT_EQ(w, 100.5f);
}

TEST_F(PrinterPaper, AStockPaperBecomesThePageSize) {
  THtPrinter::SetPaperSize(1001);
  EXPECT_EQ(Printer().PageSizeMM(), (TPointF{100, 150}));
  // The custom code and codes the queue does not list leave the size alone.
  for (int32_t id : {256, 999, 1003, -1}) {
    // 256 is the custom code, 999 lies just below the first ID and 1003 just past the last of the
    // three papers.
    THtPrinter::SetPaperSize(id);
    EXPECT_EQ(Printer().PageSizeMM(), (TPointF{100, 150})) << id;
  }
}

TEST_F(PrinterPaper, CustomSizesGoInWholeTenthsOfAMillimetre) {
  // Halves go to the even tenth: 12.25 is 122.5 tenths and becomes 122, while 12.75 is 127.5
  // tenths and becomes 128. Both numbers are exact in a float, so these are true ties.
  struct Case {
    float w, h, pw, ph;
  } cases[] = {{58.04f, 40, 58.0f, 40.0f}, {12.25f, 12.75f, 12.2f, 12.8f}, {40, 58, 40, 58}};
  for (const Case& c : cases) {
    THtPrinter::SetCustomPaperSize(c.w, c.h);
    const TPointF p = Printer().PageSizeMM();
    EXPECT_FLOAT_EQ(p.X, c.pw) << c.w;  // width stays first, whatever the shape
    EXPECT_FLOAT_EQ(p.Y, c.ph) << c.h;
  }
}

TEST_F(PrinterPaper, ACustomSizeOfNothingIsRefused) {
  THtPrinter::SetCustomPaperSize(58, 40);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Besides zero, negative, endless and oversized values there is NaN, for which every ordered
  // comparison is false, and 0.04, which is above zero but rounds to no tenths at all.
  for (auto [w, h] : {std::pair{0.0f, 40.0f},
                      {58.0f, -1.0f},
                      {nan, 40.0f},
                      {58.0f, inf},
                      {10001.0f, 40.0f},
                      {0.04f, 40.0f}}) {
    try {
      THtPrinter::SetCustomPaperSize(w, h);
      ADD_FAILURE() << w << " x " << h << " was taken";
    } catch (const Exception& e) {
      EXPECT_EQ(httest::U8(e.Message()).rfind("Invalid paper size: ", 0), 0u) << e.what();
    }
    // A refused size must leave the earlier one whole, including the side that was valid.
    EXPECT_EQ(Printer().PageSizeMM(), (TPointF{58, 40}));
  }
}

TEST_F(PrinterPaper, BinsAreTheQueuesSources) {
  THtBins bins{{u"old", 1}};
  THtPrinter::ListBins(bins);  // no sources: the list is kept
  EXPECT_EQ(bins, (THtBins{{u"old", 1}}));
  queue->Info.Sources = {u"main", u"manual"};
  THtPrinter::ListBins(bins);
  // The old entry is gone: a queue with sources replaces the list and does not add to it.
  EXPECT_EQ(bins, (THtBins{{u"main", 1000}, {u"manual", 1001}}));
  THtPrinter::SelectBin(1001);
  EXPECT_EQ(Printer().PaperSource(), u"manual");
  // 1002 is past the last source, so the choice made before stays.
  THtPrinter::SelectBin(1002);
  EXPECT_EQ(Printer().PaperSource(), u"manual");
  THtPrinter::SelectBin(1000);
  EXPECT_EQ(Printer().PaperSource(), u"main");
  // The fixture does not reset the paper source, so the test has to do it for those that follow.
  Printer().SetPaperSource(u"");
}

TEST_F(PrinterPaper, MarginsAreTheMediumsLeftAndTopMirrored) {
  THtPrinter::SetPaperSize(1000);
  EXPECT_EQ(THtPrinter::GetPageMarginsMM(), (TRectF{1, 1.5f, 1, 1.5f}));
  THtPrinter::SetPaperSize(1001);
  EXPECT_EQ(THtPrinter::GetPageMarginsMM(), (TRectF{2, 3, 2, 3}));
  // A size the queue does not stock: the margins of its custom sizes, if any.
  THtPrinter::SetCustomPaperSize(60, 40);
  // The queue stocks no 60 x 40 and offers no custom sizes yet. Once it does, the same call gives
  // the margins of its custom medium, 50 and 25 hundredths, without the page size being set again.
  EXPECT_EQ(THtPrinter::GetPageMarginsMM(), (TRectF{}));
  queue->Info.CustomSizes = true;
  queue->Info.CustomMedia = Medium(u"", 0, 0, 50, 25);
  EXPECT_EQ(THtPrinter::GetPageMarginsMM(), (TRectF{0.5f, 0.25f, 0.5f, 0.25f}));
}

}  // namespace
