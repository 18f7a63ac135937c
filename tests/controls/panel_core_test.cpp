// The panel's framework-free core without widgets: a shell of a few lines on
// the test canvas and a headless configuration whose clock moves by hand.
// The document is built again from the HTML, styles and script with the
// panel's settings and handlers (later, when asked inside a document event);
// scrolling stays inside the document and tells the shell, the zoom keeps the
// place in the document, elements scroll into view, and a smooth scroll eases
// along the animation clock and lets go of it at the end.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "canvas/test_canvas.h"
#include "controls/panel/panel_core.h"
#include "core/system/main_thread.h"
#include "css/animation.h"
#include "layout/document/animation_thread.h"
#include "layout/document/binding.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/manual_clock.h"
#include "test_util.h"

namespace ht {
namespace {

// A 400 x 300 view on the test canvas; a built document is measured at the
// content scale.
class TCoreShell : public THtPanelCore {
 public:
  explicit TCoreShell(THtEngineConfig& Config) : THtPanelCore(&Config) {
    CanvasClass = &TestCanvasClass();
  }

  TSize ViewportSize() const override { return {kW, kH}; }
  int32_t DPI() const override { return 96; }
  void Invalidate() override { ++Repaints; }
  void CloseWindow() override {}

  static constexpr int32_t kW = 400, kH = 300;
  int32_t Repaints = 0, BarMoves = 0, Rescales = 0, Builds = 0, Frees = 0;
  int32_t FittedHeight = -1;
  std::vector<std::string> Asked;  // the texts the documents asked for
  using THtPanelCore::FHTMLChanged;
  using THtPanelCore::FInDocEvent;

  String DoGetURL(THtDocument*, StringView Url, TElement*) override {
    Asked.push_back(httest::U8(Url));
    return u"#e { height: 300px }";
  }

 protected:
  const THtCanvasClass& ShellCanvasClass() const override { return TestCanvasClass(); }
  void OffsetsMoved() override { ++BarMoves; }
  void ContentScaleChanged() override {
    ++Rescales;
    Measure();
  }
  void DocumentBuilt() override {
    ++Builds;
    Measure();
    DocOffsetsChanged();
  }
  void DocumentFreed() override { ++Frees; }
  void FitHeight(int32_t Height) override { FittedHeight = Height; }

 private:
  void Measure() {
    FDoc->Surface().SetScaleFactor(FContentScale);
    FDoc->ResetCache();
    FDoc->CalcSize(TRect{0, 0, kW, kH});
  }
};

// 1000 x 1500 document pixels; the element "e" from 1000 to 1100 down.
constexpr char16_t kTall[] =
    u"<body style=\"margin:0\"><div style=\"height:1000px;width:1000px\"></div>"
    u"<div id=\"e\" style=\"height:100px\"></div><div style=\"height:400px\"></div></body>";

struct PanelCore : testing::Test {
  THtEngineConfig Config{std::make_unique<THtHeadlessBinding>()};
  httest::TManualClock Clock;
  TAnimationThread* Thread = nullptr;
  std::unique_ptr<TCoreShell> P;

  void SetUp() override {
    Config.Start();
    auto t = std::make_unique<TAnimationThread>(TAnimationThreadOptions{&Clock, false}, false);
    Thread = t.get();
    Config.SetAnimationThread(std::move(t));
    MainThread::Pump();
    P = std::make_unique<TCoreShell>(Config);
    P->SetHTML(kTall);
    P->Repaints = P->BarMoves = 0;
  }
  void TearDown() override {
    P.reset();
    MainThread::Pump();
  }
  // One clock cycle of Ms ms, then the shell's timer step.
  void Step(int Ms) {
    Clock.Now += Ms;
    Thread->Cycle();
    P->SmoothScrollStep();
  }
};

// Records the scripts the panel's documents are given.
struct TScriptLog : THtScriptAdapter {
  explicit TScriptLog(std::vector<std::string>& ALog) : Log(ALog) {}
  void AddScript(StringView Script, StringView Type) override {
    Log.push_back(httest::U8(Script) + "|" + httest::U8(Type));
  }
  std::vector<std::string>& Log;
};

TEST_F(PanelCore, TheDocumentIsBuiltAgainFromHtmlStylesAndScript) {
  EXPECT_EQ(P->Builds, 1);
  EXPECT_EQ(P->Frees, 1);
  P->ScrollY(500);
  P->SetContentScale(2);
  P->SetStyles(u"#e { height: 200px !important }");
  EXPECT_EQ(P->Builds, 2);
  EXPECT_EQ(P->Frees, 2);
  // Back at the start, at the old document's scale, with the styles.
  EXPECT_EQ(P->OffsetY, 0);
  EXPECT_EQ(P->Doc()->DocOffsetY(), 0);
  EXPECT_EQ(P->Doc()->Surface().ScaleFactor(), 2);
  EXPECT_EQ(P->ScaledDocumentHeight(), 2 * 1600);
  EXPECT_GE(P->Repaints, 1);

  std::vector<std::string> log;
  Config.Global().SetScriptAdapterClass([&log] { return std::make_unique<TScriptLog>(log); });
  P->SetScript(u"x := 1;");
  EXPECT_EQ(log, (std::vector<std::string>{"x := 1;\r\n|passcript"}));

  // Kept where it was when asked.
  P->PreservePositionOnHTMLChange = true;
  P->ScrollY(700);
  P->SetHTML(kTall);
  EXPECT_EQ(P->OffsetY, 700);
  EXPECT_EQ(P->Doc()->DocOffsetY(), -350);
}

TEST_F(PanelCore, ARebuildAskedInsideADocumentEventWaitsForItsEnd) {
  THtDocument* first = P->Doc();
  P->FInDocEvent = true;
  P->SetHTML(u"<p id=\"later\">x</p>");
  EXPECT_EQ(P->Doc(), first);
  EXPECT_TRUE(P->FHTMLChanged);
  P->FInDocEvent = false;
  P->HTMLChanged();
  EXPECT_FALSE(P->FHTMLChanged);
  EXPECT_TRUE(P->Doc()->GetElementbyId(u"later"));
}

TEST_F(PanelCore, DocumentsTakeThePanelsSettingsAndHandlers) {
  P->SetBackgroundColor(0xFF112233);
  EXPECT_EQ(P->Doc()->DefaultBackgroundColor, 0xFF112233u);
  P->SetQuirksModeSelector(THtQuirksMode::qmQuirks);
  P->SetCurrentFile(u"/tmp/page.html");
  P->SetEnableSelection(false);
  P->SetHTML(u"<link rel=\"stylesheet\" href=\"s.css\"><div id=\"e\"></div>");
  THtDocument& d = *P->Doc();
  EXPECT_EQ(d.DefaultBackgroundColor, 0xFF112233u);
  EXPECT_EQ(d.QuirksModeSelector(), THtQuirksMode::qmQuirks);
  EXPECT_EQ(d.CurrentFile, u"/tmp/page.html");
  EXPECT_FALSE(d.EnableSelection);
  EXPECT_EQ(d.ClientWidth, TCoreShell::kW);
  EXPECT_EQ(d.Control, nullptr);
  // The style sheet came from the panel's handler.
  EXPECT_EQ(P->Asked, (std::vector<std::string>{"s.css"}));
  EXPECT_EQ(P->ScaledDocumentHeight(), 300);
  // An automatic height gives the shell the document's.
  P->SetAutoHeight(true);
  EXPECT_EQ(P->FittedHeight, 300);
  P->FittedHeight = -1;
  P->SetContentScale(2);
  P->SetHTML(kTall);
  EXPECT_EQ(P->FittedHeight, 3000);
}

TEST_F(PanelCore, ScrollingStaysInsideTheDocumentAndMovesTheBars) {
  ASSERT_EQ(P->ScaledDocumentHeight(), 1500);
  struct Case {
    float DY, Offset;
  };
  for (const Case& k : {Case{500, 500}, Case{1e6f, 1200}, Case{-1e6f, 0}, Case{30, 30}}) {
    SCOPED_TRACE(k.DY);
    P->ScrollY(k.DY);
    EXPECT_EQ(P->OffsetY, k.Offset);
    EXPECT_EQ(P->Doc()->DocOffsetY(), -int32_t(k.Offset));
  }
  EXPECT_EQ(P->BarMoves, 4);
  EXPECT_EQ(P->Repaints, 4);
  // Across as far as the document is wider than the view.
  P->ScrollX(1e6f);
  EXPECT_EQ(P->OffsetX, 1000 - TCoreShell::kW);
  P->PageDown();
  EXPECT_EQ(P->OffsetY, 330);
}

TEST_F(PanelCore, TheZoomKeepsThePlaceInTheDocumentWithinItsLimits) {
  P->ScrollY(500);
  P->SetContentScale(2);
  EXPECT_EQ(P->ContentScale(), 2);
  EXPECT_EQ(P->OffsetY, 1000);
  EXPECT_EQ(P->Rescales, 1);
  EXPECT_EQ(P->ScaledDocumentHeight(), 3000);
  P->SetContentScale(2);  // the same scale: nothing
  EXPECT_EQ(P->Rescales, 1);
  P->SetContentScale(1000);
  EXPECT_EQ(P->ContentScale(), P->ScaleMax);
  P->SetContentScale(0);
  EXPECT_EQ(P->ContentScale(), P->ScaleMin);
}

TEST_F(PanelCore, ElementsAndRectanglesScrollIntoView) {
  TElement* e = P->Doc()->GetElementbyId(u"e");
  ASSERT_TRUE(e);
  P->ScrollIntoView(e);
  EXPECT_EQ(P->OffsetY, 1100 - TCoreShell::kH);
  P->ScrollIntoView(e);  // in view already
  EXPECT_EQ(P->OffsetY, 800);
  P->ScrollIntoTop(e);
  EXPECT_EQ(P->OffsetY, 1000);
  P->ScrollRectIntoView(TRect{0, 100, 10, 120});
  EXPECT_EQ(P->OffsetY, 100);
  P->SetContentScale(2);
  P->ScrollIntoTop(e);
  EXPECT_EQ(P->OffsetY, 2000);
}

TEST_F(PanelCore, ASmoothScrollEasesOnTheClockAndLetsGoOfIt) {
  P->ScrollY(500);
  P->SetTargetPosition(0, 460);
  EXPECT_TRUE(P->InSmoothScroll());
  EXPECT_EQ(P->TargetYOffset(), 460);
  EXPECT_EQ(Thread->ProcCount(), 1u);
  EXPECT_FALSE(P->SmoothScrollStep());  // the clock counted no time yet
  Step(50);
  EXPECT_FLOAT_EQ(P->OffsetY, EasingValue(50, 500, -40, 200, TCSSTiming::tmEaseOut));
  Step(100);
  Step(60);
  EXPECT_EQ(P->OffsetY, 460);
  EXPECT_FALSE(P->InSmoothScroll());
  Clock.Now += 10;
  Thread->Cycle();
  EXPECT_EQ(Thread->ProcCount(), 0u);
  // A target beyond the end is clamped; the current offset starts nothing.
  P->SetTargetPosition(0, 1e6f);
  EXPECT_EQ(P->TargetYOffset(), 1200);
  P->StopSmoothScroll();
  P->SetTargetPosition(0, P->OffsetY);
  EXPECT_FALSE(P->InSmoothScroll());
}

TEST_F(PanelCore, AFreedPanelLeavesTheClock) {
  P->ScrollY(500);
  P->SetTargetPosition(0, 100);
  ASSERT_EQ(Thread->ProcCount(), 1u);
  P.reset();
  Clock.Now += 10;
  Thread->Cycle();
  EXPECT_EQ(Thread->ProcCount(), 0u);
}

}  // namespace
}  // namespace ht
