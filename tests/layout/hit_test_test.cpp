// Hit testing and the mouse on elements: targets of the mouse-move walk,
// resize edges and handles, user sizing, dragging and drops, sortable
// containers, table drags, the wheel, the element collection under a point
// and the run nearest to a point.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "canvas/meta_canvas.h"
#include "canvas/test_canvas.h"
#include "core/base/string.h"
#include "core/system/main_thread.h"
#include "css/element_style.h"
#include "layout/document/animation_thread.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/engine_roles.h"
#include "layout/flow/flow.h"
#include "layout/layout_test_page.h"
#include "layout/manual_clock.h"
#include "layout/paint/paint_recorder.h"
#include "layout/tables/table_element.h"
#include "test_util.h"

namespace ht {
namespace {

using httest::U8;
using EF = TElementFlag;

// Runs every test once per engine role, taken from GetParam. Config is declared before Doc, so the
// document, which holds a pointer to it, is destroyed first. A test loads a page, then either asks
// Target what a point finds or calls the mouse methods of an element directly.
struct HitTest : TRoleTest {
  THtEngineConfig Config{RoleBinding(GetParam())};
  std::unique_ptr<THtDocument> Doc;
  // Only its address is used, as a non-null Control for the document; the value is not read here.
  int HostStandIn = 0;
  void SetUp() override {
    UseTestCanvasClass();
    Config.Start();
  }
  // Lays the page out and paints it once (hit tests only see drawn elements).
  THtDocument& Load(StringView Html, int W = 400, int H = 300, bool Host = false) {
    // Replaces the document of the last call, so element pointers taken before a second Load
    // dangle. The tests that load in a loop look their elements up again each time.
    Doc = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
    // Set before parsing, so the document has its host from the start. Only the wheel test asks
    // for one.
    if (Host) Doc->Control = &HostStandIn;
    Doc->Parse(LayoutTestPage(Html));
    Doc->CalcSize(W, H);
    Paint(W, H);
    return *Doc;
  }
  // The recording is thrown away with the local recorder. What counts is the mark painting leaves
  // on the elements (efDrawn), without which HitTest answers false.
  void Paint(int W = 400, int H = 300) {
    THtPaintRecorder rec;
    THtCanvasScene sc;
    sc.Init(TRect{0, 0, W, H}, nullptr);
    rec.BeginScene(sc);
    Doc->RawPaint(rec, sc);
    rec.EndScene();
  }
  // Keeps the document, so element pointers stay valid, unlike Load. Styles come first because the
  // layout is computed from them, and painting comes last so that hit tests see the new state. A
  // page loaded at another size must pass that size here too.
  void Relayout(int W = 400, int H = 300) {
    Doc->RecalcStyles();
    Doc->CalcSize(W, H);
    Paint(W, H);
  }
  TElement* ById(StringView Id) { return ElementById(*Doc, Id); }
  // The id, else the tag, else "#doc" for an element with neither; a null element gives "(none)".
  // A body without an id is therefore "body" in the expected values.
  static std::string Name(const TElement* E) {
    if (!E) return "(none)";
    const String id = E->GetAttribute(u"id");
    return U8(id.empty() ? (E->Tag().empty() ? String(u"#doc") : E->Tag()) : id);
  }
  // HitTestPoint also sets the document's cursor and sizing element. Both are reset first, so what
  // a test reads from them after Target comes from this one call. State carries the mouse buttons
  // and modifier keys, none by default.
  std::string Target(float X, float Y, uint32_t State = 0) {
    Doc->Cursor = THtCursor::hcDefault;
    Doc->SizingElement = nullptr;
    return Name(Doc->HitTestPoint(X, Y, State));
  }
  // The border box of an element in document coordinates.
  TRectF Box(StringView Id) {
    TElement* e = ById(Id);
    TRectF r = e->BorderRect();
    // BorderRect is relative to the element's own origin, so the real left and top are added to
    // both sides and the width and height stay the same. The id must exist in the page, as the
    // pointer is not checked.
    return TRectF{r.Left + e->GetRealLeft(), r.Top + e->GetRealTop(), r.Right + e->GetRealLeft(),
                  r.Bottom + e->GetRealTop()};
  }
  // Drains the queue and gives each event as "name event", such as "d mousedown". Calling it and
  // dropping the result discards the events of the steps so far, so that the next call shows only
  // what followed.
  std::vector<std::string> TakeEvents() {
    std::vector<std::string> r;
    for (const THtElementEvent& e : Doc->ElementEvents)
      r.push_back(Name(e.Element) + " " + U8(e.Event));
    Doc->ElementEvents.clear();
    return r;
  }
  // The attribute as written, not the computed style: this is how tests see what sizing and
  // dropping store in the element.
  std::string Style(StringView Id) { return U8(ById(Id)->GetAttribute(u"style")); }
};
// googletest treats a derived fixture as a suite of its own, so HitIndex and SortableMove each
// repeat this line.
HT_ENGINE_ROLES(HitTest);

// Part must not come from a null pointer, since it is made into a std::string; callers with
// optional expectations test the pointer first.
bool Has(const std::string& S, const std::string& Part) {
  return S.find(Part) != std::string::npos;
}

// --- targets

struct TargetCase {
  // Also serves as the identity of the page: the SVG cases are recognised by comparing this
  // pointer, so cases must share the variable and not repeat the literal.
  const char16_t* Html;
  float X, Y;
  const char* Target;
};

TEST_P(HitTest, TargetsOfTheWalk) {
  // a covers 0 to 100 and b 50 to 150 on both axes, so 75,75 lies in both and 25,25 in a alone.
  const char16_t* overlap =
      u"<div id=a style=\"position:absolute;left:0;top:0;width:100px;height:100px\"></div>"
      u"<div id=b style=\"position:absolute;left:50px;top:50px;width:100px;height:100px\"></div>";
  const char16_t* zindex =
      u"<div id=a style=\"position:absolute;left:0;top:0;width:100px;height:100px;z-index:2\">"
      u"</div><div id=b style=\"position:absolute;left:50px;top:50px;width:100px;height:100px\">"
      u"</div>";
  // The point 100,80 is inside p (200 by 100) but outside c (50 by 50). As p takes no pointer
  // events, the body behind it answers.
  const char16_t* events =
      u"<div id=p style=\"pointer-events:none;width:200px;height:100px\">"
      u"<div id=c style=\"pointer-events:auto;width:50px;height:50px\"></div></div>";
  // w and in are 300 px wide but o clips at 100. The point 200,5 is within the boxes of both
  // children and must still miss them.
  const char16_t* clip =
      u"<div id=o style=\"overflow:hidden;width:100px;height:50px\">"
      u"<div id=w style=\"width:300px;height:30px\"><div id=in style=\"width:300px;height:10px\">"
      u"</div></div></div>";
  // The box spans 100 to 200 by 100 to 120 and turns about its centre, 150,110. Turned, it covers
  // 140 to 160 by 60 to 160, so 150,70 hits it and 105,110 no longer does. The tall f is there to
  // be hit in its place.
  const char16_t* rotated =
      u"<div id=r style=\"position:absolute;left:100px;top:100px;width:100px;height:20px;"
      u"transform:rotate(90deg)\"></div><div id=f style=\"height:300px\"></div>";
  // The circle reaches 20 px from 50,50, so 5,5 is inside the svg box but off the shape and names
  // the svg element.
  const char16_t* svg =
      u"<svg id=g width=100 height=100 style=\"display:block\"><circle id=c cx=50 cy=50 r=20 "
      u"fill=red /></svg>";
  // clang-format off
  const TargetCase cases[] = {
      {overlap, 75, 75, "b"},   // the later sibling wins where both are
      {overlap, 25, 25, "a"},
      {zindex, 75, 75, "a"},    // a higher layer wins over the later one
      {events, 10, 10, "c"},    // pointer-events: none lets the child be the target
      {events, 100, 80, "body"},
      {clip, 50, 5, "in"},
      {clip, 200, 5, "body"},   // outside the clipping box: not by its own shape
      {rotated, 150, 70, "r"},  // through the inverse matrix
      {rotated, 105, 110, "f"},  // inside the box before it turned
      {svg, 50, 50, "c"},       // the shape itself
      {svg, 5, 5, "g"},
  };
  // clang-format on
  for (const TargetCase& c : cases) {
    // SVG shapes are the main role's alone (known difference: SVG tags).
    if (c.Html == svg && RoleDiffers(GetParam(), TRoleDifference::rdSvgTags)) continue;
    // Each case gets a fresh document, so nothing one hit leaves behind can reach the next.
    Load(c.Html);
    EXPECT_EQ(Target(c.X, c.Y), c.Target) << U8(c.Html) << " at " << c.X << "," << c.Y;
  }
}

// A long flow's hit index visits only the lines that can take the point; the
// answers (target, cursor, sizing element) are those of the walk over every
// line, which runs while an element is dragged.
struct HitIndex : HitTest {
  // Target, cursor and sizing element are joined in one string, so a difference in any of the
  // three counts as a mismatch. Naming the body as the dragged element forces the full walk; it is
  // cleared again afterwards so that the next indexed answer is not a full walk as well.
  std::string Answer(float X, float Y, bool Indexed) {
    Doc->Cursor = THtCursor::hcDefault;
    Doc->SizingElement = nullptr;
    Doc->DragElement = Indexed ? nullptr : Doc->Body();
    const std::string target = Name(Doc->HitTestPoint(X, Y, 0));
    Doc->DragElement = nullptr;
    return target + " " + std::to_string(int(Doc->Cursor)) + " " + Name(Doc->SizingElement);
  }
  // Every point of a grid over the page: the count of points whose answers differ
  // (the first few reported).
  int Mismatches(int W) {
    // The grid starts left of and above the page and runs past its right and bottom edges, so
    // points outside the content are compared too. The vertical step is the finer one because the
    // rows are thin: at 3 px even a 10 px row is crossed by at least three grid lines.
    int bad = 0;
    for (int y = -3; y < Doc->DocumentHeight + 6; y += 3)
      for (int x = -4; x < W + 8; x += 7) {
        const std::string a = Answer(float(x), float(y), true);
        const std::string b = Answer(float(x), float(y), false);
        // The counter goes up for every difference, but only the first five are reported, so a
        // broken index does not flood the log.
        if (a != b && ++bad <= 5)
          ADD_FAILURE() << "at " << x << "," << y << ": " << a << " / " << b;
      }
    return bad;
  }
};
HT_ENGINE_ROLES(HitIndex);

// Rows of what may reach past its own line: a relative section with a float and
// an absolute box, content taller than its box, a negative margin over the line
// before with a z-index, a clipping box with a resizable child, absolute boxes
// with and without a top, a transform, a scroll box, an inline box over two
// lines, a right float running down over later rows.
String IndexPage() {
  // Each $ stands for the row number. There are ten kinds of row, so id r3 is the resizable child
  // in row 3, and the kind of h1 comes back as h11, h21 and h31. The tests below rely on these
  // ids, so a new kind of row would shift them.
  const char16_t* rows[] = {
      u"<div id=s$ style=\"position:relative;margin:4px;padding:2px\"><div id=f$ "
      u"style=\"float:left;width:40px;height:20px\"></div><p id=p$>Text <b id=b$>bold</b> and "
      u"<i id=i$>it</i></p><div id=a$ style=\"position:absolute;right:0;top:0;width:30px;"
      u"height:10px;cursor:pointer\"></div></div>",
      u"<div id=h$ style=\"height:10px\"><div id=t$ style=\"height:60px;width:50px\"></div></div>",
      u"<div id=n$ style=\"margin-top:-30px;height:20px;width:80px;position:relative;"
      u"z-index:2\"></div>",
      u"<div id=c$ style=\"overflow:hidden;height:20px\"><div id=r$ style=\"height:80px;"
      u"width:90px;resize:both;overflow:auto\"></div></div>",
      u"<div id=u$ style=\"position:absolute;left:300px;width:50px;height:50px\"></div>",
      u"<div id=x$ style=\"transform:translateY(40px);height:10px;width:100px\"></div>",
      u"<div id=o$ style=\"resize:both;overflow:auto;height:30px;width:120px\"><div id=q$ "
      u"style=\"height:100px\"></div></div>",
      u"<p id=l$><span id=w$ style=\"background:#eee\">a long inline run that wraps over "
      u"two lines in the column</span></p>",
      u"<div id=v$ style=\"position:absolute;top:5px;left:10px;width:20px;height:20px\"></div>",
      u"<div id=g$ style=\"float:right;width:60px;height:70px\"></div><div id=e$ "
      u"style=\"resize:vertical;overflow:hidden;height:12px\"></div>",
  };
  String page;
  for (int i = 0; i < 40; ++i) {
    String row = rows[i % 10];
    const String n = IntToStr(i);
    // The search goes on behind the number just put in, so every id in the row gets the same
    // number.
    for (size_t at = row.find(u'$'); at != String::npos; at = row.find(u'$', at + n.size()))
      row.replace(at, 1, n);
    page += row;
  }
  return page;
}

TEST_P(HitIndex, AnswersAsTheWholeWalk) {
  Load(IndexPage(), 300, 300);
  Doc->EnableResize = true;
  // A designer handle outside its clipping parent counts too.
  ById(u"r3")->Flags.include(EF::efDesignerSelected);
  std::vector<TFlow::TPaintRange> ranges;
  // Asserts that the body really offers an index. If it declined, both halves of each comparison
  // would take the full walk and the test would pass without comparing anything.
  ASSERT_TRUE(Doc->Body()->SelfFlow->HitRanges(100, ranges));
  EXPECT_EQ(Mismatches(300), 0);
}

TEST_P(HitIndex, FollowsRestylesAndLayouts) {
  Load(IndexPage(), 300, 300);
  Doc->EnableResize = true;
  // Replaces the whole style attribute, so declarations that should stay have to be repeated. It
  // recalculates styles but does not lay out; callers that want a layout call Relayout themselves.
  const auto restyle = [&](StringView Id, StringView Style) {
    ById(Id)->SetAttribute(u"style", Style);
    Doc->RecalcStyles();
  };
  // A transform and a new position without a layout, then a layout that moves
  // every row below a taller box.
  restyle(u"h11", u"height:10px;transform:translateY(-200px)");
  EXPECT_EQ(Mismatches(300), 0);
  // Takes t21 out of the flow and puts it 300 px above its origin, far from the row an index built
  // earlier would look for it in.
  restyle(u"t21", u"height:60px;width:50px;position:absolute;top:-300px");
  EXPECT_EQ(Mismatches(300), 0);
  // The box grows from 10 px to 300 px, so index entries for the rows after it that were kept from
  // the last layout would be far off.
  restyle(u"h1", u"height:300px");
  Relayout(300, 300);
  EXPECT_EQ(Mismatches(300), 0);
  // Layouts one after the other, with and without an index asked for between
  // them: each is followed.
  restyle(u"h1", u"height:10px");
  // No point is compared between this layout and the next. The last answers came from the 300 px
  // layout, and the next ones have to fit the 150 px one.
  Relayout(300, 300);
  restyle(u"h1", u"height:150px");
  Relayout(300, 300);
  EXPECT_EQ(Mismatches(300), 0);
  restyle(u"h1", u"height:40px");
  Relayout(300, 300);
  EXPECT_EQ(Mismatches(300), 0);
}

TEST_P(HitTest, InlineOverTwoLinesIsHitInEachLineBox) {
  // The text is sized so that the long word of the span no longer fits behind "aa" in 200 px. That
  // depends on the widths of the test canvas's font, hence the assertion on the line numbers
  // below.
  Load(u"<div id=d style=\"width:200px\">xxxxxx <span id=s>aa bbbbbbbbbbbb</span></div>");
  TElement* s = ById(u"s");
  ASSERT_EQ(s->EndLine() - s->StartLine(), 1) << "the span must wrap";
  // LineRect is relative to the span's origin, like BorderRect, so these offsets turn its corners
  // into document points.
  const float L = s->GetRealLeft(), T = s->GetRealTop();
  const TRectF l1 = s->LineRect(0), l2 = s->LineRect(1);
  EXPECT_EQ(Target(L + l1.Left + 2, T + l1.Top + 2), "s");
  EXPECT_EQ(Target(L + l2.Left + 2, T + l2.Top + 2), "s");
  // Right of where line 1's share ends (but inside line 2's width): the div.
  ASSERT_LT(l1.Right + 4, 200);
  // A hit test against one rectangle around both lines would answer s here; each line box has to
  // be tested on its own.
  EXPECT_EQ(Target(L + l1.Right + 3, T + l1.Top + 2), "d");
}

TEST_P(HitTest, UndrawnNeverResizedAlways) {
  Load(u"<div id=a style=\"width:100px;height:50px\"></div>");
  TElement* a = ById(u"a");
  EXPECT_TRUE(a->HitTest(10, 10, true, false));
  // Clears by hand what Load's painting has set. The same point that hit the element just before
  // must now miss it, both when asked directly and through the document.
  a->Flags.exclude(EF::efDrawn);
  EXPECT_FALSE(a->HitTest(10, 10, true, false));
  EXPECT_NE(Target(10, 10), "a");
  // An element being sized has to keep the mouse wherever it goes. The point 300,200 is far
  // outside the 100 by 50 box and the element still counts as undrawn, yet HitTest answers true.
  a->Flags.include(EF::efHSizeTracking);
  EXPECT_TRUE(a->HitTest(300, 200, true, false));
}

TEST_P(HitTest, HitTestExAreas) {
  Load(u"<div id=a style=\"margin:10px;padding:10px;width:100px;height:40px\"></div>");
  TElement* a = ById(u"a");
  // The offsets below are measured from the corner of OuterRect. Areas above or to the left of the
  // content give htBefore and those below or to the right htAfter; a point beyond the rectangle
  // gives htOutside.
  const float L = a->GetRealLeft() + a->OuterRect.Left, T = a->GetRealTop() + a->OuterRect.Top;
  EXPECT_EQ(a->HitTestEx(L + 50, T + 15), THitTestArea::htBefore);  // top padding
  EXPECT_EQ(a->HitTestEx(L + 50, T + 40), THitTestArea::htInside);
  EXPECT_EQ(a->HitTestEx(L + 50, T + 75), THitTestArea::htAfter);   // bottom padding
  EXPECT_EQ(a->HitTestEx(L + 12, T + 40), THitTestArea::htBefore);  // left padding
  EXPECT_EQ(a->HitTestEx(L + 135, T + 40), THitTestArea::htAfter);  // right padding
  EXPECT_EQ(a->HitTestEx(L + 50, T + 200), THitTestArea::htOutside);
}

// --- edges and handles

TEST_P(HitTest, ResizeEdgeSetsSplitCursorAndSizingElement) {
  Load(u"<div id=e style=\"resize:both;overflow:auto;width:100px;height:50px\"></div>");
  const TRectF b = Box(u"e");
  // The returned name is not needed: Target is called for the cursor and sizing element it leaves
  // in the document. 3 px inside the right edge is still on the resize edge, and 4 px inside is
  // not.
  Target(b.Right - 3, b.Top + 20);
  EXPECT_EQ(Doc->Cursor, THtCursor::hcHSplit);
  EXPECT_EQ(Doc->SizingElement, ById(u"e"));
  Target(b.Right - 4, b.Top + 20);
  EXPECT_EQ(Doc->Cursor, THtCursor::hcDefault);
  EXPECT_EQ(Doc->SizingElement, nullptr);
  // With the left button already held, the same point offers no sizing, so a drag that passes over
  // an edge is not taken for a resize.
  Target(b.Right - 3, b.Top + 20, ssLeft);
  EXPECT_EQ(Doc->SizingElement, nullptr);
  Target(b.Left + 20, b.Bottom - 2);
  EXPECT_EQ(Doc->Cursor, THtCursor::hcVSplit);
}

TEST_P(HitTest, SizeHandlesInBandOrder) {
  // Handles are numbered row by row: 1 to 3 along the top, 4 and 5 at the middle of the left and
  // right sides, 6 to 8 along the bottom, and 0 for none. The cases show the top-left handle
  // reaching from 4 px outside the corner (96) to 8 px inside (108); 95 misses. The point 130,100
  // is on the edge but between two handles.
  const TRectF r{100, 100, 200, 200};
  struct C {
    float X, Y;
    int32_t Handle;
  } cases[] = {{108, 108, 1}, {95, 95, 0},   {96, 96, 1},   {150, 100, 2}, {200, 100, 3},
               {100, 150, 4}, {200, 150, 5}, {100, 200, 6}, {150, 200, 7}, {204, 204, 8},
               {150, 150, 0}, {130, 100, 0}, {150, 96, 2},  {150, 95, 0}};
  for (const C& c : cases)
    EXPECT_EQ(TElement::SizeHandleAt(r, c.X, c.Y), c.Handle) << c.X << "," << c.Y;
  // In a rectangle small enough for the bands to meet, the corners come first:
  // top-left, bottom-left, top-right, bottom-right.
  const TRectF small{0, 0, 10, 10};
  // 5,5 is within 8 px of the top and the left edge, so the top-left corner takes it although
  // other bands reach there too. In the next line x = 9 is past the left band while y = 5 is still
  // in the top one, which gives handle 3.
  EXPECT_EQ(TElement::SizeHandleAt(small, 5, 5), 1);
  EXPECT_EQ(TElement::SizeHandleAt(small, 9, 5), 3);
  EXPECT_EQ(TElement::SizeHandleAt(small, 12, 12), 8);
  // Indexed by handle number, with 0 for no handle. Opposite handles share a cursor: 1 and 8, 2
  // and 7, 3 and 6, 4 and 5.
  const THtCursor cursors[] = {THtCursor::hcDefault,  THtCursor::hcSizeNWSE, THtCursor::hcSizeNS,
                               THtCursor::hcSizeNESW, THtCursor::hcSizeWE,   THtCursor::hcSizeWE,
                               THtCursor::hcSizeNESW, THtCursor::hcSizeNS,   THtCursor::hcSizeNWSE};
  for (int32_t h = 0; h <= 8; ++h) EXPECT_EQ(TElement::SizeHandleCursor(h), cursors[h]) << h;
  // A number past the last handle falls back to the default cursor.
  EXPECT_EQ(TElement::SizeHandleCursor(9), THtCursor::hcDefault);
}

TEST_P(HitTest, DesignerHandleUnderThePoint) {
  Load(u"<div id=e style=\"resize:both;margin:20px;width:100px;height:50px\"></div>");
  TElement* e = ById(u"e");
  e->Flags.include(EF::efDesignerSelected);
  const float L = e->GetRealLeft() + e->OuterRect.Left, T = e->GetRealTop() + e->OuterRect.Top;
  // 8 px inside the corner is still on the top-left handle, and 5 px outside is just past its
  // reach of 4 px, the same limits as in SizeHandlesInBandOrder.
  Target(L + 8, T + 8);
  EXPECT_EQ(Doc->Cursor, THtCursor::hcSizeNWSE);
  EXPECT_EQ(Doc->SizingElement, e);
  Target(L - 5, T - 5);
  EXPECT_EQ(Doc->SizingElement, nullptr);
}

// --- sizing

TEST_P(HitTest, PressNearTheRightEdgeBeginsSizing) {
  for (const float inside : {4.0f, 5.0f}) {
    Load(u"<div id=e style=\"resize:both;width:100px;height:50px\"></div>");
    TElement* e = ById(u"e");
    // Normally left behind by the hit test of a mouse move. The press is sent straight to the
    // element here, so it is set by hand.
    Doc->SizingElement = e;
    bool ignore = false;
    e->DoMouseDown(e->GetRealLeft() + e->OuterRect.Right - inside, e->GetRealTop() + 20, true,
                   ignore, ssLeft);
    // 4 px inside the right edge still begins sizing, 5 px no longer does. Only the width is
    // tracked, as the press is near the right edge and not the bottom.
    const bool begun = inside < 5;
    EXPECT_EQ(e->Flags.contains(EF::efHSizeTracking), begun) << inside;
    EXPECT_FALSE(e->Flags.contains(EF::efVSizeTracking));
    if (begun) {
      // Handle 5 is the middle of the right side in the numbering of SizeHandleAt.
      EXPECT_EQ(Doc->ActiveResizeHandle, 5);
    }
  }
}

TEST_P(HitTest, SizeMoveSetsTheUserSize) {
  Load(u"<div id=e style=\"resize:both;padding:0 5px;width:100px;height:50px\"></div>");
  TElement* e = ById(u"e");
  e->BeginSizing(true, false, 0, 0);
  const float left = e->GetRealLeft() + e->BorderRect().Left;
  // The user width is the content width: the pointer's distance from the left border edge less the
  // two 5 px paddings. That is 160 - 10 = 150.
  e->SizeMove(left + 10 + 150, 20);
  EXPECT_EQ(e->GetUserWidth(), 150);
  EXPECT_EQ(Doc->Cursor, THtCursor::hcSizeWE);
  // A jump to the other side (below 10, more than 20 under the user width).
  e->SetUserWidth(40);
  e->SizeMove(left + 10 + 5, 20);
  // The pointer asks for 5, which is below 10 and 35 under the current 40, so the move is ignored.
  // The next one asks for 30, which is not below 10, and is taken although it shrinks the box.
  EXPECT_EQ(e->GetUserWidth(), 40);
  e->SizeMove(left + 10 + 30, 20);
  EXPECT_EQ(e->GetUserWidth(), 30);
  e->SizeMove(left - 50, 20);
  EXPECT_EQ(e->GetUserWidth(), 30) << "a jump below 10 keeps the user width";
}

TEST_P(HitTest, LeftHandleKeepsTheSizeWhereThePressWas) {
  Load(
      u"<div id=e style=\"resize:both;padding:0 10px;border:2px solid;width:100px;"
      u"height:50px\"></div>");
  TElement* e = ById(u"e");
  e->Flags.include(EF::efDesignerSelected);
  Doc->SizingElement = e;
  // Handle 4 is the middle of the left side. The sizing element, the handle and the tracking flag
  // are set by hand in place of a press, so that SizeMove is tested alone.
  Doc->ActiveResizeHandle = 4;
  e->Flags.include(EF::efHSizeTracking);
  // The pointer on the left border edge: the width stays what it is.
  e->SizeMove(e->GetRealLeft() + e->BorderRect().Left, 20);
  EXPECT_EQ(e->GetUserWidth(), 100);
  e->SizeMove(e->GetRealLeft() + e->BorderRect().Left + 30, 20);
  // From the left, moving inwards makes the box smaller: 30 px in from the edge takes 30 off, so
  // 100 becomes 70.
  EXPECT_EQ(e->GetUserWidth(), 70);
}

TEST_P(HitTest, ImageKeepsItsRatioUnlessShiftWasHeld) {
  for (const bool shift : {false, true}) {
    Load(u"<img id=i style=\"resize:both;width:100px;height:50px\">");
    TElement* img = ById(u"i");
    Doc->SizingElement = img;
    bool ignore = false;
    // Shift is passed with the press. SizeMove takes no key state, so the choice made here has to
    // hold for the whole resize.
    img->DoMouseDown(img->GetRealLeft() + img->OuterRect.Right - 2, img->GetRealTop() + 20, true,
                     ignore, shift ? ssShift : 0u);
    ASSERT_TRUE(img->Flags.contains(EF::efHSizeTracking));
    img->SizeMove(img->GetRealLeft() + img->BorderRect().Left + 200, 20);
    EXPECT_EQ(img->GetUserWidth(), 200);
    // The image is 100 by 50, so a width of 200 brings a height of 100. With shift the height is
    // left alone and stays 0, meaning no user height was set.
    EXPECT_EQ(img->GetUserHeight(), shift ? 0 : 100) << shift;
  }
}

TEST_P(HitTest, ApplyUserSizeWritesTheBoxSizingWidth) {
  Load(u"<div id=e style=\"box-sizing:border-box;padding:0 10px;width:300px\">x</div>");
  TElement* e = ById(u"e");
  Doc->SizingElement = e;
  e->Flags.include(EF::efHSizeTracking);
  e->SetUserWidth(200);
  e->ApplyUserSize();
  // The user width of 200 is content only. A border-box width includes the paddings, so 200 + 10 +
  // 10 = 220 is written; writing 200 would shrink the content by 20 px on release.
  EXPECT_TRUE(Has(Style(u"e"), "width:220px")) << Style(u"e");
  EXPECT_FALSE(e->Flags.contains(EF::efHSizeTracking));
  Doc->SizingElement = nullptr;
  Relayout();
  // Checks the round trip: laid out again from the written style, the border box is exactly the
  // 220 px that were stored.
  EXPECT_FLOAT_EQ(e->BorderRect().Width(), 220);
}

TEST_P(HitTest, ApplyUserSizeOfABorderBoxCountsItsBorders) {
  // Sizing keeps the user's content width: with box-sizing border-box the
  // borders join the paddings in the written width.
  Load(
      u"<div id=e style=\"box-sizing:border-box;padding:0 10px;border:3px solid;"
      u"width:300px\">x</div>");
  TElement* e = ById(u"e");
  Doc->SizingElement = e;
  e->SetUserWidth(200);
  e->ApplyUserSize();
  // 200 content, 20 padding and 6 border make 226. No tracking flag is set in this test, and the
  // user width is written all the same.
  EXPECT_TRUE(Has(Style(u"e"), "width:226px")) << Style(u"e");
}

// --- dragging

TEST_P(HitTest, DragStartsBeyondTenPixels) {
  Load(u"<div id=d draggable=true style=\"width:50px;height:50px\"></div>");
  TElement* d = ById(u"d");
  // The press goes straight to the element and not through the document, so the event's page
  // position is set by hand to the same point.
  Doc->Event.PageX = 20;
  Doc->Event.PageY = 20;
  bool ignore = false;
  d->DoMouseDown(20, 20, true, ignore, ssLeft);
  ASSERT_EQ(Doc->DragElement, d);
  // Drops the events of the press, so that the list below holds nothing but what the moves cause.
  TakeEvents();
  // 10 px on both axes does not start the drag although the straight distance is about 14 px: each
  // axis is judged alone. The next move, 11 px along x only, does start it.
  d->DragMove(30, 30, ssLeft);
  EXPECT_FALSE(d->Flags.contains(EF::efDragMoved));
  EXPECT_TRUE(TakeEvents().empty());
  d->DragMove(31, 20, ssLeft);
  d->DragMove(40, 25, ssLeft);
  // Two moves past the threshold still give a single dragstart.
  EXPECT_EQ(TakeEvents(), std::vector<std::string>{"d dragstart"});
  // The drag offset is the last pointer position less the press: 40 - 20 and 25 - 20.
  EXPECT_EQ(Doc->DragX, 20);
  EXPECT_EQ(Doc->DragY, 5);
}

TEST_P(HitTest, ReleaseAfterAMovingDragDropsInsteadOfClicking) {
  Load(
      u"<div id=d draggable=true style=\"width:50px;height:50px\"></div>"
      u"<div id=t style=\"width:200px;height:100px\"><p id=p style=\"margin:0;height:40px\">"
      u"</p></div>");
  TElement* d = ById(u"d");
  int ended = 0;
  // Counts only calls that name d, so a callback for another element would leave the count at 0.
  Doc->OnElementDragEnd = [&](TElement* E, float, float) { ended += E == d; };
  Doc->Event.PageX = Doc->Event.PageY = 10;
  bool ignore = false;
  d->DoMouseDown(10, 10, true, ignore, ssLeft);
  d->DragMove(10, 80, ssLeft);
  TakeEvents();
  const TRectF p = Box(u"p");
  // The release is inside p, not over d, so drop has to start at p and go up through its ancestors
  // one by one.
  d->DoMouseDown(p.Left + 20, p.Top + 10, false, ignore, ssLeft);
  const std::vector<std::string> got = TakeEvents();
  const std::vector<std::string> want{"p drop", "t drop", "body drop", "html drop"};
  // Asserted before the first four events are copied out by iterator, which would run past the end
  // of a shorter list. At least one more must follow for the dragend; others may stand between.
  ASSERT_GE(got.size(), want.size() + 1);
  EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 4), want);
  EXPECT_EQ(got.back(), "d dragend");
  for (const std::string& e : got) EXPECT_FALSE(Has(e, "mouseup") || Has(e, "click")) << e;
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(d->Flags.contains(EF::efDrag));
  EXPECT_FALSE(d->CurrentPC().contains(TCSSPseudoClass::pcActive));
  EXPECT_EQ(Doc->DragX, 0);
}

TEST_P(HitTest, ReleaseWithoutMovingClicks) {
  Load(u"<div id=d draggable=true style=\"width:50px;height:50px\"></div>");
  TElement* d = ById(u"d");
  bool ignore = false;
  d->DoMouseDown(10, 10, true, ignore, ssLeft);
  // Being draggable does not hold back the ordinary events: mousedown comes at the press, and
  // mouseup before click at the release.
  EXPECT_EQ(TakeEvents(), std::vector<std::string>{"d mousedown"});
  d->DoMouseDown(10, 10, false, ignore, ssLeft);
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"d mouseup", "d click"}));
}

TEST_P(HitTest, DropWritesOffsetsByPosition) {
  struct C {
    const char16_t* Style;
    const char* Want;  // in the style attribute after the drop
    // Must not be in the style attribute after the drop. A null pointer here or in Want means that
    // there is nothing to check.
    const char* Absent;
  } cases[] = {
      {u"", nullptr, "left"},
      {u"position:relative;left:5px;top:1px;", "left:25px", nullptr},
      {u"transform:translate(3px, 4px);", "23px, 34px)", "left"},
  };
  for (const C& c : cases) {
    String html = u"<div id=d draggable=true style=\"width:50px;height:50px;";
    html += c.Style;
    html += u"\"></div>";
    Load(html);
    TElement* d = ById(u"d");
    Doc->Event.PageX = Doc->Event.PageY = 10;
    bool ignore = false;
    d->DoMouseDown(10, 10, true, ignore, ssLeft);
    // The drag moves by 20 and 30. A relative left of 5px becomes 25px, and translate(3px, 4px)
    // becomes 23px, 34px. A box with neither a position nor a transform gets no left at all.
    d->DragMove(30, 40, ssLeft);
    d->DoMouseDown(30, 40, false, ignore, ssLeft);
    const std::string st = Style(u"d");
    if (c.Want) {
      EXPECT_TRUE(Has(st, c.Want)) << U8(c.Style) << " -> " << st;
    }
    if (c.Absent) {
      EXPECT_FALSE(Has(st, c.Absent)) << U8(c.Style) << " -> " << st;
    }
  }
}

// --- sortable

TEST_P(HitTest, SortableDropBeforeOrAfterTheMiddle) {
  struct C {
    // The items stand side by side at 0, 50 and 100 and the press is 5 px into a. A move of 80
    // ends at 85, past b's middle at 75, so a goes after b; 70 ends exactly on the middle and
    // still counts as before it; 30 stays over a itself; 130 ends at 135, past c's middle at 125.
    float DX;
    const char* Order;
  } cases[] = {{80, "b a c"}, {70, "a b c"}, {30, "a b c"}, {130, "b c a"}};
  for (const C& c : cases) {
    Load(
        u"<div id=s class=sortable style=\"width:300px\">"
        u"<div id=a draggable=true style=\"display:inline-block;width:50px;height:20px\"></div>"
        u"<div id=b style=\"display:inline-block;width:50px;height:20px\"></div>"
        u"<div id=c style=\"display:inline-block;width:50px;height:20px\"></div></div>",
        400, 300);
    TElement* a = ById(u"a");
    const TRectF r = Box(u"a");
    Doc->Event.PageX = r.Left + 5;
    Doc->Event.PageY = r.Top + 5;
    bool ignore = false;
    a->DoMouseDown(r.Left + 5, r.Top + 5, true, ignore, ssLeft);
    a->DragMove(r.Left + 5 + c.DX, r.Top + 5, ssLeft);
    a->DoMouseDown(r.Left + 5 + c.DX, r.Top + 5, false, ignore, ssLeft);
    std::string order;
    TElement* s = ById(u"s");
    // Text nodes are children too and are skipped, so only the items make up the order.
    for (int32_t i = 0; i < s->Count(); ++i)
      if (!s->Element(i)->IsText()) order += (order.empty() ? "" : " ") + Name(s->Element(i));
    EXPECT_EQ(order, c.Order) << c.DX;
  }
}

TEST_P(HitTest, SortableDropOntoItsOwnDescendantDoesNothing) {
  Load(
      u"<div id=s class=sortable style=\"width:300px\">"
      u"<div id=a draggable=true style=\"width:200px;height:60px\">"
      u"<div id=inner class=sortable style=\"width:100px;height:40px\"></div></div>"
      u"<div id=b style=\"width:50px;height:20px\"></div></div>");
  TElement* a = ById(u"a");
  a->BeginDrag(5, 5);
  // These two flags make EndDrag see a drag that has really moved; otherwise the release would not
  // be tested as a drop.
  a->Flags.include(EF::efDragMoved);
  a->Flags.include(EF::efDrag);
  const TRectF in = Box(u"inner");
  a->EndDrag(in.Left + 10, in.Top + 10);
  // The point is over inner, a sortable container that lies within a. Moving a into it would make
  // a its own ancestor and cut both off from the tree, so everything has to stay in place.
  EXPECT_EQ(ById(u"s")->Element(0), a);
  EXPECT_EQ(ById(u"inner")->Parent(), a);
}

// The moved children of a sortable container glide from their old places to
// the new ones; the animation clock is driven by hand.
struct SortableMove : HitTest {
  httest::TManualClock Clock;
  // Not owned: SetUp hands the thread to Config and keeps this pointer to run its cycles by hand.
  TAnimationThread* Thread = nullptr;
  void SetUp() override {
    HitTest::SetUp();
    auto t = std::make_unique<TAnimationThread>(TAnimationThreadOptions{&Clock, false}, false);
    Thread = t.get();
    Config.SetAnimationThread(std::move(t));
    MainThread::Pump();
  }
  // The document goes first, while Config and its animation thread are still there.
  void TearDown() override {
    Doc.reset();
    MainThread::Pump();
  }
  // Moves the time on, runs one animation cycle and lets the main thread take up its results. The
  // layout comes last, so that At reads the positions of the new moment.
  void Pass(int32_t Ms) {
    Clock.Now += Ms;
    Thread->Cycle();
    MainThread::Pump();
    Relayout();
  }
  TPointF At(StringView Id) {
    const TRectF r = Box(Id);
    return TPointF{r.Left, r.Top};
  }
};
HT_ENGINE_ROLES(SortableMove);

TEST_P(SortableMove, MovedSiblingsStartAtTheirOldPlaces) {
  const char16_t* one =
      u"<div id=s class=sortable style=\"width:300px\"><div id=a draggable=true></div>"
      u"<div id=b></div><div id=c></div></div>";
  // With items 20 px high the lists start as a 0, b 20, x 40 and y 60. Dragging a by 60 drops it
  // at 65, in the upper half of y, and gives b 0, x 20, a 40 and y 60. So a takes the old place of
  // x, x that of b and b that of a, while y stays.
  const char16_t* two =
      u"<div id=s class=sortable style=\"width:300px\"><div id=a draggable=true></div>"
      u"<div id=b></div></div><div id=t class=sortable style=\"width:300px\"><div id=x></div>"
      u"<div id=y></div></div>";
  struct Move {
    const char16_t* Id;
    const char16_t* To;  // the item whose old place this one takes
  };
  struct C {
    const char* Name;
    const char16_t* Item;  // the items' box
    const char16_t* Html;
    float DX, DY;  // the drag of a
    const char* Order;
    std::vector<Move> Moves;
  } cases[] = {
      {"row",
       u"display:inline-block;width:50px;height:20px",
       one,
       80,
       0,
       "b a c",
       {{u"a", u"b"}, {u"b", u"a"}, {u"c", u"c"}}},
      {"column",
       u"width:50px;height:20px",
       one,
       0,
       35,
       "b a c",
       {{u"a", u"b"}, {u"b", u"a"}, {u"c", u"c"}}},
      // Into the other list, before y: both lists move.
      {"between lists",
       u"width:50px;height:20px",
       two,
       0,
       60,
       "b | x a y",
       {{u"a", u"x"}, {u"b", u"a"}, {u"x", u"b"}, {u"y", u"y"}}},
  };
  for (const C& c : cases) {
    SCOPED_TRACE(c.Name);
    String html =
        u"<style>.sortable>div{position:relative;transition:left 1s linear,top 1s linear;";
    // The items' size joins the rule that makes them relatively positioned with one-second linear
    // transitions on left and top. Without the transition there would be no movement to sample.
    html += c.Item;
    html += u"}</style>";
    html += c.Html;
    Load(html);
    std::map<String, TPointF> old;
    // Taken before the drag: these are the starting places of the siblings and, through To, the
    // end places of all items.
    for (const Move& m : c.Moves) old[m.Id] = At(m.Id);
    const TPointF a0 = old[u"a"];
    TElement* a = ById(u"a");
    Doc->Event.PageX = a0.X + 5;
    Doc->Event.PageY = a0.Y + 5;
    bool ignore = false;
    a->DoMouseDown(a0.X + 5, a0.Y + 5, true, ignore, ssLeft);
    a->DragMove(a0.X + 5 + c.DX, a0.Y + 5 + c.DY, ssLeft);
    a->DoMouseDown(a0.X + 5 + c.DX, a0.Y + 5 + c.DY, false, ignore, ssLeft);
    Doc->DragElement = nullptr;
    std::string order;
    for (const char16_t* list : {u"s", u"t"}) {
      TElement* l = nullptr;
      for (THtNode* n = Doc.get(); n; n = n->NextNode())
        if (auto* e = dynamic_cast<TElement*>(n); e && e->GetAttribute(u"id") == list) l = e;
      // Only the second page has a list t. The nodes are searched by hand so that a missing list
      // is simply passed over.
      if (!l) continue;
      // Marks the step to the next list. Every name after it gets a leading space, which gives "b
      // | x a y".
      if (!order.empty()) order += " |";
      for (int32_t i = 0; i < l->Count(); ++i)
        if (!l->Element(i)->IsText()) order += (order.empty() ? "" : " ") + Name(l->Element(i));
    }
    ASSERT_EQ(order, c.Order);
    Relayout();
    // Each starts where it stood (a where the drag left it) and ends at the
    // place it takes.
    struct Want {
      const char16_t* Id;
      TPointF From, To;
    };
    std::vector<Want> wants;
    for (const Move& m : c.Moves) {
      TPointF from = old[m.Id];
      // The dragged item starts from where the pointer left it, not from its old place. In the row
      // it glides from 80 to 50, while b goes from 50 to 0.
      if (m.Id == std::u16string_view(u"a")) from = TPointF{a0.X + c.DX, a0.Y + c.DY};
      wants.push_back(Want{m.Id, from, old[m.To]});
    }
    for (const Want& w : wants) {
      EXPECT_NEAR(At(w.Id).X, w.From.X, 0.5) << U8(w.Id);
      EXPECT_NEAR(At(w.Id).Y, w.From.Y, 0.5) << U8(w.Id);
    }
    // The style already holds the end state while the box is still shown at its old place; the
    // transition makes up the difference.
    EXPECT_TRUE(Has(Style(u"b"), "left:0;top:0")) << Style(u"b");
    // Half of the linear second, so every item has to be midway: in the row a is at 65 and b at
    // 25.
    Pass(500);
    for (const Want& w : wants) {
      EXPECT_NEAR(At(w.Id).X, (w.From.X + w.To.X) / 2, 1) << U8(w.Id);
      EXPECT_NEAR(At(w.Id).Y, (w.From.Y + w.To.Y) / 2, 1) << U8(w.Id);
    }
    // Brings the time to 1100 ms, past the end of the transition, so the items rest in their final
    // places and no animation may be left.
    Pass(600);
    for (const Want& w : wants) {
      EXPECT_NEAR(At(w.Id).X, w.To.X, 0.5) << U8(w.Id);
      EXPECT_NEAR(At(w.Id).Y, w.To.Y, 0.5) << U8(w.Id);
    }
    EXPECT_EQ(Doc->AnimationCount(), 0);
  }
}

// --- tables

TEST_P(HitTest, GroupChipDroppedOnAHeaderUngroupsAndIsFreedLater) {
  Load(
      u"<div class=table-group-box id=box><div id=chip class=group-tag field=name "
      u"draggable=true style=\"width:40px;height:20px\">name</div></div>"
      u"<table id=t><tr><th id=h0 field=name>Name<th id=h1>Qty<tr><td>a<td>1<tr><td>b<td>2"
      u"</table>");
  auto* t = dynamic_cast<TTableElement*>(ById(u"t"));
  ASSERT_TRUE(t);
  // Groups the table by the column the chip names, so that dropping the chip has something to
  // undo. The layout after it puts the headers where Box can find them.
  t->Group(0);
  Relayout();
  TElement* chip = ById(u"chip");
  const TRectF h1 = Box(u"h1");
  Doc->Event.PageX = Doc->Event.PageY = 5;
  bool ignore = false;
  chip->DoMouseDown(5, 5, true, ignore, ssLeft);
  chip->DragMove(h1.Left + 5, h1.Top + 5, ssLeft);
  chip->DoMouseDown(h1.Left + 5, h1.Top + 5, false, ignore, ssLeft);
  // Out of the tree at once, still alive until the document frees it.
  EXPECT_EQ(ById(u"box")->Count(), 0);
  // The chip is removed from within its own DoMouseDown, so deleting it at once would pull the
  // object away from under the running call. The document keeps it in this list instead.
  ASSERT_EQ(Doc->ReleasedElements.size(), 1u);
  EXPECT_EQ(Doc->ReleasedElements[0].get(), chip);
  EXPECT_EQ(chip->GetAttribute(u"field"), u"name");
  // From here on chip is a dangling pointer and must not be used; the attribute was read before
  // this for that reason.
  Doc->FreeReleasedElements();
  bool grouped = false;
  for (TTableRow* r : t->Body) grouped = grouped || r->HasClass(u"group");
  EXPECT_FALSE(grouped);
  EXPECT_EQ(Doc->DragElement, nullptr);
}

TEST_P(HitTest, HeaderDraggedOntoAnotherMovesTheColumn) {
  Load(u"<table id=t><tr><th id=h0 draggable=true>A<th id=h1>B<tr><td>1<td>2</table>");
  TElement* h0 = ById(u"h0");
  const TRectF a = Box(u"h0"), b = Box(u"h1");
  Doc->Event.PageX = a.Left + 3;
  Doc->Event.PageY = a.Top + 3;
  bool ignore = false;
  h0->DoMouseDown(a.Left + 3, a.Top + 3, true, ignore, ssLeft);
  h0->DragMove(b.Left + 5, b.Top + 5, ssLeft);
  h0->DoMouseDown(b.Left + 5, b.Top + 5, false, ignore, ssLeft);
  Relayout();
  auto* t = dynamic_cast<TTableElement*>(ById(u"t"));
  // Header and data cells have moved together. The text has quoted cells separated by tabs, with a
  // line break between rows and none after the last.
  EXPECT_EQ(U8(t->AsCSV()), "\"B\"\t\"A\"\r\n\"2\"\t\"1\"");
}

TEST_P(HitTest, HeaderDroppedOnTheGroupBoxGroupsByItsColumn) {
  Load(
      u"<div class=table-group-box id=box style=\"height:30px\"></div><table id=t><thead>"
      u"<tr><th id=h0 draggable=true field=name>Name</th><th id=h1>Qty</th></tr></thead>"
      u"<tbody><tr><td>b<td>2<tr><td>a<td>1<tr><td>b<td>3</tbody></table>");
  TElement* h0 = ById(u"h0");
  const TRectF a = Box(u"h0"), box = Box(u"box");
  Doc->Event.PageX = a.Left + 3;
  Doc->Event.PageY = a.Top + 3;
  bool ignore = false;
  h0->DoMouseDown(a.Left + 3, a.Top + 3, true, ignore, ssLeft);
  h0->DragMove(box.Left + 20, box.Top + 10, ssLeft);
  h0->DoMouseDown(box.Left + 20, box.Top + 10, false, ignore, ssLeft);
  // A chip for the column stands in the box.
  TElement* b = ById(u"box");
  ASSERT_EQ(b->Count(), 1);
  TElement* chip = b->Element(0);
  EXPECT_EQ(chip->GetAttribute(u"class"), u"group-tag");
  EXPECT_EQ(chip->GetAttribute(u"field"), u"name");
  EXPECT_EQ(U8(chip->InnerHTML()), "Name");
  // The rows are grouped by the names, in order; the header hides the column.
  auto* t = dynamic_cast<TTableElement*>(ById(u"t"));
  ASSERT_TRUE(t);
  std::vector<std::string> groups;
  for (TTableRow* r : t->Body)
    if (r->GetAttribute(u"class") == u"group") groups.push_back(U8(r->Cells(0)->RawInnerText()));
  // The rows come in as b, a, b, so this shows both the sorting and that the two b rows share one
  // group.
  EXPECT_EQ(groups, (std::vector<std::string>{"a", "b"}));
  Relayout();
  // The grouped column is gone from the header, each group row is a line with its name alone, and
  // within b the rows keep their order, 2 before 3.
  EXPECT_EQ(U8(t->AsCSV()), "\"Qty\"\r\n\"a\"\r\n\"1\"\r\n\"b\"\r\n\"2\"\r\n\"3\"");
}

TEST_P(HitTest, CellRightEdgeDragWritesColumnWidths) {
  Load(
      u"<table id=t style=\"border-spacing:0\"><tr><td id=c style=\"resize:horizontal;"
      u"width:60px\">a<td>b</table>");
  TElement* c = ById(u"c");
  const TRectF r = Box(u"c");
  // 1 px inside the cell's right edge, where a horizontally resizable cell offers the split
  // cursor.
  Target(r.Right - 1, r.Top + 3);
  ASSERT_EQ(Doc->SizingElement, c);
  EXPECT_EQ(Doc->Cursor, THtCursor::hcHSplit);
  bool ignore = false;
  c->DoMouseDown(r.Right - 1, r.Top + 3, true, ignore, ssLeft);
  ASSERT_TRUE(c->Flags.contains(EF::efHSizeTracking));
  // InnerDeltaX is added so that the content comes to 100. The column then gets 102, the content
  // and what the cell adds around it.
  c->SizeMove(r.Left + 100 + c->InnerDeltaX(), r.Top + 3);
  const std::string html = U8(ById(u"t")->InnerHTML());
  // The column takes the cell's border width: 100 and its paddings.
  EXPECT_TRUE(Has(html, "<col width=\"102\"")) << html;
}

// --- wheel, collection, nearest run

TEST_P(HitTest, WheelScrollsNestedBoxes) {
  Load(
      u"<div id=o style=\"overflow:auto;width:200px;height:100px\">"
      u"<div style=\"height:50px\"></div>"
      u"<div id=i style=\"overflow:auto;width:150px;height:40px\"><div style=\"height:400px\">"
      u"</div></div><div style=\"height:500px\"></div></div>",
      400, 300, true);
  TElement* o = ById(u"o");
  TElement* i = ById(u"i");
  ASSERT_TRUE(o->Overflow && i->Overflow);
  const TRectF ib = Box(u"i");
  // One turn of 120 scrolls by 12, and both boxes move: the outer one does not wait for the inner
  // one to reach its end.
  Doc->MouseWheel(0, -120, TPointF{ib.Left + 10, ib.Top + 10});
  EXPECT_EQ(o->ScrollTop(), 12);
  EXPECT_EQ(i->ScrollTop(), 12);
  // The same point still works after the first turn. The inner box began at 50 and now spans 38 to
  // 78 on the page, and the pointer is at 60.
  Doc->MouseWheel(0, 120, TPointF{ib.Left + 10, ib.Top + 10});
  EXPECT_EQ(o->ScrollTop(), 0);
}

TEST_P(HitTest, CollectElementsAtPutsDescendantsFirst) {
  Load(
      u"<div id=a style=\"width:100px;height:100px\"><div id=b style=\"width:50px;height:50px\">"
      u"</div></div>");
  std::vector<TElement*> list;
  Doc->CollectElementsAt(10, 10, 0, false, list, THtDrawInfo{});
  std::vector<std::string> names;
  for (TElement* e : list) names.push_back(Name(e));
  // Guards the three accesses by index. Further ancestors may follow the body, so the exact length
  // is left open.
  ASSERT_GE(names.size(), 3u);
  EXPECT_EQ(names[0], "b");
  EXPECT_EQ(names[1], "a");
  EXPECT_EQ(names[2], "body");
}

TEST_P(HitTest, NearestRunBelowTheLastLineAndInANestedFlow) {
  Load(u"<div id=d style=\"width:300px\"><span id=s>abc</span> def<div id=n>ghi</div></div>");
  TElement* d = ById(u"d");
  // The point is far below all content, so the nearest run has to be found by distance and the
  // search has to go down into the flow of n.
  THtLineBlock* below = d->GetNearestLineBlockAt(d->GetRealLeft() + 250, 1000);
  ASSERT_TRUE(below);
  EXPECT_EQ(below->E, ById(u"n")->Element(0)) << "the last run, in the nested flow";
  THtLineBlock* first = d->GetNearestLineBlockAt(d->GetRealLeft() + 2, d->GetRealTop() + 2);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->E, ById(u"s")->Element(0));
}

}  // namespace
}  // namespace ht

namespace ht {
namespace {

// htcli doc-mouse: a drag that moves gives dragstart and dragend, no click;
// doc-hit names the target and the split cursor over a resize edge.
TEST(HitCli, DocMouseAndDocHit) {
  const std::string page = httest::TempFile(
      "hit_cli.html",
      "<html><body style=\"margin:0\"><div id=d draggable=true style=\"width:50px;height:50px\">"
      "</div><div id=r style=\"resize:both;overflow:auto;width:100px;height:40px\"></div>"
      "</body></html>");
  // The drag goes 30 px down, past the 10 px threshold, and is released at 10,40, still over d. A
  // press and release on the same element would click if the drag had not moved.
  const std::string script =
      httest::TempFile("hit_cli.txt", "move 10 10\ndown 10 10\nmove 10 40 left\nup 10 40\n");
  int status = 0;
  const std::string out =
      httest::RunCommand(httest::Htcli("doc-mouse '" + page + "' 400 '" + script + "'"), &status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_TRUE(Has(out, "event dragstart div#d\n")) << out;
  EXPECT_TRUE(Has(out, "event dragend div#d\n")) << out;
  EXPECT_FALSE(Has(out, "event click div#d")) << out;
  // r stands below d, from 50 to 90 and 100 px wide, so 98,70 is inside it and 2 px from its right
  // edge, where the resize edge is.
  const std::string hit =
      httest::RunCommand(httest::Htcli("doc-hit '" + page + "' 400 98 70"), &status);
  ASSERT_EQ(status, 0) << hit;
  EXPECT_EQ(hit, "target div#r\narea htInside\ncursor hcHSplit\nsizing div#r\n");
}

// The hit commands lay out and paint pages with background colours in both
// roles, as the program does.
TEST(HitCli, DocHitAndDocHitsOnAPageWithBackgrounds) {
  const std::string page =
      httest::TempFile("hit_cli_bg.html",
                       "<html><body style=\"margin:0;background:#eee\"><p id=a style=\"margin:0;"
                       "background:yellow;height:20px\">Hello</p><div id=b style=\"height:30px;"
                       "background-color:#cfc\"></div></body></html>");
  // a covers 0 to 20 and b 20 to 50 down the page, so the two points fall one in each.
  const std::string points = httest::TempFile("hit_cli_bg.txt", "10 10\n10 35\n");
  // The empty string leaves the command in its default role, the other selects the wx one.
  for (const char* role : {"", " --engine wx"}) {
    SCOPED_TRACE(role);
    int status = 0;
    const std::string hit = httest::RunCommand(
        httest::Htcli(std::string("doc-hit") + role + " '" + page + "' 400 10 35") + " 2>&1",
        &status);
    ASSERT_EQ(status, 0) << hit;
    EXPECT_TRUE(Has(hit, "target div#b\n")) << hit;
    const std::string hits = httest::RunCommand(
        httest::Htcli(std::string("doc-hits") + role + " '" + page + "' 400 '" + points + "'") +
            " 2>&1",
        &status);
    ASSERT_EQ(status, 0) << hits;
    // The error output is captured along with the answers, so a stray message fails this exact
    // comparison too.
    EXPECT_EQ(hits, "10 10 a\n10 35 b\n");
  }
}

}  // namespace
}  // namespace ht
