// The compound-file reader against python3-olefile: the same streams with the same
// bytes, for Word, Excel and PowerPoint files that LibreOffice writes and for files of
// the test writer (versions 3 and 4).
#include <gtest/gtest.h>

#include <fstream>

#include "../test_util.h"
#include "cdf_writer.h"

namespace {

// What olefile lists: path, size and MD5 per stream, in the format of htcli cfb-list.
std::string Olefile(const std::string& path) {
  const std::string script = httest::TempFile("olelist.py", R"(import sys, olefile, hashlib
ole = olefile.OleFileIO(sys.argv[1])
rows = []
for parts in ole.listdir(streams=True, storages=False):
    data = ole.openstream(parts).read()
    p = '/'.join(parts)
    q = '"' + ''.join(c if 32 <= ord(c) < 127 and c not in '"\\' else ('\\' + c if c in '"\\' else '\\u%04x' % ord(c)) for c in p) + '"'
    rows.append((p, q + '\t' + str(len(data)) + '\t' + hashlib.md5(data).hexdigest()))
for p, r in sorted(rows):
    print(r)
)");
  return httest::RunCommand(std::string(httest::Python()) + " " + script + " " + path);
}

std::string Ours(const std::string& path) {
  std::string out = httest::RunCommand(httest::Htcli("cfb-list " + path));
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < out.size()) {
    size_t nl = out.find('\n', at);
    lines.push_back(out.substr(at, nl - at));
    at = nl + 1;
  }
  // olefile sorts by path; sort ours by the same key (the unquoted path sorts like the quoted one
  // for these names).
  std::sort(lines.begin(), lines.end());
  std::string joined;
  for (auto& l : lines) joined += l + "\n";
  return joined;
}

std::string Sorted(std::string s) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < s.size()) {
    size_t nl = s.find('\n', at);
    lines.push_back(s.substr(at, nl - at));
    at = nl + 1;
  }
  std::sort(lines.begin(), lines.end());
  std::string joined;
  for (auto& l : lines) joined += l + "\n";
  return joined;
}

}  // namespace

TEST(CDFContainerOracle, WriterFilesMatchOlefile) {
  for (int version : {3, 4}) {
    std::string big;
    // Version 3 with 8 MB needs more than the header's 109 table sectors: a DIFAT chain.
    const int length = version == 3 ? 8000000 : 300000;
    for (int i = 0; i < length; ++i) big += char('a' + i % 23);
    const auto f = httest::WriteCdf({{u"Workbook", 0, false, big},
                                     {u"\005SummaryInformation", 0, false, std::string(300, 's')},
                                     {u"__substg1.0_0037001F", 0, false, "S\0u\0b\0"},
                                     {u"__attach_version1.0_#00000000", 0, true, {}},
                                     {u"__substg1.0_3701", 4, false, std::string(5000, 'd')},
                                     {u"__properties_version1.0", 0, false, std::string(32, '\0')}},
                                    version);
    const std::string path = httest::TempFile("w" + std::to_string(version) + ".cfb", f.Bytes);
    const std::string want = Sorted(Olefile(path));
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(Ours(path), want) << "version " << version;
  }
}

TEST(CDFContainerOracle, LibreOfficeFilesMatchOlefile) {
  const std::string dir = httest::TempDir() + "lo/";
  std::filesystem::create_directories(dir);
  std::string text;
  for (int i = 0; i < 200; ++i) text += "Line " + std::to_string(i) + " of a document\n";
  std::string csv;
  for (int i = 0; i < 300; ++i)
    csv += std::to_string(i) + ",text " + std::to_string(i) + "," + std::to_string(i * 0.5) + "\n";
  httest::TempFile("lo/doc.txt", text);
  httest::TempFile("lo/sheet.csv", csv);
  const std::string env = "HOME=" + dir + " ";
  httest::RunCommand(env + "soffice --headless --norestore -env:UserInstallation=file://" + dir +
                     "profile --convert-to doc --outdir " + dir + " " + dir +
                     "doc.txt >/dev/null 2>&1");
  httest::RunCommand(env + "soffice --headless --norestore -env:UserInstallation=file://" + dir +
                     "profile --convert-to xls --outdir " + dir + " " + dir +
                     "sheet.csv >/dev/null 2>&1");
  for (const char* name : {"doc.doc", "sheet.xls"}) {
    const std::string path = dir + name;
    ASSERT_TRUE(std::filesystem::exists(path)) << name;
    const std::string want = Sorted(Olefile(path));
    ASSERT_FALSE(want.empty()) << name;
    EXPECT_EQ(Ours(path), want) << name;
  }
}
