// The string CRC, the builder's UTF-8 encoder and the single-byte code pages,
// judged by Python's zlib and codecs on the same files.
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/string.h"
#include "test_util.h"

namespace {

using httest::RunCommand;
using httest::TempFile;

// Random UTF-16 code units as little-endian bytes: ASCII, Latin, Cyrillic, CJK,
// valid pairs, lone and reversed surrogates, and U+0000.
std::string RandomUtf16Bytes(std::mt19937& rng, size_t units) {
  std::vector<char16_t> u;
  while (u.size() < units) {
    switch (rng() % 9) {
      case 0:
        u.push_back(char16_t(0x20 + rng() % 0x5F));
        break;
      case 1:
        u.push_back(char16_t(0x80 + rng() % 0x780));
        break;
      case 2:
        u.push_back(char16_t(0x400 + rng() % 0x100));
        break;
      case 3:
        u.push_back(char16_t(0x800 + rng() % 0xD000));
        break;  // up to just below the surrogates
      case 4:
        u.push_back(char16_t(0xE000 + rng() % 0x2000));
        break;
      case 5:  // a valid pair
        u.push_back(char16_t(0xD800 + rng() % 0x400));
        u.push_back(char16_t(0xDC00 + rng() % 0x400));
        break;
      case 6:
        u.push_back(char16_t(0xD800 + rng() % 0x800));
        break;  // a lone half of either kind
      case 7:   // a reversed pair
        u.push_back(char16_t(0xDC00 + rng() % 0x400));
        u.push_back(char16_t(0xD800 + rng() % 0x400));
        break;
      default:
        u.push_back(rng() % 8 ? char16_t(u'a' + rng() % 26) : char16_t(0));
        break;
    }
  }
  std::string bytes;
  for (char16_t c : u) {
    bytes.push_back(char(c & 0xFF));
    bytes.push_back(char(c >> 8));
  }
  return bytes;
}

std::string PythonOutput(const std::string& script, const std::vector<std::string>& paths) {
  std::string cmd = std::string(httest::Python()) + " -c '" + script + "'";
  for (const auto& p : paths) cmd += " " + p;
  return RunCommand(cmd);
}

TEST(StrOracle, CrcAgreesWithZlib) {
  std::mt19937 rng(1234);
  std::vector<std::string> paths;
  std::string ours;
  for (int i = 0; i < 24; ++i) {
    const std::string path =
        TempFile("crc" + std::to_string(i) + ".u16", RandomUtf16Bytes(rng, size_t(i * 37 % 500)));
    paths.push_back(path);
    ours += RunCommand(httest::Htcli("crc32 " + path));
  }
  // Our CRC works on the low byte of each code unit, stops at U+0000 and is not
  // inverted at the end.
  const std::string theirs = PythonOutput(
      "import sys, zlib\n"
      "for p in sys.argv[1:]:\n"
      "    d = open(p, \"rb\").read()\n"
      "    low = bytearray()\n"
      "    for i in range(0, len(d) - 1, 2):\n"
      "        if d[i] == 0 and d[i + 1] == 0: break\n"
      "        low.append(d[i])\n"
      "    print(\"%08X\" % (zlib.crc32(bytes(low)) ^ 0xFFFFFFFF))\n",
      paths);
  ASSERT_FALSE(theirs.empty());
  EXPECT_EQ(ours, theirs);
}

TEST(StrOracle, Utf8EncoderAgreesWithPythonCodecs) {
  std::mt19937 rng(99);
  const std::string py =
      "import sys\n"
      "d = open(sys.argv[1], \"rb\").read()\n"
      "sys.stdout.buffer.write(d.decode(\"utf-16-le\", \"replace\").encode(\"utf-8\"))\n";
  std::vector<std::string> corpus = {
      std::string("\xE9\x00\xAC\x20\x3D\xD8\x00\xDE", 8),  // U+00E9 U+20AC U+1F600
      std::string("\x3D\xD8", 2),                          // lone high surrogate at the end
      std::string("\x00\xDE\x3D\xD8x\x00", 6),             // reversed pair, then x
  };
  for (int i = 0; i < 12; ++i) corpus.push_back(RandomUtf16Bytes(rng, size_t(1 + i * 53)));
  for (size_t i = 0; i < corpus.size(); ++i) {
    const std::string path = TempFile("enc" + std::to_string(i) + ".u16", corpus[i]);
    const std::string ours = RunCommand(httest::Htcli("utf8-encode " + path));
    const std::string theirs = PythonOutput(py, {path});
    ASSERT_FALSE(theirs.empty()) << i;
    EXPECT_EQ(ours, theirs) << "corpus " << i << ": " << httest::Hex(corpus[i]);
    // The base layer's encoder gives the same bytes.
    ht::String units(corpus[i].size() / 2, u'\0');
    for (size_t k = 0; k < units.size(); ++k)
      units[k] = char16_t(uint8_t(corpus[i][2 * k]) | (uint8_t(corpus[i][2 * k + 1]) << 8));
    EXPECT_EQ(ht::StringToUtf8(units), theirs) << "corpus " << i;
  }
  EXPECT_EQ(
      httest::Hex(RunCommand(httest::Htcli("utf8-encode " + TempFile("enc0.u16", corpus[0])))),
      "C3 A9 E2 82 AC F0 9F 98 80");
}

TEST(StrOracle, SingleByteCodePagesAgreeWithPythonCodecs) {
  struct Page {
    int cp;
    const char* codec;
  } pages[] = {
      {1250, "cp1250"}, {1251, "cp1251"},  {1252, "cp1252"},     {1253, "cp1253"},
      {1254, "cp1254"}, {1255, "cp1255"},  {1256, "cp1256"},     {1257, "cp1257"},
      {1258, "cp1258"}, {20866, "koi8_r"}, {28592, "iso8859_2"}, {28595, "iso8859_5"},
  };
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(char(b));
  const std::string allPath = TempFile("all256.bin", all);
  // Python: per byte, the code point in hex, or "-" where the codec leaves it undefined.
  const std::string script =
      "import sys\n"
      "for b in range(256):\n"
      "    try: print(\"%04X\" % ord(bytes([b]).decode(sys.argv[1])))\n"
      "    except UnicodeDecodeError: print(\"-\")\n";
  for (const auto& p : pages) {
    const std::string utf8 =
        RunCommand(httest::Htcli("decode " + std::to_string(p.cp) + " " + allPath));
    const ht::String decoded = ht::Utf8ToString(utf8);
    ASSERT_EQ(decoded.size(), 256u) << p.cp;
    std::istringstream python(PythonOutput(script, {p.codec}));
    std::string line;
    int defined = 0;
    for (int b = 0; b < 256; ++b) {
      ASSERT_TRUE(std::getline(python, line)) << p.codec;
      if (line == "-") continue;
      ++defined;
      EXPECT_EQ(std::stoi(line, nullptr, 16), int(decoded[size_t(b)]))
          << p.cp << " byte " << std::hex << b;
    }
    EXPECT_GE(defined, 230) << p.cp;
    // Every byte, defined or not, comes back unchanged.
    const std::string back =
        RunCommand(httest::Htcli("encode " + std::to_string(p.cp) + " " +
                                 TempFile("dec" + std::to_string(p.cp) + ".txt", utf8)));
    EXPECT_EQ(httest::Hex(back), httest::Hex(all)) << p.cp;
  }
}

}  // namespace
