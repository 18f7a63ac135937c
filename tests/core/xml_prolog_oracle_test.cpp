// Documents with a document type declaration, comments and instructions around the
// root, judged by xmllint: every saved form is well-formed XML, and its canonical form
// equals that of the document read (up to the blanks of the layout a form leaves out
// or adds, and the processing instructions the UTF-8 forms do not write). The D-Bus interface
// files and the MIME database of this machine are saved and judged the same way.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/base/str_utils.h"
#include "core/xml_json/xml_node.h"
#include "test_util.h"
#include "xml_prolog_cases.h"

namespace {

using namespace ht;
using httest::U8;

bool HaveXmllint() {
  return httest::OnPath("xmllint");
}

// The canonical form xmllint gives for the file (empty when it is not well-formed).
// External document types are not fetched.
std::string Canonical(const std::string& File) {
  int status = 0;
  const std::string out = httest::RunCommand(
      "xmllint --nonet --c14n " + httest::ShellQuote(File) + " 2>/dev/null", &status);
  EXPECT_EQ(status, 0) << File;
  return status == 0 ? out : std::string();
}

// The text without its blanks: what is left when the layout a form adds or leaves
// out does not count.
std::string WithoutBlanks(std::string S) {
  std::erase_if(S, [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
  return S;
}

std::string Saved(const std::string& Name, const std::string& Bytes) {
  return httest::TempFile(Name, Bytes);
}

// Every form of N saved, with whether it writes the processing instructions and
// whether it keeps the blanks as read.
struct TSaved {
  const char* Form;
  std::string File;
  bool PIs;
  bool Blanks;
};

std::vector<TSaved> SaveAll(const THtXMLNode& N, bool CodeKeepsBlanks) {
  const std::string dir = httest::TempDir();
  std::vector<TSaved> r;
  r.push_back({"Code", Saved("prolog_code.xml", U8(N.Code())), true, CodeKeepsBlanks});
  r.push_back({"FormattedCode", Saved("prolog_formatted.xml", U8(N.FormattedCode())), true, false});
  r.push_back({"UTF8Code", Saved("prolog_utf8.xml", N.UTF8Code(true)), false, true});
  r.push_back(
      {"UTF8FormattedCode", Saved("prolog_utf8f.xml", N.UTF8FormattedCode(true)), false, false});
  N.SaveToFileUTF8(Utf8ToString(dir + "prolog_file.xml"));
  r.push_back({"SaveToFileUTF8", dir + "prolog_file.xml", false, true});
  N.SaveToFileUTF8Format(Utf8ToString(dir + "prolog_filef.xml"));
  r.push_back({"SaveToFileUTF8Format", dir + "prolog_filef.xml", false, false});
  return r;
}

TEST(XMLPrologOracle, SavedFormsAreTheDocumentForXmllint) {
  if (!HaveXmllint()) GTEST_SKIP() << "xmllint is not installed";
  for (const xmlprolog::TCase& c : xmlprolog::kCases) {
    SCOPED_TRACE(c.Name);
    const std::string input = Saved("prolog_input.xml", xmlprolog::CodeForm(c, c.Root));
    bool hasPIs = false;
    for (const std::string& p : c.Before) hasPIs |= xmlprolog::IsPI(p) && p != xmlprolog::kDecl;
    for (const std::string& p : c.After) hasPIs |= xmlprolog::IsPI(p);
    const std::string exact = Canonical(input);
    for (const bool utf8 : {false, true}) {
      auto n = std::make_unique<THtXMLNode>();
      if (utf8)
        n->LoadFromBytes(httest::ReadFile(input));
      else
        n->LoadFromString(Utf8ToString(httest::ReadFile(input)));
      for (const TSaved& s : SaveAll(*n, c.CodeKeepsRoot)) {
        SCOPED_TRACE(s.Form);
        const std::string mine = Canonical(s.File);
        if (hasPIs && !s.PIs) continue;  // well-formed is all there is to judge
        if (s.Blanks) {
          EXPECT_EQ(mine, exact);
        } else {
          EXPECT_EQ(WithoutBlanks(mine), WithoutBlanks(exact));
        }
      }
    }
  }
}

std::vector<std::string> MachineFiles() {
  std::vector<std::string> files;
  for (const char* dir : {"/usr/share/dbus-1/interfaces", "/usr/share/mime/packages"}) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
      if (e.path().extension() == ".xml") files.push_back(e.path().string());
  }
  return files;
}

TEST(XMLPrologOracle, MachineFilesKeepTheirDocumentTypeAndComments) {
  if (!HaveXmllint()) GTEST_SKIP() << "xmllint is not installed";
  const std::vector<std::string> files = MachineFiles();
  if (files.empty()) GTEST_SKIP() << "no D-Bus interface or MIME files here";
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const std::string bytes = httest::ReadFile(file);
    const std::string bare = WithoutBlanks(Canonical(file));
    for (const bool utf8 : {false, true}) {
      auto n = std::make_unique<THtXMLNode>();
      if (utf8)
        n->LoadFromBytes(bytes);
      else
        n->LoadFromString(THtXMLNode::StreamtoText(bytes, THtmlEncoding::heDefault));
      // What stood around the root is kept as written.
      if (const auto* items = n->Prolog()) {
        for (const TXMLPrologItem& i : *items) {
          EXPECT_NE(bytes.find(U8(i.Text)), std::string::npos) << U8(i.Text);
        }
      }
      if (bytes.find("<!DOCTYPE") != std::string::npos) {
        ASSERT_NE(n->Prolog(), nullptr);
        int doctypes = 0;
        for (const TXMLPrologItem& i : *n->Prolog()) doctypes += i.Kind == THTMLTokenType::htCustom;
        EXPECT_EQ(doctypes, 1);
      }
      for (const TSaved& s : SaveAll(*n, false)) {
        SCOPED_TRACE(s.Form);
        // The blanks between elements are layout, which every form writes its own
        // way (the compact UTF-8 form gathers an element's blanks before its first
        // child, but for those after its last one).
        EXPECT_EQ(WithoutBlanks(Canonical(s.File)), bare);
        // Read back, the tree and its prolog are the same.
        auto back = std::make_unique<THtXMLNode>();
        back->LoadFromBytes(httest::ReadFile(s.File));
        if (s.Blanks) {
          EXPECT_EQ(back->UTF8Code(true), n->UTF8Code(true));
        }
        EXPECT_EQ(back->Prolog() ? back->Prolog()->size() : 0,
                  n->Prolog() ? n->Prolog()->size() : 0);
      }
    }
  }
}

}  // namespace
