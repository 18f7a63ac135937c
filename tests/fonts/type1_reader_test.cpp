// The direct Type 1 reader: on fonts built here (accented characters, flex, hint
// replacement, nested subroutines) and on every installed Type 1 font it loads what the
// PostScript interpreter loads, glyph for glyph, and converts to the same TrueType
// font; the forms only it reads (hex eexec, lenIV), the programs it leaves to the
// interpreter, and broken programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cff_test_util.h"
#include "font_test_util.h"
#include "fonts/cff_convert.h"
#include "fonts/cff_font.h"
#include "fonts/otf_glyf.h"
#include "fonts/otf_tables.h"
#include "fonts/type1_reader.h"

namespace {

using namespace cfftest;
using fonttest::Message;
using ht::TCFFFont;

std::string U8(const ht::String& s) {
  return httest::U8(s);
}

// Operators of Type 1 glyph programs.
enum : int {
  hstem = 1,
  rlineto = 5,
  rrcurveto = 8,
  closepath = 9,
  callsubr = 10,
  return_ = 11,
  hsbw = 13,
  endchar = 14,
  rmoveto = 21,
  seac = 1206,
  callothersubr = 1216,
  pop = 1217,
  setcurrentpoint = 1233,
};

// The standard subroutines of Adobe's Type 1 font format (0 to 3: flex and hint replacement's
// helpers, 4: hint replacement), a hint, and two nested line subroutines.
std::vector<TBytes> Subroutines() {
  return {CS({3, 0}, {callothersubr, pop, pop, setcurrentpoint, return_}),
          CS({0, 1}, {callothersubr, return_}),
          CS({0, 2}, {callothersubr, return_}),
          CS({}, {return_}),
          CS({1, 3}, {callothersubr, pop, callsubr, return_}),
          CS({10, 20}, {hstem, return_}),
          CS({0, 100}, {rlineto, return_}),
          CS({6}, {callsubr, return_})};
}

TBytes Flexed() {
  TBytes out = Cat({CS({0, 500}, {hsbw}), CS({50, 0}, {rmoveto}), CS({1}, {callsubr})});
  const int points[7][2] = {{100, 0}, {10, 20}, {20, 20}, {20, 0}, {20, 0}, {20, -20}, {10, -20}};
  for (const auto& p : points) out = Cat({out, CS({p[0], p[1]}, {rmoveto}), CS({2}, {callsubr})});
  return Cat({out, CS({50, 250, 0, 0}, {callsubr}), CS({0, 100}, {rlineto}),
              CS({}, {closepath, endchar})});
}

std::vector<std::pair<std::string, TBytes>> Glyphs() {
  return {
      {".notdef", CS({0, 250}, {hsbw, endchar})},
      {"A", Cat({CS({20, 600}, {hsbw}), CS({0, 0}, {rmoveto}), CS({300, 600}, {rlineto}),
                 CS({300, -600}, {rlineto}), CS({}, {closepath, endchar})})},
      {"acute", Cat({CS({100, 333}, {hsbw}), CS({100, 650}, {rmoveto}), CS({100, 100}, {rlineto}),
                     CS({0, -10}, {rlineto}), CS({}, {closepath, endchar})})},
      // A with the acute (StandardEncoding codes 65 and 194) 100 to the right, 200 up.
      {"Aacute", Cat({CS({20, 600}, {hsbw}), CS({20, 100, 200, 65, 194}, {seac})})},
      {"F", Flexed()},
      {"H", Cat({CS({0, 500}, {hsbw}), CS({5, 4}, {callsubr}), CS({0, 0}, {rmoveto}),
                 CS({7}, {callsubr}), CS({100, 0}, {rlineto}),
                 CS({30, 40, 50, 60, 70, 80}, {rrcurveto}), CS({}, {closepath, endchar})})}};
}

const char* kEncodings[] = {
    "/Encoding StandardEncoding def",
    "/Encoding 256 array\n0 1 255 {1 index exch /.notdef put} for\n"
    "dup 65 /A put\ndup 70 /F put\ndup 72 /H put\ndup 193 /Aacute put\ndup 194 /acute put\n"
    "readonly def",
    // No .notdef loop: the other codes stay null, and A becomes glyph 0.
    "/Encoding 256 array dup 65 /A put dup 193 /Aacute put dup 194 /acute put readonly def",
};

std::string Hex(ht::TCharstring s) {
  std::string out;
  for (uint8_t b : s) out += "0123456789abcdef"[b >> 4], out += "0123456789abcdef"[b & 15];
  return out;
}

// What a loaded font gives the conversion, as text.
std::string Describe(const TCFFFont& f) {
  std::string out = "font " + U8(f.FontName) + " " + U8(f.EncodingName) + " " +
                    std::to_string(f.ItalicAngle) + " " + std::to_string(f.UnderlinePosition) +
                    " " + U8(f.FamilyName) + "|" + U8(f.Notice) + "|" + U8(f.version) + " " +
                    std::to_string(f.FontMatrix[0]) + "\n";
  for (size_t g = 0; g < f.Glyphs.size(); ++g) {
    const ht::TCFFGlyphEntry& e = f.Glyphs[g];
    out += std::to_string(g) + " " + U8(e.Name) + " " + std::to_string(e.Code) + " " +
           std::to_string(e.Unicode) + " " + U8(e.Ligature) + " " + Hex(f.CharStrings[g]) + "\n";
  }
  for (const ht::TPSSubroutines& s : f.LocalSubrs)
    for (const TBytes& b : s) out += "subr " + Hex(b) + "\n";
  return out;
}

// The font converted to TrueType and written.
TBytes Converted(TCFFFont& f) {
  const ht::THtCMap map = ht::UnicodeCMap(f);
  f.CMap = &map;
  ht::TOTFFont ttf;
  ttf.ConvertFromCFF(f, false);
  f.CMap = nullptr;
  ttf.Clock = [] { return 45000.0; };
  return ttf.SaveToBytes();
}

// Direct and interpreted loads of Program agree, the direct one was direct.
void ExpectSameAsInterpreter(const TBytes& Program) {
  TCFFFont direct, interpreted;
  direct.LoadType1(Program);
  interpreted.LoadType1Interpreted(Program);
  EXPECT_FALSE(direct.Type1Interpreted);
  EXPECT_TRUE(interpreted.Type1Interpreted);
  EXPECT_EQ(Describe(direct), Describe(interpreted));
  EXPECT_EQ(Converted(direct), Converted(interpreted));
}

TEST(Type1Reader, GlyphsEqualTheInterpreters) {
  for (const char* enc : kEncodings) {
    SCOPED_TRACE(enc);
    const TBytes font = Type1Font(enc, Glyphs(), Subroutines());
    ExpectSameAsInterpreter(font);
    TCFFFont f;
    f.LoadType1(font);
    ASSERT_GE(f.GlyphCount(), 3);
    ht::TOTFFont ttf;
    const ht::THtCMap map = ht::UnicodeCMap(f);
    f.CMap = &map;
    ttf.ConvertFromCFF(f, false);
    const int32_t aacute = f.FindGlyphByName(u"Aacute");
    if (aacute >= 0) {
      // The accented letter is its two parts, the accent moved by seac's offset.
      const ht::TOTFGlyph& g = ttf.glyf->Glyphs[size_t(aacute)];
      ASSERT_TRUE(g.IsComposite());
      EXPECT_EQ(g.ComponentGlyphs().size(), 2u);
    }
    for (const char16_t* name : {u"F", u"H"}) {
      const int32_t i = f.FindGlyphByName(name);
      if (i < 0) continue;
      // Flex draws its two curves; hint replacement leaves the outline whole.
      const ht::TOTFGlyph& g = ttf.glyf->Glyphs[size_t(i)];
      EXPECT_EQ(g.numberOfContours, 1) << U8(name);
      EXPECT_GT(g.endPtsOfContours.back(), 4) << U8(name);
    }
  }
}

TEST(Type1Reader, ClearTextPartsAndPfbSegments) {
  const std::string enc =
      "/FontMatrix [0.0005 0 0 0.0005 0 0] readonly def\n/FontBBox {-10 -20 990 980} def\n"
      "/FontInfo 4 dict dup begin /Notice (A \\(c\\) \\101 note) readonly def "
      "/FamilyName (Family) def /version (1.5) def /UnderlinePosition -133 def end readonly "
      "def\n" +
      std::string(kEncodings[1]);
  const TBytes font = Type1Font(enc, Glyphs(), Subroutines());
  ExpectSameAsInterpreter(font);
  ht::TType1Parts parts;
  ASSERT_TRUE(ht::ReadType1Parts(font, parts));
  EXPECT_EQ(parts.FontBBox, (std::vector<float>{-10, -20, 990, 980}));
  ASSERT_TRUE(parts.Info);
  EXPECT_EQ(U8(parts.Info->Notice), "A (c) A note");
  TCFFFont f;
  f.LoadType1(font);
  EXPECT_FLOAT_EQ(f.FontMatrix[0], 0.0005f);
  EXPECT_EQ(f.UnderlinePosition, -133);
  ht::TOTFFont ttf;
  ttf.ConvertFromCFF(f, false);
  EXPECT_EQ(ttf.head->unitsPerEm, 2000);
  // The same program as a .pfb: a text segment, a binary one, the trailer.
  const std::string text(font.begin(), font.end());
  const size_t eexec = text.find("eexec\n") + 6, trailer = text.find("\n" + std::string(512, '0'));
  auto segment = [](uint8_t kind, const std::string& s) {
    const size_t n = s.size();
    return std::string{char(0x80),   char(kind),    char(n),
                       char(n >> 8), char(n >> 16), char(n >> 24)} +
           s;
  };
  const std::string pfb = segment(1, text.substr(0, eexec)) +
                          segment(2, text.substr(eexec, trailer - eexec)) +
                          segment(1, text.substr(trailer)) + "\x80\x03";
  TCFFFont fromPfb;
  fromPfb.LoadType1(TBytes(pfb.begin(), pfb.end()));
  EXPECT_FALSE(fromPfb.Type1Interpreted);
  EXPECT_EQ(Describe(fromPfb), Describe(f));
}

// Numbers in their PostScript spellings (a leading point or sign, a trailing point, an
// exponent) read as the interpreter reads them; words that only look like numbers to a
// C library (inf, nan) stay words.
TEST(Type1Reader, NumberSpellings) {
  const std::string enc =
      "/FontMatrix [.0005 0 0 +5e-4 0 -0.] readonly def\n/FontBBox {-1.5 -2 990. 1E3} def\n"
      "/inf 1 def /nan 2 def\n" +
      std::string(kEncodings[1]);
  const TBytes font = Type1Font(enc, Glyphs(), Subroutines());
  ExpectSameAsInterpreter(font);
  ht::TType1Parts parts;
  ASSERT_TRUE(ht::ReadType1Parts(font, parts));
  EXPECT_EQ(parts.FontBBox, (std::vector<float>{-1.5f, -2, 990, 1000}));
  ASSERT_TRUE(parts.FontMatrix);
  EXPECT_EQ(*parts.FontMatrix, (std::vector<float>{0.0005f, 0, 0, 0.0005f, 0, 0}));
}

// The forms the interpreter does not read: a hex eexec portion after CR LF, lenIV 0 and
// -1 (glyph programs with no leading bytes, or not encrypted).
TEST(Type1Reader, HexEexecAndLenIV) {
  const TBytes binary = Type1Font(kEncodings[1], Glyphs(), Subroutines());
  TCFFFont expected;
  expected.LoadType1(binary);
  std::string text(binary.begin(), binary.end());
  const size_t eexec = text.find("eexec\n") + 6, trailer = text.find("\n" + std::string(512, '0'));
  std::string hex;
  for (size_t i = eexec; i < trailer; ++i) {
    hex += "0123456789ABCDEF"[uint8_t(text[i]) >> 4];
    hex += "0123456789ABCDEF"[uint8_t(text[i]) & 15];
    if ((i - eexec) % 32 == 31) hex += "\r\n";
  }
  text = text.substr(0, eexec - 1) + "\r\n" + hex + text.substr(trailer);
  TCFFFont fromHex;
  fromHex.LoadType1(TBytes(text.begin(), text.end()));
  EXPECT_FALSE(fromHex.Type1Interpreted);
  EXPECT_EQ(Describe(fromHex), Describe(expected));
  for (int lenIV : {0, -1}) {
    SCOPED_TRACE(lenIV);
    TCFFFont f;
    f.LoadType1(Type1Font(kEncodings[1], Glyphs(), Subroutines(),
                          "/lenIV " + std::to_string(lenIV) + " def", lenIV));
    EXPECT_FALSE(f.Type1Interpreted);
    EXPECT_EQ(Describe(f), Describe(expected));
  }
}

// Programs of another form go to the interpreter, which loads them as before.
TEST(Type1Reader, OtherFormsGoToTheInterpreter) {
  const std::vector<std::pair<std::string, TBytes>> glyphs = Glyphs();
  const char* forms[] = {
      // an encoding entry built by code
      "/Encoding 256 array 0 1 255 {1 index exch /.notdef put} for dup 65 dup pop /A put "
      "readonly def",
      // an encoding loop that puts other names
      "/Encoding 256 array 65 1 66 {1 index exch /A put} for readonly def",
  };
  for (const char* enc : forms) {
    SCOPED_TRACE(enc);
    const TBytes font = Type1Font(enc, glyphs, Subroutines());
    TCFFFont f, interpreted;
    f.LoadType1(font);
    interpreted.LoadType1Interpreted(font);
    EXPECT_TRUE(f.Type1Interpreted);
    EXPECT_EQ(Describe(f), Describe(interpreted));
    EXPECT_GT(f.GlyphCount(), 0);
  }
  // No eexec portion at all.
  const std::string plain = "%!PS-AdobeFont-1.0: Plain\n/FontName /Plain def\n";
  TCFFFont f;
  f.LoadType1(TBytes(plain.begin(), plain.end()));
  EXPECT_TRUE(f.Type1Interpreted);
  EXPECT_EQ(f.GlyphCount(), 0);
}

TEST(Type1Reader, BrokenProgramsGiveClearErrors) {
  const std::vector<TBytes> subrs = Subroutines();
  struct Case {
    const char* What;
    TBytes Font;
    std::string Error;
  };
  // A subroutine array put before the program's own, with an element past its end.
  const std::string bad = Encrypt(std::string(1, char(0x8b)), 4330);
  const Case cases[] = {
      {"lenIV past 64", Type1Font(kEncodings[1], Glyphs(), subrs, "/lenIV 99 def"),
       "Incorrect Type 1 lenIV"},
      {"lenIV below -1", Type1Font(kEncodings[1], Glyphs(), subrs, "/lenIV -2 def"),
       "Incorrect Type 1 lenIV"},
      {"subroutine number",
       Type1Font(kEncodings[1], Glyphs(), subrs,
                 "/Subrs 1 array dup 1 " + std::to_string(bad.size()) + " RD " + bad + " NP ND"),
       "Incorrect Type 1 subroutine number"},
      {"glyph program longer than the data",
       Type1Font(kEncodings[1], {{"A", CS({0, 1}, {hsbw, endchar})}}, subrs,
                 "/CharStrings 1 dict dup begin /B 99999 RD "),
       "Type 1 font program is cut short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TCFFFont f;
    EXPECT_EQ(Message([&] { f.LoadType1(c.Font); }), c.Error);
  }
  // Cut anywhere between the first subroutine and the end of the glyph programs.
  const TBytes font = Type1Font(kEncodings[1], Glyphs(), subrs);
  const std::string text(font.begin(), font.end());
  const size_t eexec = text.find("eexec\n") + 6;
  const size_t trailer = text.find("\n" + std::string(512, '0'));
  // The plain text's offsets are the cipher's less the four leading bytes.
  ht::TType1Parts parts;
  ASSERT_TRUE(ht::ReadType1Parts(font, parts));
  const std::string plain(parts.Storage.begin(), parts.Storage.end());
  const size_t from = eexec + 4 + plain.find("dup 0 "), to = eexec + 4 + plain.find("end\nend");
  ASSERT_LT(to, trailer);
  for (size_t cut = from; cut < to; cut += 3) {
    TCFFFont f;
    EXPECT_EQ(Message([&] { f.LoadType1(TBytes(font.begin(), font.begin() + ptrdiff_t(cut))); }),
              "Type 1 font program is cut short")
        << cut - eexec - 4 << " " << plain.substr(cut - eexec - 4, 12);
  }
  // Any cut at all never crashes: an error, or a font of the glyphs read.
  for (size_t cut = 0; cut < font.size(); cut += 5) {
    TCFFFont f;
    try {
      f.LoadType1(TBytes(font.begin(), font.begin() + ptrdiff_t(cut)));
      Converted(f);
    } catch (const ht::Exception&) {
    }
  }
  // A subroutine that calls itself fails its glyph's conversion, not the load.
  TCFFFont loop;
  loop.LoadType1(Type1Font(kEncodings[1], {{"A", CS({0, 1, 0}, {hsbw, callsubr, endchar})}},
                           {CS({0}, {callsubr, return_})}));
  EXPECT_FALSE(loop.Type1Interpreted);
  EXPECT_EQ(Message([&] { Converted(loop); }), "Charstring subroutines nested too deep");
}

// Every installed Type 1 font (TeX's and the URW base 35) loads directly and gives what
// the interpreter gives.
TEST(Type1Reader, InstalledFontsEqualTheInterpreters) {
  std::vector<std::filesystem::path> fonts;
  for (const char* dir : {"/usr/share/fonts/type1", "/usr/share/texlive/texmf-dist/fonts/type1"}) {
    if (!std::filesystem::exists(dir)) continue;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
      if (e.path().extension() == ".pfb" || e.path().extension() == ".t1")
        fonts.push_back(e.path());
  }
  if (fonts.empty()) GTEST_SKIP() << "no Type 1 fonts are installed (see tools/packages.txt)";
  std::sort(fonts.begin(), fonts.end());
  for (const std::filesystem::path& path : fonts) {
    SCOPED_TRACE(path.string());
    std::ifstream in(path, std::ios::binary);
    const TBytes bytes = ht::StripPfbSegments(
        TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    ExpectSameAsInterpreter(bytes);
  }
}

}  // namespace
