// The wxWidgets document view and the viewer under real input: the viewer's
// picture against htcli's, the double-click sequence, check boxes, the wheel,
// link cursors, resizing, pictures from the background loader, and which
// toolkits the programs load.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/scrolbar.h>
#include <wx/sizer.h>
#include <wx/weakref.h>

#include <cairo.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/forms/form_elements.h"
#include "platform/wx/wx_document_view.h"
#include "wx_test_util.h"

namespace ht {
namespace {

using wxtest::Output;

using wxtest::RunFor;
using wxtest::RunUntil;
using wxtest::Xdo;

const std::string kData = HT_TEST_DATA;

class TEventLog : public THtScriptAdapter {
 public:
  std::vector<std::string> Events;
  void Run(TElement* Element, StringView Event, StringView) override {
    Events.push_back(StringToUtf8(Event) + " " +
                     (Element ? StringToUtf8(Element->GetAttribute(u"id")) : std::string()));
  }
};

// A frame showing one view of a client size.
class WxViewGui : public testing::Test {
 protected:
  void Open(const std::string& File, int W = 800, int H = 600) {
    Frame = new wxFrame(nullptr, wxID_ANY, "view", wxPoint(0, 0));
    View = new THtWxDocumentView(Frame);
    if (BeforeLoad) BeforeLoad(*View);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(View, 1, wxEXPAND);
    Frame->SetSizer(sizer);
    Frame->SetClientSize(W, H);
    Frame->Show();
    ASSERT_TRUE(View->LoadFile(File));
    View->Document()->SetScriptAdapter(&Log);
    View->OnMouseButton = [this](bool Down, int, int, uint32_t Shift) {
      Buttons.push_back(std::string(Down ? "down" : "up") + ((Shift & ssDouble) ? " double" : ""));
    };
    ASSERT_TRUE(RunUntil([&] { return View->PaintEvents > 0; }, 5000));
    RunFor(200);
    wxtest::FocusWindow("view");
  }
  void TearDown() override {
    if (Frame) Frame->Destroy();
    RunFor(50);
  }
  wxPoint Center(const char16_t* Id) {
    TElement* e = View->Document()->GetElementbyId(Id);
    const TRectF b = e->BorderRect();
    const wxPoint s = View->ScrollPosition();
    return wxPoint(int(b.Left + e->GetRealLeft() + b.Width() / 2) - s.x,
                   int(b.Top + e->GetRealTop() + b.Height() / 2) - s.y);
  }
  void MoveTo(const wxPoint& P) { wxtest::MoveTo(View, P.x, P.y); }

  // Set up the view before Open loads the file.
  std::function<void(THtWxDocumentView&)> BeforeLoad;
  wxFrame* Frame = nullptr;
  THtWxDocumentView* View = nullptr;
  TEventLog Log;
  std::vector<std::string> Buttons;
};

TEST_F(WxViewGui, DoubleClickReachesTheEngineAsPressReleasePressDoubleRelease) {
  Open(kData + "/links.html");
  MoveTo(Center(u"p1"));
  Xdo("click --repeat 2 --delay 80 1");
  RunFor(300);
  EXPECT_EQ(Buttons, (std::vector<std::string>{"down", "up", "down double", "up double"}));
  std::vector<std::string> clicks;
  for (const std::string& e : Log.Events)
    if (e.ends_with(" p1") && (e.starts_with("click") || e.starts_with("dblclick")))
      clicks.push_back(e);
  EXPECT_EQ(clicks, (std::vector<std::string>{"click p1", "click p1", "dblclick p1"}));
}

TEST_F(WxViewGui, AClickOnADrawnCheckBoxTogglesItOnce) {
  Open(kData + "/links.html");
  auto* check = dynamic_cast<TInputElement*>(View->Document()->GetElementbyId(u"c"));
  ASSERT_NE(check, nullptr);
  ASSERT_FALSE(check->Checked());
  MoveTo(Center(u"c"));
  Xdo("click 1");
  RunFor(200);
  EXPECT_TRUE(check->Checked());
}

TEST_F(WxViewGui, WheelScrollsTheBoxByTwelveAndTheViewByFortyEight) {
  Open(kData + "/links.html");
  TElement* box = View->Document()->GetElementbyId(u"box");
  MoveTo(Center(u"box"));
  Xdo("click 5");
  RunFor(200);
  EXPECT_EQ(box->ScrollTop(), 12);
  EXPECT_EQ(View->ScrollPosition().y, 0);
  MoveTo(wxPoint(600, 300));
  Xdo("click 5");
  RunFor(200);
  EXPECT_EQ(View->ScrollPosition().y, 48);
  EXPECT_EQ(box->ScrollTop(), 12);
}

TEST_F(WxViewGui, HoveringALinkShowsTheHandAndLeavingRestoresTheDefault) {
  Open(kData + "/links.html");
  MoveTo(Center(u"go"));
  RunFor(100);
  EXPECT_EQ(View->Document()->HostCursor, THtCursor::hcPointer);
  // Out of the window (the frame sits at the screen's top left).
  Xdo("mousemove 1200 1000");
  RunFor(200);
  EXPECT_EQ(View->Document()->HostCursor, THtCursor::hcDefault);
}

TEST_F(WxViewGui, AClickOnALocalLinkOpensItInTheSameView) {
  Open(kData + "/links.html");
  MoveTo(Center(u"go"));
  Xdo("click 1");
  ASSERT_TRUE(RunUntil([&] { return View->Document()->Title == u"Target page"; }, 3000));
  EXPECT_NE(View->Document()->GetElementbyId(u"here"), nullptr);
}

TEST_F(WxViewGui, ResizingLaysOutOnceAtTheNewWidthAndTheBarsFollow) {
  Open(kData + "/links.html");
  const int before = View->LayoutCount;
  Frame->SetClientSize(600, 400);
  RunFor(300);
  // The page is taller than the view: its bar takes its width beside the view port.
  wxScrollBar* bar = View->VerticalBar();
  ASSERT_TRUE(bar->IsShown());
  const wxSize c = View->GetClientSize();
  EXPECT_EQ(View->LayoutCount, before + 1);
  EXPECT_EQ(View->Document()->ClientWidth, c.x - bar->GetSize().x);
  EXPECT_EQ(bar->GetRange(), View->Document()->DocumentHeight);
  EXPECT_EQ(bar->GetThumbSize(), c.y);
  EXPECT_EQ(bar->GetPosition().x, c.x - bar->GetSize().x);
}

// --- the viewer program

std::string Quote(const std::string& S) {
  return "'" + S + "'";
}

// The size of a PNG file.
wxSize PngSize(const std::string& File) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(File.c_str());
  const wxSize r(cairo_image_surface_get_width(s), cairo_image_surface_get_height(s));
  cairo_surface_destroy(s);
  return r;
}

TEST(WxViewer, ShotEqualsHtcliDocPngAtTheSameSizeAndScroll) {
  const std::string dir = wxtest::TempDir();
  for (const std::string fixture : {"boxes", "nested_boxes"})
    for (const int scroll : {0, 200}) {
      SCOPED_TRACE(fixture + " " + std::to_string(scroll));
      const std::string page = kData + "/" + fixture + ".html";
      const std::string shot = dir + "/" + fixture + std::to_string(scroll) + ".png";
      ASSERT_EQ(
          wxtest::Run(std::string(HT_HTVIEW) + " " + Quote(page) + " --size 800x600 --scroll 0," +
                      std::to_string(scroll) + " --shot " + shot),
          0);
      const wxSize s = PngSize(shot);
      ASSERT_GT(s.x, 700);
      ASSERT_EQ(s.y, 600);
      const std::string full = dir + "/" + fixture + "full" + std::to_string(scroll) + ".png";
      ASSERT_EQ(wxtest::Run(std::string(HT_HTCLI) + " doc-png --engine wx --canvas cairo " +
                            Quote(page) + " " + std::to_string(s.x) + " " + full),
                0);
      const std::string crop = dir + "/" + fixture + "crop" + std::to_string(scroll) + ".png";
      ASSERT_EQ(wxtest::Run("convert " + full + " -crop " + std::to_string(s.x) + "x600+0+" +
                            std::to_string(scroll) + " +repage " + crop),
                0);
      const std::string ae = Output("compare -metric AE " + shot + " " + crop + " null: 2>&1");
      EXPECT_EQ(ae, "0") << ae;
    }
}

// One PNG's pixels as 0xRRGGBB.
struct TPixels {
  int W = 0, H = 0;
  std::vector<uint32_t> P;
  explicit TPixels(const std::string& File) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(File.c_str());
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
      W = cairo_image_surface_get_width(s);
      H = cairo_image_surface_get_height(s);
      const unsigned char* data = cairo_image_surface_get_data(s);
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
          P.push_back(
              reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(s))[x] &
              0xFFFFFFu);
    }
    cairo_surface_destroy(s);
  }
  uint32_t At(int X, int Y) const { return P[size_t(Y) * W + X]; }
};

// Two colours within ImageMagick's -fuzz 5% of each other (every channel).
bool Near(uint32_t A, uint32_t B) {
  for (int shift : {0, 8, 16})
    if (std::abs(int((A >> shift) & 255) - int((B >> shift) & 255)) > 13) return false;
  return true;
}

// Fixtures of coloured boxes (no text) in the viewer at 800x600 scrolled to 200
// against headless Chromium's screenshot of the same page scrolled as far: the
// pictures differ only on the boxes' edges (ImageMagick compare -fuzz 5%), and
// every colour covers the same rectangle within a pixel.
TEST(WxViewer, ColouredBoxesScrolledTo200MatchChromium) {
  if (std::system("command -v chromium >/dev/null 2>&1") != 0) GTEST_SKIP() << "no chromium";
  const std::string dir = wxtest::TempDir();
  for (const char* fixture : {"boxes", "nested_boxes"}) {
    SCOPED_TRACE(fixture);
    const std::string page = kData + "/" + fixture + ".html";
    const std::string shot = dir + "/" + fixture + ".png";
    ASSERT_EQ(wxtest::Run(std::string(HT_HTVIEW) + " " + Quote(page) +
                          " --size 800x600 --scroll 0,200 --shot " + shot),
              0);
    const std::string chrome = dir + "/" + fixture + ".chromium.png";
    ASSERT_EQ(wxtest::Run("python3 " + Quote(kData + "/chromium_shot.py") + " " + Quote(page) +
                              " " + chrome + " 800,600 200",
                          120000),
              0);
    // The viewer's picture is the view port beside its scroll bar.
    const TPixels ours(shot);
    const std::string crop = dir + "/" + fixture + ".crop.png";
    ASSERT_EQ(wxtest::Run("convert " + chrome + " -crop " + std::to_string(ours.W) +
                          "x600+0+0 +repage " + crop),
              0);
    const TPixels theirs(crop);
    ASSERT_EQ(ours.H, 600);
    ASSERT_GT(ours.W, 700);
    ASSERT_EQ(theirs.W, ours.W);
    ASSERT_EQ(theirs.H, ours.H);
    const std::string ae = Output("compare -fuzz 5% -metric AE " + shot + " " + crop + " " + dir +
                                  "/" + fixture + ".diff.png 2>&1");
    // A pixel that differs lies within a pixel of an edge of Chromium's picture.
    int differing = 0, offEdge = 0;
    for (int y = 0; y < ours.H; ++y)
      for (int x = 0; x < ours.W; ++x) {
        if (Near(ours.At(x, y), theirs.At(x, y))) continue;
        ++differing;
        bool edge = false;
        for (int dy = -1; dy <= 1 && !edge; ++dy)
          for (int dx = -1; dx <= 1 && !edge; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < ours.W && ny < ours.H &&
                !Near(theirs.At(nx, ny), theirs.At(x, y)))
              edge = true;
          }
        if (!edge) ++offEdge;
      }
    EXPECT_EQ(std::to_string(differing), ae);
    EXPECT_EQ(offEdge, 0) << differing << " pixels differ";
    // Each colour of Chromium's picture (but the white page) covers the same
    // rectangle in ours, within a pixel.
    std::map<uint32_t, int> counts;
    for (uint32_t c : theirs.P) ++counts[c];
    int colours = 0;
    for (const auto& [colour, n] : counts) {
      if (n < 200 || colour == 0xFFFFFFu) continue;
      ++colours;
      SCOPED_TRACE(colour);
      int box[2][4];
      for (int k = 0; k < 2; ++k) {
        const TPixels& img = k ? ours : theirs;
        int l = img.W, t = img.H, r = -1, b = -1;
        for (int y = 0; y < img.H; ++y)
          for (int x = 0; x < img.W; ++x)
            if (img.At(x, y) == colour || (k && Near(img.At(x, y), colour))) {
              l = std::min(l, x);
              t = std::min(t, y);
              r = std::max(r, x);
              b = std::max(b, y);
            }
        box[k][0] = l, box[k][1] = t, box[k][2] = r, box[k][3] = b;
      }
      for (int i = 0; i < 4; ++i) EXPECT_NEAR(box[1][i], box[0][i], 1) << i;
    }
    EXPECT_GE(colours, 4);
  }
}

TEST(WxViewer, ProgramsLoadOneToolkitEach) {
  const std::string view = Output(std::string("ldd ") + HT_HTVIEW);
  EXPECT_NE(view.find("libwx_gtk3u_core"), std::string::npos);
  EXPECT_EQ(view.find("libQt"), std::string::npos);
  const std::string quorvine = HT_QUORVINE;
  if (quorvine.empty() || !std::filesystem::exists(quorvine))
    GTEST_SKIP() << "no quorvine in this build";
  const std::string app = Output("ldd " + quorvine);
  EXPECT_NE(app.find("libQt6Widgets"), std::string::npos);
  EXPECT_EQ(app.find("libwx_"), std::string::npos);
}

TEST(WxViewer, BadArgumentsAndMissingFilesFailClearly) {
  EXPECT_EQ(WEXITSTATUS(wxtest::Run(std::string(HT_HTVIEW) + " --size 0x5 x.html 2>/dev/null")), 2);
  EXPECT_EQ(
      WEXITSTATUS(wxtest::Run(std::string(HT_HTVIEW) + " /nonexistent/page.html 2>/dev/null")), 1);
}

}  // namespace
}  // namespace ht

namespace ht {
namespace {

// The numbers of a dump line's "box L T W H".
std::vector<double> Box(const std::string& Line) {
  std::vector<double> r;
  const size_t p = Line.find(" box ");
  if (p == std::string::npos) return r;
  std::istringstream in(Line.substr(p + 5));
  double v;
  while (in >> v) r.push_back(v);
  return r;
}

std::vector<std::string> Lines(const std::string& Text, bool Widgets) {
  std::vector<std::string> r;
  std::istringstream in(Text);
  std::string line;
  while (std::getline(in, line))
    if (line.starts_with("  widget ") == Widgets) r.push_back(line);
  return r;
}

TEST(WxViewer, DumpWidgetsEqualsFormDumpWithinAPixel) {
  const std::string page = kData + "/form.html";
  const std::string dump =
      Output(std::string(HT_HTVIEW) + " " + Quote(page) + " --size 800x600 --dump-widgets");
  const std::string ref = Output(std::string(HT_HTCLI) + " form-dump --engine wx " + Quote(page));
  const std::vector<std::string> got = Lines(dump, false), want = Lines(ref, false);
  ASSERT_EQ(got.size(), 6u) << dump;
  ASSERT_EQ(got.size(), want.size()) << ref;
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(got[i]);
    // Tag, kind and name; the values differ where only a widget holds one (a select's
    // and a text area's value is their widget's, which the headless binding has not).
    EXPECT_EQ(got[i].substr(0, got[i].find(" value=")), want[i].substr(0, want[i].find(" value=")));
    const std::vector<double> a = Box(got[i]), b = Box(want[i]);
    ASSERT_EQ(a.size(), 4u);
    ASSERT_EQ(b.size(), 4u);
    for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(a[k], b[k], 1.0);
  }
  const std::vector<std::string> widgets = Lines(dump, true);
  ASSERT_EQ(widgets.size(), 6u) << dump;
  EXPECT_TRUE(widgets[0].starts_with("  widget wxTextCtrl ")) << widgets[0];
  EXPECT_NE(widgets[0].find("value=\"abc\""), std::string::npos);
  EXPECT_TRUE(widgets[2].starts_with("  widget wxSpinCtrlDouble ")) << widgets[2];
  EXPECT_TRUE(widgets[3].starts_with("  widget wxChoice ")) << widgets[3];
  EXPECT_NE(widgets[3].find("value=\"b\""), std::string::npos);
}

}  // namespace
}  // namespace ht

namespace ht {
namespace {

// A PNG of one colour.
void WritePng(const std::string& File, int W, int H, double R, double G, double B) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, R, G, B);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_write_to_png(s, File.c_str());
  cairo_surface_destroy(s);
}

// The pixel of a PNG at (X, Y) as 0xRRGGBB.
uint32_t PixelAt(const std::string& File, int X, int Y) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(File.c_str());
  uint32_t v = 0;
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS && X < cairo_image_surface_get_width(s) &&
      Y < cairo_image_surface_get_height(s)) {
    const unsigned char* row =
        cairo_image_surface_get_data(s) + Y * cairo_image_surface_get_stride(s);
    v = reinterpret_cast<const uint32_t*>(row)[X] & 0xFFFFFFu;
  }
  cairo_surface_destroy(s);
  return v;
}

TEST(WxViewer, TheShotWaitsForEveryPictureOfTheLoader) {
  const std::string dir = wxtest::TempDir();
  std::ofstream page(dir + "/pictures.html");
  page << "<html><body style='margin:0'>";
  for (int i = 0; i < 20; ++i) {
    WritePng(dir + "/p" + std::to_string(i) + ".png", 30, 30, 0, 0.5, 1.0);
    page << "<img src='p" << i << ".png' style='position:absolute;left:" << (i % 10) * 40
         << "px;top:" << (i / 10) * 40 << "px'>";
  }
  page << "</body></html>";
  page.close();
  const std::string shot = dir + "/shot.png";
  ASSERT_EQ(wxtest::Run(std::string(HT_HTVIEW) + " " + dir +
                        "/pictures.html --size 500x200 --shot " + shot),
            0);
  for (int i = 0; i < 20; ++i)
    EXPECT_EQ(PixelAt(shot, (i % 10) * 40 + 15, (i / 10) * 40 + 15), 0x0080FFu) << i;
  EXPECT_EQ(PixelAt(shot, 450, 150), 0xFFFFFFu);
}

}  // namespace
}  // namespace ht

namespace ht {
namespace {

using Clock = std::chrono::steady_clock;

// A page of 20 pictures of 30 x 30 px, ten a row 40 px apart, and a box whose
// width can run a transition; its file name. The pictures' sizes are given, so
// a picture that comes changes nothing but its own pixels.
std::string PicturesPage(const std::string& Dir) {
  std::ofstream page(Dir + "/pictures.html");
  page << "<html><body style='margin:0'>";
  for (int i = 0; i < 20; ++i) {
    WritePng(Dir + "/p" + std::to_string(i) + ".png", 30, 30, 0, 0.5, 1.0);
    page << "<img src='p" << i
         << ".png' width=30 height=30 style='position:absolute;left:" << (i % 10) * 40
         << "px;top:" << (i / 10) * 40 << "px'>";
  }
  page << "<div id=grow style='position:absolute;top:100px;height:20px;width:10px;"
          "background:#c00000;transition:width 3s linear'></div></body></html>";
  return Dir + "/pictures.html";
}

// A picture reader that takes Delay ms a file and notes when each delivery
// came back (it runs on the loader thread).
struct TSlowReader {
  std::mutex Lock;
  std::vector<Clock::time_point> Delivered;
  int Count() {
    std::lock_guard<std::mutex> g(Lock);
    return int(Delivered.size());
  }
  static std::function<TBytes(const std::string&)> For(std::shared_ptr<TSlowReader> R, int Delay) {
    return [R, Delay](const std::string& Path) -> TBytes {
      std::this_thread::sleep_for(std::chrono::milliseconds(Delay));
      std::ifstream in(Path, std::ios::binary);
      const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      std::lock_guard<std::mutex> g(R->Lock);
      R->Delivered.push_back(Clock::now());
      return TBytes(raw.begin(), raw.end());
    };
  }
};

// The pixel of a cairo image surface as 0xRRGGBB.
uint32_t SurfacePixel(cairo_surface_t* S, int X, int Y) {
  cairo_surface_flush(S);
  const unsigned char* row =
      cairo_image_surface_get_data(S) + Y * cairo_image_surface_get_stride(S);
  return reinterpret_cast<const uint32_t*>(row)[X] & 0xFFFFFFu;
}

// Pictures that come one by one, 50 ms apart: the view paints once after each
// delivery, in its paint event on the GUI thread, and ends showing them all.
TEST_F(WxViewGui, SlowPicturesRepaintOncePerDeliveryAndAllShow) {
  const std::string dir = wxtest::TempDir();
  auto reader = std::make_shared<TSlowReader>();
  std::vector<Clock::time_point> paints;
  bool offThread = false;
  BeforeLoad = [&](THtWxDocumentView& V) {
    V.ReadResource = TSlowReader::For(reader, 50);
    V.KeepPicture = true;
    V.OnPainted = [&](THtWxDocumentView&, bool) {
      paints.push_back(Clock::now());
      if (!wxIsMainThread()) offThread = true;
    };
  };
  Open(PicturesPage(dir), 500, 200);
  ASSERT_TRUE(RunUntil([&] { return reader->Count() == 20 && View->Document()->AllImagesLoaded(); },
                       10000));
  RunFor(200);
  EXPECT_FALSE(offThread);
  std::vector<Clock::time_point> delivered;
  {
    std::lock_guard<std::mutex> g(reader->Lock);
    delivered = reader->Delivered;
  }
  ASSERT_EQ(delivered.size(), 20u);
  // A paint follows each delivery, and never more than one per delivery: by the
  // time of each delivery from the third on, the paints since the third are at
  // most the deliveries since it (a loaded machine may run one delivery's paint
  // after the next delivery, so a paint is counted against the deliveries before
  // it, not pinned between two of them). The first two may meet the page's own
  // first paints, which a slow build (the thread sanitizer's) finishes only
  // after them.
  const auto paintsIn = [&](Clock::time_point from, Clock::time_point to) {
    return std::count_if(paints.begin(), paints.end(),
                         [&](const Clock::time_point& t) { return t > from && t <= to; });
  };
  for (size_t i = 0; i < delivered.size(); ++i) {
    EXPECT_GE(paintsIn(delivered[i], Clock::time_point::max()), 1) << "delivery " << i;
    if (i < 2) continue;
    const Clock::time_point end =
        i + 1 < delivered.size() ? delivered[i + 1] : Clock::time_point::max();
    EXPECT_LE(paintsIn(delivered[2], end), long(i - 1)) << "delivery " << i;
  }
  // Pictures are painted as they come, not once at the end: even a loaded
  // machine paints most deliveries on their own.
  EXPECT_GE(paintsIn(delivered[2], Clock::time_point::max()), long(delivered.size() - 2) / 2);
  cairo_surface_t* picture = View->Picture();
  ASSERT_NE(picture, nullptr);
  for (int i = 0; i < 20; ++i)
    EXPECT_EQ(SurfacePixel(picture, (i % 10) * 40 + 15, (i / 10) * 40 + 15), 0x0080FFu) << i;
  EXPECT_EQ(SurfacePixel(picture, 450, 150), 0xFFFFFFu);
}

// The view closed while pictures are still queued and a transition runs: the
// queued pictures are dropped, the one in flight comes back to nobody, and
// nothing the view owned is touched again (the sanitizer builds run this).
TEST_F(WxViewGui, ClosingWithPicturesQueuedAndATransitionRunning) {
  const std::string dir = wxtest::TempDir();
  auto reader = std::make_shared<TSlowReader>();
  BeforeLoad = [&](THtWxDocumentView& V) { V.ReadResource = TSlowReader::For(reader, 50); };
  Open(PicturesPage(dir), 500, 200);
  THtDocument* d = View->Document();
  TElement* grow = d->GetElementbyId(u"grow");
  ASSERT_NE(grow, nullptr);
  grow->SetAttribute(u"style",
                     u"position:absolute;top:100px;height:20px;width:300px;background:#c00000;"
                     u"transition:width 3s linear");
  grow->StyleChanged(false);
  d->CalcStyle();
  EXPECT_GE(d->AnimationCount(), 1);
  View->Refresh(false);
  ASSERT_TRUE(RunUntil([&] { return reader->Count() >= 3; }, 5000));
  ASSERT_LT(reader->Count(), 20);
  const int paintsBefore = View->PaintEvents;
  RunFor(100);
  EXPECT_GT(View->PaintEvents, paintsBefore);
  wxWeakRef<THtWxDocumentView> alive(View);
  Frame->Destroy();
  Frame = nullptr;
  View = nullptr;
  ASSERT_TRUE(RunUntil([&] { return !alive; }, 2000));
  const int atClose = reader->Count();
  RunFor(400);
  // At most the picture in flight when the view went came back after it.
  EXPECT_LE(reader->Count(), atClose + 1);
  EXPECT_LT(reader->Count(), 20);
}

}  // namespace
}  // namespace ht

namespace ht {
namespace {

// A transition the clock runs on its thread is shown frame by frame: the view's
// timer turns the clock's flag into paints while the box grows.
TEST_F(WxViewGui, ARunningTransitionKeepsPainting) {
  const std::string dir = wxtest::TempDir();
  {
    std::ofstream page(dir + "/grow.html");
    page << "<html><body style='margin:0'><div id=grow style='height:20px;width:10px;"
            "background:#c00000;transition:width 1s linear'></div></body></html>";
  }
  Open(dir + "/grow.html", 500, 200);
  THtDocument* d = View->Document();
  TElement* grow = d->GetElementbyId(u"grow");
  ASSERT_NE(grow, nullptr);
  grow->SetAttribute(u"style",
                     u"height:20px;width:400px;background:#c00000;"
                     u"transition:width 1s linear");
  grow->StyleChanged(false);
  View->Refresh(false);
  const int before = View->PaintEvents;
  RunFor(500);
  EXPECT_GE(View->PaintEvents - before, 5);
  const float half = grow->BorderRect().Width();
  EXPECT_GT(half, 30);
  EXPECT_LT(half, 390);
  ASSERT_TRUE(RunUntil([&] { return grow->BorderRect().Width() >= 399; }, 3000));
}

}  // namespace
}  // namespace ht
