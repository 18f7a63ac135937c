/*
 * Saves recorded drawing lists to a byte string, loads them back and compares the two, which pins
 * both the binary layout and what is lost on the way. The tests draw on a recording canvas, Save
 * turns its list into bytes, and Load rebuilds a fresh list with the help of a canvas class and a
 * font collection. Links leave just a two-byte kind behind, extended text turns into plain text
 * and an image brush into a solid one. Broken input has to raise, while records completed before
 * the break stay in the list.
 */
#include "canvas/meta_stream.h"

#include <gtest/gtest.h>

#include "canvas/meta_canvas.h"
#include "canvas/test_canvas.h"
#include "test_util.h"

namespace ht {
namespace {

class MetaStreamTest : public testing::Test {
 protected:
  void SetUp() override {
    UseTestCanvasClass();
    fonts = TestCanvasClass().CreateFontCollection();
    style.Color = 0xFF000000;
    // m is constructed before SetUp runs, so it gets its collection here, ahead of the first
    // drawing call. It holds a plain pointer; the fixture keeps ownership.
    m.FontCollection = fonts.get();
  }
  std::string Save(const THtMetaList& l) {
    std::string s;
    l.SavetoStream(s);
    return s;
  }
  std::unique_ptr<THtMetaList> Load(const std::string& s) {
    auto l = std::make_unique<THtMetaList>();
    l->LoadfromStream(s, TestCanvasClass(), fonts.get());
    return l;
  }
  // A recording with one record of every kind.
  void RecordAll() {
    m.SaveState();
    m.TranslateTransform(5, 6);
    m.IntersectClip(TRectF{1, 2, 30, 40});
    auto clip = m.NewPath(true);
    clip->AddRectangle(0, 0, 10, 10);
    m.IntersectClip(clip.get());
    m.DrawString(u"Text", {1, 2, 50, 20}, fonts->GetFont(u"Arial", 16, {THtFontStyle::hfsBold}),
                 style, 1, -1);
    auto p = m.NewPath();
    p->Parse(u"M0 0L10 0L10 10Z");
    m.FillPath(m.GetBrush(0xFF00FF00), p.get());
    THtPen* dashed = m.GetPen(0xFF0000FF, 2);
    dashed->SetDashes({4, 2});
    m.DrawPath(dashed, p.get());
    m.DrawLine(m.GetPen(0xFF112233, 3), 0, 1, 2, 3);
    m.FillEllipse(m.GetBrush(0xFF445566), 1, 2, 3, 4);
    m.DrawEllipse(m.GetPen(0xFF778899, 1), 1, 2, 3, 4);
    m.FillRectangle(m.GetBrush(0xFFAABBCC), 1, 2, 3, 4);
    m.FillRoundRect(m.GetBrush(0xFFAABBCC), {1, 2, 3, 4}, 1, 1);
    m.DrawLink({0, 0, 1, 1}, u"a1", true);
    // Ten bytes are enough here: the GIF signature, then width and height as little-endian 16-bit
    // values, 1 and 1. No picture data follows.
    auto img = THtImage::CreateFromBytes({'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0});
    m.DrawImage(img.get(), {0, 0, 5, 5}, 0.5f);
    m.Meta()->Unify();
    m.RestoreState();
  }
  // Declared ahead of m because members are destroyed in reverse order: the canvas goes first,
  // then the collection it points to.
  std::unique_ptr<THtFontCollection> fonts;
  THtTextStyle style;
  THtMetaCanvas m;
};

TEST_F(MetaStreamTest, BytesOfTheSmallestLists) {
  THtMetaList l;
  l.Add(std::make_unique<THtMetaStateRec>(false));
  // A four-byte little-endian record count, a two-byte kind (6 for a state record), then one byte
  // for the flag, here 0 for restore.
  EXPECT_EQ(httest::Hex(Save(l)), "01 00 00 00 06 00 00");

  THtMetaList two;
  two.Add(std::make_unique<THtMetaLinkRec>(TRectF{}, u"x", true));
  two.Add(std::make_unique<THtMetaStateRec>(true));
  const std::string bytes = Save(two);
  // The count says 2, but the link contributes only its kind, 00 00, without rectangle or text.
  // Loading therefore gives one record, the SaveState.
  EXPECT_EQ(httest::Hex(bytes), "02 00 00 00 00 00 06 00 01");
  auto back = Load(bytes);
  ASSERT_EQ(back->Count(), 1);
  EXPECT_EQ(back->GetRec(0)->Describe(), "SaveState");

  std::string s;
  THtMetaWriter(s).WriteString(u"");
  // An empty string is still written as its four-byte count, 0, with no characters after it.
  EXPECT_EQ(httest::Hex(s), "00 00 00 00");
}

TEST_F(MetaStreamTest, EveryKindSurvivesTheRoundTrip) {
  RecordAll();
  const std::string first = Save(*m.Meta());
  auto back = Load(first);
  // The anchor is counted but not read back; everything else reads as recorded.
  std::string recorded;
  // rfind with position 0 can match only at the start of the text, so this drops the descriptions
  // that begin with "Anchor" and keeps the rest in recorded order.
  for (int32_t i = 0; i < m.Meta()->Count(); ++i)
    if (m.Meta()->GetRec(i)->Describe().rfind("Anchor", 0) != 0)
      recorded += m.Meta()->GetRec(i)->Describe() + "\n";
  // The image read back is one of its own, made from the bytes (as large as the
  // GIF's header says).
  std::string dump = back->Dump();
  // Cuts the four characters " 1x1", leaving " bytes" as in the recorded description. If the text
  // is absent, find returns npos and replace throws, which fails the test.
  dump.replace(dump.find(" 1x1 bytes"), 4, "");
  EXPECT_EQ(dump, recorded);
  const std::string second = Save(*back);
  // The two missing bytes are the anchor's kind. With no anchor left to lose, the next round trip
  // has to reproduce the bytes exactly.
  EXPECT_EQ(second.size(), first.size() - 2);
  EXPECT_EQ(Save(*Load(second)), second);
}

TEST_F(MetaStreamTest, ExtendedTextComesBackAsPlainText) {
  THtBrush red(0xFFFF0000);
  m.DrawStringEx(u"ab", {0, 0, 20, 20}, fonts->GetFont(u"Arial", 10, {}), style, {}, &red, nullptr,
                 1, -1);
  auto back = Load(Save(*m.Meta()));
  ASSERT_EQ(back->Count(), 1);
  auto* t = dynamic_cast<THtMetaTextRec*>(back->GetRec(0));
  ASSERT_NE(t, nullptr);
  // The cast to THtMetaTextRec would also accept a class derived from it, so this second cast is
  // what proves the record is plain. The red brush is gone and the colour comes from the style.
  EXPECT_EQ(dynamic_cast<THtMetaTextExRec*>(back->GetRec(0)), nullptr);
  EXPECT_EQ(t->TextStyle->Color, 0xFF000000u);
  EXPECT_EQ(t->Font->Height(), 10);
}

TEST_F(MetaStreamTest, RectanglePensAndBrushes) {
  THtPen dashed(0xFF000000, 2);
  dashed.SetStyle(THtPenStyle::hpsDash);
  // Lengths are given in drawing units but read back as multiples of the pen width: with width 2,
  // 6 and 2 become 3 and 1.
  dashed.SetDashes({6, 2});
  dashed.SetDashOffset(1.5f);
  m.DrawRectangle(&dashed, 0, 0, 10, 10);
  m.DrawRectangle(m.GetPen(0xFF102030, 2), 0, 0, 10, 10);
  auto grad = TestCanvasClass().CreateGradientBrush({0, 0, 10, 10}, 0xFFFF0000, 0xFF0000FF, 90,
                                                    {0, 0, 10, 10});
  grad->SetGradientColors({0, 0.25f, 1}, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF});
  m.FillRectangle(grad.get(), 0, 0, 10, 10);
  THtBrush image(0xFF123456);
  image.Kind = THtBrushKind::hbImage;
  m.FillEllipse(&image, 0, 0, 10, 10);
  auto back = Load(Save(*m.Meta()));
  ASSERT_EQ(back->Count(), 4);
  auto* r0 = dynamic_cast<THtMetaRectRec*>(back->GetRec(0));
  ASSERT_TRUE(r0 && r0->Pen);
  EXPECT_TRUE(r0->Stroke);
  EXPECT_EQ(r0->Pen->Style(), THtPenStyle::hpsDash);
  EXPECT_EQ(r0->Pen->Dashes, (TSingleArray{3, 1}));
  EXPECT_EQ(r0->Pen->DashOffset(), 1.5f);
  auto* r1 = dynamic_cast<THtMetaRectRec*>(back->GetRec(1));
  ASSERT_TRUE(r1);
  // A plain pen is not rebuilt as an object: the record carries only its colour and width, so code
  // using it must expect a null Pen.
  EXPECT_EQ(r1->Pen, nullptr);
  EXPECT_EQ(r1->PenColor, 0xFF102030u);
  EXPECT_EQ(r1->PenWidth, 2);
  auto* r2 = dynamic_cast<THtMetaRectRec*>(back->GetRec(2));
  ASSERT_TRUE(r2 && r2->Brush);
  EXPECT_EQ(r2->Brush->Kind, THtBrushKind::hbGradient);
  EXPECT_EQ(r2->Brush->GradientColors, (TCardinalArray{0xFFFF0000, 0xFF00FF00, 0xFF0000FF}));
  EXPECT_EQ(r2->Brush->GradientPositions, (TSingleArray{0, 0.25f, 1}));
  auto* e = dynamic_cast<THtMetaEllipseRec*>(back->GetRec(3));
  ASSERT_TRUE(e && e->Brush);
  EXPECT_EQ(e->Brush->Kind, THtBrushKind::hbSolid);
  EXPECT_EQ(e->Brush->Color(), 0xFF123456u);
}

TEST_F(MetaStreamTest, PathBoundsComeFromThePathText) {
  auto p = m.NewPath();
  // No move precedes the arc, and AsString writes an arc by radii, flags and end point, so its
  // start is not in the text. The expected bounds are therefore taken from a path parsed from that
  // text, not from the recorded path.
  p->AddArc(0, 0, 10, 10, 0, 90, 1);
  m.FillPath(m.GetBrush(0xFF000000), p.get());
  auto back = Load(Save(*m.Meta()));
  auto* rec = dynamic_cast<THtMetaPathRec*>(back->GetRec(0));
  ASSERT_TRUE(rec);
  TRectF b;
  auto q = TestCanvasClass().CreatePath(false);
  q->Parse(static_cast<THtMetaPathRec*>(m.Meta()->GetRec(0))->Path->AsString());
  q->GetBounds(b, nullptr);
  EXPECT_EQ(rec->Bounds, b);
}

TEST_F(MetaStreamTest, ReadingAppends) {
  THtMetaList l;
  l.Add(std::make_unique<THtMetaStateRec>(true));
  l.Add(std::make_unique<THtMetaStateRec>(false));
  const std::string bytes = Save(l);
  THtMetaList target;
  target.Add(std::make_unique<THtMetaMatrixRec>(THtMatrixData()));
  target.LoadfromStream(bytes, TestCanvasClass(), fonts.get());
  // Loading must not clear the target: the matrix record stays first and the two loaded records
  // follow in stream order.
  EXPECT_EQ(target.Dump(), target.GetRec(0)->Describe() + "\nSaveState\nRestoreState\n");
}

TEST_F(MetaStreamTest, DamagedStreamsRaiseAndKeepWhatWasRead) {
  struct Damage {
    const char* name;
    std::string bytes;
    int kept;
  };
  using namespace std::string_literals;
  // The s suffix keeps the embedded zero bytes, which would otherwise end the literal early. In
  // the first case a count of 2 is followed by a complete SaveState and then kind 10, so one
  // record is kept. A count of 16 with three bytes left is refused before its valid first record
  // is read, so none is.
  const Damage cases[] = {
      {"kind above 9", "\x02\0\0\0\x06\0\x01\x0A\0"s, 1},
      {"negative record count", "\xFF\xFF\xFF\xFF"s, 0},
      {"more records than bytes", "\x10\0\0\0\x06\0\x01"s, 0},
      {"negative string count", "\x01\0\0\0\x01\0\xFF\xFF\xFF\xFF"s, 0},
      {"string longer than the stream", "\x01\0\0\0\x01\0\x40\0\0\0ab"s, 0},
      {"unknown pen style",
       "\x01\0\0\0\x03\0"s + std::string(16, '\0') + "\0\0\0\0\0\0\0\0\0\0\x09"s +
           std::string(9, '\0'),
       0},
      {"truncated state", "\x02\0\0\0\x06\0\x01\x06\0"s, 1},
      {"short count", "\x01\0"s, 0},
  };
  for (const Damage& d : cases) {
    SCOPED_TRACE(d.name);
    THtMetaList l;
    EXPECT_THROW(l.LoadfromStream(d.bytes, TestCanvasClass(), fonts.get()), EHtRecordStreamError);
    EXPECT_EQ(l.Count(), d.kept);
  }
}

TEST_F(MetaStreamTest, EveryTruncationRaises) {
  RecordAll();
  const std::string bytes = Save(*m.Meta());
  // Starts at 0, so empty input has to raise too, and stops one byte short of the full recording,
  // which does load.
  for (size_t n = 0; n < bytes.size(); ++n) {
    THtMetaList l;
    EXPECT_THROW(
        l.LoadfromStream(std::string_view(bytes).substr(0, n), TestCanvasClass(), fonts.get()),
        Exception)
        << n;
  }
}

}  // namespace
}  // namespace ht
