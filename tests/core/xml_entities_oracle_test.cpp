// Entities declared in a document's internal subset, judged by outside readers:
// our tree of each fixture (and of the system's D-Bus interface files that declare
// entities) is the tree Python's ElementTree reads, and the tree we read from
// xmllint's --noent output, where the references are replaced.
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "test_util.h"

namespace {

using httest::RunCommand;

// Every path is led by one space, so the result can be appended to a command as it stands and
// split at its spaces later. A path in it must therefore hold no space itself.
std::string Documents() {
  std::string files =
      " " + httest::DataPath("xml/entities.xml") + " " + httest::DataPath("xml/dbus_interface.xml");
  std::error_code ec;
  // With ec given, a directory that is not there yields no entries instead of an exception, and
  // only the two fixtures are compared.
  for (const auto& e : std::filesystem::directory_iterator("/usr/share/dbus-1/interfaces", ec)) {
    if (e.path().extension() != ".xml") continue;
    if (httest::ReadFile(e.path().string()).find("<!ENTITY") != std::string::npos)
      files += " " + e.path().string();
  }
  return files;
}

// Drops the lines that begin with "# ", so that dumps of the same trees read from different paths
// can be compared.
std::string WithoutNames(const std::string& text) {
  std::string kept;
  size_t p = 0;
  while (p < text.size()) {
    size_t e = text.find('\n', p);
    // Takes the line end into the line; a last line without one ends at the end of the text.
    e = e == std::string::npos ? text.size() : e + 1;
    if (text.compare(p, 2, "# ") != 0) kept += text.substr(p, e - p);
    p = e;
  }
  return kept;
}

}  // namespace

TEST(XMLEntitiesOracle, TreesAgreeWithElementTree) {
  const std::string files = Documents();
  int status = 0;
  const std::string ours = RunCommand(httest::Htcli("xml-dump" + files), &status);
  EXPECT_EQ(status, 0) << ours.substr(0, 2000);
  const std::string theirs = RunCommand(
      std::string(httest::Python()) + " " + httest::DataPath("xml_tree.py") + " dump" + files,
      &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(ours, theirs);
  // Two dumps could also agree by being wrong alike, so one name must be present and no "&ERROR"
  // left over.
  EXPECT_NE(ours.find("org.example.Shop.Denied"), std::string::npos);
  EXPECT_EQ(ours.find("&ERROR"), std::string::npos);
}

TEST(XMLEntitiesOracle, TreesAgreeWithXmllintNoent) {
  std::string made = httest::TempDir() + "xml_entities_noent_XXXXXX";
  // mkdtemp writes the unique name over the X's in place, so dir may be set from made only after
  // it.
  ASSERT_NE(mkdtemp(made.data()), nullptr);
  const std::filesystem::path dir = made;
  const std::string files = Documents();
  std::string expanded;
  size_t p = 0;
  int n = 0;
  // p stands on the space before a path and q on the next one. For " a b" the first round has p =
  // 0 and q = 2, the second p = 2 and q = npos; searching from npos then finds nothing and ends
  // the loop.
  while ((p = files.find(' ', p)) != std::string::npos) {
    const size_t q = files.find(' ', p + 1);
    const std::string in = files.substr(p + 1, q == std::string::npos ? q : q - p - 1);
    const std::string out = (dir / (std::to_string(n++) + ".xml")).string();
    int status = 0;
    RunCommand("xmllint --noent --nonet '" + in + "' > '" + out + "'", &status);
    ASSERT_EQ(status, 0) << in;
    ASSERT_EQ(httest::ReadFile(out).find("&ERROR"), std::string::npos);
    expanded += " " + out;
    p = q;
  }
  int status = 0;
  const std::string ours = RunCommand(httest::Htcli("xml-dump" + files), &status);
  EXPECT_EQ(status, 0);
  const std::string theirs = RunCommand(httest::Htcli("xml-dump" + expanded), &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(WithoutNames(ours), WithoutNames(theirs));
  std::filesystem::remove_all(dir);
}
