// The string hashes judged by an independent Python computation over the UTF-16 code
// units (and UTF-8 bytes) of the same lines.
#include <string>

#include "test_util.h"

namespace {

using httest::RunCommand;

// Both programs read one file and print three hex columns a line, compared as whole text. The text
// ends in a newline, so Python's split yields a last empty piece and one more row of zeros, which
// the command must print too.
TEST(HashOracle, StringHashesAgreeWithPython) {
  std::string text;
  // The empty line and "abc" must stay first, since the fixed offsets below rely on them.
  const char* lines[] = {
      "",
      "abc",
      "div",
      "Div",
      "margin-left",
      "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",
      "\xF0\x9F\x98\x80 emoji",
      "\xEF\xBF\xBF\xEE\x80\x80",
      "a much longer line of text with spaces, digits 0123456789 and punctuation!?"};
  for (const char* l : lines) text += std::string(l) + "\n";
  for (int i = 0; i < 200; ++i) text += "name" + std::to_string(i * 7919) + "\n";
  const std::string path = httest::TempFile("hash_lines.txt", text);
  // Python integers do not wrap, so each step is masked to 32 bits. Columns one and three differ
  // only for non-ASCII text.
  const std::string script =
      "import sys\n"
      "M=0xFFFFFFFF\n"
      "def strh(u):\n"
      "  h=0\n"
      "  for c in u: h=(h*0x3E0F83E1+c+0x59D65D2F)&M\n"
      "  return (h*0x90C03487)&M\n"
      "def rsh(u):\n"
      "  h=0;a=63689\n"
      "  for c in u: h=(h*a+c)&M; a=(a*378551)&M\n"
      "  return h\n"
      "data=open(sys.argv[1],'rb').read()\n"
      "for line in data.split(b'\\n'):\n"
      "  b=line.decode('utf-8').encode('utf-16-le')\n"
      "  u=[b[i]|(b[i+1]<<8) for i in range(0,len(b),2)]\n"
      "  print('%08X %08X %08X'%(strh(u),rsh(u),strh(list(line))))\n";
  const std::string scriptPath = httest::TempFile("hash_oracle.py", script);
  const std::string ours = RunCommand(httest::Htcli("hash " + path));
  const std::string theirs =
      RunCommand(std::string(httest::Python()) + " " + scriptPath + " " + path);
  // Two failed commands would otherwise compare equal as empty strings.
  ASSERT_FALSE(theirs.empty());
  EXPECT_EQ(ours, theirs);
  // The known values, checked through the command too.
  EXPECT_EQ(ours.substr(0, 27), "00000000 00000000 00000000\n");
  // A row is 3 * 8 digits, two spaces and a newline, 27 characters.
  EXPECT_EQ(ours.substr(27, 27), "E5BCD385 B1012AAC E5BCD385\n");
}

}  // namespace
