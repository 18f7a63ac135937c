// One paint's placement of 500 hosted wxWidgets controls after a scroll of 1 px
// (below the 1 device pixel a control must move before it is placed again),
// beside the same document on the headless binding of the role. The program
// starts a display server of its own.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/panel.h>

#include <cairo.h>
#include <memory>
#include <string>

#include "layout/document/document.h"
#include "layout/document/engine_config.h"
#include "platform/cairo/cairo_canvas.h"
#include "platform/wx/wx_layout_binding.h"
#include "platform_wx/xvfb_display.h"

namespace {

using namespace ht;

String ControlsPage() {
  String html = u"<html><body style='margin:0'>";
  for (int i = 0; i < 500; ++i)
    html += u"<input value='v" + Utf8ToString(std::to_string(i)) +
            u"' style='position:absolute;width:60px;height:20px;left:" +
            Utf8ToString(std::to_string((i % 10) * 70)) + u"px;top:" +
            Utf8ToString(std::to_string((i / 10) * 24)) + u"px'>";
  return html + u"</body></html>";
}

// Paints the document at the offsets 0 and -1 by turns: each paint places every
// control (a move of 1 px moves none).
void PaintScrolled(benchmark::State& State, THtDocument& Doc) {
  const TRect view{0, 0, 800, 600};
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 800, 600);
  cairo_t* cr = cairo_create(s);
  Doc.CalcSize(800, 600);
  Doc.Draw(cr, view, view, 0, 0, 0);
  int i = 0;
  for (auto _ : State) {
    Doc.Draw(cr, view, view, 0, float(-(++i & 1)), 0);
    benchmark::DoNotOptimize(Doc.PaintCount);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}

void BM_ScrollControls_Wx(benchmark::State& State) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(820, 640));
  auto* host = new wxPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(800, 600));
  frame->Show();
  {
    WxEngineConfig().Start();
    THtDocument doc(&CairoCanvasClass(), false, &WxEngineConfig());
    doc.Control = host;
    doc.OnRepaint = [](THtDocument*) {};
    doc.Parse(ControlsPage());
    PaintScrolled(State, doc);
  }
  frame->Destroy();
}
BENCHMARK(BM_ScrollControls_Wx)->Unit(benchmark::kMicrosecond);

void BM_ScrollControls_Headless(benchmark::State& State) {
  THtEngineConfig config{std::make_unique<THtHeadlessBinding>(WxBindingTraits())};
  config.Start();
  int host = 0;
  THtDocument doc(&CairoCanvasClass(), false, &config);
  doc.Control = &host;
  doc.OnRepaint = [](THtDocument*) {};
  doc.Parse(ControlsPage());
  PaintScrolled(State, doc);
  doc.Control = nullptr;
}
BENCHMARK(BM_ScrollControls_Headless)->Unit(benchmark::kMicrosecond);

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
