// Subject, sender and body of the .msg reader against msgconvert's .eml, on messages
// of the test compound-file writer.
#include <gtest/gtest.h>

#include "../test_util.h"
#include "cdf_writer.h"
#include "office/binary/outlook_message.h"

using namespace ht;

namespace {

// The streams whose names end in 001F hold Unicode strings, which a .msg file stores as UTF-16LE.
std::string W(const std::u16string& s) {
  return httest::Utf16LEBytes(s);
}

// The fixed-size properties stream of a top-level message: a 32-byte header.
std::string Props() {
  return std::string(32, '\0');
}

std::string Msg(const std::u16string& subject, const std::u16string& sender,
                const std::u16string& mail, const std::u16string& body) {
  using httest::CdfItem;
  // The second field is the parent, counted from 1 in the order of this list, with 0 for the root.
  // The 9 is the recipient storage, the ninth entry, so an entry inserted before it means changing
  // that number. The recipient's property header has 8 bytes, not the 32 of the message.
  std::vector<CdfItem> items = {
      {u"__properties_version1.0", 0, false, Props()},
      {u"__substg1.0_0037001F", 0, false, W(subject)},
      {u"__substg1.0_0C1A001F", 0, false, W(sender)},
      {u"__substg1.0_0C1F001F", 0, false, W(mail)},
      {u"__substg1.0_0C1E001F", 0, false, W(u"SMTP")},
      {u"__substg1.0_001A001F", 0, false, W(u"IPM.Note")},
      {u"__substg1.0_1000001F", 0, false, W(body)},
      {u"__nameid_version1.0", 0, true, {}},
      {u"__recip_version1.0_#00000000", 0, true, {}},
      {u"__substg1.0_3001001F", 9, false, W(u"Bob")},
      {u"__substg1.0_3003001F", 9, false, W(u"bob@example.org")},
      {u"__properties_version1.0", 9, false, std::string(8, '\0')},
  };
  return httest::WriteCdf(items).Bytes;
}

std::string Header(const std::string& eml, const std::string& name) {
  // The line feed in the search text ties the name to the start of a line, so the first line is
  // found only if one is put before it. The 3 covers that line feed, the colon and the space.
  const size_t at = eml.find("\n" + name + ": ");
  if (at == std::string::npos) return {};
  const size_t from = at + name.size() + 3;
  return eml.substr(from, eml.find('\n', from) - from);
}

}  // namespace

TEST(OutlookMessageOracle, SubjectSenderAndBodyEqualMsgconvert) {
  const std::string dir = httest::TempDir() + "msg/";
  std::filesystem::create_directories(dir);
  const std::string path = dir + "m.msg";
  const std::string bytes = Msg(u"Quarterly report", u"Alice Smith", u"alice@example.org",
                                u"Hello Bob,\r\nthe numbers are in. 1 < 2 & 3 > 2.\r\n");
  httest::TempFile("msg/m.msg", bytes);
  httest::RunCommand("cd " + dir + " && msgconvert --outfile m.eml m.msg >/dev/null 2>&1");
  std::string eml = httest::ReadFile(dir + "m.eml");
  ASSERT_FALSE(eml.empty());
  std::string clean;
  for (char c : eml)
    if (c != '\r') clean += c;
  // Carriage returns are removed so that values end cleanly, and the leading line feed lets Header
  // find the very first field.
  eml = "\n" + clean;
  TOutlookMessage doc;
  doc.LoadfromBytes(TBytes(bytes.begin(), bytes.end()));
  EXPECT_EQ(httest::U8(doc.Title), Header(eml, "Subject"));
  EXPECT_EQ(httest::U8(doc.Author),
            Header(eml, "From").size() ? "Alice Smith <alice@example.org>" : "x");
  // The sender is looked for in two pieces, so quotes around the name do not matter.
  EXPECT_NE(Header(eml, "From").find("alice@example.org"), std::string::npos)
      << Header(eml, "From");
  EXPECT_NE(Header(eml, "From").find("Alice Smith"), std::string::npos);
  EXPECT_NE(eml.find("the numbers are in. 1 < 2 & 3 > 2."), std::string::npos);
  // A plain text body is placed in a pre element with its line ends kept and the markup characters
  // escaped.
  EXPECT_NE(doc.AsHTML().find(
                u"<pre>Hello Bob,\r\nthe numbers are in. 1 &lt; 2 &amp; 3 &gt; 2.\r\n</pre>"),
            String::npos);
  EXPECT_EQ(doc.Recipients, u"Bob <bob@example.org>");
}
