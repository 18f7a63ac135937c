/*
 * Exercises a canvas that stores drawing calls as records instead of painting them. Most tests
 * draw, then either inspect the records and their text dump or play them onto a test canvas, whose
 * log shows which calls come out. Others cover what is built on the record lists: pages, several
 * pages on a sheet, moving pages between canvases, and exporters found by name in a shared
 * registry. A recurring rule is that records stand on their own: later changes to the brushes,
 * styles or canvas used while drawing must not reach them, and playing must not alter them.
 */
#include "canvas/meta_canvas.h"

#include <gtest/gtest.h>

#include "canvas/test_canvas.h"

namespace ht {
namespace {

class MetaCanvasTest : public testing::Test {
 protected:
  // Runs before each test. The font is a raw pointer obtained from the collection, so the fixture
  // keeps the collection as a member for as long as the test draws or plays.
  void SetUp() override {
    UseTestCanvasClass();
    fonts = TestCanvasClass().CreateFontCollection();
    font = fonts->GetFont(u"Arial", 16, {});
    style.Color = 0xFF000000;
  }
  // A test canvas with a scene over the whole A4 page, for playing records.
  std::unique_ptr<THtTestCanvas> Target() {
    auto c = std::make_unique<THtTestCanvas>(&TestCanvasClass());
    THtCanvasScene s;
    s.Init({0, 0, 2000, 2000}, nullptr);
    c->BeginScene(s);
    c->FontCollection = fonts.get();
    return c;
  }
  std::unique_ptr<THtFontCollection> fonts;
  THtFont* font = nullptr;
  THtTextStyle style;
};

TEST_F(MetaCanvasTest, PageCountPlaceholder) {
  THtMetaCanvas m;
  m.BeginPaging(210, 297, 96, TCSSOrientation::coPortrait);
  for (int p = 0; p < 12; ++p) {
    // BeginPaging has already opened the first page, so NewPage is called for the other eleven
    // only.
    if (p) m.NewPage(TCSSOrientation::coPortrait);
    // The token stands for the number of pages, which isn't known while pages are still being
    // drawn. It is filled in for both places in the string, here with the two digits of 12.
    m.DrawString(u"Page of $$|$# ($$|$#)", {0, 0, 200, 20}, font, style, 1, -1);
    m.DrawStringEx(u"Ex $$|$#", {0, 30, 200, 50}, font, style, {}, nullptr, nullptr, 1, -1);
  }
  m.EndPaging();
  ASSERT_EQ(m.PageCount(), 12);
  const THtMetaList& last = *m.PageMeta(11)->Meta;
  ASSERT_EQ(last.Count(), 2);
  EXPECT_EQ(static_cast<THtMetaTextRec*>(last.GetRec(0))->Text(), u"Page of 12 (12)");
  // Text recorded through DrawStringEx keeps the token as it was written.
  EXPECT_EQ(static_cast<THtMetaTextRec*>(last.GetRec(1))->Text(), u"Ex $$|$#");
}

TEST_F(MetaCanvasTest, TextThatShowsNothingLeavesNoRecord) {
  THtMetaCanvas m;
  THtTextStyle transparent = style;
  transparent.Color = 0x00FF0000;
  THtTextStyle invisible = style;
  invisible.Opacity = 0;
  // Three ways to show nothing: a colour with zero alpha, a style with zero opacity, and a count
  // of 0 characters. A count of -1 elsewhere means the whole string.
  m.DrawString(u"a", {0, 0, 10, 10}, font, transparent, 1, -1);
  m.DrawString(u"a", {0, 0, 10, 10}, font, invisible, 1, -1);
  m.DrawString(u"a", {0, 0, 10, 10}, font, style, 1, 0);
  // The list itself is made on demand, so it is still null here rather than empty.
  EXPECT_EQ(m.Meta(), nullptr);
  // Carriage return, line feed and no-break space turn into one plain space apiece, which gives
  // two spaces between x and y.
  m.DrawString(u"x\r\ny\u00A0z", {0, 0, 10, 10}, font, style, 1, -1);
  // The start is 1-based: from character 3, two characters, is "cd".
  m.DrawString(u"abcdef", {0, 0, 10, 10}, font, style, 3, 2);
  ASSERT_EQ(m.Meta()->Count(), 2);
  EXPECT_EQ(static_cast<THtMetaTextRec*>(m.Meta()->GetRec(0))->Text(), u"x  y z");
  EXPECT_EQ(static_cast<THtMetaTextRec*>(m.Meta()->GetRec(1))->Text(), u"cd");
}

TEST_F(MetaCanvasTest, RecordsOutliveTheCanvas) {
  std::unique_ptr<THtMetaList> list;
  {
    // The inner block destroys the canvas and the brush before the list is played, so the records
    // can't lean on either of them. DetachMeta hands the list over to the caller.
    THtMetaCanvas m;
    m.DrawString(u"eight ch", {0, 0, 10, 10}, font, style, 1, -1);
    THtBrush solid(0xFF0000FF);
    m.FillRectangle(&solid, 1, 2, 3, 4);
    list = m.DetachMeta();
  }
  auto target = Target();
  list->Play(*target, 1);
  ASSERT_EQ(target->Log.size(), 2u);
  EXPECT_EQ(target->Log[0], "DrawString 'eight ch' 0 0 10 10");
  EXPECT_EQ(list->Dump(),
            "Text \"eight ch\" (0,0,10,10) font \"Arial\" 16 color #ff000000\nRect 1,2 3x4 fill "
            "#ff0000ff\n");
}

TEST_F(MetaCanvasTest, RecordedTextsOutliveTheCanvasAndCanBeReplaced) {
  // Short and long texts: a long one is past what the recording's arena takes.
  const String texts[] = {u"a", u"seven c", u"eight ch", String(600, u'w')};
  std::unique_ptr<THtMetaList> list;
  {
    THtMetaCanvas m;
    for (const String& t : texts) m.DrawString(t, {0, 0, 10, 10}, font, style, 1, -1);
    list = m.DetachMeta();
  }
  ASSERT_EQ(list->Count(), 4);
  // Replacing goes both ways in size: record 2 grows from 8 characters to 600, and record 3
  // shrinks from 600 to 1. The lengths 1, 7, 8 and 600 are meant to meet different ways of storing
  // the text.
  for (int i = 0; i < 4; ++i) {
    auto* rec = static_cast<THtMetaTextRec*>(list->GetRec(i));
    EXPECT_EQ(String(rec->Text()), texts[i]);
    // Each record takes the text of the next one, then a part of its own.
    rec->SetText(texts[(i + 1) % 4]);
    EXPECT_EQ(String(rec->Text()), texts[(i + 1) % 4]);
    rec->SetText(rec->Text().substr(1));
    EXPECT_EQ(String(rec->Text()), texts[(i + 1) % 4].substr(1));
  }
  auto target = Target();
  list->Play(*target, 1);
  ASSERT_EQ(target->Log.size(), 4u);
  // Record 0 took "seven c" and then lost its first letter.
  EXPECT_EQ(target->Log[0], "DrawString 'even c' 0 0 10 10");
  EXPECT_EQ(target->Log[2], "DrawString '" + std::string(599, 'w') + "' 0 0 10 10");
  // Record 3 took "a" and was cut to nothing. It still plays as a call with an empty string,
  // whereas drawing zero characters would have left no record at all.
  EXPECT_EQ(target->Log[3], "DrawString '' 0 0 10 10");
}

TEST_F(MetaCanvasTest, SceneAtScaleOneRecordsNoMatrix) {
  THtMetaCanvas m;
  THtCanvasScene s;
  s.Init({0, 0, 100, 100}, nullptr);
  m.BeginScene(s);
  // Beginning a scene creates the list, so it can be asked for its count even though nothing was
  // recorded.
  EXPECT_EQ(m.Meta()->Count(), 0);
  THtMetaCanvas n;
  s.Init({10, 0, 100, 100}, nullptr);
  s.Scale = 2;
  n.BeginScene(s);
  // The scale goes in before the offset of 10, as two separate records. Swapping them would change
  // where a point lands.
  EXPECT_EQ(n.Meta()->Dump(), "Matrix 2 0 0 2 0 0\nMatrix 1 0 0 1 10 0\n");
}

TEST_F(MetaCanvasTest, NUpSheets) {
  THtMetaCanvas m;
  m.BeginPaging(297, 210, 96, TCSSOrientation::coLandscape);
  for (int p = 0; p < 5; ++p) {
    if (p) m.NewPage(TCSSOrientation::coLandscape);
    // The low byte of the colour carries the page number, so a dump shows which page a rectangle
    // came from.
    m.FillRectangle(m.GetBrush(0xFF000000 + uint32_t(p)), 0, 0, 10, 10);
  }
  m.HPages = m.VPages = 2;
  m.MultipageOrientation = TCSSOrientation::coPortrait;
  m.BuildMultipages();
  ASSERT_EQ(m.Multipages.size(), 2u);
  // A placed page takes four records: SaveState, Matrix, its one rectangle and RestoreState. Four
  // pages give 16, and the fifth page goes to the second sheet alone.
  EXPECT_EQ(m.Multipages[0]->Count(), 16);
  EXPECT_EQ(m.Multipages[1]->Dump(),
            "SaveState\nMatrix 0.5 0 0 0.5 0 0\nRect 0,0 10x10 fill #ff000004\nRestoreState\n");
  // Index 5 is the matrix of the second page (4 + 1) and index 13 that of the fourth (12 + 1).
  // Their offsets are half of 794 across and half of 1123 down.
  EXPECT_EQ(m.Multipages[0]->GetRec(5)->Describe(), "Matrix 0.5 0 0 0.5 397 0");
  EXPECT_EQ(m.Multipages[0]->GetRec(13)->Describe(), "Matrix 0.5 0 0 0.5 397 561.5");

  m.HPages = 1;
  // Building again replaces the earlier sheets: with one column and two rows, five pages need
  // three sheets, and the two old ones are gone.
  m.BuildMultipages();
  int32_t sw, sh;
  m.SheetSize(sw, sh);
  EXPECT_EQ(sw, 794);
  EXPECT_EQ(sh, 1123);
  ASSERT_EQ(m.Multipages.size(), 3u);
  const auto* second = static_cast<THtMetaMatrixRec*>(m.Multipages[0]->GetRec(5));
  // With a single column the second page sits below the first, at no horizontal offset, and is
  // reduced to about 0.707.
  EXPECT_FLOAT_EQ(second->M.m11(), 794.0f / 1123.0f);
  EXPECT_FLOAT_EQ(second->M.dy(), 561.5f);
  EXPECT_EQ(second->M.dx(), 0);
}

// An exporter that writes its calls into a string, so that a test can compare their order, the
// page sizes and where the export stopped. The log grows over the object's life, so a fresh object
// is used for each export.
class RecordingExporter : public THtPagedExporter {
 public:
  String FileFormat() const override { return u"TEST"; }
  void BeginDocument() override { log += "begin;"; }
  void EndDocument() override { log += "end;"; }
  bool RenderPage(const THtMetaList& AMeta, int32_t W, int32_t H) override {
    THtPagedExporter::RenderPage(AMeta, W, H);
    // Names the page by the low byte of its first record's brush colour, or 99 for a page without
    // records. The cast is unchecked, so a page given to this exporter must start with a rectangle
    // record.
    log += "page " +
           std::to_string(AMeta.Count()
                              ? static_cast<THtMetaRectRec*>(AMeta.GetRec(0))->BrushColor & 0xFF
                              : 99) +
           " " + std::to_string(W) + "x" + std::to_string(H) + ";";
    // Returning false ends the export. Page() counts from 0, so stopAfter = 1 makes 0 + 1 < 1
    // false on the first page.
    return Page() + 1 < stopAfter;
  }
  void SavetoStream(std::string& s) override { s += "exported:" + log; }
  std::string log;
  int stopAfter = 1000;
};

TEST_F(MetaCanvasTest, ExportOrderDisabledAndStop) {
  THtMetaCanvas m;
  m.BeginPaging(210, 297, 96, TCSSOrientation::coPortrait);
  for (int p = 0; p < 3; ++p) {
    if (p) m.NewPage(TCSSOrientation::coPortrait);
    m.FillRectangle(m.GetBrush(0xFF000000 + uint32_t(p)), 0, 0, 10, 10);
  }
  // The order holds page numbers from 0. Page 0 is disabled and drops out, which leaves 2 and then
  // 1.
  m.PrintOrder = {2, 0, 1};
  m.GetPage(0)->Disabled = true;
  RecordingExporter e;
  m.ExportTo(e);
  EXPECT_EQ(e.log, "begin;page 2 794x1123;page 1 794x1123;end;");
  RecordingExporter stop;
  stop.stopAfter = 1;
  m.ExportTo(stop);
  // EndDocument is still called after an early stop.
  EXPECT_EQ(stop.log, "begin;page 2 794x1123;end;");
  EXPECT_EQ(stop.Page(), 0);
}

std::unique_ptr<THtPagedExporter> NewRecordingExporter() {
  return std::make_unique<RecordingExporter>();
}
// Never asked to build anything: it is registered first only to show that a second registration
// under the same name replaces it.
std::unique_ptr<THtPagedExporter> NewOtherExporter() {
  return nullptr;
}

TEST_F(MetaCanvasTest, ExporterRegistry) {
  // The registry is shared by the whole program, so it is emptied at the start and again at the
  // end to keep tests independent.
  THtPagedExporter::ClearExporters();
  EXPECT_EQ(THtPagedExporter::FindExporter(u"PDF"), nullptr);
  THtMetaCanvas m;
  m.BeginPaging(210, 297, 96, TCSSOrientation::coPortrait);
  std::string out;
  try {
    m.SavetoPDFStream(out);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"PDF exporter not registered (add vedarure unit into project)");
  }
  // The failed save must leave the caller's string untouched.
  EXPECT_TRUE(out.empty());
  THtPagedExporter::RegisterExporter(u"PDF", NewOtherExporter);
  THtPagedExporter::RegisterExporter(u"PDF", NewRecordingExporter);
  EXPECT_EQ(THtPagedExporter::FindExporter(u"PDF"), &NewRecordingExporter);
  // Format names are matched with case.
  EXPECT_EQ(THtPagedExporter::FindExporter(u"pdf"), nullptr);
  m.SavetoPDFStream(out);
  // 99 marks the page as empty, as nothing was drawn on it.
  EXPECT_EQ(out, "exported:begin;page 99 794x1123;end;");
  THtPagedExporter::ClearExporters();
}

TEST_F(MetaCanvasTest, ReplayAtHalfOpacityRestoresColours) {
  THtMetaCanvas m;
  THtCanvasScene s;
  s.Init({0, 0, 1000, 1000}, nullptr);
  m.BeginScene(s);
  auto path = m.NewPath();
  path->AddRectangle(0, 0, 10, 10);
  THtBrush solid(0xFF0000FF);
  m.FillPath(&solid, path.get());
  THtBrush grad;
  grad.CreateGradient({0, 0, 10, 10}, 0, 0, 90, {0, 0, 10, 10});
  grad.SetGradientColors({0, 1}, {0xFFFF0000, 0x80000000});
  m.FillPath(&grad, path.get());
  THtPen pen(0xFF00FF00, 2);
  pen.SetStyle(THtPenStyle::hpsDash);
  m.DrawPath(&pen, path.get());
  m.DrawLine(&pen, 0, 0, 5, 5);

  // Looks at brush and pen in the middle of a replay. Afterwards the records hold their own
  // colours again, so the faded values can be seen only from inside the calls.
  struct Spy : THtTestCanvas {
    using THtTestCanvas::THtTestCanvas;
    void FillPath(THtBrush* b, THtPath* p) override {
      THtTestCanvas::FillPath(b, p);
      if (b->Kind == THtBrushKind::hbGradient) stops = b->GradientColors;
    }
    void DrawLine(THtPen* p, float, float, float, float) override {
      Log.push_back("line " + std::to_string(p->Color()) + " " + std::to_string(int(p->Style())));
    }
    TCardinalArray stops;
  };
  Spy spy(&TestCanvasClass());
  s.Init({0, 0, 1000, 1000}, nullptr);
  spy.BeginScene(s);
  m.Meta()->Play(spy, 0.5f);
  ASSERT_EQ(spy.Log.size(), 4u);
  // Opacity scales the alpha byte: FF at one half gives 80, and the gradient's second stop goes
  // from 80 to 40.
  EXPECT_EQ(spy.Log[0], "FillPath #800000ff 0 0 10 10");
  EXPECT_EQ(spy.stops, (TCardinalArray{0x80FF0000, 0x40000000}));
  EXPECT_EQ(spy.Log[2], "DrawPath #8000ff00 2 0 0 10 10 dash");  // the pen keeps its style
  EXPECT_EQ(spy.Log[3], "line " + std::to_string(0x8000FF00u) + " 1");
  // The scene has scale 1 and no offset and so adds no matrix record, which makes the first path
  // record number 0.
  const auto* rec = static_cast<THtMetaPathRec*>(m.Meta()->GetRec(0));
  EXPECT_EQ(rec->Brush->Color(), 0xFF0000FFu);
  const auto* grec = static_cast<THtMetaPathRec*>(m.Meta()->GetRec(1));
  EXPECT_EQ(grec->Brush->GradientColors, (TCardinalArray{0xFFFF0000, 0x80000000}));
  EXPECT_EQ(static_cast<THtMetaPathRec*>(m.Meta()->GetRec(2))->Pen->Color(), 0xFF00FF00u);
}

TEST_F(MetaCanvasTest, TextKeepsRecordedStyle) {
  THtMetaCanvas m;
  m.DrawString(u"plain", {0, 0, 100, 20}, font, style, 1, -1);
  fonts->GetFont(u"Arial", 16, {THtFontStyle::hfsBold});  // another font, same collection
  // The record points to a font that others may change, so it must bring back the plain style it
  // was drawn with before it draws again.
  font->SetStyle({THtFontStyle::hfsBold});                // other drawing changed the shared font
  struct StyleSpy : THtTestCanvas {
    using THtTestCanvas::THtTestCanvas;
    void DrawString(StringView, const TRectF&, THtFont* f, const THtTextStyle& ts, int32_t,
                    int32_t) override {
      bold = f->Style().contains(THtFontStyle::hfsBold);
      opacity = ts.Opacity;
    }
    // Starts as true, and opacity as 0, so the checks fail if the replay never reaches DrawString.
    bool bold = true;
    float opacity = 0;
  };
  StyleSpy spy(&TestCanvasClass());
  THtCanvasScene s;
  s.Init({0, 0, 1000, 1000}, nullptr);
  spy.BeginScene(s);
  m.Meta()->Play(spy, 0.5f);
  EXPECT_FALSE(spy.bold);
  EXPECT_EQ(spy.opacity, 0.5f);
}

TEST_F(MetaCanvasTest, TextInOneStyleSharesIt) {
  THtMetaCanvas m;
  THtTextStyle red = style;
  red.Color = 0xFFFF0000;
  THtTextStyle featured = style;
  featured.FontFeatures = u"\"smcp\" 1";
  // The same style after others, and an equal style built apart, are shared too.
  const THtTextStyle* const drawn[] = {&style, &style, &red, &featured, &style, &red, &featured};
  for (const THtTextStyle* s : drawn) m.DrawString(u"x", {0, 0, 10, 10}, font, *s, 1, -1);
  // A copy at another address: sharing has to go by equal contents, not by the same object.
  THtTextStyle again = style;
  m.DrawStringEx(u"y", {0, 0, 10, 10}, font, again, {}, nullptr, nullptr, 1, -1);
  const auto rec = [&](int32_t i) { return static_cast<THtMetaTextRec*>(m.Meta()->GetRec(i)); };
  ASSERT_EQ(m.Meta()->Count(), 8);
  // The comparisons are of pointers. Records 0, 1, 4 and 7 share the plain style, 2 and 5 the red
  // one, 3 and 6 the one with font features.
  EXPECT_EQ(rec(0)->TextStyle, rec(1)->TextStyle);
  EXPECT_EQ(rec(0)->TextStyle, rec(4)->TextStyle);
  EXPECT_EQ(rec(0)->TextStyle, rec(7)->TextStyle);
  EXPECT_EQ(rec(2)->TextStyle, rec(5)->TextStyle);
  EXPECT_EQ(rec(3)->TextStyle, rec(6)->TextStyle);
  EXPECT_NE(rec(0)->TextStyle, rec(2)->TextStyle);
  EXPECT_NE(rec(0)->TextStyle, rec(3)->TextStyle);
  EXPECT_EQ(rec(2)->TextStyle->Color, 0xFFFF0000u);
  EXPECT_EQ(rec(3)->TextStyle->FontFeatures, u"\"smcp\" 1");

  // Playing at another opacity leaves the shared style as recorded.
  struct OpacitySpy : THtTestCanvas {
    using THtTestCanvas::THtTestCanvas;
    void DrawString(StringView, const TRectF&, THtFont*, const THtTextStyle& ts, int32_t,
                    int32_t) override {
      opacities.push_back(ts.Opacity);
    }
    void DrawStringEx(StringView, const TRectF&, THtFont*, const THtTextStyle& ts,
                      const TSingleArray&, THtBrush*, THtPen*, int32_t, int32_t) override {
      opacities.push_back(ts.Opacity);
    }
    std::vector<float> opacities;
  };
  OpacitySpy spy(&TestCanvasClass());
  THtCanvasScene s;
  s.Init({0, 0, 1000, 1000}, nullptr);
  spy.BeginScene(s);
  m.Meta()->Play(spy, 0.25f);
  EXPECT_EQ(spy.opacities, std::vector<float>(8, 0.25f));
  // The fading must happen on something other than the shared style; otherwise a style used by
  // several records would be faded once per record, and the second replay would start from 0.25.
  EXPECT_EQ(rec(0)->TextStyle->Opacity, 1.0f);
  spy.opacities.clear();
  m.Meta()->Play(spy, 1);
  EXPECT_EQ(spy.opacities, std::vector<float>(8, 1.0f));
}

TEST_F(MetaCanvasTest, AddPagesMovesPages) {
  THtMetaCanvas a, b;
  a.BeginPaging(210, 297, 96, TCSSOrientation::coPortrait);
  b.BeginPaging(210, 297, 96, TCSSOrientation::coPortrait);
  b.NewPage(TCSSOrientation::coPortrait);
  THtImage img;
  img.Width = img.Height = 2;
  img.SetData({'G', 'I', 'F', '8', '9', 'a', 1, 0}, false);
  b.DrawImage(&img, {0, 0, 2, 2}, 1);
  THtPage* moved = b.GetPage(1);
  a.AddPages(b);
  EXPECT_EQ(b.PageCount(), 0);
  ASSERT_EQ(a.PageCount(), 3);
  // Pages are handed over, not copied: the second page of b is the same object as the third page
  // of a, and b ends up with none.
  EXPECT_EQ(a.GetPage(2), moved);
  const auto* rec = static_cast<THtMetaImageRec*>(a.PageMeta(2)->Meta->GetRec(0));
  // The record holds the eight bytes of image data in place of a pointer to the image, so it
  // doesn't depend on img staying alive.
  EXPECT_EQ(rec->Image, nullptr);
  EXPECT_EQ(rec->ImageData.size(), 8u);
}

TEST_F(MetaCanvasTest, PageAsImage) {
  THtPageMeta page(210, 297, 1, 96);
  // A size of 0 by 0 asks for the page's own size: 210 mm at 96 dpi is 210 / 25.4 * 96 = 793.7,
  // rounded to 794.
  auto img = page.AsImage(0, 0);
  EXPECT_EQ(img->Width, 794);
  EXPECT_EQ(img->Height, 1123);
  EXPECT_TRUE(img->IsMeta);
  // The image refers to the page's own record list rather than to a copy.
  EXPECT_EQ(img->Meta(), page.Meta.get());
}

// The recording class has no fonts of its own to measure with, so questions about text and fonts
// are answered by the class it refers to, here the test canvas class.
TEST_F(MetaCanvasTest, ClassAnswersComeFromTheReference) {
  EXPECT_EQ(MetaCanvasClass().RefCanvas(), &TestCanvasClass());
  EXPECT_FALSE(MetaCanvasClass().GetFlags().contains(THtCanvasFlag::hcfNeedBuffer));
  EXPECT_TRUE(MetaCanvasClass().GetFlags().contains(THtCanvasFlag::hcfCacheTextWidth));
  EXPECT_EQ(MetaCanvasClass().MeasureString(u"ab", font, style, 1, 1, -1), 16);
  EXPECT_TRUE(MetaCanvasClass().HasFont(u"Arial Bold"));
}

TEST_F(MetaCanvasTest, WidgetsAndShadowsAreRecordedThroughPrimitives) {
  THtMetaCanvas m;
  m.DrawCheck({0, 0, 13, 13}, 96, true, false, false, false);
  THtShadowProps p;
  p.Init({0, 0, 50, 50}, 3, true, 2, 2, 4, 0xFF000000, 255, false);
  m.DrawShadow(nullptr, p);
  // A check box leaves no record of its own kind, just a frame and the two strokes of the tick,
  // while a shadow is kept as one record with its properties.
  EXPECT_EQ(m.Meta()->Dump(),
            "Rect 1,1 11x11 stroke #ff000000 1\nLine 4,5 6,8 pen #ff000000 2\n"
            "Line 6,8 11,3 pen #ff000000 2\nShadow (0,0,50,50) offset 2,2 blur 4 #ff000000\n");
}

}  // namespace
}  // namespace ht

#include "test_util.h"

namespace ht {
namespace {

// Runs the command-line tool on a script of canvas calls and compares the whole dump, page by
// page. The last three lines match the records of the ticked 13 x 13 box in the test above.
TEST(RecordDump, ScriptOfCanvasCalls) {
  const std::string out =
      httest::RunCommand(httest::Htcli("record-dump " + httest::DataPath("record_script.txt")));
  EXPECT_EQ(out,
            "page 1\n"
            "Text \"Page 1 of 2\" (10,10,210,30) font \"Arial\" 16 color #ff000000\n"
            "Rect 0,0 100x50 fill #ffff0000\n"
            "page 2\n"
            "SaveState\n"
            "Matrix 1 0 0 1 10 20\n"
            "Line 0,0 100,100 pen #ff0000ff 2\n"
            "FillPath \"M0 0h10 v10 z\" brush #ff00ff00\n"
            "RestoreState\n"
            "Rect 1,1 11x11 stroke #ff000000 1\n"
            "Line 4,5 6,8 pen #ff000000 2\n"
            "Line 6,8 11,3 pen #ff000000 2\n");
}

}  // namespace
}  // namespace ht

namespace ht {
namespace {

TEST_F(MetaCanvasTest, FillImageRecordReplaysTheLayer) {
  struct Img : THtImage {
    // Only the size is set, with no picture data; the spy below replaces DrawImage, so nothing
    // tries to paint it.
    Img() { Width = Height = 40; }
  } img;
  TElementBackground bg;
  bg.Repeat = TBackgroundRepeat::brRepeatX;
  bg.PositionY.Parse(u"10px");
  THtMetaCanvas m;
  m.FillImage({0, 0, 100, 100}, &img, 0, 0, &bg, 1, 0);
  bg.PositionY.Parse(u"30px");  // the record keeps its own copy
  // The fill is stored as a single record; the separate tiles appear when it is played.
  ASSERT_EQ(m.Meta()->Count(), 1);
  struct Spy : THtTestCanvas {
    using THtTestCanvas::THtTestCanvas;
    void DrawImage(THtImage*, const TRectF& R, float) override {
      Log.push_back(std::to_string(int(R.Left)) + "," + std::to_string(int(R.Top)));
    }
  } spy(&TestCanvasClass());
  THtCanvasScene s;
  s.Init({0, 0, 1000, 1000}, nullptr);
  spy.BeginScene(s);
  m.Meta()->Play(spy, 1);
  // Tiles 40 wide start at 0, 40 and 80 to cover a width of 100. Repeating goes across only, so
  // there is one row, at the recorded 10px and not the later 30px.
  EXPECT_EQ(spy.Log, (std::vector<std::string>{"0,10", "40,10", "80,10"}));
}

}  // namespace
}  // namespace ht
