// Type 1 font programs against outside readers: for the URW base 35 fonts (their .t1
// files are the binary form a PDF embeds, without the segment headers of a .pfb),
// the glyph names, the encoding and every decrypted glyph program and subroutine
// equal fontTools' t1Lib byte for byte, and t1disasm (t1utils) reads the same glyph
// programs in a sample.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "test_util.h"

namespace {

using httest::RunCommand;

// Ends with a slash because FontPath only joins the directory, the name and the extension.
const char* kDir = "/usr/share/fonts/type1/urw-base35/";
// REQUIRE_FONTS looks only for the first entry and takes it as a sign that the whole set is
// installed.
const char* kFonts[] = {"D050000L", "StandardSymbolsPS", "NimbusSans-Regular"};

// Runs the command for its exit status alone. Its output is discarded, so a missing tool leads to
// a skip and prints no noise.
bool Have(const std::string& check) {
  int status = 0;
  RunCommand(check + " >/dev/null 2>&1", &status);
  return status == 0;
}

std::string FontPath(const std::string& name) {
  return std::string(kDir) + name + ".t1";
}

// A macro rather than a function because GTEST_SKIP returns from the function it is expanded in,
// which has to be the test body itself.
#define REQUIRE_FONTS()                              \
  if (!std::filesystem::exists(FontPath(kFonts[0]))) \
  GTEST_SKIP() << "fonts-urw-base35 is not installed (see tools/packages.txt)"

std::string Ours(const std::string& path) {
  // Error output is merged in, so a failing dump shows its message in the comparison instead of an
  // empty string.
  return RunCommand(httest::Htcli("type1-dump '" + path + "'") + " 2>&1");
}

// fontTools' t1Lib reading of the same parts.
std::string Theirs(const std::string& path) {
  // The script has to print exactly the line format of type1-dump, since the tests compare the two
  // texts whole.
  return RunCommand(std::string(httest::Python()) + " " + HT_SOURCE_DIR +
                    "/tests/fonts/t1lib_dump.py '" + path + "' 2>&1");
}

TEST(Type1Oracle, PartsEqualFontTools) {
  REQUIRE_FONTS();
  if (!Have(std::string(httest::Python()) + " -c 'from fontTools import t1Lib'"))
    GTEST_SKIP() << "python3-fonttools is not installed (see tools/packages.txt)";
  for (const char* name : kFonts) {
    SCOPED_TRACE(name);
    const std::string path = FontPath(name);
    const std::string theirs = Theirs(path);
    const std::string ours = Ours(path);
    // Guards against an empty match: two commands that both failed with little or no output could
    // otherwise compare equal.
    EXPECT_GT(ours.size(), 10000u);
    EXPECT_EQ(ours, theirs);
  }
  // rfind with position 0 can match only at the start, so this checks that the dump begins with
  // the encoding line.
  EXPECT_EQ(Ours(FontPath("NimbusSans-Regular")).rfind("EncodingName WinAnsiEncoding\n", 0), 0u);
}

// The direct reader (no interpreter) reads the same parts; it counts the other
// subroutines, which fontTools leaves out.
TEST(Type1Oracle, DirectReaderEqualsFontTools) {
  REQUIRE_FONTS();
  if (!Have(std::string(httest::Python()) + " -c 'from fontTools import t1Lib'"))
    GTEST_SKIP() << "python3-fonttools is not installed (see tools/packages.txt)";
  for (const char* name : kFonts) {
    SCOPED_TRACE(name);
    const std::string path = FontPath(name);
    const std::string theirs = Theirs(path);
    std::string ours = RunCommand(httest::Htcli("type1-dump --direct '" + path + "'") + " 2>&1");
    const size_t other = ours.find("othersubrs ");
    // Removes the whole line with its newline. With the word at 100 and the newline at 112, 13
    // characters go.
    if (other != std::string::npos) ours.erase(other, ours.find('\n', other) + 1 - other);
    EXPECT_GT(ours.size(), 10000u);
    EXPECT_EQ(ours, theirs);
  }
}

// A .pfb made by t1binary (t1utils) loads as the bytes without its segment headers.
TEST(Type1Oracle, PfbSegmentsAreTakenOut) {
  REQUIRE_FONTS();
  if (!Have("command -v t1binary"))
    GTEST_SKIP() << "t1utils is not installed (see tools/packages.txt)";
  const std::string pfb = httest::TempDir() + "font.pfb";
  int status = 0;
  RunCommand("t1binary '" + FontPath("D050000L") + "' '" + pfb + "' 2>&1", &status);
  ASSERT_EQ(status, 0);
  // Byte 0x80 and segment type 1 open a .pfb text segment. Without this check the comparison below
  // could pass on a file that has no segment headers to take out.
  ASSERT_EQ(httest::ReadFile(pfb).substr(0, 2), "\x80\x01");
  EXPECT_EQ(Ours(pfb), Ours(FontPath("D050000L")));
}

// A Type 1 glyph program as its numbers and operator names.
std::string Disassemble(const std::string& hex) {
  // One-byte operators are keyed by their value, two-byte ones (12, then n) by 1200 + n, so 12 12
  // is found as 1212, div. The two ranges cannot meet, as a byte ends at 255.
  static const std::map<int, std::string> ops = {{1, "hstem"},
                                                 {3, "vstem"},
                                                 {4, "vmoveto"},
                                                 {5, "rlineto"},
                                                 {6, "hlineto"},
                                                 {7, "vlineto"},
                                                 {8, "rrcurveto"},
                                                 {9, "closepath"},
                                                 {10, "callsubr"},
                                                 {11, "return"},
                                                 {13, "hsbw"},
                                                 {14, "endchar"},
                                                 {21, "rmoveto"},
                                                 {22, "hmoveto"},
                                                 {30, "vhcurveto"},
                                                 {31, "hvcurveto"},
                                                 {1200, "dotsection"},
                                                 {1201, "vstem3"},
                                                 {1202, "hstem3"},
                                                 {1206, "seac"},
                                                 {1207, "sbw"},
                                                 {1212, "div"},
                                                 {1216, "callothersubr"},
                                                 {1217, "pop"},
                                                 {1233, "setcurrentpoint"}};
  std::vector<int> b;
  // Two hex digits make one byte; an odd last digit is ignored.
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    b.push_back(std::stoi(hex.substr(i, 2), nullptr, 16));
  std::string out;
  for (size_t i = 0; i < b.size();) {
    const int v = b[i++];
    std::string w;
    // One-byte numbers from -107 to 107: byte 139 is 0, byte 239 is 100.
    if (v >= 32 && v <= 246) {
      w = std::to_string(v - 139);
    } else if (v >= 247 && v <= 250 && i < b.size()) {
      // Two-byte numbers from 108 (247 0) to 1131 (250 255 gives 3 * 256 + 255 + 108).
      w = std::to_string((v - 247) * 256 + b[i++] + 108);
    } else if (v >= 251 && v <= 254 && i < b.size()) {
      // The negative mirror, from -108 (251 0) to -1131 (254 255).
      w = std::to_string(-(v - 251) * 256 - b[i++] - 108);
    } else if (v == 255 && i + 4 <= b.size()) {
      // A big-endian signed 32-bit number: FF FF FF FE gives -2. The first byte is made unsigned
      // before the shift, so its top bit does not overflow an int.
      w = std::to_string(int32_t(uint32_t(b[i]) << 24 | b[i + 1] << 16 | b[i + 2] << 8 | b[i + 3]));
      i += 4;
    } else if (v == 12 && i < b.size()) {
      const int e = b[i++];
      w = ops.count(1200 + e) ? ops.at(1200 + e) : "escape_" + std::to_string(e);
    } else {
      // Also reached by a number or escape cut off at the end of the program, because the branches
      // above check for their operand bytes. A lone final 255 becomes UNKNOWN_255.
      w = ops.count(v) ? ops.at(v) : "UNKNOWN_" + std::to_string(v);
    }
    out += (out.empty() ? "" : " ") + w;
  }
  return out;
}

// t1disasm's text of glyph Name (or subroutine N, written "dup N").
std::string T1Disasm(const std::string& listing, const std::string& opener) {
  // The newline before and the brace after make the match exact, so "/A" does not find "/Aacute".
  const size_t at = listing.find("\n" + opener + " {\n");
  if (at == std::string::npos) return "";
  // The 4 is the leading newline plus the space, brace and newline after the opener.
  const size_t start = at + opener.size() + 4;
  const size_t end = listing.find('}', start);
  std::istringstream in(listing.substr(start, end - start));
  std::string out;
  // Joins the words with single spaces as Disassemble does, so the listing's indentation and line
  // breaks do not count.
  for (std::string w; in >> w;) out += (out.empty() ? "" : " ") + w;
  return out;
}

TEST(Type1Oracle, T1DisasmReadsTheSameGlyphPrograms) {
  REQUIRE_FONTS();
  if (!Have("command -v t1disasm"))
    GTEST_SKIP() << "t1utils is not installed (see tools/packages.txt)";
  const std::string path = FontPath("NimbusSans-Regular");
  // Error output is dropped here, since the listing is searched as text.
  const std::string listing = RunCommand("t1disasm '" + path + "' 2>/dev/null");
  std::map<std::string, std::string> ours;
  std::istringstream in(Ours(path));
  for (std::string line; std::getline(in, line);) {
    std::istringstream l(line);
    std::string kind, name, hex;
    l >> kind >> name >> hex;
    // Keys are spelled as the openers in the listing, so one string finds the program on both
    // sides.
    if (kind == "glyph") ours["/" + name] = hex;
    if (kind == "subr") ours["dup " + name] = hex;
  }
  int compared = 0;
  for (const char* key :
       {"/A", "/a", "/zero", "/Aacute", "/ampersand", "/.notdef", "dup 0", "dup 1", "dup 4"}) {
    SCOPED_TRACE(key);
    // Checked first because the ours[key] lookup below would quietly insert an empty program for a
    // missing key.
    ASSERT_TRUE(ours.count(key));
    const std::string theirs = T1Disasm(listing, key);
    ASSERT_FALSE(theirs.empty());
    EXPECT_EQ(Disassemble(ours[key]), theirs);
    ++compared;
  }
  // Has to change together with the list of keys above.
  EXPECT_EQ(compared, 9);
}

}  // namespace
