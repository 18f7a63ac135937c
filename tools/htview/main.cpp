// htview-wx: a small viewer of HTML files on the wxWidgets role of the layout
// engine, in a frame whose title is the document's title.
//
//   htview-wx FILE [--size WxH] [--scroll X,Y] [--shot OUT.png] [--dump-widgets]
//
// --size sets the view's size in pixels (800x600 by default), --scroll the
// view's scroll position after the first layout. --shot writes the client area
// after the first complete paint (pictures loaded) as PNG and exits;
// --dump-widgets then prints the form controls and their widgets. A click on a
// link to a local HTML file opens it in the same view.
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/timer.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "layout/document/document.h"
#include "platform/wx/wx_document_view.h"
#include "platform/wx/wx_layout_binding.h"
#include "platform/wx/wx_strings.h"
#include "platform/wx/wx_widget_dump.h"

namespace {

using namespace ht;

struct TOptions {
  std::string File;
  int Width = 800, Height = 600;
  int ScrollX = 0, ScrollY = 0;
  bool Scroll = false;
  std::string Shot;
  bool DumpWidgets = false;
};

bool ParsePair(const std::string& S, char Sep, int& A, int& B) {
  const size_t p = S.find(Sep);
  if (p == std::string::npos) return false;
  char* e1 = nullptr;
  char* e2 = nullptr;
  const std::string a = S.substr(0, p), b = S.substr(p + 1);
  const long x = std::strtol(a.c_str(), &e1, 10), y = std::strtol(b.c_str(), &e2, 10);
  if (a.empty() || b.empty() || *e1 || *e2 || x < 0 || y < 0 || x > 100000 || y > 100000)
    return false;
  A = int(x);
  B = int(y);
  return true;
}

bool ParseOptions(const std::vector<std::string>& Args, TOptions& O) {
  for (size_t i = 0; i < Args.size(); ++i) {
    const std::string& a = Args[i];
    const bool more = i + 1 < Args.size();
    if (a == "--size" && more) {
      if (!ParsePair(Args[++i], 'x', O.Width, O.Height) || O.Width < 1 || O.Height < 1) {
        std::cerr << "htview-wx: --size takes WIDTHxHEIGHT in pixels\n";
        return false;
      }
    } else if (a == "--scroll" && more) {
      if (!ParsePair(Args[++i], ',', O.ScrollX, O.ScrollY)) {
        std::cerr << "htview-wx: --scroll takes X,Y in pixels\n";
        return false;
      }
      O.Scroll = true;
    } else if (a == "--shot" && more) {
      O.Shot = Args[++i];
    } else if (a == "--dump-widgets") {
      O.DumpWidgets = true;
    } else if (!a.empty() && a[0] != '-' && O.File.empty()) {
      O.File = a;
    } else {
      return false;
    }
  }
  return !O.File.empty();
}

// The options main() read.
TOptions gOptions;

class TViewerApp : public wxApp {
 public:
  bool OnInit() override {
    FOptions = gOptions;
    InstallWxLayoutBinding(WxEngineConfig());
    FFrame = new wxFrame(nullptr, wxID_ANY, "htview-wx");
    FView = new THtWxDocumentView(FFrame);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(FView, 1, wxEXPAND);
    FFrame->SetSizer(sizer);
    FFrame->SetClientSize(FOptions.Width, FOptions.Height);
    FView->KeepPicture = !FOptions.Shot.empty();
    FView->OnDocumentLoaded = [this](THtWxDocumentView& V) {
      if (THtDocument* d = V.Document())
        FFrame->SetTitle(d->Title.empty() ? wxString("htview-wx") : ToWx(d->Title));
    };
    FView->OnPainted = [this](THtWxDocumentView& V, bool Complete) { Painted(V, Complete); };
    FFrame->Show();
    FFrame->Layout();
    std::string error;
    if (!FView->LoadFile(FOptions.File, &error)) {
      std::cerr << "htview-wx: " << FOptions.File << ": " << error << "\n";
      FExitCode = 1;
      CallAfter([this] { Finish(1); });
    }
    if (FOptions.Scroll) FView->ScrollTo(FOptions.ScrollX, FOptions.ScrollY);
    if (Batch()) {
      // A page that never completes (a picture that never arrives) still ends.
      FTimeout.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        std::cerr << "htview-wx: the page did not complete in time\n";
        Finish(1);
      });
      FTimeout.StartOnce(60000);
    }
    return true;
  }
  int OnRun() override {
    const int r = wxApp::OnRun();
    return FExitCode ? FExitCode : r;
  }
  int OnExit() override { return wxApp::OnExit(); }

 private:
  bool Batch() const { return !FOptions.Shot.empty() || FOptions.DumpWidgets; }
  void Painted(THtWxDocumentView& V, bool Complete) {
    if (!Batch() || FDone || !Complete) return;
    // The scroll position asked for is shown (the layout may have come after it).
    if (FOptions.Scroll && !FScrolled) {
      FScrolled = true;
      const wxPoint p = V.ScrollPosition();
      if (p.x != FOptions.ScrollX || p.y != FOptions.ScrollY) {
        V.ScrollTo(FOptions.ScrollX, FOptions.ScrollY);
        return;
      }
    }
    FDone = true;
    int rc = 0;
    if (!FOptions.Shot.empty() && !V.SavePicture(FOptions.Shot)) {
      std::cerr << "htview-wx: cannot write " << FOptions.Shot << "\n";
      rc = 1;
    }
    if (FOptions.DumpWidgets && V.Document()) {
      const std::string dump = WxFormWidgetsDump(*V.Document());
      std::fwrite(dump.data(), 1, dump.size(), stdout);
      std::fflush(stdout);
    }
    Finish(rc);
  }
  void Finish(int Rc) {
    FExitCode = Rc;
    FTimeout.Stop();
    if (FFrame) FFrame->Destroy();
    FFrame = nullptr;
    ExitMainLoop();
  }

  TOptions FOptions;
  wxFrame* FFrame = nullptr;
  THtWxDocumentView* FView = nullptr;
  wxTimer FTimeout;
  bool FDone = false, FScrolled = false;
  int FExitCode = 0;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!ParseOptions(args, gOptions)) {
    std::cerr << "usage: htview-wx FILE [--size WxH] [--scroll X,Y] [--shot OUT.png] "
                 "[--dump-widgets]\n";
    return 2;
  }
  if (FILE* f = std::fopen(gOptions.File.c_str(), "rb")) {
    std::fclose(f);
  } else {
    std::cerr << "htview-wx: cannot read " << gOptions.File << "\n";
    return 1;
  }
  // Classic scroll bars, which take their room beside the view.
  setenv("GTK_OVERLAY_SCROLLING", "0", 0);
  wxApp::SetInitializerFunction([]() -> wxAppConsole* { return new TViewerApp; });
  return wxEntry(argc, argv);
}
