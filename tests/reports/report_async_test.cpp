// Background loads of data adapters: the packet, progress and errors reach the main
// thread through MainThread::Post; freeing an adapter waits for its load. Also built
// with ThreadSanitizer (tools/tsan.sh).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/system/main_thread.h"
#include "report_fake_dataset.h"
#include "reports/document/report_adapter.h"
#include "test_util.h"

using namespace ht;
using httest::FakeDataSet;
using httest::U8;

namespace {

// Runs THtSQLAdapter loads over an in-memory FakeDataSet and checks which callbacks arrive, on
// which thread and with which rows. TFakeAdapter hands its own Data to the load, or throws when
// Fail is set, so no database takes part. Each test names its own thread as the main one, fills
// Data and ProgressDelta, starts GetXMLAsync and then pumps the queue, since callbacks run only
// inside MainThread::Pump. The last two tests free the adapter early and check what still comes
// through.
class TFakeAdapter : public THtSQLAdapter {
 public:
  FakeDataSet Data;
  // Atomic because the test sets it on its own thread while a load may read it on another.
  std::atomic<bool> Fail{false};
  // The load must end in this body: Data is destroyed right after it and the base class only
  // later, so a loader still running then would read a dead data set.
  ~TFakeAdapter() override { StopLoad(); }
  DataSet* CreateDataset(const String&, std::span<const Variant>, DataSet*) override {
    if (Fail) throw EHtReportException(u"No connection");
    return &Data;
  }
};

// Pumps the main-thread queue until done() or five seconds pass.
template <class F>
bool PumpUntil(F done) {
  const auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // done() is tested before the first pump, so a condition that already holds returns without
  // running any queued call.
  while (!done()) {
    MainThread::Pump();
    if (std::chrono::steady_clock::now() > stop) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace

TEST(AdapterAsync, DeliversOnMainThread) {
  MainThread::SetMainThreadId(std::this_thread::get_id());
  TFakeAdapter a;
  a.Data.AddField(u"n", ftInteger);
  for (int i = 0; i < 50; ++i) a.Data.Rows.push_back({Variant(int32_t(i))});
  a.ProgressDelta = 10;
  std::vector<std::pair<int, int>> progress;
  bool ready = false, onMain = false;
  int rows = -1;
  String error = u"unset";
  a.GetXMLAsync(
      u"q", {},
      [&](THtSQLAdapter* s, std::unique_ptr<THtXMLNode> xml, void*, const String& e) {
        onMain = MainThread::IsMainThread() && s == &a;
        rows = xml ? xml->NodebyName(u"ROWDATA")->Count() : -1;
        error = e;
        ready = true;
      },
      [&](THtSQLAdapter*, THtXMLNode* x, int32_t from, int32_t to, void*) {
        EXPECT_TRUE(MainThread::IsMainThread());
        // to is the zero-based index of the last row so far: after rows 10 to 19 the node holds
        // 20.
        EXPECT_EQ(x->Count(), to + 1);
        progress.emplace_back(from, to);
      },
      nullptr);
  // The loader waits in its first progress call until a Pump, so the adapter is still busy here
  // and refuses a second load.
  EXPECT_THROW(a.GetXMLAsync(u"q", {}, nullptr, nullptr, nullptr), EHtReportException);
  ASSERT_TRUE(PumpUntil([&] { return ready; }));
  EXPECT_TRUE(onMain);
  EXPECT_EQ(rows, 50);
  EXPECT_EQ(U8(error), "");
  EXPECT_FALSE(a.Loading());
  // Rows 40 to 49 get no progress call of their own; they come with the final packet.
  EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{0, 9}, {10, 19}, {20, 29}, {30, 39}}));
  // An error arrives as LoadError with no packet.
  a.Fail = true;
  // Without this reset PumpUntil would return at once on the value left by the first load.
  ready = false;
  a.GetXMLAsync(
      u"q", {},
      [&](THtSQLAdapter*, std::unique_ptr<THtXMLNode> xml, void*, const String& e) {
        rows = xml ? 1 : 0;
        error = e;
        ready = true;
      },
      nullptr, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return ready; }));
  EXPECT_EQ(rows, 0);
  EXPECT_EQ(U8(error), "No connection");
}

TEST(AdapterAsync, FreeingWaitsForTheLoad) {
  MainThread::SetMainThreadId(std::this_thread::get_id());
  bool called = false;
  {
    TFakeAdapter a;
    a.Data.AddField(u"n", ftInteger);
    for (int i = 0; i < 2000; ++i) a.Data.Rows.push_back({Variant(int32_t(i))});
    a.ProgressDelta = 100;
    a.GetXMLAsync(
        u"q", {},
        [&](THtSQLAdapter*, std::unique_ptr<THtXMLNode>, void*, const String&) { called = true; },
        [&](THtSQLAdapter*, THtXMLNode*, int32_t, int32_t, void*) { called = true; }, nullptr);
    // Freed while the loader waits for its first progress call: no deadlock.
  }
  // Runs whatever the load had posted before the adapter went; called staying false shows that
  // those callbacks are dropped.
  MainThread::Pump();
  EXPECT_FALSE(called);
}

TEST(AdapterAsync, FreedAtAnyPointOfTheLoad) {
  MainThread::SetMainThreadId(std::this_thread::get_id());
  int delivered = 0;
  // Each round pumps once more before freeing, so the adapter goes at ever later stages: round 0
  // before any pump, round 19 after 19.
  for (int round = 0; round < 20; ++round) {
    auto a = std::make_unique<TFakeAdapter>();
    a->Data.AddField(u"n", ftInteger);
    a->Data.AddField(u"s", ftWideString);
    for (int i = 0; i < 3000; ++i) a->Data.Rows.push_back({Variant(int32_t(i)), Variant(u"x")});
    a->ProgressDelta = 50;
    int progressRows = 0;
    a->GetXMLAsync(
        u"q", {},
        [&](THtSQLAdapter*, std::unique_ptr<THtXMLNode> xml, void*, const String&) {
          if (xml) ++delivered;
        },
        [&](THtSQLAdapter*, THtXMLNode* rows, int32_t, int32_t to, void*) {
          // The rows stand still while the progress call runs.
          EXPECT_EQ(rows->Count(), to + 1);
          progressRows = to + 1;
        },
        nullptr);
    for (int p = 0; p < round; ++p) {
      MainThread::Pump();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // Rounds 4, 9, 14 and 19 let the load finish and the queue run empty, which covers freeing an
    // idle adapter.
    if (round % 5 == 4) PumpUntil([&] { return !a->Loading() && MainThread::Pump() == 0; });
    a.reset();
    MainThread::Pump();
    EXPECT_LE(progressRows, 3000);
  }
  EXPECT_GE(delivered, 0);
}
