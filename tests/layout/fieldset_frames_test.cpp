// The fieldset, label, frame, frameset and comment elements: the fieldset's
// border gap under its legend (read from the recorded clip path), labels
// passing clicks and hover to their control, the frame size lists of a
// frameset, and comments that take no space.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "canvas/meta_canvas.h"
#include "canvas/meta_list.h"
#include "canvas/path.h"
#include "canvas/test_canvas.h"
#include "css/element_style.h"
#include "layout/comment_element.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/document/layout_util.h"
#include "layout/engine_roles.h"
#include "layout/flow/flow.h"
#include "layout/forms/fieldset_element.h"
#include "layout/forms/label_element.h"
#include "layout/paint/paint_recorder.h"
#include "layout/paint/paint_util.h"
#include "layout/replaced/frame_elements.h"
#include "test_util.h"

namespace ht {

// A control for the label tests: it notes every press and release it gets.
class TRecordingControl : public TElement {
  HT_NODE_CLASS(TRecordingControl);

 public:
  struct TCall {
    float X, Y;
    bool Down;
  };
  std::vector<TCall> Calls;
  void DoMouseDown(float X, float Y, bool Down, bool& Ignore, uint32_t Shift) override {
    Calls.push_back({X, Y, Down});
    TElement::DoMouseDown(X, Y, Down, Ignore, Shift);
  }
};

HT_NODE_CLASS_IMPL(TRecordingControl, TElement)

namespace {

using httest::U8;

struct FieldsetFramesTest : TRoleTest {
  THtEngineConfig Config{RoleBinding(GetParam())};
  std::unique_ptr<THtDocument> Doc;
  std::unique_ptr<THtPaintRecorder> Rec;

  void SetUp() override {
    UseTestCanvasClass();
    Config.Start();
  }
  THtDocument& Load(StringView Html) {
    String page = u"<html><body style=\"margin:0;font-size:20px\">";
    page += Html;
    page += u"</body></html>";
    Doc = std::make_unique<THtDocument>(&MetaCanvasClass(), false, &Config);
    Doc->Parse(page);
    Doc->CalcSize(400, 300);
    return *Doc;
  }
  // What a paint does first: styles, then the layout.
  void Relayout() {
    if (Doc->Changed) Doc->CalcStyle();
    if (Doc->NeedRecalc) Doc->CalcSize(400, 300);
  }
  // Paints the loaded document into a fresh recorder; its records.
  const THtMetaList& Paint() {
    Relayout();
    Rec = std::make_unique<THtPaintRecorder>();
    THtCanvasScene sc;
    sc.Init(TRect{0, 0, 400, 300}, nullptr);
    Rec->BeginScene(sc);
    Doc->RawPaint(*Rec, sc);
    Rec->EndScene();
    return *Rec->Meta();
  }
  TElement* ById(StringView Id) {
    for (THtNode* n = Doc.get(); n; n = n->NextNode())
      if (auto* e = dynamic_cast<TElement*>(n); e && e->GetAttribute(u"id") == Id) return e;
    ADD_FAILURE() << "no element " << U8(Id);
    return nullptr;
  }
  // The recorded clip paths, each as its points.
  static std::vector<std::vector<TPointF>> ClipPaths(const THtMetaList& L) {
    std::vector<std::vector<TPointF>> all;
    for (int32_t i = 0; i < L.Count(); ++i)
      if (auto* c = dynamic_cast<THtMetaClipRec*>(L.GetRec(i)); c && c->Path) {
        std::vector<TPointF> pts;
        const THtCustomPath* p = c->Path->CustomPath();
        for (int32_t k = 0; p && k < p->Count(); ++k) {
          const THtPathRec* r = p->GetRec(k);
          if (r->Kind == THtPathRecKind::prMoveTo || r->Kind == THtPathRecKind::prLineTo)
            pts.push_back(r->Point);
        }
        all.push_back(pts);
      }
    return all;
  }
  static int CountRecords(const THtMetaList& L, const std::string& Part) {
    int n = 0;
    for (int32_t i = 0; i < L.Count(); ++i)
      if (L.GetRec(i)->Describe().find(Part) != std::string::npos) ++n;
    return n;
  }
  // A press and release delivered as the document does: to the element
  // pressed and each of its ancestors.
  void Click(TElement* E) {
    for (bool down : {true, false}) {
      bool ignore = false;
      Doc->Event.Target = E;
      TElementWatch w(*Doc, E);
      for (TElement* e = E; e && e != Doc.get(); e = e->Parent())
        e->DoMouseDown(1, 1, down, ignore, 0);
    }
    Doc->Event.Target = nullptr;
  }
};
HT_ENGINE_ROLES(FieldsetFramesTest);

// ---------------------------------------------------------------------------
// Registration

TEST_P(FieldsetFramesTest, TagsMakeTheirClasses) {
  Load(u"");
  const struct {
    const char16_t* Tag;
    const THtNodeClassInfo* Class;
  } cases[] = {
      {u"frameset", &TFrameSetElement::StaticClass()},
      {u"frame", &TFrameElement::StaticClass()},
      {u"label", &THtLabelElement::StaticClass()},
      {u"!", &THtCommentElement::StaticClass()},
      {u"fieldset", &TFieldSetElement::StaticClass()},
      {u"FieldSet", &TFieldSetElement::StaticClass()},
  };
  for (const auto& c : cases) {
    std::unique_ptr<TElement> e = Doc->CreateElement(c.Tag);
    ASSERT_NE(e, nullptr) << U8(c.Tag);
    EXPECT_EQ(&e->ClassType(), c.Class) << U8(c.Tag);
  }
  // The parser makes its comments of the comment class.
  Load(u"<p id=p>a<!-- note -->b</p>");
  ASSERT_EQ(ById(u"p")->Count(), 3);
  EXPECT_NE(dynamic_cast<THtCommentElement*>(ById(u"p")->Element(1)), nullptr);
}

// ---------------------------------------------------------------------------
// Fieldset

TEST_P(FieldsetFramesTest, BorderGapIsAsWideAsTheLegend) {
  const struct {
    const char16_t* Html;
    bool Gap;
    float X1;     // the gap's left edge from the border box's left, -1: not fixed
    float Extra;  // the gap's width less the legend's outer width
  } cases[] = {
      {u"<fieldset id=f>text</fieldset>", false, 0, 0},
      {u"<fieldset id=f><legend id=l>Title</legend>text</fieldset>", true, 20, 0},
      {u"<fieldset id=f><legend id=l style='left:10%'>Title</legend>text</fieldset>", true, -1, 0},
      {u"<fieldset id=f><legend id=l align=right>Title</legend>text</fieldset>", true, -1, 6},
      // Only the first legend counts.
      {u"<fieldset id=f><legend id=l>A</legend><legend>Much longer</legend>x</fieldset>", true, 20,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Html));
    Load(c.Html);
    auto* f = dynamic_cast<TFieldSetElement*>(ById(u"f"));
    ASSERT_NE(f, nullptr);
    const THtMetaList& l = Paint();
    const auto clips = ClipPaths(l);
    if (!c.Gap) {
      EXPECT_EQ(f->Legend(), nullptr);
      EXPECT_TRUE(clips.empty()) << l.Dump();
      EXPECT_GE(CountRecords(l, "#ffaaaaaa"), 1) << l.Dump();
      continue;
    }
    TElement* legend = ById(u"l");
    ASSERT_EQ(f->Legend(), legend);
    ASSERT_EQ(clips.size(), 1u) << l.Dump();
    const std::vector<TPointF>& p = clips[0];
    ASSERT_EQ(p.size(), 8u);
    const TRectF b = DocumentBorderBox(f);
    const float left = b.Left, top = b.Top;
    // Around the border box, 100 pixels out, with the notch of the gap.
    EXPECT_FLOAT_EQ(p[0].X, left - 100);
    EXPECT_FLOAT_EQ(p[0].Y, top - 100);
    EXPECT_FLOAT_EQ(p[2].Y, top + legend->CalcHeight());
    EXPECT_FLOAT_EQ(p[3].Y, top + legend->CalcHeight());
    EXPECT_FLOAT_EQ(p[5].X, b.Right + 100);
    EXPECT_FLOAT_EQ(p[6].Y, b.Bottom + 100);
    EXPECT_FLOAT_EQ(p[1].X, p[2].X);
    EXPECT_FLOAT_EQ(p[3].X, p[4].X);
    const float gap = p[3].X - p[2].X;
    EXPECT_GT(legend->CalcWidth(), 0);
    EXPECT_FLOAT_EQ(gap, legend->CalcWidth() + c.Extra);
    if (c.X1 >= 0) {
      EXPECT_FLOAT_EQ(p[1].X - left, c.X1);
    }
    // The border is drawn inside the clip, and the legend once.
    EXPECT_GE(CountRecords(l, "#ffaaaaaa"), 1) << l.Dump();
  }
  // A percentage left is one of the fieldset's inner width.
  Load(u"<fieldset id=f><legend id=l style='left:10%'>Title</legend>text</fieldset>");
  const auto clips = ClipPaths(Paint());
  ASSERT_EQ(clips.size(), 1u);
  auto* f = static_cast<TFieldSetElement*>(ById(u"f"));
  EXPECT_FLOAT_EQ(clips[0][1].X - DocumentBorderBox(f).Left, float(RoundPx(f->InnerWidth * 0.1f)));
}

TEST_P(FieldsetFramesTest, LegendIsDrawnOnceAndFirst) {
  // In the legend's layer: the legend before the other children.
  Load(
      u"<fieldset id=f><p style='position:relative'>Body</p><legend id=l>Title</legend>"
      u"</fieldset>");
  const THtMetaList& l = Paint();
  int title = -1, body = -1, titles = 0;
  for (int32_t i = 0; i < l.Count(); ++i)
    if (auto* t = dynamic_cast<THtMetaTextRec*>(l.GetRec(i))) {
      if (t->Text() == u"Title") {
        if (title < 0) title = i;
        ++titles;
      }
      if (t->Text() == u"Body" && body < 0) body = i;
    }
  ASSERT_GE(title, 0) << l.Dump();
  ASSERT_GE(body, 0) << l.Dump();
  EXPECT_EQ(titles, 1) << l.Dump();
  EXPECT_LT(title, body) << l.Dump();
}

TEST_P(FieldsetFramesTest, RemovedLegendIsNotUsed) {
  Load(u"<fieldset id=f><legend id=l>First</legend><legend id=m>Second</legend>x</fieldset>");
  auto* f = static_cast<TFieldSetElement*>(ById(u"f"));
  ASSERT_EQ(f->Legend(), ById(u"l"));
  // Taken out and freed: forgotten at once, the next box pass finds the other one.
  f->Extract(ById(u"l")).reset();
  EXPECT_EQ(f->Legend(), nullptr);
  Paint();
  TElement* m = ById(u"m");
  EXPECT_EQ(f->Legend(), m);
  const auto clips = ClipPaths(*Rec->Meta());
  ASSERT_EQ(clips.size(), 1u);
  EXPECT_FLOAT_EQ(clips[0][3].X - clips[0][2].X, m->CalcWidth());
  // Moved out of the fieldset (still in the document): not used either, and
  // without another legend the border is whole again.
  Doc->Body()->AppendChild(m);
  EXPECT_EQ(f->Legend(), nullptr);
  EXPECT_TRUE(ClipPaths(Paint()).empty()) << Rec->Meta()->Dump();
  EXPECT_EQ(f->Legend(), nullptr);
}

// ---------------------------------------------------------------------------
// Label

struct FieldsetLabelTest : FieldsetFramesTest {
  void SetUp() override {
    FieldsetFramesTest::SetUp();
    // The controls of these pages note their presses.
    Config.RegisterElementClass(u"input", &TRecordingControl::StaticClass());
    Config.RegisterElementClass(u"x-control", &TRecordingControl::StaticClass());
  }
  TRecordingControl* Control(StringView Id) { return dynamic_cast<TRecordingControl*>(ById(Id)); }
};
HT_ENGINE_ROLES(FieldsetLabelTest);

TEST_P(FieldsetLabelTest, ClickPressesAndReleasesTheLabelledControl) {
  const struct {
    const char16_t* Html;
    const char16_t* Clicked;  // the element the click lands on
    size_t Calls;             // presses and releases the control gets
  } cases[] = {
      // The control inside the label, clicked on the label's own box.
      {u"<label id=lb>Text <input id=c></label>", u"lb", 2},
      {u"<label id=lb><span id=s>Text</span><b><input id=c></b></label>", u"s", 2},
      // A click on the control itself: its own press and release, none passed on.
      {u"<label id=lb>Text <input id=c></label>", u"c", 2},
      // "for" names the control elsewhere (it wins over a descendant input).
      {u"<label id=lb for=c>Text <input id=d></label><p><x-control id=c>C</x-control></p>", u"lb",
       2},
      // "for" names no element: the label's own handling only.
      {u"<label id=lb for=none>Text <input id=c></label>", u"lb", 0},
      // An empty "for" names no element either (not the first one without id).
      {u"<label id=lb for=''>Text <input id=c></label>", u"lb", 0},
      // A label pointing at itself or at another label passes nothing on.
      {u"<label id=lb for=lb>Text</label><x-control id=c>C</x-control>", u"lb", 0},
      {u"<label id=lb for=lb2>A</label><label id=lb2 for=lb>B</label><x-control id=c>C</x-control>",
       u"lb", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Html));
    Load(c.Html);
    TRecordingControl* control = Control(u"c");
    ASSERT_NE(control, nullptr);
    TElement* label = ById(u"lb");
    Click(ById(c.Clicked));
    ASSERT_EQ(control->Calls.size(), c.Calls);
    if (c.Calls == 2) {
      EXPECT_TRUE(control->Calls[0].Down);
      EXPECT_FALSE(control->Calls[1].Down);
    }
    // The press and release of the label itself happened: it is no longer active.
    EXPECT_FALSE(label->CurrentPC().contains(TCSSPseudoClass::pcActive));
    EXPECT_FALSE(control->CurrentPC().contains(TCSSPseudoClass::pcActive));
  }
}

TEST_P(FieldsetLabelTest, PassedPressLandsOnTheControlsTopLeft) {
  Load(
      u"<p>line</p><label id=lb>Label text <input id=c style='display:inline-block;width:30px;"
      u"height:10px'></label>");
  TRecordingControl* control = Control(u"c");
  ASSERT_NE(control, nullptr);
  bool ignore = false;
  ById(u"lb")->DoMouseDown(5, 5, true, ignore, 0);
  ASSERT_EQ(control->Calls.size(), 1u);
  const TRectF r = control->Rects(0);
  EXPECT_FLOAT_EQ(control->Calls[0].X, float(RoundHalfEven(control->GetRealLeft() + r.Left)));
  EXPECT_FLOAT_EQ(control->Calls[0].Y, float(RoundHalfEven(control->GetRealTop() + r.Top)));
  EXPECT_GT(control->Calls[0].Y, 0);
  EXPECT_TRUE(control->CurrentPC().contains(TCSSPseudoClass::pcActive));
}

TEST_P(FieldsetLabelTest, HoverOnTheLabelHoversTheControl) {
  const struct {
    const char16_t* Html;
    bool Hovers;
  } cases[] = {
      {u"<label id=lb>Text <input id=c></label>", true},
      {u"<label id=lb for=c>Text</label><div><x-control id=c>C</x-control></div>", true},
      {u"<label id=lb for=none>Text</label><x-control id=c>C</x-control>", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Html));
    Load(c.Html);
    TElement* label = ById(u"lb");
    TElement* control = ById(u"c");
    Doc->UpdateHover(label);
    EXPECT_TRUE(label->CurrentPC().contains(TCSSPseudoClass::pcHover));
    EXPECT_EQ(control->CurrentPC().contains(TCSSPseudoClass::pcHover), c.Hovers);
    EXPECT_TRUE(Doc->NeedRepaint);
    Doc->UpdateHover(nullptr);
    EXPECT_FALSE(label->CurrentPC().contains(TCSSPseudoClass::pcHover));
    EXPECT_FALSE(control->CurrentPC().contains(TCSSPseudoClass::pcHover));
  }
  // A style rule on the hovered control applies once the label is hovered.
  Load(
      u"<style>x-control:hover{color:#ff0000}</style><label id=lb for=c>Text</label>"
      u"<x-control id=c>C</x-control>");
  Doc->UpdateHover(ById(u"lb"));
  Relayout();
  EXPECT_EQ(ById(u"c")->BaseStyle()->Color(), 0xFFFF0000u);
}

// ---------------------------------------------------------------------------
// Frames

TEST_P(FieldsetFramesTest, FramesetSizeLists) {
  const struct {
    const char16_t* Attr;
    bool IsRows;
    std::vector<float> Px;  // -1: an unset length
  } cases[] = {
      {u"rows='100, 50%, *'", true, {100, 150, -1}},
      {u"rows=\"100,50%,20\"", true, {100, 150, 20}},
      {u"cols='25%,*,40px'", false, {50, -1, 40}},
      {u"rows='10,,20'", true, {10, 20}},
      {u"cols='2em'", false, {40}},
      {u"rows=''", true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Attr));
    Load(String(u"<frameset id=fs style='width:200px;height:300px;font-size:20px' ") + c.Attr +
         u"><frame id=a src='a.html'><frame id=b></frameset>");
    auto* fs = dynamic_cast<TFrameSetElement*>(ById(u"fs"));
    ASSERT_NE(fs, nullptr);
    EXPECT_EQ(fs->IsRows, c.IsRows);
    ASSERT_EQ(fs->Rows.size(), c.Px.size());
    for (size_t i = 0; i < c.Px.size(); ++i) {
      if (c.Px[i] < 0) {
        EXPECT_TRUE(fs->Rows[i].GetAuto()) << i;
        EXPECT_EQ(fs->Rows[i].ToPixels(), 0) << i;
      } else {
        EXPECT_FLOAT_EQ(fs->Rows[i].ToPixels(), c.Px[i]) << i;
      }
    }
    // Frames lay out as blocks; the source is only text, no sizes are made.
    EXPECT_EQ(DisplayOf(fs), TDisplayStyle::dsBlock);
    EXPECT_EQ(DisplayOf(ById(u"a")), TDisplayStyle::dsBlock);
    EXPECT_EQ(ById(u"a")->Content(), u"a.html");
    // It is written back as the attribute only.
    const String html = Doc->GetOuterHTML();
    EXPECT_NE(html.find(u"src=\"a.html\""), String::npos) << U8(html);
    EXPECT_EQ(html.find(u">a.html"), String::npos) << U8(html);
    EXPECT_TRUE(fs->Sizes.empty());
    EXPECT_EQ(fs->FrameSize(ById(u"a")), 0);
    EXPECT_EQ(fs->FrameLeft(ById(u"b")), 0);
  }
}

TEST_P(FieldsetFramesTest, FrameResizeMovesTheDifferenceToTheNextFrame) {
  Load(
      u"<frameset id=fs rows='1,2,3'><frame id=a><p id=p>x</p><frameset id=b></frameset>"
      u"<frame id=c></frameset>");
  auto* fs = static_cast<TFrameSetElement*>(ById(u"fs"));
  TElement* a = ById(u"a");
  TElement* b = ById(u"b");
  TElement* c = ById(u"c");
  TElement* p = ById(u"p");
  // Frames and nested framesets count, other children do not.
  EXPECT_EQ(fs->FrameIndex(a), 0);
  EXPECT_EQ(fs->FrameIndex(b), 1);
  EXPECT_EQ(fs->FrameIndex(c), 2);
  EXPECT_EQ(fs->FrameIndex(p), -1);
  const struct {
    TElement* Frame;
    bool IsRows;
    int32_t W, H;
    std::vector<int32_t> After;
  } cases[] = {
      {a, true, 0, 150, {150, 150, 300}},  {b, true, 0, 100, {100, 100, 400}},
      {a, false, 60, 999, {60, 240, 300}}, {c, true, 0, 10, {100, 200, 300}},
      {a, true, 50, 0, {100, 200, 300}},   {p, true, 0, 10, {100, 200, 300}},
  };
  for (const auto& k : cases) {
    fs->Sizes = {100, 200, 300};
    fs->IsRows = k.IsRows;
    fs->UpdateSize(k.Frame, k.W, k.H);
    EXPECT_EQ(fs->Sizes, k.After) << fs->FrameIndex(k.Frame);
  }
  fs->Sizes = {100, 200, 300};
  EXPECT_EQ(fs->FrameSize(b), 200);
  EXPECT_EQ(fs->FrameLeft(a), 0);
  EXPECT_EQ(fs->FrameLeft(c), 300);
  EXPECT_EQ(fs->FrameSize(p), 0);
  fs->Sizes = {100};
  EXPECT_EQ(fs->FrameSize(c), 0);
  EXPECT_EQ(fs->FrameLeft(c), 100);
  // Sums stay within range.
  fs->Sizes = {INT32_MAX, INT32_MAX, 5};
  EXPECT_EQ(fs->FrameLeft(c), INT32_MAX);
  fs->IsRows = true;
  fs->UpdateSize(b, 0, -INT32_MAX);
  EXPECT_EQ(fs->Sizes[2], INT32_MAX);
}

// ---------------------------------------------------------------------------
// Comments

TEST_P(FieldsetFramesTest, CommentsTakeNoSpaceAndDrawNothing) {
  const struct {
    const char16_t* With;
    const char16_t* Without;
  } cases[] = {
      {u"<p id=p>ab<!-- a long comment -->cd</p>", u"<p id=p>abcd</p>"},
      {u"<div id=p><p>a</p><!-- between blocks --><p>b</p></div>",
       u"<div id=p><p>a</p><p>b</p></div>"},
      {u"<div id=p style='display:flex'><!-- x --><span>a</span></div>",
       u"<div id=p style='display:flex'><span>a</span></div>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.With));
    Load(c.Without);
    const TRectF plain = ById(u"p")->BorderRect();
    const float plainWidth = ById(u"p")->SelfFlow ? ById(u"p")->SelfFlow->MaxContentWidth : 0;
    Load(c.With);
    TElement* p = ById(u"p");
    EXPECT_EQ(p->BorderRect(), plain);
    if (p->SelfFlow) {
      EXPECT_EQ(p->SelfFlow->MaxContentWidth, plainWidth);
    }
    THtCommentElement* comment = nullptr;
    for (THtNode* n = p; n; n = n->NextNode())
      if (auto* e = dynamic_cast<THtCommentElement*>(n)) comment = e;
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(DisplayOf(comment), TDisplayStyle::dsNone);
    EXPECT_EQ(comment->LineBlocks.Count(), 0);
    const THtMetaList& l = Paint();
    EXPECT_EQ(l.Dump().find("comment"), std::string::npos) << l.Dump();
    EXPECT_EQ(l.Dump().find("between"), std::string::npos) << l.Dump();
    // The comment is still written with the document.
    EXPECT_NE(Doc->GetOuterHTML().find(u"<!--"), String::npos);
  }
  // A comment made by the document's factory takes no display either.
  Load(u"<p id=p>a</p>");
  std::unique_ptr<TElement> made = Doc->CreateElement(u"!");
  TElement* e = ById(u"p")->AppendChild(made.release());
  Doc->RecalcStyles();
  EXPECT_EQ(DisplayOf(e), TDisplayStyle::dsNone);
  EXPECT_FALSE(e->Flags.contains(TElementFlag::efVisible));
}

}  // namespace
}  // namespace ht
