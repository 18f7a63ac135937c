// Helpers of the wxWidgets tests: a display server of the test's own, the event
// loop run for a while or until something holds, outside tools driven while the
// loop runs.
#pragma once

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/timer.h>
#include <wx/window.h>

#include <cairo.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace wxtest {

// Runs the event loop until Done holds or Ms milliseconds passed; Done's last answer.
inline bool RunUntil(const std::function<bool()>& Done, int Ms = 5000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
  wxGUIEventLoop loop;
  wxEventLoopActivator active(&loop);
  while (std::chrono::steady_clock::now() < end) {
    if (Done && Done()) return true;
    while (loop.Pending()) loop.Dispatch();
    if (wxTheApp) {
      wxTheApp->ProcessPendingEvents();
      loop.ProcessIdle();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return Done ? Done() : true;
}

inline void RunFor(int Ms) {
  RunUntil(nullptr, Ms);
}

// Runs a shell command on a thread of its own while the event loop runs; its
// exit status (-1 when it did not end within Ms).
inline int Run(const std::string& Command, int Ms = 20000) {
  std::atomic<bool> done{false};
  int rc = -1;
  std::thread t([&] {
    rc = std::system(Command.c_str());
    done = true;
  });
  RunUntil([&] { return done.load(); }, Ms);
  t.join();
  return rc;
}

// xdotool with the arguments, the loop running meanwhile.
inline int Xdo(const std::string& Args) {
  return Run("xdotool " + Args);
}

// Gives the top-level window of that title the keyboard focus (there is no
// window manager on the tests' display to do it).
inline void FocusWindow(const std::string& Title) {
  Xdo("search --sync --name '^" + Title + "$' windowfocus --sync");
}

// The screen point of a point in Window's client area.
inline wxPoint OnScreen(wxWindow* Window, int X, int Y) {
  return Window->ClientToScreen(wxPoint(X, Y));
}

// Moves the pointer to the client point and waits for the motion to arrive.
inline void MoveTo(wxWindow* Window, int X, int Y) {
  const wxPoint p = OnScreen(Window, X, Y);
  Xdo("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y));
  RunFor(60);
}

// The command's standard output.
inline std::string Output(const std::string& Command) {
  std::string out;
  if (FILE* p = popen(Command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// A fresh temporary folder of the test.
std::string TempDir();

// The pixels of a screen rectangle, taken from the display with ImageMagick.
class TShot {
 public:
  TShot(const std::string& File, const wxRect& R) {
    const std::string geo = std::to_string(R.width) + "x" + std::to_string(R.height) + "+" +
                            std::to_string(R.x) + "+" + std::to_string(R.y);
    if (Run("import -window root -crop " + geo + " +repage " + File) == 0)
      FSurface = cairo_image_surface_create_from_png(File.c_str());
  }
  ~TShot() {
    if (FSurface) cairo_surface_destroy(FSurface);
  }
  bool Ok() const { return FSurface && cairo_surface_status(FSurface) == CAIRO_STATUS_SUCCESS; }
  int Width() const { return Ok() ? cairo_image_surface_get_width(FSurface) : 0; }
  int Height() const { return Ok() ? cairo_image_surface_get_height(FSurface) : 0; }
  // The colour at (X, Y) as $RRGGBB.
  uint32_t At(int X, int Y) const {
    const unsigned char* d = cairo_image_surface_get_data(FSurface);
    const int stride = cairo_image_surface_get_stride(FSurface);
    return *reinterpret_cast<const uint32_t*>(d + Y * stride + X * 4) & 0xFFFFFFu;
  }
  // Pixels of R in the colour $RRGGBB.
  int Count(const wxRect& R, uint32_t Rgb) const {
    int n = 0;
    for (int y = R.y; y < R.GetBottom(); ++y)
      for (int x = R.x; x < R.GetRight(); ++x) n += At(x, y) == Rgb;
    return n;
  }
  // Pixels of R darker than half grey.
  int Dark(const wxRect& R) const {
    int n = 0;
    for (int y = R.y; y < R.GetBottom(); ++y)
      for (int x = R.x; x < R.GetRight(); ++x) {
        const uint32_t c = At(x, y);
        n += ((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)) < 3 * 128;
      }
    return n;
  }

 private:
  cairo_surface_t* FSurface = nullptr;
};

}  // namespace wxtest
