#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "canvas/meta_canvas.h"
#include "canvas/meta_list.h"
#include "canvas/test_canvas.h"
#include "layout/document/document.h"
#include "layout/document/engine_config.h"
#include "layout/engine_roles.h"
#include "test_util.h"

namespace ht {
namespace {

// Documents on the recording canvas (its reference class is the test canvas).
struct DocumentPaintTest : TRoleTest {
  THtEngineConfig Config{RoleBinding(GetParam())};
  int NativeCanvas = 0;  // any address: the recording canvas draws into its records
  void SetUp() override {
    UseTestCanvasClass();
    Config.Start();
  }
  std::unique_ptr<THtDocument> NewDoc(const THtCanvasClass& C = MetaCanvasClass()) {
    auto d = std::make_unique<THtDocument>(&C, false, &Config);
    d->Parse(u"<p>x</p>");
    return d;
  }
  static std::string Records(THtDocument& D) {
    return static_cast<THtMetaCanvas&>(D.Surface()).Meta()->Dump();
  }
};
HT_ENGINE_ROLES(DocumentPaintTest);

TEST_P(DocumentPaintTest, ClientSizeIsInCssPixels) {
  auto d = NewDoc();
  d->SetDPI(192);
  EXPECT_EQ(d->Surface().DPI, 192);
  d->CalcSize(800, 600);
  EXPECT_EQ(d->ClientWidth, 400);
  EXPECT_EQ(d->ClientHeight, 300);
  EXPECT_FALSE(d->NeedRecalc);
  EXPECT_TRUE(d->NeedRepaint);
  d->SetDPI(96);
  d->CalcSize(800, 600);
  EXPECT_EQ(d->ClientWidth, 800);
}

TEST_P(DocumentPaintTest, SizeChangesAboveOnePixelAreReported) {
  auto d = NewDoc();
  int reported = 0;
  d->OnSizeChanged = [&](THtDocument* D) {
    ++reported;
    D->CalcSize(10, 10);  // a layout inside the handler returns at once
  };
  d->CalcSize(200, 100);
  EXPECT_EQ(reported, 1);
  EXPECT_EQ(d->ClientWidth, 200);
  d->CalcSize(201, 100);
  EXPECT_EQ(reported, 1);
  d->CalcSize(205, 100);
  EXPECT_EQ(reported, 2);
}

TEST_P(DocumentPaintTest, DrawInsideAPaintOnlyAsksForARepaint) {
  auto d = NewDoc();
  int nested = 0;
  d->BeforeEndScene = [&](THtDocument* D, THtCanvasScene&) {
    ++nested;
    D->Draw(&NativeCanvas, TRect{0, 0, 100, 50});
  };
  d->Draw(&NativeCanvas, TRect{0, 0, 100, 50});
  EXPECT_EQ(nested, 1);
  EXPECT_EQ(d->PaintCount, 1);
  EXPECT_TRUE(d->NeedRepaint);
  EXPECT_FALSE(d->Painting);
}

TEST_P(DocumentPaintTest, DrawInsideBeforePaintOnlyAsksForARepaint) {
  auto d = NewDoc();
  int nested = 0;
  d->BeforePaint = [&](THtDocument* D) {
    ++nested;
    D->Draw(&NativeCanvas, TRect{0, 0, 100, 50});
    EXPECT_TRUE(D->NeedRepaint);
  };
  d->Draw(&NativeCanvas, TRect{0, 0, 100, 50});
  EXPECT_EQ(nested, 1);
  EXPECT_EQ(d->PaintCount, 1);
  EXPECT_FALSE(d->Painting);
}

TEST_P(DocumentPaintTest, RepaintCallsOnRepaintOrPaintsAtOnce) {
  auto d = NewDoc();
  d->Draw(&NativeCanvas, TRect{0, 0, 100, 50});
  EXPECT_EQ(d->PaintCount, 1);
  d->Repaint();
  EXPECT_EQ(d->PaintCount, 2);
  int asked = 0;
  d->OnRepaint = [&](THtDocument*) { ++asked; };
  d->NeedRepaint = true;
  d->Repaint();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(d->PaintCount, 2);
  EXPECT_FALSE(d->NeedRepaint);
}

// A headless binding whose hosts can be asked to paint again.
class TInvalidatingBinding : public THtHeadlessBinding {
 public:
  using THtHeadlessBinding::THtHeadlessBinding;
  bool InvalidateHost(void* Host) override {
    Asked.push_back(Host);
    return Answer;
  }
  bool Answer = true;
  std::vector<void*> Asked;
};

TEST_P(DocumentPaintTest, RepaintOfAHostedDocumentAsksTheHostInsteadOfPaintingTheLastScene) {
  auto owned = std::make_unique<TInvalidatingBinding>(RoleTraits(GetParam()));
  TInvalidatingBinding& b = *owned;
  THtEngineConfig config{std::move(owned)};
  config.Start();
  int host = 0;
  struct TCase {
    const char* Name;
    void* Control;
    bool Answer;
    bool Paged;
    bool WithOnRepaint;
    int Asked;  // InvalidateHost calls
    int Paints;  // paints of the repaint
    bool NeedRepaint;  // after the repaint
  } cases[] = {
      {"host that repaints", &host, true, false, false, 1, 0, true},
      {"binding that cannot", &host, false, false, false, 1, 1, false},
      {"no host", nullptr, true, false, false, 0, 1, false},
      {"OnRepaint wins", &host, true, false, true, 0, 0, false},
      {"paged output records again", &host, true, true, false, 0, 1, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    b.Asked.clear();
    b.Answer = c.Answer;
    THtDocument d(&MetaCanvasClass(), false, &config);
    d.Parse(u"<p>x</p>");
    d.Control = c.Control;
    d.Paged = c.Paged;
    int onRepaint = 0;
    if (c.WithOnRepaint) d.OnRepaint = [&](THtDocument*) { ++onRepaint; };
    d.Draw(&NativeCanvas, TRect{0, 0, 100, 50});
    // A host's paint canvas is not kept past its paint; any other caller's is.
    EXPECT_EQ(d.Scene.Canvas, c.Control ? nullptr : &NativeCanvas);
    const int64_t before = d.PaintCount;
    d.NeedRepaint = true;
    d.Repaint();
    EXPECT_EQ(int(b.Asked.size()), c.Asked);
    if (!b.Asked.empty()) {
      EXPECT_EQ(b.Asked[0], c.Control);
    }
    EXPECT_EQ(int(d.PaintCount - before), c.Paints);
    EXPECT_EQ(onRepaint, c.WithOnRepaint ? 1 : 0);
    EXPECT_EQ(d.NeedRepaint, c.NeedRepaint);
    d.Control = nullptr;
  }
}

TEST_P(DocumentPaintTest, APictureOfTheDocumentLeavesTheSceneItsCanvas) {
  auto d = NewDoc();
  d->Draw(&NativeCanvas, TRect{0, 0, 100, 50});
  std::unique_ptr<THtBitmap> picture = d->AsBitmap(TRect{0, 0, 100, 50}, TRect{0, 0, 100, 50}, 1);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(d->Scene.Canvas, &NativeCanvas);
  EXPECT_EQ(d->Scene.Bitmap, nullptr);
  picture.reset();
  const int64_t before = d->PaintCount;
  d->Repaint();
  EXPECT_EQ(d->PaintCount - before, 1);
}

int Count(const std::string& S, const std::string& Part) {
  int n = 0;
  for (size_t at = S.find(Part); at != std::string::npos; at = S.find(Part, at + 1)) ++n;
  return n;
}

// The blended selection's fill and outline colours in the role: the highlight
// (wx) or the fixed blue (main).
std::pair<std::string, std::string> SelectionColours(TEngineRole Role, uint32_t Highlight) {
  uint32_t fill = 0x40536DA5u, line = 0xFF536DA5u;
  if (RoleDiffers(Role, TRoleDifference::rdBlendedSelectionColours)) {
    fill = (Highlight & 0x00FFFFFFu) | 0x40000000u;
    line = Highlight | 0xFF000000u;
  }
  char f[16], l[16];
  snprintf(f, sizeof f, "#%08x", fill);
  snprintf(l, sizeof l, "#%08x", line);
  return {f, l};
}

// The records of one paint with the blended selection made of Rects.
std::string PaintSelection(DocumentPaintTest& T, std::vector<TRectF> Rects) {
  auto d = T.NewDoc();
  d->BlendedSelection = true;
  d->BeforeBeginScene = [Rects](THtDocument* D, THtCanvasScene&) {
    for (const TRectF& r : Rects) D->AddSelectionRect(r);
  };
  d->Draw(&T.NativeCanvas, TRect{0, 0, 400, 100});
  return DocumentPaintTest::Records(*d);
}

TEST_P(DocumentPaintTest, BlendedSelectionOutline) {
  const auto [fill, line] = SelectionColours(GetParam(), Config.Binding().HighlightColor());
  struct Case {
    const char* Name;
    std::vector<TRectF> Rects;
    const char* Outline;
  } cases[] = {
      // Two pieces of one line (given right to left) merge; the next line is a
      // step to the left.
      {"merged pieces",
       {{50, 0, 80, 10}, {10, 0, 50, 10}, {0, 10, 30, 20}},
       "M10 0h70 v10 h-50 v10 h-30 v-10 h10 z"},
      // Three lines of decreasing width: the right edge steps inwards.
      {"decreasing lines",
       {{0, 0, 300, 20}, {0, 20, 200, 40}, {0, 40, 100, 60}},
       "M0 0h300 v20 h-100 v20 h-100 v20 h-100 z"},
      // A line wider than the one above steps outwards along the upper line.
      {"wider line below",
       {{20, 0, 100, 20}, {0, 20, 200, 40}},
       "M20 0h80 v20 h100 v20 h-200 v-20 h20 z"},
      // Overlapping lines (by less than half their height): the outline steps
      // in at the upper line's bottom and goes up to the lower line's top.
      {"overlapping lines", {{0, 0, 100, 12}, {0, 10, 60, 22}}, "M0 0h100 v12 h-40 v10 h-60 z"},
      {"one rectangle", {{5, 5, 25, 15}}, "M5 5h20 v10 h-20 z"},
  };
  for (const Case& c : cases) {
    const std::string rec = PaintSelection(*this, c.Rects);
    const std::string path = std::string("\"") + c.Outline + "\"";
    // One fill and one outline, both of the one path.
    EXPECT_NE(rec.find("FillPath " + path + " brush " + fill + "\n"), std::string::npos)
        << c.Name << "\n"
        << rec;
    EXPECT_NE(rec.find("DrawPath " + path + " pen " + line + " 1\n"), std::string::npos)
        << c.Name << "\n"
        << rec;
    EXPECT_EQ(Count(rec, "FillPath "), 1) << c.Name;
    EXPECT_EQ(Count(rec, "DrawPath "), 1) << c.Name;
  }
}

TEST_P(DocumentPaintTest, NoSelectionNoOutline) {
  auto d = NewDoc();
  d->BlendedSelection = true;
  d->Draw(&NativeCanvas, TRect{0, 0, 100, 50});
  const auto [fill, line] = SelectionColours(GetParam(), Config.Binding().HighlightColor());
  EXPECT_EQ(Records(*d).find(line.substr(3)), std::string::npos);
}

// ---------------------------------------------------------------------------
// Touch selection handles and the resize hint

// A paragraph of 16 px text ("hello world") 100 px from the page's corner,
// its text selected from the 2nd character to the 9th.
std::unique_ptr<THtDocument> SelectedText(DocumentPaintTest& T) {
  auto d = std::make_unique<THtDocument>(&MetaCanvasClass(), false, &T.Config);
  d->Parse(
      u"<body style='margin:0'><p style='margin:100px 0 0 100px;font-size:16px'>hello world</p>"
      u"</body>");
  d->CalcSize(300, 200);
  TElement* text = d->Body()->Element(0)->Element(0);
  d->Selection.SetStartElement(text);
  d->Selection.StartPos = 2;
  d->Selection.SetEndElement(text);
  d->Selection.EndPos = 9;
  return d;
}

// What one paint through the host's entry records (the records of the earlier
// paints left out).
std::string PaintOnce(DocumentPaintTest& T, THtDocument& D) {
  const bool recorded = static_cast<THtMetaCanvas&>(D.Surface()).Meta() != nullptr;
  const size_t before = recorded ? DocumentPaintTest::Records(D).size() : 0;
  D.Draw(&T.NativeCanvas, TRect{0, 0, 300, 200});
  return DocumentPaintTest::Records(D).substr(before);
}

// With touch on, a paint draws a handle under each end of the selection (a
// square frame and a line up to the caret, in the handle's colour) and keeps
// their places; a press takes a handle where one is drawn, and nowhere before
// the handles are drawn (a press at the page's corner, where the places of no
// handle lie, is an ordinary press).
TEST_P(DocumentPaintTest, TouchHandlesAreDrawnWhereAPressTakesThem) {
  auto d = SelectedText(*this);
  d->TouchEnabled = true;
  bool left = false;
  EXPECT_FALSE(d->Selection.AtPoint(0, 0, left));
  d->OnMouseDown(1, 1, true, ssLeft | ssTouch);
  EXPECT_EQ(d->TouchMarkerTracking, THtTouchMarkerTracking::tmNone);
  d->OnMouseDown(1, 1, false, ssLeft | ssTouch);
  TElement* text = d->Body()->Element(0)->Element(0);
  d->Selection.SetStartElement(text);
  d->Selection.StartPos = 2;
  d->Selection.SetEndElement(text);
  d->Selection.EndPos = 9;
  const std::string rec = PaintOnce(*this, *d);
  // Before the 2nd character (x 100 + 8) and before the 9th (100 + 5 x 8 + 4 +
  // 2 x 8 = 160), each handle 8 px below the 16 px caret.
  EXPECT_EQ(d->Selection.LeftPoint, (TPointF{108, 124})) << rec;
  EXPECT_EQ(d->Selection.RightPoint, (TPointF{160, 124})) << rec;
  EXPECT_EQ(Count(rec, "#a09090fe"), 4) << rec;  // two frames, two lines
  EXPECT_FALSE(d->Selection.AtPoint(1, 1, left));
  EXPECT_TRUE(d->Selection.AtPoint(109, 120, left));
  EXPECT_TRUE(left);
  // Pressing the right handle grabs it.
  d->OnMouseDown(160, 126, true, ssLeft | ssTouch);
  EXPECT_EQ(d->TouchMarkerTracking, THtTouchMarkerTracking::tmRight);
  d->OnMouseDown(160, 126, false, ssLeft | ssTouch);
  EXPECT_EQ(d->TouchMarkerTracking, THtTouchMarkerTracking::tmNone);
  // Without touch no handle is drawn, and none is taken.
  d->TouchEnabled = false;
  EXPECT_EQ(Count(PaintOnce(*this, *d), "#a09090fe"), 0);
  EXPECT_FALSE(d->Selection.AtPoint(160, 124, left));
}

// While the handle of the end being dragged is held, its magnifier shows the
// line again above it: a white rounded frame with its own grey border.
TEST_P(DocumentPaintTest, TheDraggedHandleShowsTheMagnifier) {
  auto d = SelectedText(*this);
  d->TouchEnabled = true;
  EXPECT_EQ(PaintOnce(*this, *d).find("#ffaaaaaa"), std::string::npos);
  d->TouchMarkerTracking = THtTouchMarkerTracking::tmRight;
  const std::string rec = PaintOnce(*this, *d);
  EXPECT_EQ(Count(rec, "#ffaaaaaa"), 1) << rec;
}

// An element being resized gets its hint after the content: a rounded box and
// its size, or the host's own hint through OnShowResizeHint.
TEST_P(DocumentPaintTest, TheResizeHintShowsWhileAnElementIsResized) {
  auto d = std::make_unique<THtDocument>(&MetaCanvasClass(), false, &Config);
  d->Parse(
      u"<body style='margin:0'><div id=r style='resize:both;overflow:auto;width:100px;"
      u"height:40px'>x</div></body>");
  d->CalcSize(300, 200);
  TElement* r = d->Body()->Element(0);
  EXPECT_EQ(PaintOnce(*this, *d).find("\"100 px\""), std::string::npos);
  d->SizingElement = r;
  r->Flags.include(TElementFlag::efHSizeTracking);
  const std::string rec = PaintOnce(*this, *d);
  EXPECT_NE(rec.find("\"100 px\""), std::string::npos) << rec;
  EXPECT_NE(rec.find("#e0eeeeee"), std::string::npos) << rec;
  std::vector<TElement*> shown;
  d->OnShowResizeHint = [&](TElement* E) { shown.push_back(E); };
  EXPECT_EQ(PaintOnce(*this, *d).find("\"100 px\""), std::string::npos);
  EXPECT_EQ(shown, std::vector<TElement*>{r});
  // Once the resize ends, no hint.
  r->Flags.exclude(TElementFlag::efHSizeTracking);
  PaintOnce(*this, *d);
  EXPECT_EQ(shown.size(), 1u);
}

// ---------------------------------------------------------------------------
// Colours of the framework

TEST_P(DocumentPaintTest, StyledColoursFollowTheSystemOrTheActiveStyle) {
  auto& b = static_cast<THtHeadlessBinding&>(Config.Binding());
  struct Case {
    TColor C;
    uint32_t System, Styled;  // under the system style; under a style answering $00FF8000
  } cases[] = {
      {kClHighlight, THtHeadlessBinding::kHeadlessHighlight, 0xFF0080FFu},
      {TColor(0x000000FF), 0xFFFF0000u, 0xFF0080FFu},
      {TColor(0xFF000005), ColorRefToAlphaColor(DefaultSysColor(5)), 0xFF0080FFu},
  };
  for (const Case& c : cases) EXPECT_EQ(StyledColorToAlpha(b, c.C), c.System) << std::hex << c.C;
  EXPECT_EQ(b.HighlightColor(), THtHeadlessBinding::kHeadlessHighlight);
  // A style answering with a colour of its own (its top byte ignored: opaque).
  b.StyleColors = [](TColor) { return 0x7FFF8000u; };
  for (const Case& c : cases) EXPECT_EQ(StyledColorToAlpha(b, c.C), c.Styled) << std::hex << c.C;
  EXPECT_EQ(b.HighlightColor(), 0xFF0080FFu);
  // A style without its own colour for C leaves the system's.
  b.StyleColors = [](TColor C) { return C == kClHighlight ? 0x00FF8000u : kNoStyleColor; };
  EXPECT_EQ(StyledColorToAlpha(b, TColor(0x00336699)), 0xFF996633u);
  EXPECT_EQ(b.HighlightColor(), 0xFF0080FFu);
  // The blended selection follows the style's highlight.
  const auto [fill, line] = SelectionColours(GetParam(), 0xFF0080FFu);
  const std::string rec = PaintSelection(*this, {{0, 0, 30, 10}});
  EXPECT_NE(rec.find("brush " + fill), std::string::npos) << rec;
  EXPECT_NE(rec.find("pen " + line), std::string::npos) << rec;
  b.StyleColors = nullptr;
}

// ---------------------------------------------------------------------------
// Paint failures

// A headless binding whose host can be closing or in design mode.
struct TStateBinding : THtHeadlessBinding {
  using THtHeadlessBinding::THtHeadlessBinding;
  bool Closing = false, Design = false;
  bool HostClosing(void*) const override { return Closing; }
  bool HostInDesignMode(void*) const override { return Design; }
};

TEST_P(DocumentPaintTest, AFailureMidSceneEndsTheSceneAndPropagatesOrIsSwallowed) {
  auto owned = std::make_unique<TStateBinding>(RoleTraits(GetParam()));
  TStateBinding& b = *owned;
  THtEngineConfig config{std::move(owned)};
  config.Start();
  const bool wx = RoleDiffers(GetParam(), TRoleDifference::rdPaintFailuresWhileClosing);
  struct Case {
    bool Closing, Design;
    bool Swallowed;  // in the role
  } cases[] = {
      {false, false, false},
      {true, false, wx},
      {false, true, !wx},
      {true, true, true},
  };
  for (const Case& c : cases) {
    THtDocument d(&MetaCanvasClass(), false, &config);
    d.Parse(u"<div style='transform:rotate(5deg);overflow:hidden'><p>x</p><p>y</p></div>");
    int n = 0;
    d.BeforeElementDraw = [&n](TElement*) {
      if (++n == 3) throw std::runtime_error("canvas lost");
    };
    b.Closing = c.Closing;
    b.Design = c.Design;
    const int32_t depth = d.Surface().StateStackIndex();
    if (c.Swallowed)
      EXPECT_NO_THROW(d.Draw(&NativeCanvas, TRect{0, 0, 200, 100}));
    else
      EXPECT_THROW(d.Draw(&NativeCanvas, TRect{0, 0, 200, 100}), std::runtime_error);
    EXPECT_FALSE(d.Painting);
    EXPECT_EQ(d.Surface().StateStackIndex(), depth);
    const std::string rec = Records(d);
    EXPECT_EQ(Count(rec, "SaveState"), Count(rec, "RestoreState")) << rec;
    // The scene was ended: the next paint begins one and completes.
    d.BeforeElementDraw = nullptr;
    b.Closing = b.Design = false;
    EXPECT_NO_THROW(d.Draw(&NativeCanvas, TRect{0, 0, 200, 100}));
    EXPECT_EQ(d.PaintCount, 2);
  }
}

TEST_P(DocumentPaintTest, AsBitmapHasTheDestinationSizeAndScalesTheDpi) {
  auto d = NewDoc(TestCanvasClass());
  std::unique_ptr<THtBitmap> b = d->AsBitmap(TRect{0, 0, 100, 50}, TRect{0, 0, 200, 100}, 2.0f);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->Width(), 200);
  EXPECT_EQ(b->Height(), 100);
  EXPECT_EQ(d->DPI(), 192);
  EXPECT_EQ(d->Surface().DPI, 192);
  EXPECT_EQ(d->PaintCount, 1);
}

// A test canvas that keeps its clip in device pixels and notes each fill where
// it lands on the device, clipped.
class TDeviceFillCanvas : public THtTestCanvas {
 public:
  TDeviceFillCanvas() : THtTestCanvas(&TestCanvasClass()) {}
  struct TFill {
    uint32_t Color;
    TRectF R;
  };
  std::vector<TFill> Fills;
  void BeginScene(const THtCanvasScene& AScene) override {
    THtTestCanvas::BeginScene(AScene);
    FClip = RectToRectF(AScene.ClipRect);
    FClips.clear();
  }
  void SaveState() override {
    THtTestCanvas::SaveState();
    FClips.push_back(FClip);
  }
  void RestoreState() override {
    THtTestCanvas::RestoreState();
    if (!FClips.empty()) {
      FClip = FClips.back();
      FClips.pop_back();
    }
  }
  void IntersectClip(const TRectF& R) override { FClip = Intersect(FClip, Device(R)); }
  void FillPath(THtBrush* Brush, THtPath* Path) override {
    THtTestCanvas::FillPath(Brush, Path);
    TRectF b;
    if (Path) Path->GetBounds(b, nullptr);
    const TRectF r = Intersect(FClip, Device(b));
    if (r.Right > r.Left && r.Bottom > r.Top) Fills.push_back({Brush ? Brush->Color() : 0, r});
  }

 private:
  TRectF Device(const TRectF& R) { return CurrentMatrix()->TransformRect(R); }
  static TRectF Intersect(const TRectF& A, const TRectF& B) {
    return TRectF{std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
                  std::min(A.Bottom, B.Bottom)};
  }
  TRectF FClip;
  std::vector<TRectF> FClips;
};

TEST_P(DocumentPaintTest, RawPaintClearsOnlyItsViewPortWhereverItSits) {
  // A scene painted into a larger canvas (an item of a list): the default
  // background fills the view port, at its place, and nothing else.
  const uint32_t back = 0xFF123456u;
  struct Case {
    const char* Name;
    TRect ViewPort;
  } cases[] = {
      {"at the origin", TRect{0, 0, 120, 30}},
      {"down the canvas", TRect{0, 60, 120, 90}},
      {"right and down", TRect{40, 25, 160, 45}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto d = NewDoc(TestCanvasClass());
    d->DefaultBackgroundColor = back;
    d->DoubleBuffered = false;  // a back buffer would take the clear
    d->CalcSize(c.ViewPort.Width(), c.ViewPort.Height());
    TDeviceFillCanvas canvas;
    THtCanvasScene all;
    all.Init(TRect{0, 0, 200, 100}, nullptr);
    canvas.BeginScene(all);
    THtCanvasScene item;
    item.Init(c.ViewPort, nullptr);
    d->RawPaint(canvas, item);
    canvas.EndScene();
    int clears = 0;
    for (const auto& f : canvas.Fills) {
      if (f.Color != back) continue;
      ++clears;
      EXPECT_FLOAT_EQ(f.R.Left, float(c.ViewPort.Left));
      EXPECT_FLOAT_EQ(f.R.Top, float(c.ViewPort.Top));
      EXPECT_FLOAT_EQ(f.R.Right, float(c.ViewPort.Right));
      EXPECT_FLOAT_EQ(f.R.Bottom, float(c.ViewPort.Bottom));
    }
    std::string log;
    for (const std::string& l : canvas.Log) log += l + "\n";
    EXPECT_EQ(clears, 1) << log;
  }
}

TEST_P(DocumentPaintTest, EmptyViewPortPaintsNothing) {
  auto d = NewDoc(TestCanvasClass());
  d->Draw(&NativeCanvas, TRect{0, 0, 0, 50});
  EXPECT_TRUE(static_cast<THtTestCanvas&>(d->Surface()).Log.empty());
}

}  // namespace
}  // namespace ht
