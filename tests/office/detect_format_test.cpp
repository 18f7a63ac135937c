/*
 * Feeds short byte strings, small ZIP archives and compound files to the format qualifier and
 * compares the name it returns, where an empty name means that no format was recognised. The
 * helpers build the inputs, and one table pairs them with the expected names. A single qualifier
 * serves all rows, so a result must not depend on the row before it. The input starts in the
 * middle of a stream, which also checks that detection leaves the read position where it found it.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "../test_util.h"
#include "cdf_writer.h"
#include "office/office_converters.h"

using namespace ht;

namespace {

// Lengthens with spaces but never cuts: a 6-byte tag gets 506 spaces, and a string longer than n
// stays whole.
std::string Pad(std::string s, size_t n = 512) {
  s.resize(std::max(n, s.size()), ' ');
  return s;
}

// A stored ZIP archive with the given member names (each holding "x"), written by
// Python's zipfile.
std::string Zip(const std::string& names) {
  const std::string path =
      httest::TempDir() + "z" + std::to_string(std::hash<std::string>{}(names)) + ".zip";
  // The names are split at whitespace and stand inside quotes, so a member name can hold neither
  // spaces nor quotes.
  httest::RunCommand(std::string(httest::Python()) +
                     " -c \"import zipfile,sys\nz=zipfile.ZipFile('" + path + "','w')\nfor n in '" +
                     names + "'.split():\n  z.writestr(n,'x'*600)\nz.close()\"");
  return httest::ReadFile(path);
}

std::string Cdf(const char16_t* name) {
  return httest::WriteCdf({{name, 0, false, std::string(600, 'a')}}).Bytes;
}

}  // namespace

TEST(DetectFormat, Table) {
  const std::string bom = "\xEF\xBB\xBF";
  std::string damaged = Cdf(u"WordDocument");
  // Offset 0x30 of a compound file header holds the first directory sector, so the stream names
  // can't be reached.
  damaged[0x30] = char(0x7F);
  std::string zipDamaged = Zip("word/document.xml");
  // The end record of a ZIP archive without a comment takes 22 bytes, so cutting 30 removes it and
  // the tail of the directory.
  zipDamaged.resize(zipDamaged.size() - 30);
  const std::vector<std::pair<std::string, const char16_t*>> cases = {
      {std::string(511 - 6, ' ').insert(0, "<html>"), u""},
      {Pad("<html><body>"), u"HTML"},
      {Pad("  <HTML>"), u"HTML"},
      {Pad("<head>"), u""},
      {Pad(bom + "<head>"), u"HTML"},
      {Pad(bom + "  words"), u"TXT"},
      {Pad(bom), u""},
      {Pad("\xFF\xFE<\0h\0"), u"HTML"},
      {Pad("From: a@b\r\n"), u"EML"},
      {Pad("To: a@b\r\n"), u""},
      {Pad("%PDF-1.4"), u"PDF"},
      {Pad("{\\rtf1"), u"RTF"},
      {Pad(std::string("\x09\x08\x10\x00", 4)), u"XLS"},
      {std::string(504, ' ') + Pad("<html>", 8), u""},
      {Zip("xl/workbook.xml a"), u"XLSX"},
      {Zip("ppt/presentation.xml"), u"PPTX"},
      {Zip("a word/document.xml"), u"DOCX"},
      {Zip("OEBPS/content.opf"), u"EPUB"},
      {Zip("content.xml"), u"SXC"},
      {Zip("other.txt another.xml"), u""},
      {zipDamaged, u""},
      {Cdf(u"WordDocument"), u"DOC"},
      {Cdf(u"Workbook"), u"XLS"},
      {Cdf(u"Book"), u"XLS"},
      {Cdf(u"PowerPoint Document"), u"PPT"},
      {Cdf(u"__properties_version1.0"), u"MSG"},
      {Cdf(u"Contents"), u""},
      {damaged, u""},
      {Pad(std::string("\xD0\xCF\x11garbage")), u""},
  };
  THtFormatQualifier q;
  int row = 0;
  for (const auto& [bytes, want] : cases) {
    // Behind a prefix, so that the position is honoured and restored.
    std::istringstream in("prefix" + bytes);
    // Six is the length of "prefix".
    in.seekg(6);
    EXPECT_EQ(httest::U8(q.DetectFormat(in)), httest::U8(want)) << "row " << row;
    EXPECT_EQ(in.tellg(), 6) << "row " << row;
    ++row;
  }
}
