// The wxWidgets document view beside wxHtmlWindow, wxWidgets' own HTML window,
// on the same HTML bytes (a list of 5,000 items) in windows of the same size
// (800 x 600 client area, both shown on the program's own display):
//   BM_ListLoad    load + layout + paint of the first screen,
//   BM_ListScroll  one frame after a scroll of 40 px (the view laid out once).
// Both sides paint into an offscreen 800 x 600 bitmap through a wxMemoryDC: the
// view with DrawTo, wxHtmlWindow's cell tree with its Draw over the rows in view
// (what its paint event draws). Each iteration runs one round of each side, the
// order alternating, in the same process and heap; the reported time is ours,
// the counters give both sides' mean milliseconds and the ratio ours / peer.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/html/htmlcell.h>
#include <wx/html/htmlwin.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/sizer.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "layout/document/document.h"
#include "platform/wx/wx_document_view.h"
#include "platform/wx/wx_layout_binding.h"
#include "platform_wx/xvfb_display.h"

namespace {

using namespace ht;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 800, kHeight = 600, kStep = 40;

// The list page, UTF-8.
const std::string& ListPage() {
  static const std::string page = [] {
    std::string h = "<html><head><title>List</title></head><body><ul>";
    for (int i = 0; i < 5000; ++i)
      h += "<li>Item " + std::to_string(i) + " of the list, with <b>some</b> words</li>";
    return h + "</ul></body></html>";
  }();
  return page;
}

// A frame whose client area holds one window of 800 x 600.
wxFrame* NewFrame(const char* Title) {
  auto* f = new wxFrame(nullptr, wxID_ANY, Title, wxPoint(0, 0));
  f->SetSizer(new wxBoxSizer(wxVERTICAL));
  return f;
}

void Show(wxFrame* F, wxWindow* W) {
  F->GetSizer()->Add(W, 1, wxEXPAND);
  F->SetClientSize(kWidth, kHeight);
  F->Show();
  F->Layout();
  wxTheApp->Yield(true);
}

struct TSides {
  wxFrame* OurFrame = NewFrame("view");
  wxFrame* PeerFrame = NewFrame("html");
  THtWxDocumentView* View = new THtWxDocumentView(OurFrame);
  wxHtmlWindow* Html = new wxHtmlWindow(PeerFrame);
  wxBitmap Bitmap{kWidth, kHeight, 24};
  wxDefaultHtmlRenderingStyle Style;
  TSides() {
    Show(OurFrame, View);
    Show(PeerFrame, Html);
  }
  ~TSides() {
    OurFrame->Destroy();
    PeerFrame->Destroy();
    wxTheApp->Yield(true);
  }
  void OurLoad() { View->LoadHTML(Utf8ToString(ListPage())); }
  void OurPaint() {
    wxMemoryDC dc(Bitmap);
    View->DrawTo(dc);
  }
  void PeerLoad() { Html->SetPage(wxString::FromUTF8(ListPage())); }
  // The rows of Y .. Y + the height, as wxHtmlWindow's paint draws them.
  void PeerPaint(int Y) {
    wxMemoryDC dc(Bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetDeviceOrigin(0, -Y);
    wxHtmlRenderingInfo info;
    info.SetStyle(&Style);
    if (wxHtmlContainerCell* cell = Html->GetInternalRepresentation())
      cell->Draw(dc, 0, 0, Y, Y + kHeight, info);
  }
};

double Ms(Clock::time_point A, Clock::time_point B) {
  return std::chrono::duration<double, std::milli>(B - A).count();
}

void Report(benchmark::State& State, double Ours, double Peer) {
  const double n = double(State.iterations());
  State.counters["ours_ms"] = Ours / n;
  State.counters["peer_ms"] = Peer / n;
  State.counters["ratio"] = Peer > 0 ? Ours / Peer : 0;
}

void BM_ListLoad(benchmark::State& State) {
  TSides s;
  double ours = 0, peer = 0;
  int round = 0;
  for (auto _ : State) {
    for (int k = 0; k < 2; ++k) {
      const auto t0 = Clock::now();
      if ((k == 0) == (round % 2 == 0)) {
        s.OurLoad();
        s.OurPaint();
        const double t = Ms(t0, Clock::now());
        ours += t;
        State.SetIterationTime(t / 1000);
      } else {
        s.PeerLoad();
        s.PeerPaint(0);
        peer += Ms(t0, Clock::now());
      }
    }
    ++round;
  }
  Report(State, ours, peer);
}
BENCHMARK(BM_ListLoad)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

void BM_ListScroll(benchmark::State& State) {
  TSides s;
  s.OurLoad();
  s.OurPaint();
  s.PeerLoad();
  s.PeerPaint(0);
  int docHeight = s.View->Document()->DocumentHeight;
  int peerHeight = s.Html->GetInternalRepresentation()->GetHeight();
  double ours = 0, peer = 0;
  int round = 0, y = 0;
  for (auto _ : State) {
    y += kStep;
    if (y + kHeight > std::min(docHeight, peerHeight)) y = kStep;
    for (int k = 0; k < 2; ++k) {
      const auto t0 = Clock::now();
      if ((k == 0) == (round % 2 == 0)) {
        s.View->ScrollTo(0, y);
        s.OurPaint();
        const double t = Ms(t0, Clock::now());
        ours += t;
        State.SetIterationTime(t / 1000);
      } else {
        s.PeerPaint(y);
        peer += Ms(t0, Clock::now());
      }
    }
    ++round;
  }
  Report(State, ours, peer);
  // HT_BENCH_FRAMES=DIR keeps each side's last frame there, to look at.
  if (const char* dir = std::getenv("HT_BENCH_FRAMES")) {
    s.OurPaint();
    s.Bitmap.SaveFile(std::string(dir) + "/view.png", wxBITMAP_TYPE_PNG);
    s.PeerPaint(y);
    s.Bitmap.SaveFile(std::string(dir) + "/html.png", wxBITMAP_TYPE_PNG);
  }
  State.counters["our_height"] = docHeight;
  State.counters["peer_height"] = peerHeight;
}
BENCHMARK(BM_ListScroll)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

class TBenchApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const pid_t xvfb = wxtest::StartXvfb();
  if (!xvfb) return 1;
  setenv("GTK_OVERLAY_SCROLLING", "0", 1);
  setenv("NO_AT_BRIDGE", "1", 1);
  wxApp::SetInitializerFunction([]() -> wxAppConsole* { return new TBenchApp; });
  int rc = 1;
  if (wxEntryStart(argc, argv) && wxTheApp && wxTheApp->CallOnInit()) {
    wxTheApp->SetExitOnFrameDelete(false);
    wxInitAllImageHandlers();
    InstallWxLayoutBinding(WxEngineConfig());
    benchmark::RunSpecifiedBenchmarks();
    rc = 0;
    wxTheApp->OnExit();
  }
  wxEntryCleanup();
  kill(xvfb, SIGTERM);
  waitpid(xvfb, nullptr, 0);
  return rc;
}
