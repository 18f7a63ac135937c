// The main program of the wxWidgets tests: starts a display server of its own
// (Xvfb, 1280x1024x24 at 96 dpi) unless the tests are only listed, starts
// wxWidgets on it with the binding installed, and runs the tests.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/debug.h>
#include <wx/init.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/wx/wx_layout_binding.h"
#include "wx_test_util.h"
#include "xvfb_display.h"

namespace {

std::string gTemp;

}  // namespace

std::string wxtest::TempDir() {
  static int n = 0;
  const std::string d = gTemp + "/t" + std::to_string(++n);
  std::filesystem::create_directories(d);
  return d;
}

class TTestApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  char pattern[] = "/tmp/ht_wx_tests_XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  gTemp = pattern;
  const pid_t xvfb = wxtest::StartXvfb();
  if (!xvfb) {
    std::fprintf(stderr, "Xvfb did not start\n");
    return 1;
  }
  setenv("GTK_OVERLAY_SCROLLING", "0", 1);
  setenv("NO_AT_BRIDGE", "1", 1);
  int rc = 1;
  wxApp::SetInitializerFunction([]() -> wxAppConsole* { return new TTestApp; });
  if (wxEntryStart(argc, argv) && wxTheApp && wxTheApp->CallOnInit()) {
    // Frames come and go between the tests, and a failed check is reported, not shown.
    wxTheApp->SetExitOnFrameDelete(false);
    wxSetAssertHandler([](const wxString& File, int Line, const wxString& Func,
                          const wxString& Cond, const wxString& Msg) {
      std::fprintf(stderr, "wx assertion %s:%d %s: %s %s\n", File.utf8_str().data(), Line,
                   Func.utf8_str().data(), Cond.utf8_str().data(), Msg.utf8_str().data());
    });
    ht::InstallWxLayoutBinding(ht::WxEngineConfig());
    rc = RUN_ALL_TESTS();
    wxTheApp->OnExit();
  }
  wxEntryCleanup();
  kill(xvfb, SIGTERM);
  waitpid(xvfb, nullptr, 0);
  std::error_code ec;
  std::filesystem::remove_all(gTemp, ec);
  return rc;
}
