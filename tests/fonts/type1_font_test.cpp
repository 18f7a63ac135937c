// Type 1 font programs: the encrypted portion and its trailer, readstring, glyph
// program decryption, and what LoadFont collects from a small font built here.
#include <gtest/gtest.h>

#include <string>

#include "canvas/path.h"
#include "fonts/ps_interpreter.h"
#include "test_util.h"

namespace {

using ht::TBytes;

TBytes B(const std::string& s) {
  return TBytes(s.begin(), s.end());
}

// The Type 1 cipher (eexec key 55665, glyph programs 4330) with four leading bytes.
TBytes Encrypt(const std::string& plain, uint16_t key) {
  TBytes out;
  uint16_t r = key;
  for (uint8_t p : std::string("\x01\x02\x03\x04", 4) + plain) {
    const uint8_t c = uint8_t(p ^ (r >> 8));
    out.push_back(c);
    r = uint16_t((c + r) * 52845u + 22719u);
  }
  return out;
}

std::string Str(const TBytes& b) {
  return std::string(b.begin(), b.end());
}

// A clear part, "eexec", the encrypted part and a trailer.
TBytes Program(const std::string& clear, const std::string& secret, const std::string& trailer) {
  return B(clear + " currentfile eexec\r" + Str(Encrypt(secret, 55665)) + trailer);
}

std::string StackText(ht::TPSProcessor& p) {
  std::string s;
  for (int32_t i = 0; i < p.Stack.Count; ++i) {
    const ht::TPSStackItem& v = p.Stack.Items()[i];
    if (auto* str = dynamic_cast<ht::TPSString*>(v.Object))
      s += (s.empty() ? "(" : " (") + Str(str->Data) + ")";
    else
      s += (s.empty() ? "" : " ") + httest::U8(v.AsString());
  }
  return s;
}

TEST(Type1Font, EncryptedPartAndItsTrailer) {
  const std::string zeros(512, '0');
  // A full trailer ends the encrypted part; the program goes on after it.
  {
    ht::TPSProcessor p(Program("1", "2 3 add", "\n" + zeros + "\n" + zeros.substr(0, 64) + " 7"));
    p.Execute();
    EXPECT_EQ(StackText(p), "1 5 7");
  }
  // Fewer than 512 trailer bytes before the end: the part ends there.
  {
    ht::TPSProcessor p(Program("", "4", zeros.substr(0, 100)));
    p.Execute();
    EXPECT_EQ(StackText(p), "4");
  }
  // A lone "0" (and other trailer bytes) inside the part is decrypted like any byte:
  // encrypted text chosen so that it holds such bytes.
  {
    std::string secret = "10 20 add";
    TBytes enc = Encrypt(secret, 55665);
    bool hasTrailerByte = false;
    for (uint8_t c : enc) hasTrailerByte |= c == '0' || c == ' ' || c == 0 || c == '\n';
    for (int i = 0; !hasTrailerByte && i < 200; ++i) {
      secret = " " + secret;
      enc = Encrypt(secret, 55665);
      for (uint8_t c : enc) hasTrailerByte |= c == '0' || c == ' ' || c == 0 || c == '\n';
    }
    ASSERT_TRUE(hasTrailerByte);
    ht::TPSProcessor p(B("currentfile eexec\n" + Str(enc)));
    p.Execute();
    EXPECT_EQ(StackText(p), "30");
  }
  // The dictionary stack is as before, and an error inside restores the outer input.
  {
    ht::TPSProcessor p(Program("", "/k 1 def foo", ""));
    EXPECT_THROW(p.Execute(), ht::EPSException);
    EXPECT_EQ(p.Tokenizer->Data()[0], uint8_t(' '));
  }
}

TEST(Type1Font, ReadStringTakesWhatIsLeft) {
  // One 10-byte string read twice with 15 bytes left: 10 bytes, then 0, each result
  // followed by "true"; the input goes on after the 10 bytes.
  ht::TPSProcessor p(
      B("/R2 {dup currentfile exch readstring 3 -1 roll currentfile exch "
        "readstring} def 10 string R2 ABCDEFGHIJ12345"));
  p.Execute();
  EXPECT_EQ(StackText(p), "(ABCDEFGHIJ) true () true 12345");
  // With 15 bytes and a fresh 10-byte string each time: 10, then the 5 left.
  ht::TPSProcessor q(
      B("/RD {string currentfile exch readstring pop} def 10 RD ABCDEFGHIJ"
        " 10 RD KLMN"));
  q.Execute();
  EXPECT_EQ(StackText(q), "(ABCDEFGHIJ) (KLMN)");
}

TEST(Type1Font, DecryptCharString) {
  for (size_t n : {0, 1, 4}) {
    TBytes b(n, 0x55);
    ht::TPSProcessor::DecryptCharString(b);
    EXPECT_TRUE(b.empty()) << n;
  }
  TBytes b = Encrypt("\x8b\x8c\x0d\x0e", 4330);
  ht::TPSProcessor::DecryptCharString(b);
  EXPECT_EQ(Str(b), "\x8b\x8c\x0d\x0e");
}

std::string Font(const std::string& encoding) {
  const std::string a = Str(Encrypt("AAA", 4330));
  const std::string z = Str(Encrypt("ZZ", 4330));
  const std::string s0 = Str(Encrypt("\x0b", 4330));
  return "%!PS-AdobeFont-1.0: Test\n"
         "10 dict begin\n/FontInfo 2 dict dup begin /Weight (Bold) def end readonly def\n"
         "/FontName /Test def\n" +
         encoding + "currentfile eexec\n" +
         Str(Encrypt("dup /Private 8 dict dup begin\n"
                     "/RD {string currentfile exch readstring pop} executeonly def\n"
                     "/ND {noaccess def} executeonly def\n/NP {noaccess put} executeonly def\n"
                     "/OtherSubrs [{}{}] def\n"
                     "/Subrs 2 array\ndup 0 5 RD " +
                         s0 +
                         " NP\ndup 1 4 RD 1234 NP\nND\n"
                         "2 index /CharStrings 3 dict dup begin\n/a 7 RD " +
                         a + " ND\n/z 6 RD " + z +
                         " ND\nend\nend\nreadonly put\nnoaccess put\n"
                         "dup /FontName get exch definefont pop\nmark currentfile closefile\n",
                     55665)) +
         "\n" + std::string(512, '0') + "\ncleartomark\n";
}

TEST(Type1Font, LoadFontCollectsTheParts) {
  ht::TPSProcessor p(
      B(Font("/Encoding 256 array 0 1 255 {1 index exch /.notdef put} for\n"
             "dup 65 /a put readonly def\ncurrentdict end\n")));
  p.LoadFont();
  ASSERT_NE(p.FontDict, nullptr);
  ASSERT_NE(p.FontInfo, nullptr);
  EXPECT_EQ(httest::U8(p.FontInfo->GetItem(u"Weight")->AsString()), "Bold");
  ASSERT_NE(p.Encoding, nullptr);
  ASSERT_EQ(p.Encoding->Elements.size(), 256u);
  EXPECT_EQ(httest::U8(p.Encoding->Elements[65].GetName()), "a");
  EXPECT_EQ(httest::U8(p.Encoding->Elements[66].GetName()), ".notdef");
  EXPECT_TRUE(p.EncodingName.empty());
  ASSERT_NE(p.Private, nullptr);
  ASSERT_NE(p.CharStrings, nullptr);
  EXPECT_EQ(p.CharStrings->Count(), 2);
  EXPECT_EQ(Str(dynamic_cast<ht::TPSString*>(p.CharStrings->GetItem(u"a")->Object)->Data), "AAA");
  EXPECT_EQ(Str(dynamic_cast<ht::TPSString*>(p.CharStrings->GetItem(u"z")->Object)->Data), "ZZ");
  EXPECT_EQ(p.CharStrings->GetEntry(u"a")->GlyphIndex, -1);
  ASSERT_NE(p.Subrs, nullptr);
  ASSERT_EQ(p.Subrs->Elements.size(), 2u);
  EXPECT_EQ(Str(dynamic_cast<ht::TPSString*>(p.Subrs->Elements[0].Object)->Data), "\x0b");
  EXPECT_TRUE(dynamic_cast<ht::TPSString*>(p.Subrs->Elements[1].Object)->Data.empty());
  EXPECT_EQ(p.OtherSubrs, nullptr);  // a literal array, not one made by array
  EXPECT_NE(p.FontDirectory->GetItem(u"Test"), nullptr);
  EXPECT_EQ(p.Stack.Count, 0);
}

TEST(Type1Font, EncodingNameAndMissingParts) {
  {
    ht::TPSProcessor p(B(Font("/Encoding StandardEncoding def\ncurrentdict end\n")));
    p.LoadFont();
    EXPECT_EQ(p.Encoding, nullptr);
    EXPECT_EQ(httest::U8(p.EncodingName), "WinAnsiEncoding");
  }
  {
    ht::TPSProcessor p(B(Font("currentdict end\n")));
    p.LoadFont();
    ASSERT_NE(p.FontDict, nullptr);
    EXPECT_EQ(p.Encoding, nullptr);
    EXPECT_TRUE(p.EncodingName.empty());
  }
  // No dictionary with CharStrings or Private: an empty font.
  for (const char* src : {"", "1 2 add", "3 dict begin /x 1 def end"}) {
    ht::TPSProcessor p(B(src));
    p.LoadFont();
    EXPECT_EQ(p.FontDict, nullptr);
    EXPECT_EQ(p.CharStrings, nullptr);
    EXPECT_EQ(p.Private, nullptr);
    EXPECT_EQ(p.Subrs, nullptr);
  }
  // A part of the wrong class raises.
  ht::TPSProcessor bad(B("2 dict begin /Private 1 array def currentdict end"));
  EXPECT_THROW(bad.LoadFont(), ht::EInvalidCast);
}

}  // namespace
