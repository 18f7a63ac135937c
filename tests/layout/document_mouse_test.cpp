// The document's mouse input: presses, releases and moves in view-port pixels
// become element events in their order (dispatched through a recording script
// adapter), hover notifications, the host's cursor, dragging with its enter
// and leave events, sizing and crop mode, touch selection, selection by mouse,
// the wheel, and the lookups by view-port point.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas/test_canvas.h"
#include "core/nodes/node_list.h"
#include "css/element_style.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/document/text_element.h"
#include "layout/engine_roles.h"
#include "layout/flow/flow.h"
#include "layout/layout_test_page.h"
#include "layout/paint/paint_recorder.h"
#include "layout/replaced/image_element.h"
#include "test_util.h"

namespace ht {
namespace {

using httest::U8;
using Strings = std::vector<std::string>;

// Every event an element with an id may get; each is a listener, so the
// adapter sees every dispatched event of those elements.
const char* const kEvents[] = {"mousedown", "mouseup",  "click",     "dblclick",  "mousemove",
                               "mouseover", "mouseout", "dragstart", "dragenter", "dragleave",
                               "drop",      "dragend",  "resize",    "resizeend"};

struct MouseTest : TRoleTest, THtScriptAdapter {
  THtEngineConfig Config{RoleBinding(GetParam())};
  std::unique_ptr<THtDocument> Doc;
  int HostStandIn = 0;
  int Repaints = 0;
  Strings Log;
  // Attribute code: "stop" stops propagation, "remove" frees the element.
  void Run(TElement* E, StringView Event, StringView Code) override {
    Log.push_back(Name(E) + " " + U8(Event) + " code " + U8(Code));
    if (Code == u"stop") Doc->Event.StopPropagation();
    if (Code == u"remove") E->Parent()->DeleteChild(E);
  }
  void RunFunction(TElement* E, THtScriptObject Handler) override {
    Log.push_back(Name(E) + " " + static_cast<const char*>(Handler));
  }
  void AddScript(StringView, StringView) override {}

  void SetUp() override {
    UseTestCanvasClass();
    Config.Start();
  }
  THtDocument& Load(StringView Html, int W = 400, int H = 300) {
    Doc = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
    Doc->Control = &HostStandIn;
    Doc->Parse(LayoutTestPage(Html));
    Doc->SetScriptAdapter(this);
    Doc->CalcSize(W, H);
    Doc->OnRepaint = [this, W, H](THtDocument*) {
      ++Repaints;
      Paint(W, H);
    };
    Paint(W, H);
    for (THtNode* n = Doc.get(); n; n = n->NextNode())
      if (auto* e = dynamic_cast<TElement*>(n); e && !e->GetAttribute(u"id").empty())
        for (const char* ev : kEvents) e->AddEventListener(Utf8ToString(ev), ev);
    Doc->OnClick = [this](TElement* E) { Log.push_back("OnClick " + Name(E)); };
    Doc->OnElementEnter = [this](TElement* E) { Host.push_back("enter " + Name(E)); };
    Doc->OnElementExit = [this](TElement* E) { Host.push_back("exit " + Name(E)); };
    return *Doc;
  }
  // A paint as the host's would be: the layout made current first.
  void Paint(int W, int H) {
    if (Doc->NeedRecalc) Doc->Recalc();
    THtPaintRecorder rec;
    THtCanvasScene sc;
    sc.Init(TRect{0, 0, W, H}, nullptr);
    rec.BeginScene(sc);
    Doc->RawPaint(rec, sc);
    rec.EndScene();
  }
  TElement* ById(StringView Id) { return ElementById(*Doc, Id); }
  static std::string Name(const TElement* E) {
    if (!E) return "-";
    const String id = E->GetAttribute(u"id");
    return U8(id.empty() ? (E->Tag().empty() ? String(u"#doc") : E->Tag()) : id);
  }
  // The box in document pixels (an inline element's on its first line), and
  // a point inside it.
  TRectF Box(StringView Id) {
    TElement* e = ById(Id);
    const TRectF r = e->LineRect(0);
    return TRectF{r.Left + e->GetRealLeft(), r.Top + e->GetRealTop(), r.Right + e->GetRealLeft(),
                  r.Bottom + e->GetRealTop()};
  }
  TPoint Center(StringView Id) {
    const TRectF b = Box(Id);
    return TPoint{int32_t((b.Left + b.Right) / 2), int32_t((b.Top + b.Bottom) / 2)};
  }
  void Move(TPoint P, uint32_t State = 0) { Doc->OnMouseMove(P.X, P.Y, State); }
  void Press(TPoint P, uint32_t Shift = ssLeft) { Doc->OnMouseDown(P.X, P.Y, true, Shift); }
  void Release(TPoint P, uint32_t Shift = ssLeft) { Doc->OnMouseDown(P.X, P.Y, false, Shift); }
  Strings Take() {
    Strings r;
    r.swap(Log);
    return r;
  }
  THtCursor HostCursor() { return static_cast<THtHeadlessBinding&>(Config.Binding()).LastCursor; }
  Strings Host;
};
HT_ENGINE_ROLES(MouseTest);

// --- presses, releases and clicks

TEST_P(MouseTest, PressAndReleaseInPlaceGiveDownThenUpAndClick) {
  struct C {
    uint32_t Shift;
    Strings Release;
  };
  const C cases[] = {
      {ssLeft,
       {"p mouseup", "p click", "OnClick p", "d mouseup", "d click", "OnClick d", "OnClick body",
        "OnClick html"}},
      {ssLeft | ssDouble,
       {"p mouseup", "p click", "OnClick p", "p dblclick", "OnClick p", "d mouseup", "d click",
        "OnClick d", "d dblclick", "OnClick d", "OnClick body", "OnClick body", "OnClick html",
        "OnClick html"}},
  };
  for (const C& c : cases) {
    Load(u"<div id=d><div id=p>text</div></div>");
    const TPoint at = Center(u"p");
    Press(at, c.Shift);
    EXPECT_EQ(Take(), (Strings{"p mousemove", "p mouseover", "d mousemove", "d mouseover",
                               "p mousedown", "d mousedown"}));
    EXPECT_EQ(Doc->MouseDownElement, ById(u"p"));
    Release(at, c.Shift);
    EXPECT_EQ(Take(), c.Release) << c.Shift;
    EXPECT_EQ(Doc->MouseDownElement, nullptr);
    EXPECT_TRUE(Doc->ElementEvents.empty());
    EXPECT_FALSE(ById(u"p")->CurrentPC().contains(TCSSPseudoClass::pcActive));
  }
}

TEST_P(MouseTest, AClickOnALinkEndsTheBatch) {
  Load(u"<div id=d><a id=a href=\"u\">link</a></div>");
  const TPoint at = Center(u"a");
  Press(at);
  Take();
  Release(at);
  EXPECT_EQ(Take(), (Strings{"a mouseup", "a click", "OnClick a"}));
  EXPECT_TRUE(Doc->ElementEvents.empty());
}

TEST_P(MouseTest, StopPropagationSkipsTheRestOfTheBatch) {
  Load(u"<div id=d><div id=p onmouseup=\"stop\">text</div></div>");
  const TPoint at = Center(u"p");
  Press(at);
  Take();
  Release(at);
  // The stopped event still reaches its listener; nothing after it runs.
  EXPECT_EQ(Take(), (Strings{"p mouseup code stop", "p mouseup"}));
  EXPECT_TRUE(Doc->ElementEvents.empty());
  // The next step clears the stop.
  Press(at);
  EXPECT_FALSE(Take().empty());
}

// An element freed by its own click handler gets nothing more (no dblclick, no
// listener, no OnClick); its ancestors still get theirs, and later steps do
// not touch it (the sanitizer build runs this too).
TEST_P(MouseTest, AnElementFreedByItsOwnClickHandlerGetsNothingMore) {
  Load(u"<div id=d><div id=p onclick=\"remove\">text</div></div><div id=q>below</div>");
  const TPoint at = Center(u"p");
  Press(at, ssLeft | ssDouble);
  Take();
  Release(at, ssLeft | ssDouble);
  EXPECT_EQ(Take(), (Strings{"p mouseup", "p click code remove", "d mouseup", "d click",
                             "OnClick d", "d dblclick", "OnClick d", "OnClick body", "OnClick body",
                             "OnClick html", "OnClick html"}));
  EXPECT_EQ(Doc->HoverElement, ById(u"d"));
  for (const THtElementEvent& e : Doc->ElementEvents) EXPECT_NE(Name(e.Element), "p");
  // The page goes on working where the element was.
  Move(at);
  Press(at);
  Release(at);
  Move(Center(u"q"));
  EXPECT_EQ(Doc->HoverElement, ById(u"q"));
}

// --- moves and hover

TEST_P(MouseTest, AMoveLeavesInnermostFirstThenMovesAndEntersTheChain) {
  Load(u"<div id=a><span id=s>xx</span></div><div id=b><span id=t>yy</span></div>");
  Move(Center(u"s"));
  EXPECT_EQ(Take(), (Strings{"s mousemove", "s mouseover", "a mousemove", "a mouseover"}));
  Move(Center(u"t"));
  EXPECT_EQ(Take(), (Strings{"s mouseout", "a mouseout", "t mousemove", "t mouseover",
                             "b mousemove", "b mouseover"}));
  EXPECT_EQ(Host, (Strings{"enter s", "enter a", "enter body", "enter html", "exit s", "exit a",
                           "enter t", "enter b"}));
  // Staying on the element: moves only.
  Move(Center(u"t"));
  EXPECT_EQ(Take(), (Strings{"t mousemove", "b mousemove"}));
  EXPECT_EQ(Doc->HoverElement, ById(u"t"));
}

TEST_P(MouseTest, BetweenTwoLinksTheFirstExitsFirstAndTheParagraphGetsNeither) {
  Load(u"<p id=p><a id=a1 href=\"u\">one</a> <a id=a2 href=\"v\">two</a></p>");
  Move(Center(u"a1"));
  Take();
  Host.clear();
  Move(Center(u"a2"));
  EXPECT_EQ(Host, (Strings{"exit a1", "enter a2"}));
  EXPECT_EQ(Take(), (Strings{"a1 mouseout", "a2 mousemove", "a2 mouseover", "p mousemove"}));
}

TEST_P(MouseTest, TheInnermostElementWithACursorSetsTheHostsCursor) {
  Load(
      u"<div id=d style=\"cursor:pointer;height:60px\"><span id=s style=\"cursor:help\">x</span>"
      u"</div><div id=n style=\"height:40px\">plain</div>");
  struct C {
    const char16_t* Id;
    THtCursor Cursor;
  };
  const C cases[] = {{u"s", THtCursor::hcHelp},
                     {u"d", THtCursor::hcPointer},
                     {u"n", THtCursor::hcDefault},
                     {u"s", THtCursor::hcHelp}};
  for (const C& c : cases) {
    TPoint at = Center(c.Id);
    if (c.Id == std::u16string_view(u"d")) at.Y = int32_t(Box(u"d").Bottom) - 5;
    Move(at);
    EXPECT_EQ(Doc->Cursor, c.Cursor) << U8(c.Id);
    EXPECT_EQ(HostCursor(), c.Cursor) << U8(c.Id);
  }
  // Negative view-port points show the default cursor.
  Move(TPoint{-1, 10});
  EXPECT_EQ(HostCursor(), THtCursor::hcDefault);
}

// The cursor given to the host: only when it differs from the host's.
TEST_P(MouseTest, CursorTable) {
  Load(
      u"<div id=p style=\"cursor:pointer;height:40px\">p</div>"
      u"<div id=r style=\"resize:horizontal;overflow:hidden;width:100px;height:40px\"></div>"
      u"<div id=g style=\"resize:both;margin:20px;width:100px;height:50px\"></div>");
  auto& binding = static_cast<THtHeadlessBinding&>(Config.Binding());
  TElement* g = ById(u"g");
  g->Flags.include(TElementFlag::efDesignerSelected);
  const int32_t gl = int32_t(g->GetRealLeft() + g->OuterRect.Left);
  const int32_t gt = int32_t(g->GetRealTop() + g->OuterRect.Top);
  const TRectF r = Box(u"r");
  const int32_t edge = int32_t(r.Right), mid = int32_t((r.Top + r.Bottom) / 2);
  const TPoint p = Center(u"p");
  struct Row {
    const char* Name;
    TPoint At;
    THtCursor Cursor;
    int32_t Pushes;
  };
  const Row rows[] = {
      {"cursor:pointer", p, THtCursor::hcPointer, 1},
      {"the same element again", TPoint{p.X + 1, p.Y}, THtCursor::hcPointer, 0},
      {"3 px from a resize edge", TPoint{edge - 3, mid}, THtCursor::hcHSplit, 1},
      {"4 px from it", TPoint{edge - 4, mid}, THtCursor::hcDefault, 1},
      {"designer handle 1", TPoint{gl + 8, gt + 8}, THtCursor::hcSizeNWSE, 1},
      {"negative coordinates", TPoint{-1, 5}, THtCursor::hcDefault, 1},
      {"negative again", TPoint{-3, -3}, THtCursor::hcDefault, 0},
  };
  for (const Row& row : rows) {
    const int32_t calls = binding.CursorCalls;
    Move(row.At);
    EXPECT_EQ(Doc->Cursor, row.Cursor) << row.Name;
    EXPECT_EQ(binding.LastCursor, row.Cursor) << row.Name;
    EXPECT_EQ(binding.CursorCalls - calls, row.Pushes) << row.Name;
  }
  // Another host's cursor is not the one the last host was given: it gets the
  // cursor at the next move, then nothing more.
  Move(p);
  int other = 0;
  Doc->Control = &other;
  const int32_t calls = binding.CursorCalls;
  Move(TPoint{p.X + 1, p.Y});
  Move(p);
  EXPECT_EQ(binding.CursorCalls - calls, 1);
  EXPECT_EQ(binding.LastCursor, THtCursor::hcPointer);
}

// --- dragging

TEST_P(MouseTest, ADragOverAnElementThenOutGivesEnterOnItsChainThenLeave) {
  Load(
      u"<div id=g draggable=true style=\"width:40px;height:20px\">g</div>"
      u"<div id=w><div id=t style=\"width:200px;height:60px\">t</div>"
      u"<div id=u style=\"width:200px;height:60px\">u</div></div>");
  const TPoint g = Center(u"g");
  Press(g);
  Take();
  Move(Center(u"t"), ssLeft);
  EXPECT_EQ(Take(), (Strings{"g dragstart", "t dragenter", "w dragenter", "w dragenter"}));
  Move(Center(u"t"), ssLeft);
  EXPECT_TRUE(Take().empty()) << "no change under the pointer";
  Move(Center(u"u"), ssLeft);
  EXPECT_EQ(Take(), (Strings{"u dragenter", "w dragenter", "t dragleave", "w dragleave"}));
  EXPECT_EQ(Doc->DragOverElements.front(), ById(u"u"));
  Release(Center(u"u"));
  const Strings released = Take();
  EXPECT_EQ(released.back(), "w dragleave");
  EXPECT_NE(std::find(released.begin(), released.end(), "g dragend"), released.end());
  EXPECT_EQ(std::find(released.begin(), released.end(), "g click"), released.end());
  EXPECT_TRUE(Doc->DragOverElements.empty());
  EXPECT_EQ(Doc->DragElement, nullptr);
}

TEST_P(MouseTest, DraggingStartsPastTenPixels) {
  struct C {
    int Dx;
    int Starts;
  };
  for (const C& c : {C{10, 0}, C{11, 1}}) {
    Load(u"<div id=g draggable=true style=\"width:40px;height:20px\">g</div>");
    const TPoint g = Center(u"g");
    Press(g);
    Take();
    for (int x = 1; x <= c.Dx; ++x) Move(TPoint{g.X + x, g.Y}, ssLeft);
    const Strings log = Take();
    EXPECT_EQ(std::count(log.begin(), log.end(), "g dragstart"), c.Starts) << c.Dx;
    EXPECT_EQ(ById(u"g")->Flags.contains(TElementFlag::efDragMoved), c.Starts == 1) << c.Dx;
  }
}

TEST_P(MouseTest, AMoveWithoutTheButtonAbandonsADrag) {
  Load(u"<div id=g draggable=true style=\"width:40px;height:20px\">g</div>");
  const TPoint g = Center(u"g");
  Press(g);
  Move(TPoint{g.X + 30, g.Y}, ssLeft);
  ASSERT_TRUE(ById(u"g")->Flags.contains(TElementFlag::efDragMoved));
  Move(g);
  EXPECT_EQ(Doc->DragElement, nullptr);
  EXPECT_FALSE(ById(u"g")->Flags.contains(TElementFlag::efDragMoved));
  EXPECT_EQ(Doc->HoverElement, ById(u"g")) << "hit again";
}

// --- sizing

TEST_P(MouseTest, AShiftResizeOfAPictureCropsUntilTheRelease) {
  struct C {
    uint32_t Shift;
    bool Crop;
  };
  for (const C& c : {C{ssLeft, false}, C{ssLeft | ssShift, true}}) {
    Load(u"<img id=i style=\"resize:both;display:block;width:60px;height:40px\">");
    bool resizeEnd = false;
    Doc->OnElementResizeEnd = [&](TElement* E) { resizeEnd = E == ById(u"i"); };
    const TRectF b = Box(u"i");
    const TPoint edge{int32_t(b.Right) - 2, int32_t((b.Top + b.Bottom) / 2)};
    Move(edge);
    ASSERT_EQ(Doc->SizingElement, ById(u"i"));
    EXPECT_EQ(HostCursor(), THtCursor::hcHSplit);
    Press(edge, c.Shift);
    EXPECT_EQ(Doc->CropMode, c.Crop);
    Move(TPoint{edge.X - 20, edge.Y}, ssLeft);
    EXPECT_EQ(Doc->CropMode, c.Crop);
    EXPECT_EQ(Take().back(), "i resize");
    Release(TPoint{edge.X - 20, edge.Y}, c.Shift);
    EXPECT_FALSE(Doc->CropMode);
    EXPECT_TRUE(resizeEnd);
    EXPECT_EQ(Take().front(), "i resizeend");
    EXPECT_EQ(Doc->SizingElement, nullptr);
    EXPECT_EQ(Doc->SizingUserWidth, 0);
  }
}

TEST_P(MouseTest, AResizeByTheEdgeWritesTheNewWidth) {
  Load(u"<div id=r style=\"resize:both;overflow:auto;width:100px;height:40px\"></div>");
  const TRectF b = Box(u"r");
  const TPoint edge{int32_t(b.Right) - 2, int32_t(b.Top) + 20};
  Move(edge);
  Press(edge);
  Move(TPoint{edge.X + 30, edge.Y}, ssLeft);
  EXPECT_GT(Box(u"r").Width(), b.Width() + 20) << "laid out at once while sizing";
  Release(TPoint{edge.X + 30, edge.Y});
  EXPECT_NE(U8(ById(u"r")->GetAttribute(u"style")).find("width:128px"), std::string::npos)
      << U8(ById(u"r")->GetAttribute(u"style"));
}

// --- selection

TEST_P(MouseTest, ATouchSelectionSurvivesAReleaseAfterScrolling) {
  struct C {
    float Scroll;
    bool Kept;
  };
  for (const C& c : {C{10, true}, C{5, false}}) {
    Load(u"<div id=a>aaa bbb</div><div id=b style=\"height:100px\">ccc</div>");
    Doc->TouchEnabled = true;
    auto* t = static_cast<TTextElement*>(ById(u"a")->Element(0));
    Doc->Selection.SetStartElement(t);
    Doc->Selection.StartPos = 1;
    Doc->Selection.SetEndElement(t);
    Doc->Selection.EndPos = 4;
    const TPoint at = Center(u"b");
    Press(at, ssLeft | ssTouch);
    ASSERT_FALSE(Doc->Selection.Empty());
    Doc->FDocOffsetY -= c.Scroll;
    Release(at, ssLeft | ssTouch);
    EXPECT_EQ(!Doc->Selection.Empty(), c.Kept) << c.Scroll;
  }
}

TEST_P(MouseTest, PressInOneBlockMoveIntoTheNextReleaseSelectsWhatLiesBetween) {
  // 20 px text of the test canvas: letters 10 px wide, spaces 5 px; the first
  // b and the first d start at 35.
  Load(u"<div id=a>aaa bbb</div><div id=b>ccc ddd</div>");
  const int32_t ya = Center(u"a").Y, yb = Center(u"b").Y;
  Press(TPoint{36, ya});  // before the first b
  Move(TPoint{50, ya}, ssLeft);
  Move(TPoint{36, yb}, ssLeft);  // before the first d
  Release(TPoint{36, yb});
  EXPECT_EQ(U8(Doc->GetSelectedText()), "bbb\r\nccc ");
  // A plain press elsewhere clears it.
  Press(TPoint{5, ya});
  EXPECT_TRUE(Doc->Selection.Empty());
}

TEST_P(MouseTest, AMissLowDownEndsTheSelectionAtTheLastNode) {
  Load(u"<div id=a>aaa bbb</div><div id=b>ccc ddd</div>", 400, 300);
  const int32_t ya = Center(u"a").Y;
  Press(TPoint{36, ya});
  // Right of the page, high up: no end is found, the one before stays.
  Move(TPoint{46, ya}, ssLeft);
  Move(TPoint{600, ya}, ssLeft);
  EXPECT_EQ(U8(Doc->GetSelectedText()), "b");
  // Below the content: the last node, with all of its text.
  Move(TPoint{600, 290}, ssLeft);
  Release(TPoint{600, 290});
  EXPECT_EQ(U8(Doc->GetSelectedText()), "bbb\r\nccc ddd");
  EXPECT_NE(Doc->Selection.EndElement()->Tag(), u"body");
}

// --- the wheel and lookups

TEST_P(MouseTest, TheWheelScrollsTheBoxUnderThePointer) {
  Load(
      u"<div id=o style=\"overflow:auto;width:100px;height:50px\"><div style=\"height:300px\">"
      u"x</div></div>");
  ASSERT_TRUE(ById(u"o")->Overflow);
  Doc->OnMouseWheel(0, -120, Center(u"o"));
  EXPECT_EQ(ById(u"o")->ScrollTop(), 12);
  Doc->OnMouseWheel(0, -120, TPoint{300, 200});
  EXPECT_EQ(ById(u"o")->ScrollTop(), 12);
}

TEST_P(MouseTest, WheelStepsAreTheDeltaOverTenTruncated) {
  Load(
      u"<div id=o style=\"overflow:auto;width:100px;height:50px\"><div style=\"height:300px\">"
      u"x</div></div>");
  TElement* o = ById(u"o");
  struct Step {
    int32_t Delta, Top;
  };
  const Step steps[] = {{-120, 12}, {120, 0}, {5, 0}, {-5, 0}, {-19, 1}, {-15, 2}, {19, 1},
                        {-100000, 250}, {INT32_MIN, 250}, {INT32_MAX, 0}};
  for (const Step& st : steps) {
    Doc->OnMouseWheel(0, st.Delta, Center(u"o"));
    EXPECT_EQ(o->ScrollTop(), st.Top) << st.Delta;
  }
  // At the far end of a saturated range the largest delta does not wrap.
  Load(
      u"<div id=o style=\"overflow:auto;width:100px;height:50px\">"
      u"<div style=\"height:3000000000px\">x</div></div>");
  o = ById(u"o");
  o->SetScrollTop(INT32_MAX);
  const int32_t end = o->ScrollTop();
  ASSERT_GT(end, 2000000000);
  Doc->OnMouseWheel(0, INT32_MIN, Center(u"o"));
  EXPECT_EQ(o->ScrollTop(), end);
}

TEST_P(MouseTest, ViewPortAndDocumentPoints) {
  Load(u"<div id=a>x</div>");
  Doc->Surface().SetScaleFactor(2);
  Doc->FDocOffsetX = -10;
  Doc->FDocOffsetY = -100;
  const TPointF d = Doc->ViewporttoDocument(TPointF{40, 60});
  EXPECT_EQ(d, (TPointF{30, 130}));
  EXPECT_EQ(Doc->DocumenttoViewport(d), (TPointF{40, 60}));
}

TEST_P(MouseTest, ElementsFromPointTopmostLayerFirstAndEmptyOutside) {
  Load(
      u"<div id=a style=\"width:100px;height:100px\"><div id=b style=\"width:50px;height:50px\">"
      u"</div></div><div id=z style=\"position:absolute;left:20px;top:20px;width:20px;"
      u"height:20px;z-index:2\"></div>");
  const auto names = [this](float X, float Y) {
    Strings r;
    const std::shared_ptr<IHtNodeList> list = Doc->ElementsFromPoint(X, Y);
    for (THtNode* n : *list) r.push_back(Name(static_cast<TElement*>(n)));
    return r;
  };
  EXPECT_EQ(names(30, 30), (Strings{"z", "b", "a", "body", "html"}));
  EXPECT_EQ(names(10, 10), (Strings{"b", "a", "body", "html"}));
  // The page has no DOCTYPE: in quirks mode the body and the root fill the view
  // (400 x 300), and below it there is nothing.
  EXPECT_EQ(names(300, 250), (Strings{"body", "html"}));
  EXPECT_TRUE(names(300, 350).empty());
  EXPECT_EQ(Doc->GetElementAt(30, 30, u"", u""), ById(u"z"));
  EXPECT_EQ(Doc->GetElementAt(300, 350, u"", u""), nullptr);
  // A clipping box clips its content at its border box, not in its margins;
  // pointer-events: none is not listed (its children are).
  Load(
      u"<div id=o style=\"overflow:hidden;margin:10px;width:50px;height:30px\">"
      u"<div id=w style=\"width:200px;height:10px\"></div></div>"
      u"<div id=n style=\"pointer-events:none;height:40px\"><div id=c style=\"width:20px;"
      u"height:20px\"></div></div>");
  EXPECT_EQ(names(30, 15), (Strings{"w", "o", "body", "html"}));
  EXPECT_EQ(names(65, 15), (Strings{"body", "html"}));
  const TRectF c = Box(u"c");
  EXPECT_EQ(names(c.Left + 5, c.Top + 5), (Strings{"c", "body", "html"}));
  EXPECT_EQ(names(c.Left + 50, c.Top + 5), (Strings{"body", "html"}));
}

}  // namespace
}  // namespace ht

namespace ht {
namespace {

bool Has(const std::string& S, const std::string& Part) {
  return S.find(Part) != std::string::npos;
}

// htcli doc-events: the events of each step in order, the hover element and
// the cursor after it, the selected text at the end, and bad lines named.
TEST(MouseCli, DocEventsPrintsEventsHoverCursorAndSelection) {
  const std::string page =
      httest::TempFile("doc_events.html",
                       "<html><body style=\"margin:0;font-size:20px;font-family:Arial\">"
                       "<div id=d style=\"cursor:pointer\" onclick=\"form.Clicked\">aaa bbb</div>"
                       "<div id=e>ccc</div></body></html>");
  const std::string steps =
      httest::TempFile("doc_events.txt",
                       "move 5 5\ndown 36 10\nmove 46 10 left\nup 46 10\nwheel -120 5 5\n"
                       "bogus 1 2\nwheel 5\n");
  int status = 0;
  const std::string out =
      httest::RunCommand(httest::Htcli("doc-events '" + page + "' '" + steps + "'"), &status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_TRUE(Has(out,
                  "> move 5 5\nevent div#d mousemove\nevent div#d mouseover\n"
                  "event body mousemove\nevent body mouseover\n"))
      << out;
  EXPECT_TRUE(Has(out, "hover div#d\ncursor hcPointer\n> down 36 10\n")) << out;
  EXPECT_TRUE(Has(out, "event div#d mousedown\nevent body mousedown\n")) << out;
  EXPECT_TRUE(Has(out,
                  "> up 46 10\nevent div#d mouseup\ncode div#d click form.Clicked\n"
                  "event div#d click\nonclick div#d\nevent body mouseup\n"))
      << out;
  EXPECT_TRUE(Has(out, "error: unknown step \"bogus\"\n")) << out;
  EXPECT_TRUE(Has(out, "> wheel 5\nerror: expected wheel D X Y\n")) << out;
  EXPECT_TRUE(out.size() > 14 && out.substr(out.size() - 12) == "selection b\n") << out;
}

// htcli doc-events --engine wx: the bars' calls and the cursors given to the
// host, each once, in their step; the main role's output has neither.
TEST(MouseCli, DocEventsInTheWxRolePrintsBarCallsAndCursorPushes) {
  const std::string page = httest::TempFile(
      "doc_events_wx.html",
      "<html><body style=\"margin:0\"><div id=s style=\"cursor:pointer;overflow:auto;"
      "width:100px;height:100px\"><div style=\"height:300px\"></div></div></body></html>");
  const std::string steps =
      httest::TempFile("doc_events_wx.txt", "move 5 5\nmove 6 5\nwheel -120 5 5\nmove 500 500\n");
  int status = 0;
  const std::string wx = httest::RunCommand(
      httest::Htcli("doc-events --engine wx '" + page + "' '" + steps + "'"), &status);
  ASSERT_EQ(status, 0) << wx;
  // Made and placed before the steps: a page of 100 over 300, at the box's
  // right edge, 17 pixels thick.
  EXPECT_TRUE(Has(wx, "bar div#s v page 100 100 300\n")) << wx;
  EXPECT_TRUE(Has(wx, "bar div#s v visible 1\nbar div#s v bounds 83 0 100 100\n")) << wx;
  EXPECT_LT(wx.find("bar div#s v page"), wx.find("> move 5 5"));
  EXPECT_TRUE(Has(wx, "> move 5 5\n")) << wx;
  EXPECT_TRUE(Has(wx, "push hcPointer\nhover div\ncursor hcPointer\n> move 6 5\n")) << wx;
  // The same cursor again is not pushed; the wheel moves the bar.
  EXPECT_TRUE(Has(wx, "> move 6 5\nevent div mousemove\nevent div#s mousemove\n")) << wx;
  EXPECT_TRUE(Has(wx, "bar div#s v position 12\nhover div\n")) << wx;
  EXPECT_TRUE(Has(wx, "push hcDefault\nhover body\ncursor hcDefault\n")) << wx;
  size_t pushes = 0;
  for (size_t at = wx.find("push "); at != std::string::npos; at = wx.find("push ", at + 1))
    ++pushes;
  EXPECT_EQ(pushes, 2u) << wx;
  const std::string main =
      httest::RunCommand(httest::Htcli("doc-events '" + page + "' '" + steps + "'"), &status);
  ASSERT_EQ(status, 0) << main;
  EXPECT_EQ(main.find("bar "), std::string::npos) << main;
  EXPECT_EQ(main.find("push "), std::string::npos) << main;
}

}  // namespace
}  // namespace ht
