// The streaming XML reader's events judged by Python's xml.sax
// (tests/core/data/sax_events.py) on a corpus with namespaces, CDATA sections,
// comments, processing instructions, references, a document type declaration, a
// windows-1251 document and multi-byte text, read with tiny buffers too so that
// characters, references and markup are cut by refills at every place.
#include <sstream>
#include <string>

#include "test_util.h"

namespace {

using httest::RunCommand;

// Our events without the texts outside the root element, which xml.sax does not
// report.
std::string OurEvents(const std::string& path, const std::string& options) {
  int status = 0;
  std::istringstream in(RunCommand(httest::Htcli("sax " + path + " " + options), &status));
  EXPECT_EQ(status, 0) << path << " " << options;
  std::string out, line;
  while (std::getline(in, line))
    if (line.rfind("text\t0\t", 0) != 0) out += line + "\n";
  return out;
}

TEST(XmlStreamOracle, EventsAgreeWithXmlSax) {
  struct Doc {
    const char* name;
    bool declaresEncoding;  // also read starting from the ANSI code page
  };
  for (const auto& [name, declared] :
       {Doc{"sheet_ns.xml", true}, Doc{"mixed.xml", false}, Doc{"entities.xml", false},
        Doc{"multibyte.xml", true}, Doc{"cp1251.xml", true}}) {
    const std::string path = httest::DataPath(std::string("sax/") + name);
    const std::string theirs = RunCommand(std::string(httest::Python()) + " " +
                                          httest::DataPath("sax_events.py") + " " + path);
    ASSERT_GT(theirs.size(), 50u) << "xml.sax gave nothing for " << name;
    for (const char* options : {"", "--buffer=64", "--buffer=67", "--buffer=101", "--ansi"}) {
      if (!declared && std::string(options) == "--ansi") continue;
      EXPECT_EQ(OurEvents(path, options), theirs) << name << " " << options;
    }
  }
}

}  // namespace
