// Text without a root element: blank text is an empty document, anything else is an
// error, so a damaged file is never read as empty and then saved over.
#include <gtest/gtest.h>

#include "../test_util.h"
#include "core/io/files.h"
#include "core/xml_json/xml_node.h"

namespace ht {
namespace {

TEST(XMLNoRoot, BlankTextIsAnEmptyDocument) {
  // Processing instructions alone are what the writers write for an empty document.
  for (const char16_t* text : {u"", u" ", u"\r\n\t  \n", u"<?xml version=\"1.0\"?>\n"}) {
    THtXMLNode n;
    EXPECT_NO_THROW(n.LoadFromString(text)) << StringToUtf8(text);
    EXPECT_TRUE(n.Tag().empty());
    EXPECT_EQ(n.Count(), 0);
  }
}

TEST(XMLNoRoot, OtherTextWithoutElementRaises) {
  for (const StringView text : std::initializer_list<StringView>{
           StringView(u"hello"), StringView(u"\0\0\0\0", 4), u"<!-- only a comment -->",
           u"</config>", u"<![CDATA[x]]>", u"<?xml version=\"1.0\"?>\n<!-- cut off here -->\n"}) {
    THtXMLNode n;
    try {
      n.LoadFromString(String(text));
      ADD_FAILURE() << "no error for " << StringToUtf8(text);
    } catch (const EHtXML& e) {
      EXPECT_EQ(std::string(e.what()), "XML has no root element") << StringToUtf8(text);
    }
  }
  // A root element still reads, with whatever stands around it.
  THtXMLNode n(u"<?xml version=\"1.0\"?><!-- c --><config a=\"1\"/>");
  EXPECT_EQ(n.Tag(), u"config");
}

TEST(XMLNoRoot, SavedEmptyDocumentReadsBack) {
  const String name = Utf8ToString(httest::TempDir() + "xml_no_root_empty.xml");
  THtXMLNode().SaveToFileUTF8(name);
  const auto n = THtXMLNode::CreateFromFile(name);
  EXPECT_TRUE(n->Tag().empty());
  EXPECT_EQ(n->Count(), 0);
}

TEST(XMLNoRoot, DamagedFileIsNotSavedOverAsEmpty) {
  const std::string path = httest::TempFile("xml_no_root.xml", "\x01\x02garbage without tags");
  const String name = Utf8ToString(path);
  EXPECT_THROW(THtXMLNode::CreateFromFile(name), EHtXML);
  EXPECT_EQ(httest::ReadFile(path), "\x01\x02garbage without tags");
}

}  // namespace
}  // namespace ht
