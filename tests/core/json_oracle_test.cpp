// The JSON tokenizer and walk judged by Python's json module on the same files, and
// JSON escaping judged by reading the escaped text back with json.loads.
#include <filesystem>
#include <string>

#include "test_util.h"

namespace {

using httest::RunCommand;

// Two readers run over the same input and must agree, with Python as the reference. The walk tests
// compare the output of the json-tokens command with that of a Python script, on fixed files and
// on generated ones. The last test has Python decode what json-escape wrote.
std::string Script() {
  return httest::DataPath("json_tokens.py");
}

// Both walks of the files; fails on any difference, line by line for a readable report.
void ExpectSameWalk(const std::string& files) {
  int status = 0;
  const std::string ours = RunCommand(httest::Htcli("json-tokens " + files), &status);
  EXPECT_EQ(status, 0) << ours.substr(0, 2000);
  const std::string theirs =
      RunCommand(std::string(httest::Python()) + " " + Script() + " " + files, &status);
  ASSERT_EQ(status, 0);
  // Two nearly empty outputs would also compare equal, so the reference must hold some text first.
  ASSERT_GT(theirs.size(), 100u);
  if (ours == theirs) return;
  size_t line = 1, i = 0;
  while (i < ours.size() && i < theirs.size() && ours[i] == theirs[i])
    if (ours[i++] == '\n') ++line;
  // The text before i is the same on both sides, so one line start serves both: "a\nbc" against
  // "a\nbd" differs at 3, the newline is at 1, and the report starts at 2.
  const size_t from = ours.rfind('\n', i == 0 ? 0 : i - 1);
  const size_t start = from == std::string::npos ? 0 : from + 1;
  ADD_FAILURE() << "first difference at line " << line
                << "\nours:   " << ours.substr(start, ours.find('\n', i) - start)
                << "\npython: " << theirs.substr(start, theirs.find('\n', i) - start);
}

TEST(JSONOracle, CorpusAgreesWithPythonJson) {
  std::string files;
  for (const char* f : {"nested", "unicode", "numbers", "wb_cards", "ozon_attributes"})
    files += " " + httest::DataPath(std::string("json/") + f + ".json");
  ExpectSameWalk(files);
}

TEST(JSONOracle, RandomDocumentsAgreeWithPythonJson) {
  const std::string dir = httest::TempDir() + "json_random";
  // Files left from an earlier run would match the *.json pattern below.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  int status = 0;
  RunCommand(std::string(httest::Python()) + " " + Script() + " gen 20240601 300 " + dir, &status);
  ASSERT_EQ(status, 0);
  ExpectSameWalk(dir + "/*.json");
}

TEST(JSONOracle, EscapedTextReadsBackInPython) {
  std::string text = "plain / slash 'single' \"double\" back\\slash";
  for (int c = 1; c < 32; ++c) text += char(c);
  // Built by count, because a literal "\0" would be appended as an empty string.
  text += std::string(1, '\0') + "\x7F \xC3\xA9 \xD0\x96 \xE2\x82\xAC \xF0\x9F\x98\x80 end\r\n";
  const std::string path = httest::TempFile("json_escape.txt", text);
  const std::string out = httest::TempFile("json_escaped.txt", "");
  int status = 0;
  RunCommand(httest::Htcli("json-escape " + path + " > " + out), &status);
  ASSERT_EQ(status, 0);
  // chr(34) supplies the surrounding quotes, as a double quote would end the -c argument. Binary
  // reads keep "\r\n" unchanged.
  const std::string verdict = RunCommand(
      std::string(httest::Python()) +
      " -c \"import "
      "json,sys;o=open(sys.argv[1],'rb').read().decode();e=open(sys.argv[2],'rb').read().decode();"
      "print('same' if json.loads(chr(34)+e+chr(34))==o else 'different')\" " +
      path + " " + out);
  EXPECT_EQ(verdict, "same\n");
}

}  // namespace
