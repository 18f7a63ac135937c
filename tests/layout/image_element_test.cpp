/*
 * These tests put pictures and frames into small pages, lay them out and compare box sizes,
 * positions and drawing with worked values. The pictures are mostly PNG bytes made in memory and
 * embedded as data URLs, and a test image class gives them their pixel size. The fixture owns one
 * document at a time: Load parses and lays it out, Img finds an element in it, and Paint turns its
 * drawing into text lines that the tests search. Tests that need callbacks or flags build the
 * document themselves and set these before Parse. The canvas class is a global setting, so the
 * fixture sets it before a test and puts it back afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "canvas/document_converter.h"
#include "canvas/image_codecs.h"
#include "canvas/meta_canvas.h"
#include "canvas/pixel_buffer.h"
#include "canvas/test_canvas.h"
#include "core/encoding/base64.h"
#include "layout/document/document.h"
#include "layout/document/engine_config.h"
#include "layout/paint/paint_recorder.h"
#include "layout/replaced/image_element.h"
#include "test_util.h"
#include "layout/engine_roles.h"

namespace ht {
namespace {

// A picture of the test output that knows its pixel size from the encoded
// header (the test output decodes nothing).
class TSizedTestImage : public THtImage {
 public:
  // The base call comes first because Format is read right after it. The decoded bitmap serves for
  // its size alone and is dropped on return. Bytes that fail to decode leave Width and Height as
  // they were.
  void SetData(const TBytes& ABytes, bool Delayed) override {
    THtImage::SetData(ABytes, Delayed);
    std::unique_ptr<THtBitmapData> bmp;
    const std::string_view v(reinterpret_cast<const char*>(ABytes.data()), ABytes.size());
    if (Format == ifPNG && DecodePNGBytes(v, bmp)) {
      Width = bmp->Width();
      Height = bmp->Height();
    } else if (Format == ifJPEG && DecodeJPEGBytes(v, bmp)) {
      Width = bmp->Width();
      Height = bmp->Height();
    } else if (Format == ifGIF && ABytes.size() >= 10) {
      // A GIF header holds its width at bytes 6 and 7 and its height at bytes 8 and 9, low byte
      // first; hence the test for 10 bytes. The shift binds tighter than the or: bytes 0x90 0x01
      // give 0x90 | 0x100 = 400.
      Width = ABytes[6] | ABytes[7] << 8;
      Height = ABytes[8] | ABytes[9] << 8;
    }
    // Loaded follows from the size alone, whatever the base call left in it, so a picture without
    // a known size does not count as loaded.
    Loaded = Width > 0 && Height > 0;
  }
};

class TPictureTestCanvasClass : public THtTestCanvasClass {
 public:
  // The image factory is all that differs from the base test canvas class.
  std::unique_ptr<THtImage> CreateImage() const override {
    return std::make_unique<TSizedTestImage>();
  }
};

// The object is built on first use and lives until the program ends, so the address stored in
// DefaultCanvasClass stays valid from test to test.
const TPictureTestCanvasClass& PictureCanvasClass() {
  static const TPictureTestCanvasClass c;
  return c;
}

// A W x H picture as PNG: left half blue, right half red.
TBytes MakePng(int W, int H) {
  THtBitmapData b(W, H, 32);
  // Pixels are alpha, red, green, blue from the high byte down. For W = 40, columns 0 to 19 are
  // blue and 20 to 39 red; the crop test relies on this split. An odd W gives red the extra
  // column.
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) b.SetPixel(x, y, x < W / 2 ? 0xFF0000FFu : 0xFFFF0000u);
  TBytes out;
  // A fatal assertion cannot be used in a function that returns a value, so a failed encoding is
  // reported here and the test goes on with whatever is in out.
  EXPECT_TRUE(EncodePNGBytes(b, out));
  return out;
}

// The base64 text has no line breaks, so it can stand inside a quoted attribute. With the default
// type the part before the data is 22 characters long, a length the write-back test counts on.
std::u16string DataUrl(const TBytes& B, const char16_t* Mime = u"image/png") {
  return u"data:" + std::u16string(Mime) + u";base64," + BytesToBase64NoWrap(B);
}

// How many frame documents stand inside each other, following the first frame
// of each document.
int FrameDepthOf(THtDocument& Doc) {
  // The outer document is not counted: a page without frames gives 0, and so does one whose first
  // frame has no document.
  int depth = 0;
  for (THtDocument* d = &Doc; d;) {
    TIFrameElement* f = nullptr;
    // The walk starts at the document node itself and stops at the first frame in document order;
    // later frames of the same document are not followed.
    for (THtNode* n = d; n && !f; n = n->NextNode()) f = dynamic_cast<TIFrameElement*>(n);
    d = f ? f->FrameDocument() : nullptr;
    if (d) ++depth;
  }
  return depth;
}

bool Has(const std::string& S, const std::string& Part) {
  return S.find(Part) != std::string::npos;
}

// Config is declared before Doc, which is given its address, so it is also destroyed after it.
// Pointers got from Img belong to the current Doc and dangle once Load replaces it.
struct ImageElementTest : TRoleTest {
  THtEngineConfig Config{RoleBinding(GetParam())};
  std::unique_ptr<THtDocument> Doc;
  std::unique_ptr<THtPaintRecorder> Rec;
  void SetUp() override {
    DefaultCanvasClass = &PictureCanvasClass();
    Config.Start();
  }
  // The document goes first, while the canvas class it was laid out under is still the default.
  // Without the second call the picture canvas would stay set after this fixture is gone.
  void TearDown() override {
    Doc.reset();
    UseTestCanvasClass();
  }
  // With no body margin, page coordinates start at 0,0 and percentages in the tests count from the
  // full W, 400 by default. The returned reference is valid until the next Load.
  THtDocument& Load(const std::u16string& Body, int W = 400, int H = 300) {
    Doc = std::make_unique<THtDocument>(&MetaCanvasClass(), false, &Config);
    Doc->Parse(u"<html><body style='margin:0'>" + Body + u"</body></html>");
    Doc->CalcSize(W, H);
    return *Doc;
  }
  // This does no layout of its own, so CalcSize must have run. A new recorder each time keeps
  // lines of an earlier paint out of the result. Each line ends with a newline, which the
  // placeholder test uses to cut one out.
  std::string Paint(int W = 400, int H = 300) {
    Rec = std::make_unique<THtPaintRecorder>();
    THtCanvasScene sc;
    sc.Init(TRect{0, 0, W, H}, nullptr);
    Rec->BeginScene(sc);
    Doc->RawPaint(*Rec, sc);
    Rec->EndScene();
    std::string s;
    for (const std::string& l : Rec->Lines()) s += l + "\n";
    return s;
  }
  // Frames are found too, as TIFrameElement can be reached by a cast from TImageElement. A missing
  // id records a failure and returns null without ending the test, so callers check the pointer
  // before they use it.
  TImageElement* Img(StringView Id = u"i") {
    for (THtNode* n = Doc.get(); n; n = n->NextNode())
      if (auto* e = dynamic_cast<TImageElement*>(n); e && e->GetAttribute(u"id") == Id) return e;
    ADD_FAILURE() << "no picture " << httest::U8(Id);
    return nullptr;
  }
};
HT_ENGINE_ROLES(ImageElementTest);

// ---------------------------------------------------------------------------
// Sizing

TEST_P(ImageElementTest, TagsMakeTheirElements) {
  Load(u"<img id='i'><iframe id='f'></iframe>");
  EXPECT_NE(Img(u"i"), nullptr);
  EXPECT_NE(dynamic_cast<TIFrameElement*>(Img(u"f")), nullptr);
}

TEST_P(ImageElementTest, PictureSizes) {
  const std::u16string png = DataUrl(MakePng(40, 20)), wide = DataUrl(MakePng(400, 100));
  struct Case {
    std::u16string Style;
    float W, H;
    bool Wide = false;  // the 400 x 100 picture
  } cases[] = {
      {u"", 40, 20},                            // the picture's own size
      {u"width:80px", 80, 40},                  // width only: the ratio holds
      {u"height:10px", 20, 10},                 // height only
      {u"width:30px;height:30px", 30, 30},      // both: no ratio
      {u"max-width:20px", 20, 10},              // max-width scales both sides
      {u"max-height:5px", 10, 5},               // max-height too
      {u"width:100px;max-width:50px", 50, 25},  // the maximum wins over the width
      {u"display:block;width:60px", 60, 30},    // a block picture is sized the same
      {u"width:60px;padding:3px;border:2px solid", 60, 30},
      {u"width:200px", 200, 50, true},
      {u"max-height:30px", 120, 30, true},
  };
  // Examples: 100px cut to 50 by max-width gives a height of 50 * 20 / 40 = 25, and the 400 x 100
  // picture cut to a height of 30 gets a width of 400 * 30 / 100 = 120.
  for (const Case& c : cases) {
    Load(u"<img id='i' style='" + c.Style + u"' src='" + (c.Wide ? wide : png) + u"'>");
    TImageElement* e = Img();
    ASSERT_NE(e, nullptr);
    EXPECT_FLOAT_EQ(e->ContentWidth, c.W) << httest::U8(c.Style);
    EXPECT_FLOAT_EQ(e->ContentHeight, c.H) << httest::U8(c.Style);
    // The inner size leaves out padding and border: the case with 3px and 2px of them still
    // expects 60 x 30, not 70 x 40.
    EXPECT_FLOAT_EQ(e->InnerWidth, c.W) << httest::U8(c.Style);
    EXPECT_FLOAT_EQ(e->InnerHeight, c.H) << httest::U8(c.Style);
  }
}

TEST_P(ImageElementTest, BlockPicturesStackWithTheirOwnSize) {
  const std::u16string png = DataUrl(MakePng(40, 20));
  Load(u"<img id='a' src='" + png + u"' style='display:block;width:60px'><img id='b' src='" + png +
       u"' style='display:block;height:30px;margin:4px'>");
  TImageElement* a = Img(u"a");
  TImageElement* b = Img(u"b");
  ASSERT_TRUE(a && b);
  const TRectF ra = a->BorderRect(), rb = b->BorderRect();
  EXPECT_FLOAT_EQ(ra.Width(), 60);
  EXPECT_FLOAT_EQ(ra.Height(), 30);
  EXPECT_FLOAT_EQ(rb.Width(), 60);
  EXPECT_FLOAT_EQ(rb.Height(), 30);
  // BorderRect is relative to the element's own origin, so GetRealTop is added to get a page
  // position. The first picture ends at 30 and the margin adds 4, which puts the second one at 34.
  EXPECT_FLOAT_EQ(b->GetRealTop() + rb.Top, a->GetRealTop() + ra.Bottom + 4);
  EXPECT_FLOAT_EQ(b->GetRealLeft() + rb.Left, 4);
}

// A block picture in containers whose width is only known once the layout runs:
// percentages of that width, and auto side margins sharing the room left.
TEST_P(ImageElementTest, BlockPictureInAnAutoWidthContainer) {
  const std::u16string png = DataUrl(MakePng(40, 20));
  struct Case {
    std::u16string Style;
    float Left, W, H;
  } cases[] = {
      {u"width:50%", 0, 200, 100},
      {u"width:100%;max-width:100px", 0, 100, 50},
      {u"max-width:5%", 0, 20, 10},
      {u"margin:0 auto", 180, 40, 20},
      {u"margin-left:auto", 360, 40, 20},
      {u"width:50%;margin-left:auto;margin-right:auto", 100, 200, 100},
  };
  // The container is 400 wide. Two auto margins share what is left, (400 - 40) / 2 = 180; a single
  // left one takes all 360. A width of 50% is 200, which leaves 100 on either side.
  for (const Case& c : cases) {
    Load(u"<div><img id='i' style='display:block;" + c.Style + u"' src='" + png + u"'></div>");
    TImageElement* e = Img();
    ASSERT_NE(e, nullptr);
    const TRectF r = e->BorderRect();
    EXPECT_FLOAT_EQ(e->GetRealLeft() + r.Left, c.Left) << httest::U8(c.Style);
    EXPECT_FLOAT_EQ(r.Width(), c.W) << httest::U8(c.Style);
    EXPECT_FLOAT_EQ(r.Height(), c.H) << httest::U8(c.Style);
  }
}

// Inline pictures whose width is a percentage of a container that gets its
// width only once the layout runs: the line holds them at the resolved size, the
// ratio gives the height, and a shorter picture sits on the taller one's baseline.
TEST_P(ImageElementTest, InlinePicturePercentagesOfTheContainer) {
  const std::u16string png = DataUrl(MakePng(40, 20)), wide = DataUrl(MakePng(800, 200));
  const auto img = [](const char16_t* Id, const std::u16string& Src, const char16_t* Style) {
    return u"<img id='" + std::u16string(Id) + u"' src='" + Src + u"' style='" + Style + u"'>";
  };
  struct Box {
    const char16_t* Id;
    float Left, Top, W, H;
  };
  struct Case {
    std::u16string Markup;
    std::vector<Box> Boxes;
  } cases[] = {
      {u"<p style='margin:0'>" + img(u"a", png, u"width:50%") + u"</p>", {{u"a", 0, 0, 200, 100}}},
      {u"<p style='margin:0'>" + img(u"a", wide, u"max-width:100%") + u"</p>",
       {{u"a", 0, 0, 400, 100}}},
      {u"<div style='width:200px'><div>" + img(u"a", png, u"width:50%") + u"</div></div>",
       {{u"a", 0, 0, 100, 50}}},
      {u"<div style='width:200px'><div>" + img(u"a", wide, u"max-width:100%") + u"</div></div>",
       {{u"a", 0, 0, 200, 50}}},
      {u"<div>" + img(u"a", png, u"width:25%") + img(u"b", png, u"width:25%;max-width:50px") +
           u"</div>",
       {{u"a", 0, 0, 100, 50}, {u"b", 100, 25, 50, 25}}},
      {u"<div>" + img(u"a", png, u"width:25%") + img(u"b", png, u"width:60px") + u"</div>",
       {{u"a", 0, 0, 100, 50}, {u"b", 100, 20, 60, 30}}},
      {u"<div>" + img(u"a", png, u"width:50%;padding:5px") + u"</div>", {{u"a", 0, 0, 210, 110}}},
  };
  // Two pictures on one line share a baseline at their bottom edges. In the 25% case the first is
  // 100 x 50; the second is cut from 100 to 50 wide, so it is 25 high and its top is at 50 - 25 =
  // 25. Padding of 5px turns 200 x 100 into 210 x 110.
  for (const Case& c : cases) {
    Load(c.Markup);
    for (const Box& b : c.Boxes) {
      TImageElement* e = Img(b.Id);
      ASSERT_NE(e, nullptr);
      const TRectF r = e->BorderRect();
      // The label is cut to 60 characters because the markup carries whole encoded pictures.
      const std::string what = httest::U8(c.Markup).substr(0, 60) + " #" + httest::U8(b.Id);
      EXPECT_FLOAT_EQ(e->GetRealLeft() + r.Left, b.Left) << what;
      EXPECT_FLOAT_EQ(e->GetRealTop() + r.Top, b.Top) << what;
      EXPECT_FLOAT_EQ(r.Width(), b.W) << what;
      EXPECT_FLOAT_EQ(r.Height(), b.H) << what;
    }
  }
  // The next line starts below the resolved height.
  Load(u"<div>" + img(u"a", png, u"width:50%") + u"<br>" + img(u"b", png, u"width:10px") +
       u"</div>");
  TImageElement* a = Img(u"a");
  TImageElement* b = Img(u"b");
  ASSERT_TRUE(a && b);
  EXPECT_FLOAT_EQ(a->BorderRect().Height(), 100);
  // This is not an equality, since a line can have room below the baseline its picture stands on.
  EXPECT_GE(b->GetRealTop() + b->BorderRect().Top, a->GetRealTop() + a->BorderRect().Bottom);
}

TEST_P(ImageElementTest, MissingPictureSizes) {
  struct Case {
    std::u16string Markup;
    float W, H;
  } cases[] = {
      {u"<img id='i'>", 16, 16},
      {u"<img id='i' src='nothing-here.png'>", 16, 16},
      {u"<img id='i' src='nothing-here.png' style='width:50px;height:30px'>", 50, 30},
      {u"<img id='i' src='data:image/png;base64,AAAA'>", 16, 16},  // undecodable
  };
  // Without a usable picture the content box falls back to 16 x 16, but a declared width and
  // height still win.
  for (const Case& c : cases) {
    Load(c.Markup);
    TImageElement* e = Img();
    ASSERT_NE(e, nullptr);
    EXPECT_FLOAT_EQ(e->ContentWidth, c.W) << httest::U8(c.Markup);
    EXPECT_FLOAT_EQ(e->ContentHeight, c.H) << httest::U8(c.Markup);
  }
}

// ---------------------------------------------------------------------------
// Drawing

TEST_P(ImageElementTest, PictureDrawsAtItsBoxWithTheBorderOnTop) {
  // The div takes 7 pixels and the border 2, so the picture starts at 2,9. A width of 80 gives a
  // height of 40 by the ratio, so it ends at 82,49.
  Load(
      u"<div style='height:7px'></div><img id='i' style='width:80px;border:2px solid #ff00ff' "
      u"src='" +
      DataUrl(MakePng(40, 20)) + u"'>");
  const std::string p = Paint();
  const size_t image = p.find("Image ");
  // The recorder writes colours with alpha first, so the CSS colour #ff00ff is looked up with ff
  // in front.
  const size_t border = p.find("#ffff00ff");
  ASSERT_NE(image, std::string::npos) << p;
  ASSERT_NE(border, std::string::npos) << p;
  // Lines come in drawing order, and what is drawn later covers what came before.
  EXPECT_LT(image, border) << p;
  // Either form is accepted: left, top and size, or the four edges.
  EXPECT_TRUE(Has(p, "Image 2,9 80x40") || Has(p, "(2,9,82,49)")) << p;
}

// An SVG picture is a recording whose text points at the fonts it was measured
// with: they must outlive the temporary document that drew it (the recording was
// once played with a freed font; ASan).
TEST_P(ImageElementTest, SvgPictureTextPlaysAfterItsDrawingDocumentIsGone) {
  Load(
      u"<img id='i' src='data:image/svg+xml;utf8,<svg xmlns=\"http://www.w3.org/2000/svg\" "
      u"width=\"60\" height=\"20\"><rect width=\"5\" height=\"5\" fill=\"red\"/><text x=\"0\" "
      u"y=\"15\" fill=\"black\">Logo</text></svg>'>");
  Paint();
  TImageElement* i = Img();
  ASSERT_TRUE(i && i->HI && i->HI->Meta());
  THtPaintRecorder rec;
  THtCanvasScene sc;
  sc.Init(TRect{0, 0, 100, 40}, nullptr);
  rec.BeginScene(sc);
  // The recording is played straight into a separate recorder, so the text found below comes from
  // the recording itself and not from a paint of the page.
  i->HI->Meta()->Play(rec, 1);
  rec.EndScene();
  std::string lines;
  for (const std::string& l : rec.Lines()) lines += l + "\n";
  EXPECT_TRUE(Has(lines, "Logo")) << lines;
}

// An SVG picture the background loader brings (the host's bytes, the format
// unknown until they come) is drawn as one read at once is: its size comes from
// the picture, and the element is laid out again with it.
TEST_P(ImageElementTest, SvgPictureFromTheBackgroundLoaderIsDrawn) {
  Doc = std::make_unique<THtDocument>(&MetaCanvasClass(), false, &Config);
  Doc->BackgroundImageLoading = true;
  // The counter is atomic because the callback may run on a loader thread while the test polls it.
  std::atomic<int> loaded{0};
  // The handler answers with SVG bytes although the address ends in .jpg, so the format expected
  // below can come only from the content.
  Doc->OnGetImage = [](THtDocument*, StringView, TElement*) {
    const std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"32\"><rect width=\"64\" "
        "height=\"32\" fill=\"#c8c8c8\"/></svg>";
    return TBytes(svg.begin(), svg.end());
  };
  Doc->AfterImageLoaded = [&](THtImage*) { ++loaded; };
  Doc->Parse(u"<html><body style='margin:0'><img id='i' style='width:30px' src='a.jpg'></body></html>");
  Doc->CalcSize(400, 300);
  Paint();
  // The wait ends as soon as a picture is reported, or after 2000 sleeps of at least 1 ms, about
  // two seconds. In the latter case the assertion below fails instead of the test hanging.
  for (int i = 0; i < 2000 && loaded == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(loaded, 1);
  Paint();
  // The test does not force a layout; it runs one if the document asks for it. The final height,
  // 30 * 32 / 64 = 15, needs the size the picture brought.
  if (Doc->NeedRecalc) Doc->CalcSize(400, 300);
  Paint();
  TImageElement* i = Img();
  ASSERT_TRUE(i && i->HI);
  EXPECT_EQ(i->HI->Format, ifSVG);
  EXPECT_TRUE(i->HI->Meta());
  EXPECT_FLOAT_EQ(i->ContentWidth, 30);
  EXPECT_FLOAT_EQ(i->ContentHeight, 15);
}

TEST_P(ImageElementTest, PlaceholderOutline) {
  struct Case {
    std::u16string Markup;
    bool Dashed;
  } cases[] = {
      {u"<img id='i'>", false},
      {u"<img id='i' src='nothing.png' style='width:21px;height:5px'>", true},
      {u"<img id='i' src='nothing.png' style='width:20px;height:20px'>", false},
  };
  // With a source that brings nothing, a box 21 wide is dashed even at a height of 5, while 20 x
  // 20 is not. An image without a source is not dashed at its fallback size either.
  for (const Case& c : cases) {
    Load(c.Markup);
    const std::string p = Paint();
    std::string line;
    for (size_t at = 0; (at = p.find("#ffdddddd", at)) != std::string::npos; ++at) {
      // The line around the match is cut out. For a match in the very first line rfind returns
      // npos, and adding 1 wraps it to 0, the start of the text.
      const size_t b = p.rfind('\n', at) + 1;
      line = p.substr(b, p.find('\n', at) - b);
      break;
    }
    ASSERT_FALSE(line.empty()) << httest::U8(c.Markup) << "\n" << p;
    EXPECT_TRUE(Has(line, "Rect ")) << line;
    EXPECT_EQ(Has(line, "style"), c.Dashed) << line;
  }
}

TEST_P(ImageElementTest, PlaceholderIsNotDrawnWhenImagesAreOff) {
  Load(u"<img id='i'>");
  // The flag changes after the layout, so the placeholder has its box and it is the painting that
  // must leave it out.
  Doc->ShowImages = false;
  EXPECT_FALSE(Has(Paint(), "#ffdddddd"));
}

// ---------------------------------------------------------------------------
// Embedded pictures

TEST_P(ImageElementTest, EmbeddedPictureLeavesTheAttributesAndIsWrittenBack) {
  const TBytes png = MakePng(60, 50);
  Load(u"<img id='i' src='" + DataUrl(png) + u"'>");
  TImageElement* e = Img();
  ASSERT_NE(e, nullptr);
  // The encoded data is not kept as an attribute: the element holds the part before it in
  // InlinePrefix, and GetOuterHTML puts the whole address together again.
  EXPECT_FALSE(e->HasAttribute(u"src"));
  EXPECT_EQ(e->InlinePrefix, u"data:image/png;base64,");
  const String html = e->GetOuterHTML();
  const size_t at = html.find(u"src=\"data:image/png;base64,");
  ASSERT_NE(at, String::npos) << httest::U8(html);
  // Skips the 5 characters of src=" and the 22 of the data prefix, so that start is the first
  // base64 character.
  const size_t start = at + 5 + 22;
  const size_t end = html.find(u'"', start);
  const String b64 = html.substr(start, end - start);
  // One line (line ends in an attribute are spaces to an XML reader, such as
  // the label text kept in the program's configuration), and the same bytes.
  ASSERT_GT(b64.size(), 76u);
  // Encoders that wrap commonly do so at 76 characters, so this check means something because the
  // text was found to be longer.
  EXPECT_EQ(b64.find_first_of(u"\r\n "), String::npos) << httest::U8(b64);
  EXPECT_EQ(Base64DecodetoBytes(b64), png);
  // Writing leaves the attribute list as it was.
  EXPECT_FALSE(e->HasAttribute(u"src"));
}

// ---------------------------------------------------------------------------
// The end of a user resize

TEST_P(ImageElementTest, ApplyUserSizeWritesStyleAndAttributes) {
  Load(u"<img id='i' src='" + DataUrl(MakePng(40, 20)) + u"'>");
  TImageElement* e = Img();
  ASSERT_NE(e, nullptr);
  Doc->SizingElement = e;
  Doc->SizingUserWidth = 120;
  // Zero stands for a side the user did not change. That side gets its laid-out height of 20, not
  // the 60 the ratio would give for a width of 120.
  Doc->SizingUserHeight = 0;
  e->ApplyUserSize();
  EXPECT_EQ(e->GetAttribute(u"width"), u"120");
  EXPECT_EQ(e->GetAttribute(u"height"), u"20");  // the laid-out height
  const String style = e->GetAttribute(u"style");
  EXPECT_NE(style.find(u"width"), String::npos) << httest::U8(style);
  EXPECT_NE(style.find(u"120px"), String::npos) << httest::U8(style);
  // Applying the size also ends the resize: the element and the user's sizes are cleared on the
  // document.
  EXPECT_EQ(Doc->SizingElement, nullptr);
  EXPECT_EQ(Doc->SizingUserWidth, 0);
  // The attributes and the style take effect in the content box with this new layout.
  Doc->CalcSize(400, 300);
  EXPECT_FLOAT_EQ(e->ContentWidth, 120);
  EXPECT_FLOAT_EQ(e->ContentHeight, 20);
}

// The image converter of the project's codecs, for the crop.
class TCodecConverter : public IHtImageConverter {
 public:
  // The view points into Data without copying it, so it is good for the length of this call.
  bool DecodePNG(const TBytes& Data, std::unique_ptr<THtBitmapData>& Res) override {
    return DecodePNGBytes(std::string_view(reinterpret_cast<const char*>(Data.data()), Data.size()),
                          Res);
  }
  bool EncodePNG(THtBitmapData& B, TBytes& Res) override { return EncodePNGBytes(B, Res); }
};

TEST_P(ImageElementTest, CropModeMakesAnEmbeddedPngOfTheKeptRectangle) {
  THtDocumentConverter::RegisterImageConverter(std::make_shared<TCodecConverter>());
  // The converter is registered globally. The destructor removes it even when a fatal assertion
  // leaves the test early; otherwise it would still be there for the next test, which needs none
  // registered.
  struct TUnregister {
    ~TUnregister() { THtDocumentConverter::UnRegisterImageConverter(); }
  } unregister;
  Load(u"<img id='i' src='" + DataUrl(MakePng(40, 20)) + u"'>");
  TImageElement* e = Img();
  ASSERT_NE(e, nullptr);
  Doc->SizingElement = e;
  Doc->ActiveResizeHandle = 5;  // the right edge
  // The right edge moves from 40 to 20 and the height is not touched, so columns 0 to 19 are kept
  // at the full height of 20.
  Doc->SizingUserWidth = 20;
  Doc->CropMode = true;
  e->ApplyUserSize();
  EXPECT_EQ(e->InlinePrefix, u"data:image/png;base64,");
  ASSERT_NE(e->HI, nullptr);
  EXPECT_EQ(e->HI->Width, 20);
  EXPECT_EQ(e->HI->Height, 20);
  // The kept left half is blue.
  std::unique_ptr<THtBitmapData> bmp;
  const TBytes bytes = e->HI->GetBytes();
  ASSERT_TRUE(DecodePNGBytes(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), bmp));
  // The mask drops alpha and compares the colour alone. The point 10,10 lies in the middle of the
  // kept part.
  EXPECT_EQ(bmp->GetPixel(10, 10) & 0xFFFFFFu, 0x0000FFu);
  EXPECT_EQ(Doc->SizingElement, nullptr);
  // A crop changes the picture itself, so unlike a plain resize it writes no width attribute.
  EXPECT_TRUE(e->GetAttribute(u"width").empty());
}

TEST_P(ImageElementTest, CropOfAnotherFormatOrWithoutConverterKeepsThePicture) {
  Load(u"<img id='i' src='" + DataUrl(MakePng(40, 20)) + u"'>");
  TImageElement* e = Img();
  ASSERT_NE(e, nullptr);
  // With no converter registered the crop cannot be made. The element must then keep this very
  // image object, while the resize state is still cleared.
  THtImage* before = e->HI;
  Doc->SizingElement = e;
  Doc->ActiveResizeHandle = 5;
  Doc->SizingUserWidth = 20;
  Doc->CropMode = true;
  e->ApplyUserSize();
  EXPECT_EQ(e->HI, before);
  EXPECT_EQ(Doc->SizingElement, nullptr);
  EXPECT_EQ(Doc->SizingUserWidth, 0);
}

// ---------------------------------------------------------------------------
// Frames

TEST_P(ImageElementTest, FrameWithoutContentDrawsItsSizeText) {
  Load(u"<iframe id='f' src='nothing.html' style='width:300px;height:150px'></iframe>");
  const std::string p = Paint();
  EXPECT_TRUE(Has(p, "IFRAME 300x150")) << p;
  EXPECT_TRUE(Has(p, "#ff909090")) << p;
}

// In the editor a frame shows its size text even when its page is there.
TEST_P(ImageElementTest, FrameInTheEditorShowsItsSizeText) {
  Doc = std::make_unique<THtDocument>(&MetaCanvasClass(), false, &Config);
  Doc->EditorMode = true;
  // The page is delivered, so its text is missing from the drawing because of EditorMode and not
  // for want of content.
  Doc->OnGetUrl = [](THtDocument*, StringView, TElement*) { return String(u"<p>inner</p>"); };
  Doc->Parse(
      u"<html><body style='margin:0'><iframe id='f' src='page.html' "
      u"style='width:300px;height:150px'></iframe></body></html>");
  Doc->CalcSize(400, 300);
  const std::string p = Paint();
  EXPECT_TRUE(Has(p, "IFRAME 300x150")) << p;
  EXPECT_FALSE(Has(p, "inner")) << p;
}

// A selected picture is veiled with the binding's highlight colour at alpha $30.
TEST_P(ImageElementTest, SelectedPictureIsVeiledInTheHighlightColour) {
  Load(u"<p>a<img id='i' src='" + DataUrl(MakePng(40, 20)) + u"'>b</p>");
  Doc->Selection.SelectAll();
  // The low 24 bits keep the colour and the alpha is replaced: 0xFF3399FF would become 0x303399FF,
  // searched for as #303399ff.
  const uint32_t veil = (Config.Binding().HighlightColor() & 0x00FFFFFFu) | 0x30000000u;
  char want[16];
  std::snprintf(want, sizeof want, "#%08x", veil);
  const std::string p = Paint();
  const size_t image = p.find("Image ");
  ASSERT_NE(image, std::string::npos) << p;
  // The search starts at the picture's line, so the veil must be drawn after the picture and lie
  // over it.
  EXPECT_NE(p.find(want, image), std::string::npos) << want << "\n" << p;
}

TEST_P(ImageElementTest, FrameDocumentIsBuiltOncePerAddress) {
  int fetches = 0;
  Doc = std::make_unique<THtDocument>(&MetaCanvasClass(), false, &Config);
  Doc->OnGetUrl = [&](THtDocument*, StringView Url, TElement*) -> String {
    // Requests for this one address are counted; any other gets an empty answer.
    if (Url == u"inner.html") {
      ++fetches;
      return u"<html><body><p style='color:#123456'>inner</p></body></html>";
    }
    return {};
  };
  Doc->Parse(
      u"<html><body><iframe id='f' src='inner.html' style='width:200px;height:100px'></iframe>"
      u"</body></html>");
  Doc->CalcSize(400, 300);
  auto* f = dynamic_cast<TIFrameElement*>(Img(u"f"));
  ASSERT_NE(f, nullptr);
  THtDocument* first = f->FrameDocument();
  ASSERT_NE(first, nullptr);
  // Three more rounds of layout and painting must neither fetch the page again nor replace the
  // frame's document.
  for (int i = 0; i < 3; ++i) {
    Doc->NeedRecalc = true;
    Doc->CalcSize(400, 300);
    Paint();
  }
  EXPECT_EQ(f->FrameDocument(), first);
  EXPECT_EQ(fetches, 1);
  EXPECT_TRUE(Has(Paint(), "inner")) << Paint();
}

TEST_P(ImageElementTest, SelfFramingPageStopsAtTheDepthLimit) {
  Doc = std::make_unique<THtDocument>(&MetaCanvasClass(), false, &Config);
  const String page =
      u"<html><body style='margin:0'><iframe src='self.html' "
      u"style='width:300px;height:150px'></iframe></body></html>";
  // Every request gets the same page, which frames itself again, so nothing in the content would
  // ever end the nesting.
  Doc->OnGetUrl = [&](THtDocument*, StringView, TElement*) -> String { return page; };
  Doc->Parse(page);
  Doc->CalcSize(400, 300);
  const std::string p = Paint();
  // The depth is counted after layout and painting, so frame documents made in either step are
  // included. The outer document does not count towards the limit.
  const int depth = FrameDepthOf(*Doc);
  EXPECT_EQ(depth, TIFrameElement::MaxFrameDepth);
  // The innermost frame has nothing and shows its size text.
  EXPECT_TRUE(Has(p, "IFRAME 300x150")) << p;
}

TEST_P(ImageElementTest, TwentyFramesDeepChainIsCut) {
  Doc = std::make_unique<THtDocument>(&MetaCanvasClass(), false, &Config);
  Doc->OnGetUrl = [&](THtDocument*, StringView Url, TElement*) -> String {
    // The number after the leading letter says which page is asked for: f1 gives a page that
    // frames f2, and so on until f20 has no frame. As each address differs, a check for repeated
    // addresses would not stop this chain; a limit on depth does.
    const int n = std::stoi(httest::U8(Url.substr(1)));
    if (n >= 20) return u"<html><body>end</body></html>";
    return u"<html><body><iframe src='f" + Utf8ToString(std::to_string(n + 1)) +
           u"' style='width:100px;height:50px'></iframe></body></html>";
  };
  Doc->Parse(
      u"<html><body><iframe src='f1' style='width:100px;height:50px'></iframe></body></html>");
  Doc->CalcSize(400, 300);
  Paint();
  const int depth = FrameDepthOf(*Doc);
  EXPECT_EQ(depth, TIFrameElement::MaxFrameDepth);
}

}  // namespace
}  // namespace ht
