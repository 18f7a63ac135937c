// The GIF file model: loading, saving, colour tables and frames, and the extension blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas/gif/gif_extensions.h"
#include "canvas/gif/gif_image.h"
#include "canvas/gif/gif_lzw.h"
#include "test_util.h"

namespace ht {
namespace {

// Takes ints so that values above 127 and characters can be mixed in one list without narrowing
// errors.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int x : b) s.push_back(char(x));
  return s;
}

// Screen descriptor with a 2-entry global table (black, white).
std::string Head(const char* sig, int w, int h) {
  std::string g = sig;
  WriteWord(g, uint16_t(w));
  WriteWord(g, uint16_t(h));
  // 0x80 announces a global table, and its zero size bits mean 2 entries. Background index and
  // aspect ratio follow as zeros, then three bytes for each colour.
  g += Bytes({0x80, 0, 0, 0, 0, 0, 255, 255, 255});
  return g;
}

// One image at (l, t) of w x h, all pixels index 1 (two codes per pixel pair, small).
std::string Image(int l, int t, int w, int h) {
  std::string g(1, char(0x2C));
  WriteWord(g, uint16_t(l));
  WriteWord(g, uint16_t(t));
  WriteWord(g, uint16_t(w));
  WriteWord(g, uint16_t(h));
  // Zero flags: no local table and no interlacing, so the pixels refer to the global table from
  // Head.
  g.push_back(0);
  // Encode w x h ones with our encoder, through a scratch image.
  THtGifImage tmp;
  // The scratch frame gets two colours so that index 1 is valid and the code size matches a
  // two-colour table. Only the encoded data is used; this local table never reaches the result.
  THtGIFFrame* f = tmp.AddFrame();
  f->ColorTable().Add(0u);
  f->ColorTable().Add(0xFFFFFFu);
  // For an image of no size the bounds are left unset, and the data is that of a frame without
  // pixels.
  if (w && h) f->SetBounds(0, 0, w, h);
  for (auto& p : f->Data()) p = 1;
  std::string data;
  EncodeData(*f, data);
  return g + data;
}

// Returns the text of the exception that loading raises, or an empty string when the load
// succeeds. Exceptions of other types pass through and fail the test.
std::string Message(const std::string& bytes) {
  THtGifImage img;
  try {
    img.LoadFromBytes(bytes);
  } catch (const EHtGIFException& e) {
    return e.what();
  }
  return "";
}

TEST(GifImage, SignatureVariantsLoad) {
  const std::string body = Image(0, 0, 2, 2) + ";";
  // Letter case and the version characters do not matter, so even "GIF12x" loads.
  for (std::string sig : {"GIF89a", "gif89a", "GIF12x"}) {
    THtGifImage img;
    img.LoadFromBytes(Head(sig.c_str(), 2, 2) + body);
    EXPECT_EQ(img.FrameCount(), 1) << sig;
  }
  THtGifImage img;
  // A space and three zero bytes stand before the signature here and are skipped.
  img.LoadFromBytes(std::string("\x20\0\0\0", 4) + Head("GIF87a", 2, 2) + body);
  EXPECT_EQ(img.FrameCount(), 1);
  EXPECT_EQ(img.Frame(0).Data(), std::vector<uint8_t>(4, 1));
}

TEST(GifImage, LoadFailuresHaveTheirMessages) {
  // Twenty bytes of padding make the data long enough that the signature is what fails; "GIF8"
  // below ends too early to be judged.
  EXPECT_EQ(Message("PNG89a" + std::string(20, '\0')), "Bad GIF signature");
  EXPECT_EQ(Message("GIF8"), "Premature end of data");
  EXPECT_EQ(Message(Head("GIF89a", 2, 2) + Bytes({0x2C, 0, 0, 0})), "Premature end of data");
  EXPECT_EQ(
      Message(Head("GIF89a", 2, 2) + Bytes({0x21, 0x02, 0x01, 0x00, 0x00}) + Image(0, 0, 2, 2)),
      "Unknown extension type");
  // An application block has to start with a size of 11, the identifier and code together; 5 is
  // refused before its content is looked at.
  EXPECT_EQ(Message(Head("GIF89a", 2, 2) + Bytes({0x21, 0xFF, 0x05, 1, 2, 3, 4, 5, 0})),
            "Unsupported Application Extension block size");
}

TEST(GifImage, StrayZerosSkippedAndMissingTrailerKeepsFrames) {
  THtGifImage img;
  // Zero bytes before and between the images are passed over, and the data ends without the ';'
  // trailer, which is no error.
  img.LoadFromBytes(Head("GIF89a", 4, 4) + std::string(3, '\0') + Image(0, 0, 2, 2) +
                    std::string(2, '\0') + Image(2, 2, 2, 2));
  EXPECT_EQ(img.FrameCount(), 2);
  // A frame cut inside its descriptor fails; the complete frames before it stay.
  THtGifImage cut;
  const std::string full = Head("GIF89a", 4, 4) + Image(0, 0, 2, 2) + Image(2, 2, 2, 2);
  EXPECT_THROW(cut.LoadFromBytes(full.substr(0, full.size() - 8)), EHtGIFException);
  EXPECT_EQ(cut.FrameCount(), 1);
}

TEST(GifImage, FrameBoundsAgainstTheScreen) {
  THtGifImage zero;
  // An image of 0 x 0 takes the size of the screen, 7 x 3.
  zero.LoadFromBytes(Head("GIF89a", 7, 3) + Image(0, 0, 0, 0) + ";");
  ASSERT_EQ(zero.FrameCount(), 1);
  EXPECT_EQ(zero.Frame(0).Width(), 7);
  EXPECT_EQ(zero.Frame(0).Height(), 3);

  THtGifImage wide;
  // The frame reaches 10 + 20 = 30, past the screen width of 25, so the screen is widened instead
  // of the frame being cut.
  wide.LoadFromBytes(Head("GIF89a", 25, 4) + Image(10, 0, 20, 4) + ";");
  EXPECT_EQ(wide.Width(), 30);
  EXPECT_EQ(wide.Height(), 4);
}

TEST(GifImage, OversizedFramesAndScreensAreRefusedBeforeAllocating) {
  // 65535 x 65535 is beyond the 2^28 pixel limit.
  std::string g =
      Head("GIF89a", 10, 10) + Bytes({0x2C, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 2, 0});
  // The data holds no pixels to speak of, so the size has to be judged from the descriptor alone.
  EXPECT_EQ(Message(g), "Invalid image size");
  EXPECT_EQ(Message(Head("GIF89a", 0xFFFF, 0xFFFF) + ";"), "Invalid image size");
  // An edge beyond 65535.
  EXPECT_EQ(Message(Head("GIF89a", 10, 10) + Image(65000, 0, 600, 1) + ";"), "Invalid image size");
  THtGifImage img;
  THtGIFFrame* f = img.AddFrame();
  // Both edges fit in 16 bits here, but 20000 * 20000 = 400 million pixels exceed 2^28. The next
  // call fails on the edge instead: 65000 + 536 = 65536, one too many.
  EXPECT_THROW(f->SetBounds(0, 0, 20000, 20000), EHtGIFException);
  EXPECT_THROW(f->SetBounds(65000, 0, 536, 1), EHtGIFException);
}

// Many small frames save and load back whole; frames with and without a local table
// are coded at their own depths (bench_gif_save shows that saving is linear).
TEST(GifImage, TwentyThousandFramesSaveAndLoadBack) {
  THtGifImage img;
  img.GlobalColorTable().Add(0x000000);
  img.GlobalColorTable().Add(0xFFFFFF);
  const int32_t count = 20000;
  for (int32_t i = 0; i < count; ++i) {
    THtGIFFrame* f = img.AddFrame();
    // Every third frame has five colours of its own and pixels 0 to 4; the others use 0 or 1 in
    // the global table. A depth carried over from a neighbouring frame would spoil the pixels on
    // loading.
    if (i % 3 == 0)
      for (uint32_t c = 0; c < 5; ++c) f->ColorTable().Add(c * 0x101010);
    f->SetBounds(i % 7, i % 5, 1, 1);
    f->Data()[0] = uint8_t(i % 3 == 0 ? i % 5 : i % 2);
  }
  const std::string bytes = img.SaveToBytes();
  THtGifImage back;
  back.LoadFromBytes(bytes);
  ASSERT_EQ(back.FrameCount(), count);
  for (int32_t i = 0; i < count; ++i) {
    const THtGIFFrame& f = back.Frame(i);
    ASSERT_EQ(f.Left(), i % 7) << i;
    ASSERT_EQ(f.Top(), i % 5) << i;
    ASSERT_EQ(f.ColorTable().Count(), i % 3 == 0 ? 8 : 0) << i;  // written padded to 8
    ASSERT_EQ(f.Data(), std::vector<uint8_t>{uint8_t(i % 3 == 0 ? i % 5 : i % 2)}) << i;
  }
  // Saving again gives the same bytes, as the tables read back are already padded to their full
  // size.
  EXPECT_EQ(back.SaveToBytes(), bytes);
}

TEST(GifImage, TrailingCommentIsAFrameWithoutImage) {
  THtGifImage img;
  // Extensions belong to the image that follows them. Here only the trailer 0x3B follows, so the
  // comment is kept in a frame of its own that has no pixels.
  img.LoadFromBytes(Head("GIF89a", 2, 2) + Image(0, 0, 2, 2) +
                    Bytes({0x21, 0xFE, 2, 'h', 'i', 0, 0x3B}));
  ASSERT_EQ(img.FrameCount(), 2);
  EXPECT_TRUE(img.Frame(1).Empty());
  auto* c = dynamic_cast<TGIFCommentExtension*>(&img.Frame(1).Extensions().Extension(0));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Text(), std::vector<String>{u"hi"});
}

TEST(GifImage, SavingVersionAndHeader) {
  THtGifImage empty;
  try {
    empty.SaveToBytes();
    FAIL();
  } catch (const EHtGIFException& e) {
    EXPECT_STREQ(e.what(), "Cannot save empty GIF");
  }

  THtGifImage img;
  // Colours hold red in the low byte: 0x0000FF is written as FF 00 00 and 0x123456 as 56 34 12.
  for (uint32_t c : {0x0000FFu, 0x00FF00u, 0xFF0000u, 0x123456u, 0xFFFFFFu})
    img.GlobalColorTable().Add(c);
  THtGIFFrame* f = img.AddFrame();
  f->SetBounds(0, 0, 3, 2);
  std::string out = img.SaveToBytes();
  EXPECT_EQ(out.substr(0, 6), "GIF87a");
  // 0xA2 is 0x80 for the global table, 0x20 for the colour resolution and 2 for the size, which
  // means 2^(2 + 1) = 8 entries.
  EXPECT_EQ(uint8_t(out[10]), 0xA2);
  // 8 entries: the 5 colours, then black.
  EXPECT_EQ(httest::Hex(out.substr(13, 24)),
            "FF 00 00 00 FF 00 00 00 FF 56 34 12 FF FF FF 00 00 00 00 00 00 00 00 00");
  // The header takes 13 bytes and the table 8 * 3 = 24, so the first image descriptor starts at
  // 37.
  EXPECT_EQ(out[37], ',');

  // A sorted global table or an aspect ratio alone keeps 87a; an extension makes 89a.
  img.GlobalColorTable().SetOptimized(true);
  img.SetAspectRatio(49);
  out = img.SaveToBytes();
  EXPECT_EQ(out.substr(0, 6), "GIF87a");
  // The same flags as before with the sort bit 0x08 added.
  EXPECT_EQ(uint8_t(out[10]), 0xAA);
  f->Extensions().Add<TGIFCommentExtension>();
  EXPECT_EQ(img.SaveToBytes().substr(0, 6), "GIF89a");

  THtGifImage noTable;
  THtGIFFrame* g = noTable.AddFrame();
  g->ColorTable().Add(0u);
  g->ColorTable().Add(0xFFu);
  g->SetBounds(0, 0, 1, 1);
  // Without a global table the top bit is clear, while the resolution and size fields are both
  // filled with 7.
  EXPECT_EQ(uint8_t(noTable.SaveToBytes()[10]), 0x77);
}

TEST(GifImage, ColorTableRules) {
  THtGifImage img;
  TGIFColorTable& t = img.GlobalColorTable();
  // An empty table has no colour to fall back on and raises. Once it has entries, an index past
  // the end, such as 300 below, gives entry 0.
  EXPECT_THROW(t.GetColor(0), EHtGIFException);
  t.Add(0x112233u);
  t.Add(0x445566u);
  EXPECT_EQ(t.IndexOf(0x999999u), -1);
  // A colour already present returns its index; a new one is appended and returns the index after
  // the last.
  EXPECT_EQ(t.AddUnique(0x445566u), 1);
  EXPECT_EQ(t.AddUnique(0x999999u), 2);
  EXPECT_EQ(t.GetColor(300), 0x112233u);
  // Three colours need 2 bits, as 1 bit holds only two.
  EXPECT_EQ(t.BitsPerPixel(), 2);
  t.SetOptimized(true);
  EXPECT_EQ(t.IndexOf(0x777777u), -1);
  // Deleting an entry also clears the optimized flag, so the table no longer claims to be sorted.
  t.Delete(0);
  EXPECT_EQ(t.Count(), 2);
  EXPECT_FALSE(t.Optimized());
  EXPECT_THROW(t.Delete(5), EHtGIFException);
  EXPECT_THROW(t.SetColor(-1, 0), EHtGIFException);
  // Fills the table to 256 entries, the most an 8-bit index can address, so that the next Add is
  // the one that fails.
  for (int i = t.Count(); i < 256; ++i) t.Add(uint32_t(i));
  try {
    t.Add(1u);
    FAIL();
  } catch (const EHtGIFException& e) {
    EXPECT_STREQ(e.what(), "Too many colors");
  }
  EXPECT_THROW(img.SetReductionBits(2), EHtGIFException);
}

TEST(GifImage, FramePropertiesAndPixels) {
  THtGifImage img;
  img.GlobalColorTable().Add(0u);
  img.GlobalColorTable().Add(0xFFFFFFu);
  THtGIFFrame* f = img.AddFrame();
  f->SetBounds(1, 2, 3, 4);
  // A frame on which no delay was set reports 10. Setting 0 later reads back as 10 too, while 25
  // is kept.
  EXPECT_EQ(f->Delay(), 10);
  f->SetBoundsRect(f->BoundsRect());
  // Right and bottom are exclusive: 1 + 3 = 4 and 2 + 4 = 6. The screen grows to the same edges.
  EXPECT_EQ(f->BoundsRect(), (TRect{1, 2, 4, 6}));
  EXPECT_EQ(img.Width(), 4);
  EXPECT_EQ(img.Height(), 6);
  // Pixel coordinates are relative to the frame, so (2, 3) is the last pixel of a 3 x 4 frame and
  // x = 3 is already outside.
  f->SetPixel(2, 3, 1);
  EXPECT_EQ(f->Pixel(2, 3), 1);
  // Index 2 is beyond the two colours of the global table, the active one here.
  EXPECT_THROW(f->SetPixel(0, 0, 2), EHtGIFException);
  EXPECT_THROW(f->Pixel(3, 0), EHtGIFException);
  EXPECT_THROW(f->Scanline(4), EHtGIFException);
  f->SetDelay(0);
  EXPECT_EQ(f->Delay(), 10);
  f->SetDelay(25);
  EXPECT_EQ(f->Delay(), 25);
  EXPECT_EQ(img.LoopCount(), 1);
  auto* loop = f->Extensions().Add<TGIFAppExtNSLoop>();
  // Without a loop extension the count is 1, a single play. A stored 0 stays 0, which stands for
  // endless looping; any other value counts the repeats after the first play, so 3 gives 4.
  EXPECT_EQ(img.LoopCount(), 0);
  loop->SetLoops(3);
  EXPECT_EQ(img.LoopCount(), 4);
}

TEST(GifImage, PaletteWithoutAnyTableRaises) {
  THtGifImage img;
  THtGIFFrame* f = img.AddFrame();
  f->SetBounds(0, 0, 1, 1);
  try {
    img.Palette();
    FAIL();
  } catch (const EHtGIFException& e) {
    EXPECT_STREQ(e.what(), "No global or local color table defined");
  }
  // With no global table, the frame's local one is enough to build the palette.
  f->ColorTable().Add(0xFFu);
  EXPECT_EQ(PaletteSize(img.Palette()), 1u);
}

// ---- extensions ----

std::string SaveExt(const TGIFExtension& e) {
  std::string s;
  e.SaveToStream(s);
  return s;
}

TEST(GifExtensions, NetscapeLoopRoundTrip) {
  // The 11-byte identifier is followed by a sub-block of 3 bytes: a 1 and the loop count, low byte
  // first. A zero ends the extension.
  const std::string block = Bytes({0x21, 0xFF, 0x0B}) + "NETSCAPE2.0" + Bytes({3, 1, 0, 0, 0});
  THtGifImage img;
  img.LoadFromBytes(Head("GIF89a", 2, 2) + block + Image(0, 0, 2, 2) + ";");
  auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(&img.Frame(0).Extensions().Extension(0));
  ASSERT_NE(loop, nullptr);
  EXPECT_EQ(loop->Loops(), 0);
  EXPECT_EQ(SaveExt(*loop), block);
  EXPECT_EQ(img.LoopCount(), 0);

  const std::string anim = Bytes({0x21, 0xFF, 0x0B}) + "ANIMEXTS1.0" + Bytes({3, 1, 5, 0, 0});
  // Loading again replaces the frames, so the loop pointer from above must not be used from here
  // on. The second identifier is read by the same class, and it is written back unchanged rather
  // than as NETSCAPE2.0.
  img.LoadFromBytes(Head("GIF89a", 2, 2) + anim + Image(0, 0, 2, 2) + ";");
  auto* a = dynamic_cast<TGIFAppExtNSLoop*>(&img.Frame(0).Extensions().Extension(0));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Loops(), 5);
  EXPECT_EQ(SaveExt(*a), anim);
}

TEST(GifExtensions, UnknownApplicationBlockRoundTripsByteForByte) {
  const std::string xmp = Bytes({0x21, 0xFF, 0x0B}) + "XMP DataXMP" +
                          Bytes({5, 'h', 'e', 'l', 'l', 'o', 2, 0xFE, 0x01, 0});
  THtGifImage img;
  img.LoadFromBytes(Head("GIF89a", 2, 2) + xmp + Image(0, 0, 2, 2) + ";");
  auto& e = img.Frame(0).Extensions().Extension(0);
  // A class is recognised by the address of its ClassInfo, so the references are compared and not
  // the contents.
  EXPECT_EQ(&e.ClassType(), &TGIFUnknownAppExtension::ClassInfo);
  // The two sub-blocks of 5 and 2 bytes must keep their division, not just their joined content.
  EXPECT_EQ(SaveExt(e), xmp);
  const std::string again = img.SaveToBytes();
  EXPECT_NE(again.find(xmp), std::string::npos);
}

TEST(GifExtensions, CommentsAsSubBlocks) {
  THtGifImage img;
  THtGIFFrame* f = img.AddFrame();
  auto* c = f->Extensions().Add<TGIFCommentExtension>();
  c->SetText({u"ab", u"c"});
  // Each line gets a CR LF when saved, so the sub-block holds 2 + 2 + 1 + 2 = 7 bytes.
  EXPECT_EQ(httest::Hex(SaveExt(*c)), "21 FE 07 61 62 0D 0A 63 0D 0A 00");
  c->SetText({String(300, u'x')});
  const std::string s = SaveExt(*c);
  // The text of 300 characters plus CR LF is 302 bytes, more than the 255 a sub-block can hold. It
  // is split into 255 and 47, each with a length byte in front, then the closing zero.
  ASSERT_EQ(s.size(), 2u + 256 + 48 + 1);
  EXPECT_EQ(uint8_t(s[2]), 255);
  EXPECT_EQ(uint8_t(s[258]), 47);
  c->SetText({u"\u0441"});  // low 8 bits of each character
  EXPECT_EQ(httest::Hex(SaveExt(*c)), "21 FE 03 41 0D 0A 00");
  // Empty text leaves only the label and the terminator, with no sub-block of length 0 before it.
  c->SetText({});
  EXPECT_EQ(httest::Hex(SaveExt(*c)), "21 FE 00");
}

TEST(GifExtensions, PlainTextRoundTrips) {
  const std::string block =
      Bytes({0x21, 0x01, 12, 1, 0, 2, 0, 30, 0, 10, 0, 6, 8, 1, 0, 5, 'H', 'e', 'l', 'l', 'o', 0});
  THtGifImage img;
  img.LoadFromBytes(Head("GIF89a", 2, 2) + block + Image(0, 0, 2, 2) + ";");
  auto* t = dynamic_cast<TGIFTextExtension*>(&img.Frame(0).Extensions().Extension(0));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Rec().Width, 30);
  // The foreground is stored as index 1, which is white in the global table from Head.
  EXPECT_EQ(t->ForegroundColor(), 0xFFFFFFu);
  // The text comes back with the line break the list adds.
  EXPECT_EQ(SaveExt(*t), block.substr(0, 15) + Bytes({7, 'H', 'e', 'l', 'l', 'o', 13, 10, 0}));
}

TEST(GifExtensions, TransparentIndexRules) {
  THtGifImage img;
  THtGIFFrame* f = img.AddFrame();
  auto* g = f->Extensions().Add<TGIFGraphicControlExtension>();
  g->SetTransparentColorIndex(77);  // empty active table: kept
  EXPECT_EQ(g->TransparentColorIndex(), 77);
  for (int i = 0; i < 10; ++i) f->ColorTable().Add(uint32_t(i + 1));
  // Index 10 is exactly one past the ten colours, so a black entry is appended to make it valid.
  // Index 20 is further out than that and falls back to 0.
  g->SetTransparentColorIndex(10);
  EXPECT_EQ(g->TransparentColorIndex(), 10);
  EXPECT_EQ(f->ColorTable().Count(), 11);
  EXPECT_EQ(f->ColorTable().GetColor(10), 0u);
  g->SetTransparentColorIndex(20);
  EXPECT_EQ(g->TransparentColorIndex(), 0);
}

TEST(GifExtensions, TwoGraphicControlExtensionsAreKept) {
  // In the flags 0x09, the disposal method is 2 (background) in the bits from 0x04 up, and 0x01
  // marks a transparent colour. The delay of 5 is stored low byte first.
  const std::string gce1 = Bytes({0x21, 0xF9, 4, 0x09, 5, 0, 1, 0});
  const std::string gce2 = Bytes({0x21, 0xF9, 4, 0x00, 7, 0, 0, 0});
  THtGifImage img;
  img.LoadFromBytes(Head("GIF89a", 2, 2) + gce1 + gce2 + Image(0, 0, 2, 2) + ";");
  THtGIFFrame& f = img.Frame(0);
  ASSERT_EQ(f.Extensions().Count(), 2);
  // With two of them the first one rules, so the delay is 5 and not 7.
  EXPECT_EQ(f.GraphicControlExtension(), &f.Extensions().Extension(0));
  EXPECT_EQ(f.Delay(), 5);
  EXPECT_TRUE(f.Transparent());
  EXPECT_EQ(f.GraphicControlExtension()->Disposal(), TFrameDisposalMethod::fdmBackground);
  const std::string out = img.SaveToBytes();
  EXPECT_NE(out.find(gce1 + gce2), std::string::npos);
  f.Extensions().Delete(0);
  // Deleting the ruling extension leaves the frame with none; the second stays in the list but is
  // not promoted.
  EXPECT_EQ(f.GraphicControlExtension(), nullptr);
}

// The least an extension class needs: its ClassInfo, and a way to save and to load. LoadData still
// has to read its sub-blocks to the end, or the loader would go on in the middle of them.
struct MyComment : TGIFExtension {
  explicit MyComment(THtGIFFrame* f) : TGIFExtension(f) {}
  static const TGIFExtensionClass ClassInfo;
  const TGIFExtensionClass& ClassType() const override { return ClassInfo; }
  void SaveData(std::string& Out) const override { WriteByte(Out, 0); }
  void LoadData(TGIFInput& In) override { ReadTextBlocks(In); }
};
// Holds the name, the label 0xFE, a function that creates the object, and one that may choose a
// more specific class after looking at the input; this one picks itself.
const TGIFExtensionClass MyComment::ClassInfo = {
    "MyComment", 0xFE,
    [](THtGIFFrame* f) -> std::unique_ptr<TGIFExtension> { return std::make_unique<MyComment>(f); },
    [](const TGIFExtensionClass* self, TGIFInput&) { return self; }};

TEST(GifExtensions, LaterRegistrationWins) {
  // Registration is shared by the whole process and keeps a pointer, so the ClassInfo is static.
  // It has to be undone below, or comments in later tests would load as MyComment.
  TGIFExtension::RegisterExtension(0xFE, &MyComment::ClassInfo);
  THtGifImage img;
  img.LoadFromBytes(Head("GIF89a", 2, 2) + Bytes({0x21, 0xFE, 1, 'x', 0}) + Image(0, 0, 2, 2) +
                    ";");
  EXPECT_EQ(&img.Frame(0).Extensions().Extension(0).ClassType(), &MyComment::ClassInfo);
  TGIFExtension::UnregisterExtension(&MyComment::ClassInfo);
  img.LoadFromBytes(Head("GIF89a", 2, 2) + Bytes({0x21, 0xFE, 1, 'x', 0}) + Image(0, 0, 2, 2) +
                    ";");
  EXPECT_EQ(&img.Frame(0).Extensions().Extension(0).ClassType(), &TGIFCommentExtension::ClassInfo);
}

TEST(GifExtensions, AssignCopiesThroughTheFileFormat) {
  THtGifImage img;
  THtGIFFrame* a = img.AddFrame();
  THtGIFFrame* b = img.AddFrame();
  a->Extensions().Add<TGIFCommentExtension>()->SetText({u"one"});
  a->Extensions().Add<TGIFAppExtNSLoop>()->SetLoops(2);
  // The copies are separate objects, each made by saving the source and loading it into the new
  // frame.
  b->Extensions().Assign(a->Extensions());
  ASSERT_EQ(b->Extensions().Count(), 2);
  EXPECT_EQ(dynamic_cast<TGIFAppExtNSLoop&>(b->Extensions().Extension(1)).Loops(), 2);
  try {
    // A comment and a loop extension have different labels, so the saved bytes of one cannot be
    // loaded into the other.
    b->Extensions().Extension(0).Assign(b->Extensions().Extension(1));
    FAIL();
  } catch (const EHtGIFException& e) {
    EXPECT_STREQ(e.what(), "Internal error: Extension Instance does not match Extension Label");
  }
}

}  // namespace
}  // namespace ht
