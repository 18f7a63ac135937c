// The XML document node judged by outside tools: the trees we read equal those of
// Python's xml.etree on well-formed documents, the UTF-8 files we write pass xmllint
// and read back (in Python) to the same tree, and JSON maps to the tree that Python's
// json module gives through the same mapping rules.
#include <filesystem>
#include <string>

#include "test_util.h"

namespace {

using httest::RunCommand;

std::string Script() {
  return std::string(httest::Python()) + " " + httest::DataPath("xml_tree.py");
}

std::string Fixtures() {
  return " " + httest::DataPath("xml/config.xml") + " " + httest::DataPath("xml/mixed.xml");
}

// A fresh folder of random documents made by xml_tree.py or json_tokens.py.
std::string Generated(const std::string& name, const std::string& gen) {
  const std::string dir = httest::TempDir() + name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  int status = 0;
  RunCommand(gen + " " + dir, &status);
  EXPECT_EQ(status, 0);
  return dir;
}

std::string Files(const std::string& dir, const std::string& ext) {
  std::string files;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == ext) files += " " + e.path().string();
  return files;
}

// Fails with the first differing line of the two outputs.
void ExpectSameLines(const std::string& ours, const std::string& theirs) {
  ASSERT_GT(theirs.size(), 100u);
  if (ours == theirs) return;
  size_t line = 1, i = 0;
  while (i < ours.size() && i < theirs.size() && ours[i] == theirs[i])
    if (ours[i++] == '\n') ++line;
  const size_t from = ours.rfind('\n', i == 0 ? 0 : i - 1);
  const size_t start = from == std::string::npos ? 0 : from + 1;
  ADD_FAILURE() << "first difference at line " << line
                << "\nours:   " << ours.substr(start, ours.find('\n', i) - start)
                << "\npython: " << theirs.substr(start, theirs.find('\n', i) - start);
}

TEST(XMLOracle, TreesAgreeWithElementTree) {
  const std::string dir = Generated("xml_random", Script() + " gen 20240617 250");
  const std::string files = Files(dir, ".xml") + Fixtures();
  int status = 0;
  const std::string ours = RunCommand(httest::Htcli("xml-dump" + files), &status);
  EXPECT_EQ(status, 0) << ours.substr(0, 2000);
  const std::string theirs = RunCommand(Script() + " dump" + files, &status);
  ASSERT_EQ(status, 0);
  ExpectSameLines(ours, theirs);
}

// Line ends and the blanks of attribute values as ElementTree reads them: CR LF and
// lone CRs in text, CDATA and attributes, tabs in attributes, and the same characters
// written as references (kept).
TEST(XMLOracle, LineEndsAndAttributeBlanksAsElementTreeReadsThem) {
  const std::string file = httest::TempFile(
      "line_ends.xml",
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<r xml:space=\"preserve\" a=\"x\r\ny\tz\" "
      "b='1\r2\n3\r\n' c='&#13;&#10;&#9;'>l1\r\nl2\rl3&#13;\r\n<e f=\"\t\">\r\r\n</e>"
      "<![CDATA[c\r\nd\r]]>\r\n\xD0\xB6\r\n</r>\r\n");
  int status = 0;
  const std::string ours = RunCommand(httest::Htcli("xml-dump " + file), &status);
  EXPECT_EQ(status, 0) << ours;
  const std::string theirs = RunCommand(Script() + " dump " + file, &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(ours, theirs);
  EXPECT_NE(theirs.find("x y z"), std::string::npos) << theirs;
}

TEST(XMLOracle, Utf8FilesPassXmllintAndKeepTheTree) {
  const std::string dir = Generated("xml_roundtrip", Script() + " gen 777 120");
  const std::string out = httest::TempDir() + "xml_roundtrip_out/";
  std::filesystem::remove_all(out);
  std::filesystem::create_directories(out);
  std::string pairs, formattedPairs, inputs, outputs, formatted;
  int n = 0;
  for (const std::string& f : {Files(dir, ".xml"), Fixtures()}) {
    size_t p = 0;
    while ((p = f.find(' ', p)) != std::string::npos) {
      const size_t q = f.find(' ', p + 1);
      const std::string in = f.substr(p + 1, q == std::string::npos ? q : q - p - 1);
      const std::string o = out + std::to_string(n) + ".xml";
      const std::string of = out + "f" + std::to_string(n++) + ".xml";
      pairs += " " + in + " " + o;
      formattedPairs += " " + in + " " + of;
      inputs += " " + in;
      outputs += " " + o;
      formatted += " " + of;
      p = q;
    }
  }
  int status = 0;
  std::string msg = RunCommand(httest::Htcli("xml-utf8" + pairs), &status);
  ASSERT_EQ(status, 0) << msg;
  msg = RunCommand(httest::Htcli("xml-utf8 --format" + formattedPairs), &status);
  ASSERT_EQ(status, 0) << msg;
  // Every file begins with the byte-order mark and the declaration.
  EXPECT_EQ(httest::Hex(httest::ReadFile(out + "0.xml").substr(0, 8)), "EF BB BF 3C 3F 78 6D 6C");
  msg = RunCommand("xmllint --noout" + outputs + formatted + " 2>&1", &status);
  EXPECT_EQ(status, 0) << msg.substr(0, 2000);
  // Python reads our files to the tree it reads from the originals (the lines that
  // name the files left out).
  auto dump = [&](const std::string& files) {
    const std::string text = RunCommand(Script() + " dump" + files);
    std::string kept;
    size_t p = 0;
    while (p < text.size()) {
      size_t e = text.find('\n', p);
      e = e == std::string::npos ? text.size() : e + 1;
      if (text.compare(p, 2, "# ") != 0) kept += text.substr(p, e - p);
      p = e;
    }
    return kept;
  };
  const std::string original = dump(inputs);
  ExpectSameLines(dump(outputs), original);
  ExpectSameLines(dump(formatted), original);
}

TEST(XMLOracle, JsonMapsLikePythonJson) {
  const std::string dir =
      Generated("json_tree_random", std::string(httest::Python()) + " " +
                                        httest::DataPath("json_tokens.py") + " gen 4242 300");
  std::string files = Files(dir, ".json");
  for (const char* f : {"nested", "unicode", "numbers", "wb_cards", "ozon_attributes"})
    files += " " + httest::DataPath(std::string("json/") + f + ".json");
  int status = 0;
  const std::string ours = RunCommand(httest::Htcli("json" + files), &status);
  EXPECT_EQ(status, 0) << ours.substr(0, 2000);
  const std::string theirs = RunCommand(Script() + " json" + files, &status);
  ASSERT_EQ(status, 0);
  ExpectSameLines(ours, theirs);
}

}  // namespace
