// htcli's text decoding judged by Python's codecs on the same files.
#include <string>

#include "test_util.h"

namespace {

using httest::RunCommand;
using httest::TempFile;


TEST(TextOracle, Utf8CommandAgreesWithPythonCodecs) {
  struct Case {
    const char* name;
    // The le16.txt row passes its length, 8, because a plain literal would end at its first zero
    // byte.
    std::string bytes;
    // Python is told the codec, while htcli gets nothing but the path and has to work it out from
    // the bytes.
    const char* pythonCodec;
  } cases[] = {
      {"bom8.txt", "\xEF\xBB\xBFhello \xD0\x9C\xD0\xB8\xD1\x80", "utf-8-sig"},
      {"le16.txt", std::string("\xFF\xFEh\x00i\x00\x1F\x04", 8), "utf-16"},
      {"plain8.txt", "\xE2\x82\xAC \xF0\x9F\x98\x80 ok", "utf-8"},
      {"cp1251.txt", "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0!", "cp1251"},
  };
  for (const auto& c : cases) {
    const std::string path = TempFile(c.name, c.bytes);
    const std::string ours = RunCommand(httest::Htcli("utf8 " + path));
    const std::string theirs = RunCommand(
        std::string(httest::Python()) + " -c \"import sys;sys.stdout.buffer.write(open(sys.argv[1],'rb').read().decode('" +
        c.pythonCodec + "').encode('utf-8'))\" " + path);
    // Two empty outputs would compare equal, so a Python run that produced nothing must fail here.
    ASSERT_FALSE(theirs.empty()) << c.name;
    EXPECT_EQ(ours, theirs) << c.name;
  }
}

TEST(TextOracle, Every1251ByteAgreesWithPythonWhereDefined) {
  std::string all;
  // Gives 223 bytes, 0x20 to 0xFF without 0x98, on which Python's strict decoding would stop with
  // an error.
  for (int b = 0x20; b < 256; ++b)
    if (b != 0x98) all.push_back(char(b));  // 0x98 is undefined in cp1251
  const std::string path = TempFile("all1251.bin", all);
  // The page is named in the command, so this checks the mapping and not the detection.
  const std::string ours = RunCommand(httest::Htcli("decode 1251 " + path));
  const std::string theirs = RunCommand(
      std::string(httest::Python()) + " -c \"import sys;sys.stdout.buffer.write(open(sys.argv[1],'rb').read().decode('cp1251').encode('utf-8'))\" " +
      path);
  EXPECT_EQ(ours, theirs);
}

}  // namespace
