// The UTF-8 reader of XML: what it reads itself must give the general reader's
// tree; what it hands over is read by the general reader, errors included.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/encoding/codepage.h"
#include "core/xml_json/xml_node.h"
#include "core/xml_json/xml_utf8_reader.h"
#include "test_util.h"

namespace {

using namespace ht;
using httest::U8;

// Class, kind, tag, own content, attributes in order, marks, trailing blanks and
// child counts of every node in document order, then the processing instructions
// and the prolog.
std::string Dump(const THtXMLNode& Root) {
  String out;
  for (const THtNode* n = &Root; n; n = n->NextNode()) {
    const auto* x = dynamic_cast<const THtXMLNode*>(n);
    out += String(n->ClassType().Name) + u" " + IntToStr(int32_t(n->TagType)) + u" <" + n->Tag() +
           u"> [" + n->Content() + u"] " + IntToStr(n->Count()) + u" " +
           (x && x->PreserveSpace() ? u"p" : u"-");
    if (x && x->TrailingBlanks() > 0) out += u" t" + IntToStr(int64_t(x->TrailingBlanks()));
    if (const THtAttributes* a = n->Attributes())
      for (int32_t i = 0; i < a->Count(); ++i)
        out += u" " + a->GetName(i) + u"=[" + a->GetValue(i) + u"]";
    out += u"\n";
  }
  if (const auto* pis = Root.ProcessingInstructins())
    for (const String& pi : *pis) out += u"<?" + pi + u"?>\n";
  if (const auto* items = Root.Prolog())
    for (const TXMLPrologItem& i : *items)
      out += (i.AfterRoot ? u"after " : u"before ") + IntToStr(int32_t(i.Kind)) + u" " +
             IntToStr(i.PIsBefore) + u" [" + i.Text + u"]\n";
  return U8(out);
}

// The general reader's tree, or its error.
std::string General(std::string_view Bytes, THtmlEncoding Encoding) {
  try {
    THtXMLNode n;
    n.LoadFromString(THtXMLNode::StreamtoText(Bytes, Encoding));
    return Dump(n);
  } catch (const Exception& e) {
    return std::string("error: ") + e.what();
  }
}

std::string ViaBytes(std::string_view Bytes, THtmlEncoding Encoding) {
  try {
    THtXMLNode n;
    n.LoadFromBytes(Bytes, Encoding);
    return Dump(n);
  } catch (const Exception& e) {
    return std::string("error: ") + e.what();
  }
}

struct TCase {
  const char* Name;
  std::string Bytes;
  bool Read;  // the UTF-8 reader reads it itself
  THtmlEncoding Encoding = THtmlEncoding::heDefault;
};

// A document type declaration declaring Count general entities.
// Doc through the bytes entry point gives the general reader's tree or error;
// 1 when the byte reader read it itself, 0 when it handed it over.
int AsTheGeneralReader(const std::string& Doc) {
  EXPECT_EQ(ViaBytes(Doc, THtmlEncoding::heDefault), General(Doc, THtmlEncoding::heDefault))
      << Doc;
  THtXMLNode n;
  return ReadUtf8XML(n, Doc, THtmlEncoding::heDefault) ? 1 : 0;
}

std::string DeclaringEntities(int Count) {
  std::string s = "<!DOCTYPE a [";
  for (int i = 0; i < Count; ++i) s += "<!ENTITY e" + std::to_string(i) + " \"x\">";
  return s + "]><a>&lt;</a>";
}

// Markup followed by enough of the document that names are read by their first
// bytes (a name near the end of the document is looked for its end first).
std::string Padded(std::string Markup) {
  return "<r>" + Markup + "<pad>" + std::string(40, 'x') + "</pad></r>";
}

const TCase kCases[] = {
    // --- read straight from the bytes
    {"goods",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<goods seller=\"1\">\n  <item id=\"7\" "
     "color=\"серый\">\n    <name>Шапка &amp; шарф</name>\n    <price cur='RUB'>5.5</price>"
     "\n  </item>\n</goods>\n",
     true},
    {"ascii", "<a><b x='1'/>text</a>", true},
    {"references past sixteen bytes",
     "<a x=\"0123456789abcdef&amp;0123456789abcdef\">0123456789abcdef&lt;0123456789abcdef</a>",
     true},
    {"bom", "\xEF\xBB\xBF<a>\xD0\xB0</a>", true},
    {"bom ascii", "\xEF\xBB\xBF<a>b</a>", true},
    {"utf8 asked", "<a>b</a>", true, THtmlEncoding::heUTF8},
    {"leading blanks", " \r\n\t<a/>", true},
    {"references",
     "<a t=\"&lt;&gt;&quot;&amp;&apos;&nbsp;&copy;&#65;&#x42;&#X1F600;\">"
     "&rarr;&#1078;&Alpha;</a>",
     true},
    {"text model", "<a> <b/>x<c/> <!--c-->y<![CDATA[z]]><?p q?>w  </a>", true},
    {"blank texts", "<a>\n  <b>\n</b>\n  \n</a>", true},
    {"preserve", "<a xml:space=\"preserve\">  <b> </b>  </a>", true},
    {"blank runs appended many times",
     "<a>\n <b/>\n  <c/>\t<d/> \n\n <e>x</e>" + std::string(70, ' ') + "<f/>\n\t\t\n</a>", true},
    {"control characters in blank runs", "<a>\x01\n<b/>\x1f <c/>\x7f</a>", true},
    {"blank runs beside text", "<a>x\n <b/>\n <c/>y<d/>\n</a>", true},
    {"blank runs with carriage returns", "<a>\r\n <b/>\r<c/> \r\r\n</a>", true},
    {"blank runs in preserved and plain elements",
     "<a>\n <b xml:space=\"preserve\">\n <c>\n </c>\n</b>\n <d>\n <e/>\n</d>\n</a>", true},
    {"blanks before markup of every kind",
     "<a>\n <!--c-->\n <![CDATA[d]]>\n <?p?>\n <b/>\n <c>x</c>\n</a>", true},
    {"preserved blanks before markup",
     "<a xml:space=\"preserve\">\n <!--c-->\n <b/> <c>\n</c>\n</a>", true},
    {"blanks around the root", "<?p?>\n  <!-- c -->\n  <a>\n</a>\n  <!-- d -->\n  ", true},
    {"blank run after the last end tag", "<a><b/>\t</a>\r\n", true},
    {"blanks at the end of a cut-off element", "<a><b/>\n  ", false},
    {"repeated attribute", "<a x=\"1\" y=\"2\" x=\"3\"/>", true},
    {"attribute order", "<a z=\"1\" B=\"2\" a=\"3\" _=\"4\" a:b=\"5\"/>", true},
    {"attributes without blanks", "<a x=\"1\"y='2'/>", true},
    {"blanks around =", "<a x = \"1\"\n\ty\t=\n'2' ></a >", true},
    {"lt in attribute", "<a x=\"a<b>c\"/>", true},
    {"unicode names", "<имя атр=\"1\"><x:y.z-1/></имя>", true},
    {"names past sixteen bytes",
     "<a_very-long.name:with-parts0123 attribute-name-of-16=\"1\" "
     "abcdefghijklmnopqrstuvwxyz0123456789_:-.ABCDEFGHIJKLMNOPQRSTUVWXYZ=\"2\" "
     "\xD0\xB8\xD0\xBC\xD1\x8F-\xD0\xB4\xD0\xBB\xD0\xB8\xD0\xBD\xD0\xBD\xD0\xB5\xD0\xB5=\"3\" "
     "exactly-16-bytes=\"4\" fifteen-bytes-a\xC3\xA9=\"5\"><sixteen-bytes-ab/>"
     "</a_very-long.name:with-parts0123>",
     true},
    {"names sharing a cache slot", "<abcd aXcd=\"1\" abcd=\"2\"><aXcd/><abcd aXcd='3'/></abcd>",
     true},
    {"long names again and again",
     "<abcdefghijklmnopqrstuvwxyz0123456 abcdefghijklmnopqrstuvwxyz012345=\"1\">"
     "<abcdefghijklmnopqrstuvwxyz012345/><abcdefghijklmnopqrstuvwxyz0123456/>"
     "<abcdefghijklmnopqrstuvwxyz012345 abcdefghijklmnopqrstuvwxyz012345=\"2\"/>"
     "</abcdefghijklmnopqrstuvwxyz0123456>",
     true},
    {"texts beside children and content",
     "<a>\n  <b>x</b>tail<c/> mid <d>&#32;</d><e>&#32;y</e><f> z</f><g><!--c-->w</g></a>", true},
    {"texts in a preserved element", "<a xml:space=\"preserve\"> x <b/>  </a>", true},
    {"line ends past sixteen bytes",
     "<r a=\"0123456789abcdef0123\tx\ny\" b=\"0123456789abcdef\r\n\" c=\"0123456789abcdefghij\">"
     "0123456789abcdef0123\r\nx<b>ab</b>\r0123456789abcdefghij<c>0123456789abcdef\r</c>"
     "0123456789abcdefghijklmnopqrstuv</r>",
     true},
    {"prolog", "<?xml version=\"1.0\"?><!-- c --><?pi?>\n<a/>", true},
    {"text before root", "<?p?> junk <!-- c --> </x> <![CDATA[d]]><a/>", true},
    {"after root", "<a/> anything <b> &bad; </c>", true},
    {"comments", "<a><!----><!-- - --><!-- a --->x</a>", true},
    {"instruction forms", "<a><?x?><?y z?b><?" "?></a>", true},
    {"controls in text", "<a>\x01\x1F</a>", true},
    {"four-byte character", "<a>\xF0\x9F\x98\x80</a>", true},
    {"line ends and blanks",
     "<r a=\"x\r\ny\tz\" b='1\r2\n3\r' c='&#13;&#10;&#9;'>l1\r\nl2\rl3&amp;\r<![CDATA[c\r\nd]]>"
     "<!--e\r\nf--></r>",
     true},
    {"empty comment", "<a><!----></a>", true},
    {"doctype", "<!DOCTYPE a><a/>", true},
    {"doctype with public identifier",
     "<?xml version=\"1.0\"?>\n<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus "
     "Configuration 1.0//EN\"\n \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">"
     "\n<busconfig><user>x</user></busconfig>\n",
     true},
    {"internal subset",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE m [\n<!ELEMENT m (c)+>\n"
     "<!ATTLIST m xmlns CDATA #FIXED \"http://x/y\">\n<!-- a comment: \"c\" --><!ELEMENT c "
     "(#PCDATA)>\n<!ATTLIST c xml:lang CDATA #IMPLIED>\n<!ENTITY % p 'q'>\n"
     "<!NOTATION n SYSTEM \"n\">\n]  >\n<!-- after --><?pi x?>\n<m><c>&amp;\xC3\xA9</c></m>\n",
     true},
    {"bracket in literal", "<!DOCTYPE a SYSTEM \"a[b].dtd\"><a/>", true},
    {"utf-8 only in the doctype", "<!DOCTYPE a [<!ATTLIST a t CDATA \"\xC3\xA9\">]><a>b</a>", true},
    {"doctype after root", "<a/><!DOCTYPE a>", true},
    // A comment in its internal subset is a comment of the prolog then.
    {"doctype after a stray end tag", "</m><!DOCTYPE t [<!ELEMENT t ANY><!--c-->]><t/>", false},
    {"stray end tag before the root", "</m><t/>", true},
    {"unused general entity", "<!DOCTYPE a [<!ENTITY  e SYSTEM \"e.txt\">]><a/>", true},
    {"general entities, other references",
     "<!DOCTYPE a [<!ENTITY e \"x\"><!ENTITY f 'y'>\n<!ENTITY\tg \"&#60;\">]>"
     "<a b=\"&amp;&#65;\">&lt;&#x42;&nbsp;ef e;</a>",
     true},
    {"general entity named like a parameter one", "<!DOCTYPE a [<!ENTITY %e \"x\">]><a>x</a>",
     true},
    {"names sharing their first bytes",
     Padded("<mime-info><mime-type type=\"a\" ty=\"b\"/><mime-type/><mimeX/><mi/><m/>"
            "<mime-typeX/><mime-info/><mi-x mi=\"1\"/></mime-info>"),
     true},
    {"end tags of names sharing their first bytes",
     Padded("<ab><abc><ab>x</ab></abc><abc></abc></ab><a></a><abcd></abcd >"), true},
    {"attribute orders repeated",
     Padded("<a b=\"1\" a=\"2\"/><a b=\"3\" a=\"4\"/><a a=\"5\" b=\"6\"/>"
            "<a b=\"7\" b=\"8\" a=\"9\"/><a b=\"1\" a=\"2\" c=\"3\"/><c b=\"1\" a=\"2\"/>"
            "<a b=\"3\" a=\"4\"/>"),
     true},
    // --- handed over to the general reader
    {"end tag longer than its start tag", Padded("<ab></abc>"), false},
    {"end tag shorter than its start tag", Padded("<abc></ab>"), false},
    {"end tag of the parent's name", Padded("<ab><abc></ab></abc>"), false},
    {"slash after a known name", Padded("<ab/><ab/c></ab/c>"), false},
    {"slash after a known end tag", Padded("<ab></ab/>"), false},
    {"odd byte after a known name", Padded("<ab/><ab!/>"), false},
    {"general entity", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", false},
    {"general entity in a value", "<!DOCTYPE a [<!ENTITY e \"x\">]><a b='&e;'/>", false},
    {"general entity named like a predefined one", "<!DOCTYPE a [<!ENTITY amp \"x\">]><a>&amp;</a>",
     false},
    {"general entity with an odd name", "<!DOCTYPE a [<!ENTITY E_R \"x\">]><a>&E_R;</a>", false},
    {"external general entity", "<!DOCTYPE a [<!ENTITY e SYSTEM \"e.txt\">]><a>&e;</a>", false},
    {"sixty-four general entities", DeclaringEntities(64), true},
    {"more general entities", DeclaringEntities(65), false},
    {"markup in an entity value", "<!DOCTYPE a [<!ENTITY e \"<b/>\">]><a/>", false},
    {"parameter entity reference", "<!DOCTYPE a [<!ENTITY % p \"x\"> %p;]><a/>", false},
    {"parameter entity in a declaration", "<!DOCTYPE a [<!ELEMENT a %p;>]><a/>", false},
    {"instruction in the subset", "<!DOCTYPE a [<?p q?>]><a/>", false},
    {"markup in a literal", "<!DOCTYPE a [<!ATTLIST a t CDATA \"x>y\">]><a/>", false},
    {"markup in a subset comment", "<!DOCTYPE a [<!-- > <?p?> -->]><a/>", false},
    {"markup in an identifier", "<!DOCTYPE a SYSTEM \"<b>\"><a/>", false},
    {"lower-case doctype", "<!doctype a><a/>", false},
    {"second doctype", "<!DOCTYPE a><!DOCTYPE b><a/>", false},
    {"doctype in an element", "<a><!DOCTYPE a></a>", false},
    {"unterminated doctype", "<!DOCTYPE a [<!ELEMENT a ANY><a/>", false},
    {"unterminated subset literal", "<!DOCTYPE a [<!ATTLIST a t CDATA \"x]><a/>", false},
    {"other declaration", "<!ELEMENT a ANY><a/>", false},
    {"text in the subset", "<!DOCTYPE a [ x ]><a/>", false},
    {"unknown subset declaration", "<!DOCTYPE a [<!ELEMENTS a ANY>]><a/>", false},
    {"ill-formed utf-8 in the doctype", "<!DOCTYPE a SYSTEM \"\xFF\"><a/>", false},
    {"control in the doctype", "<!DOCTYPE a\x01><a/>", false},
    {"empty declaration", "<a>x<!>y</a>", false},
    {"unknown reference", "<a>&nosuch;</a>", false},
    {"bare ampersand", "<a>AT&T</a>", false},
    {"reference without semicolon", "<a>&amp x</a>", false},
    {"reference prefix", "<a>&quotx;</a>", false},
    {"nul reference", "<a>&#0;</a>", false},
    {"surrogate reference", "<a>&#xD800;</a>", false},
    {"huge reference", "<a>&#x110000;</a>", false},
    {"unquoted attribute", "<a x=1/>", false},
    {"attribute without value", "<a x/>", false},
    {"quote in tag", "<a \"x\"/>", false},
    {"less-than in tag", "<a <b/>", false},
    {"slash in name", "<a/b></a/b>", false},
    {"slash in a long name", "<abcdefghijklmnopq/r></abcdefghijklmnopq/r>", false},
    {"odd byte in a long name", "<abcdefghijklmnopq!r/>", false},
    {"odd name start", "<-a/>", false},
    {"odd name character", "<a!b/>", false},
    {"close with attribute", "<a></a x>", false},
    {"tag order", "<a><b></a>", false},
    {"unclosed", "<a><b/>", false},
    {"unterminated comment", "<a><!-- x", false},
    {"overlapping comment", "<a><!--></a>", false},
    {"no root", "  <?xml version=\"1.0\"?>  ", false},
    {"only text", "text", false},
    {"text first", "junk <a/>", false},
    {"lt in text", "<a>1 < 2</a>", false},
    {"ill-formed utf-8", "<a>\xD0</a>", false},
    {"ill-formed utf-8 after root", "<a>\xD0\xB0</a>\xFF", false},
    {"ill-formed utf-8 after instruction", "<?xml?><a>\xD0</a>", false},
    {"ascii with high byte after root", "<a>b</a>\xFF", false},
    {"utf-16 le", std::string("\xFF\xFE<\0a\0/\0>\0", 10), false},
    {"utf-16 asked", "<a/>", false, THtmlEncoding::heUTF16},
    {"nul in instruction", std::string("<?a\0?><a/>", 10), false},
    {"control before root", "\x01<a/>", false},
    {"too short", "<a", false},
    {"control in tag", "<a\x01/>", false},
};

TEST(XMLUtf8Reader, ReadsOrHandsOverAsTheGeneralReader) {
  for (const TCase& c : kCases) {
    SCOPED_TRACE(c.Name);
    THtXMLNode n;
    EXPECT_EQ(ReadUtf8XML(n, c.Bytes, c.Encoding), c.Read);
    const std::string general = General(c.Bytes, c.Encoding);
    if (c.Read) {
      EXPECT_EQ(Dump(n), general);
      THtXMLNode g;
      g.LoadFromString(THtXMLNode::StreamtoText(c.Bytes, c.Encoding));
      EXPECT_EQ(n.UTF8Code(true), g.UTF8Code(true));
    }
    // Handed over, the node is as it was; either way the bytes entry point gives
    // the general reader's tree or error.
    if (!c.Read) {
      EXPECT_EQ(Dump(n), Dump(THtXMLNode()));
      EXPECT_EQ(n.ProcessingInstructins(), nullptr);
    }
    EXPECT_EQ(ViaBytes(c.Bytes, c.Encoding), general);
  }
}

// Texts, values and names of every length around the sixteen-byte steps of the
// scans and the eight-byte steps of the decoding of short texts, with one odd
// insert (characters of two to four bytes and runs of them, references, line ends,
// tabs, ill-formed UTF-8: stray and truncated sequences, overlong forms, surrogates,
// values above U+10FFFF) at every place: the general reader's tree or error.
TEST(XMLUtf8Reader, ScansAcrossEveryLengthAsTheGeneralReader) {
  const std::string specials[] = {"\xC3\xA9",
                                  "\xE2\x82\xAC",
                                  "\xF0\x9F\x98\x80",
                                  "\xD0\x94\xD0\xBE\xD0\xBA x\xC3\xA9\xE6\x96\x87",
                                  "&amp;",
                                  "&#233;",
                                  "&#x1F600;",
                                  "\r\n",
                                  "\r",
                                  "\t",
                                  "\xFF",
                                  "\x80",
                                  "\xED\xA0\x80",
                                  "\xC0\x80",
                                  "\xC1\xBF",
                                  "\xD0",
                                  "\xD0"
                                  "A",
                                  "\xE0\x9F\xBF",
                                  "\xE2\x82",
                                  "\xF0\x8F\xBF\xBF",
                                  "\xF4\x90\x80\x80",
                                  "\xF5\x80\x80\x80",
                                  "\xF0\x9F\x98"};
  int read = 0;
  for (size_t len = 0; len <= 40; ++len) {
    SCOPED_TRACE(len);
    const std::string name = "n" + std::string(len, 'a');
    const std::string named = "<" + name + " " + name + "=\"1\"><" + name + "/></" + name + ">";
    EXPECT_EQ(ViaBytes(named, THtmlEncoding::heDefault), General(named, THtmlEncoding::heDefault));
    const std::string plain(len, 'x');
    for (const std::string& special : specials)
      for (size_t at = 0; at <= len; ++at) {
        const std::string str = plain.substr(0, at) + special + plain.substr(at);
        const std::string doc =
            "<a b=\"" + str + "\" c='" + str + "'>" + str + "<n/>" + str + "</a>";
        read += AsTheGeneralReader(doc);
        if (HasFailure()) return;
      }
  }
  EXPECT_GT(read, 6000);  // all but the ill-formed ones read straight
}

// Blanks of every length and kind inside tags (between attributes, around "=",
// before the end of the tag), around the sixteen-byte steps of the scan for their
// end: the general reader's tree or error.
TEST(XMLUtf8Reader, BlanksInTagsOfEveryLengthAsTheGeneralReader) {
  int read = 0;
  for (size_t len = 0; len <= 40; ++len)
    for (const char* unit : {" ", "\n", "\t", "\r\n", "\n     "}) {
      std::string blanks;
      while (blanks.size() < len) blanks += unit;
      blanks.resize(len);
      for (const std::string& doc :
           {"<a" + blanks + "b=\"1\"" + blanks + "c" + blanks + "=" + blanks + "'2'" + blanks +
                ">x</a" + blanks + ">",
            "<a><b x=\"1\"" + blanks + "/><c" + blanks + "/></a>", "<a b=\"1\"" + blanks}) {
        read += AsTheGeneralReader(doc);
        if (HasFailure()) return;
      }
    }
  EXPECT_GT(read, 300);
}

// Comments of every length around the sixteen-byte steps of the scan for their
// end, with dashes at every place, in the content and in a document type
// declaration's internal subset: the general reader's tree or error.
TEST(XMLUtf8Reader, CommentsOfEveryLengthAsTheGeneralReader) {
  int read = 0;
  for (size_t len = 0; len <= 40; ++len)
    for (const std::string special : {"-", "--", "->", "- >", "-->"})
      for (size_t at = 0; at <= len; ++at) {
        const std::string plain(len, 'c');
        const std::string body = plain.substr(0, at) + special + plain.substr(at);
        for (const std::string& doc :
             {"<a><!--" + body + "-->x</a>", "<a>x<!--" + body + "--></a><!--" + body + "-->",
              "<!DOCTYPE a [<!--" + body + "-->]><a/>", "<a><!--" + body + "</a>"}) {
          read += AsTheGeneralReader(doc);
          if (HasFailure()) return;
        }
      }
  EXPECT_GT(read, 3000);
}

// The reader remembers the names it read last from one document to the next; the
// names of a document whose tree is gone are never taken (a sanitized build sees
// the freed names), and two documents read side by side keep their own.
TEST(XMLUtf8Reader, NamesOfOtherDocumentsAreNotTaken) {
  const std::string first = Padded("<item id=\"1\" color=\"a\"><name>x</name></item>");
  const std::string second = Padded("<item color=\"b\" id=\"2\"><name>y</name><nam/></item>");
  for (int round = 0; round < 3; ++round) {
    for (const std::string* doc : {&first, &second}) {
      auto tree = std::make_unique<THtXMLNode>();
      ASSERT_TRUE(ReadUtf8XML(*tree, *doc, THtmlEncoding::heDefault));
      EXPECT_EQ(Dump(*tree), General(*doc, THtmlEncoding::heDefault));
    }
  }
  THtXMLNode a, b;
  ASSERT_TRUE(ReadUtf8XML(a, first, THtmlEncoding::heDefault));
  ASSERT_TRUE(ReadUtf8XML(b, second, THtmlEncoding::heDefault));
  EXPECT_EQ(Dump(a), General(first, THtmlEncoding::heDefault));
  EXPECT_EQ(Dump(b), General(second, THtmlEncoding::heDefault));
}

// Documents of a thread that share some names and differ in others (names of the
// same length and first bytes, one with a character above U+007F); Seed varies
// the texts and the order of the documents' names.
std::vector<std::string> KindredDocuments(int Seed) {
  const std::string s = std::to_string(Seed);
  return {
      Padded("<item id=\"" + s + "\" color=\"a\"><name>x" + s + "</name><nama/></item>"),
      Padded("<itam color=\"b\" id=\"" + s + "\"><name>y</name><item nam=\"1\"/></itam>"),
      Padded("<n\xC3\xA9me a=\"" + s + "\"><name/><n\xC3\xA9mf/></n\xC3\xA9me>"),
      "<interface name=\"org." + s +
          "\">\n  <method name=\"M\">\n    <arg type=\"s\"/>\n  </method>\n</interface>",
  };
}

// Trees read one after another on one thread, and the names the thread keeps for
// the next documents: every tree stays as the general reader reads it while the
// next documents are read, after the thread lets its names go, and when the
// thread that read it has ended.
TEST(XMLUtf8Reader, TreesOfOneThreadAfterAnotherStayRight) {
  struct TRead {
    std::string Doc;
    std::unique_ptr<THtXMLNode> Tree;
  };
  const auto readAll = [](int Seed, std::vector<TRead>& Out) {
    for (int round = 0; round < 3; ++round)
      for (const std::string& doc : KindredDocuments(Seed + round)) {
        auto tree = std::make_unique<THtXMLNode>();
        ASSERT_TRUE(ReadUtf8XML(*tree, doc, THtmlEncoding::heDefault)) << doc;
        Out.push_back({doc, std::move(tree)});
      }
  };
  std::vector<TRead> mine, theirs[2];
  readAll(0, mine);
  ReleaseKeptXMLNames();
  std::thread a([&] { readAll(1, theirs[0]); });
  std::thread b([&] { readAll(2, theirs[1]); });
  a.join();
  b.join();
  readAll(3, mine);
  for (const auto* reads : {&mine, &theirs[0], &theirs[1]})
    for (const TRead& r : *reads)
      EXPECT_EQ(Dump(*r.Tree), General(r.Doc, THtmlEncoding::heDefault));
}

// Names of one family, filed together by the bytes they begin with: more of them
// than a slot holds, names that begin other names, short names followed by the
// same bytes and by other bytes, alternating in one tag and from one document to
// the next: every name is its own, as the general reader reads it.
TEST(XMLUtf8Reader, NamesOfOneFamilyStayApart) {
  const char* const names[] = {"send_xa", "send_xb",   "send_xab", "send_x", "send_",
                               "se",      "send_xa:b", "sen",      "sex_xa", "sa"};
  std::string tags;
  for (const char* a : names)
    for (const char* b : names) {
      if (std::string(a) == b) continue;
      tags += std::string("<") + a + " " + b + "=\"1\" " + a + "='2'/><" + b + " " + a + "=\"3\">" +
              a + "</" + b + ">";
    }
  for (int round = 0; round < 3; ++round) {
    const std::string doc = Padded(tags + "<" + names[round] + "/>");
    SCOPED_TRACE(round);
    EXPECT_EQ(AsTheGeneralReader(doc), 1);
    if (HasFailure()) return;
  }
}

// A thread keeps a bounded number of names: documents of ever new names do not
// pile them up in the process-wide table, and what the thread keeps it lets go.
TEST(XMLUtf8Reader, KeptNamesAreBoundedAndLetGo) {
  ReleaseKeptXMLNames();
  const size_t before = THtName::InternedCount();
  size_t most = 0;
  for (int d = 0; d < 12; ++d) {
    std::string doc = "<r>";
    for (int i = 0; i < 1000; ++i) doc += "<kept-" + std::to_string(d * 1000 + i) + "/>";
    doc += "</r>";
    THtXMLNode n;
    ASSERT_TRUE(ReadUtf8XML(n, doc, THtmlEncoding::heDefault));
    EXPECT_EQ(n.Count(), 1000);
    most = std::max(most, THtName::InternedCount() - before);
  }
  EXPECT_LE(most, 6000u);
  ReleaseKeptXMLNames();
  EXPECT_EQ(THtName::InternedCount(), before);
}

// A name above U+007F counts for the encoding in every document, also when the
// thread knew the name from a document before: with it the bytes are UTF-8, so a
// document is read straight under an ANSI code page that does not keep ASCII
// (here EBCDIC), which plain bytes are left to the general reader for.
TEST(XMLUtf8Reader, KnownNamesStillDecideTheEncoding) {
  const std::string first = "<n\xC3\xA9>a</n\xC3\xA9>";
  const std::string second = "<n\xC3\xA9/>";
  const int32_t saved = AnsiCodePage();
  SetAnsiCodePage(37);
  std::vector<bool> read;
  std::vector<std::string> fast, general;
  for (const std::string* doc : {&first, &second, &second}) {
    THtXMLNode n;
    read.push_back(ReadUtf8XML(n, *doc, THtmlEncoding::heDefault));
    fast.push_back(Dump(n));
    general.push_back(General(*doc, THtmlEncoding::heDefault));
  }
  SetAnsiCodePage(saved);
  EXPECT_EQ(read, std::vector<bool>(3, true));
  EXPECT_EQ(fast, general);
  EXPECT_NE(fast[1].find("<n\xC3\xA9>"), std::string::npos) << fast[1];
}

// Line ends and the blanks of attribute values as XML 1.0 reads them (both readers):
// CR LF and a lone CR become LF, and tab, CR and LF in an attribute value a space;
// characters written as references stay. Both kept CR LF and tabs before.
TEST(XMLUtf8Reader, LineEndsAndAttributeBlanksAreNormalised) {
  const std::string xml =
      "<r a=\"x\r\ny\tz\" b='1\r2\n3' c='&#13;&#10;&#9;'>l1\r\nl2\rl3<![CDATA[c\r\nd]]></r>";
  for (const bool bytes : {false, true}) {
    THtXMLNode n;
    if (bytes)
      n.LoadFromBytes(xml, THtmlEncoding::heUTF8);
    else
      n.LoadFromString(Utf8ToString(xml));
    const THtNode* r = n.Tag() == u"r" ? &n : n.NodebyName(u"r");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(U8(r->GetAttribute(u"a")), "x y z") << bytes;
    EXPECT_EQ(U8(r->GetAttribute(u"b")), "1 2 3") << bytes;
    EXPECT_EQ(U8(r->GetAttribute(u"c")), "\r\n\t") << bytes;
    EXPECT_EQ(U8(r->TextContent()), "l1\nl2\nl3c\nd") << bytes;
  }
}

TEST(XMLUtf8Reader, NestingLimitAndErrorsAreTheGeneralReaders) {
  std::string deep;
  for (int i = 0; i <= XMLMaxLevel + 1; ++i) deep += "<a>";
  for (int i = 0; i <= XMLMaxLevel + 1; ++i) deep += "</a>";
  THtXMLNode n;
  EXPECT_FALSE(ReadUtf8XML(n, deep, THtmlEncoding::heDefault));
  EXPECT_EQ(ViaBytes(deep, THtmlEncoding::heDefault),
            "error: XML contains too many nested elements");
  // Just within the limit the UTF-8 reader reads it.
  std::string within;
  for (int i = 0; i <= XMLMaxLevel; ++i) within += "<a>";
  for (int i = 0; i <= XMLMaxLevel; ++i) within += "</a>";
  THtXMLNode w;
  EXPECT_TRUE(ReadUtf8XML(w, within, THtmlEncoding::heDefault));
  EXPECT_EQ(Dump(w), General(within, THtmlEncoding::heDefault));
  EXPECT_EQ(ViaBytes("<a><b></a>", THtmlEncoding::heDefault),
            General("<a><b></a>", THtmlEncoding::heDefault));
  EXPECT_EQ(General("<a><b></a>", THtmlEncoding::heDefault).substr(0, 42),
            "error: Tag order error: /b expected, /a fo");
}

TEST(XMLUtf8Reader, PlainAsciiFollowsTheAnsiCodePage) {
  // Without a character above U+007F the bytes are text of the ANSI code page; a
  // page that does not keep ASCII (here EBCDIC) leaves them to the general reader.
  const int32_t saved = AnsiCodePage();
  SetAnsiCodePage(37);
  THtXMLNode n;
  const bool read = ReadUtf8XML(n, "<a>b</a>", THtmlEncoding::heDefault);
  THtXMLNode u;
  const bool readUtf8 = ReadUtf8XML(u, "<a>\xD0\xB0</a>", THtmlEncoding::heDefault);
  SetAnsiCodePage(saved);
  EXPECT_FALSE(read);
  EXPECT_TRUE(readUtf8);
  EXPECT_TRUE(ReadUtf8XML(n, "<a>b</a>", THtmlEncoding::heDefault));
}

TEST(XMLUtf8Reader, OnlyEmptyNodesOfTheBaseClass) {
  THtXMLNode n;
  n.SetTag(u"x");
  EXPECT_FALSE(ReadUtf8XML(n, "<a/>", THtmlEncoding::heDefault));
  EXPECT_EQ(U8(n.Tag()), "x");
  // Processing instructions already held stay; new ones follow them.
  THtXMLNode p;
  p.AddProcessingInstruction(u"old");
  EXPECT_TRUE(ReadUtf8XML(p, "<?new?><a/>", THtmlEncoding::heDefault));
  ASSERT_TRUE(p.ProcessingInstructins());
  EXPECT_EQ(p.ProcessingInstructins()->size(), 2u);
  THtXMLNode q;
  q.AddProcessingInstruction(u"old");
  EXPECT_FALSE(ReadUtf8XML(q, "<?new?><a>", THtmlEncoding::heDefault));
  ASSERT_TRUE(q.ProcessingInstructins());
  EXPECT_EQ(q.ProcessingInstructins()->size(), 1u);
}

// Documents with a document type declaration the system installs (the MIME
// database with its internal subset, D-Bus configuration with a public
// identifier) are read straight from the bytes, as the general reader reads them.
TEST(XMLUtf8Reader, InstalledDocumentTypesAreReadStraight) {
  int read = 0;
  for (const char* path : {"/usr/share/mime/packages/freedesktop.org.xml",
                           "/usr/share/dbus-1/system.conf", "/usr/share/dbus-1/session.conf",
                           "/usr/share/dbus-1/interfaces/org.freedesktop.PackageKit.xml"}) {
    std::ifstream f(path, std::ios::binary);
    if (!f) continue;
    SCOPED_TRACE(path);
    const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    ASSERT_NE(bytes.find("<!DOCTYPE"), std::string::npos);
    THtXMLNode fast, general;
    EXPECT_TRUE(ReadUtf8XML(fast, bytes, THtmlEncoding::heDefault));
    general.LoadFromString(THtXMLNode::StreamtoText(bytes, THtmlEncoding::heDefault));
    EXPECT_EQ(Dump(fast), Dump(general));
    EXPECT_EQ(fast.UTF8Code(true), general.UTF8Code(true));
    ++read;
  }
  if (read == 0) GTEST_SKIP() << "no installed document with a DOCTYPE";
}

TEST(XMLUtf8Reader, StreamsAndFilesTakeTheBytesWay) {
  const std::string bytes = "\xEF\xBB\xBF<a x=\"\xD0\xB1\">&lt;</a>";
  std::istringstream in(bytes);
  auto s = THtXMLNode::CreateFromStream(in, THtmlEncoding::heDefault, false);
  EXPECT_EQ(Dump(*s), General(bytes, THtmlEncoding::heDefault));
  auto f = THtXMLNode::CreateFromFile(Utf8ToString(httest::TempFile("utf8_reader.xml", bytes)));
  EXPECT_EQ(Dump(*f), General(bytes, THtmlEncoding::heDefault));
  EXPECT_EQ(U8(f->GetAttribute(u"x")), "\xD0\xB1");
}

}  // namespace
