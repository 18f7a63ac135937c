// JSON bytes into XML node trees: the tree (or error) read straight from the bytes is
// the one read from the text the bytes decode to, whatever the bytes hold.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <typeinfo>

#include "core/encoding/codepage.h"
#include "core/encoding/text_input.h"
#include "core/nodes/attributes.h"
#include "core/nodes/node_list.h"
#include "core/xml_json/xml_node.h"
#include "test_util.h"

namespace {

using namespace ht;

using httest::U8;

// The tree as compact XML with the array marks ("*" after an array's tag), or the
// error class and message.
std::string Describe(const THtXMLNode& N) {
  std::string r = U8(N.Tag()) + (N.IsArray() ? "*" : "");
  if (const THtAttributes* a = N.Attributes())
    for (const THtAttribute& x : a->List()) r += " " + U8(x.Name.Text()) + "=" + U8(x.Value);
  if (!N.Content().empty()) r += " '" + U8(N.Content()) + "'";
  if (N.Count() > 0) {
    r += " (";
    for (int32_t i = 0; i < N.Count(); ++i) r += (i ? ", " : "") + Describe(*N.GetNode(i));
    r += ")";
  }
  return r;
}

template <class TLoad>
std::string Outcome(const THtXMLNode& N, TLoad Load) {
  try {
    Load();
  } catch (const EHtJSONParserException& e) {
    return std::string("JSON error: ") + e.what() + " / " + Describe(N);
  } catch (const EConvertError& e) {
    return std::string("convert error: ") + e.what() + " / " + Describe(N);
  }
  return Describe(N);
}

std::string FromBytes(std::string_view Bytes, THtmlEncoding E = THtmlEncoding::heDefault) {
  THtXMLNode n;
  return Outcome(n, [&] { n.LoadFromJSONBytes(Bytes, E); });
}

std::string FromText(std::string_view Bytes, THtmlEncoding E = THtmlEncoding::heDefault) {
  THtXMLNode n;
  return Outcome(n, [&] {
    n.LoadFromJSON(Bytes.size() < 3 ? DecodeTextBytes(Bytes) : THtXMLNode::StreamtoText(Bytes, E));
  });
}

TEST(JsonBytes, SameAsTheDecodedText) {
  struct Case {
    std::string bytes;
    THtmlEncoding encoding;
    const char* want;
  };
  const THtmlEncoding D = THtmlEncoding::heDefault, U = THtmlEncoding::heUTF8,
                      W = THtmlEncoding::heUTF16;
  const Case cases[] = {
      // Records, names and text in Cyrillic, a character beyond U+FFFF.
      {R"({"a":[1,{"б":"щи 🚚"}],"c":null})", D, "object c=null (a* (value '1', object б=щи 🚚))"},
      // Long text: ASCII, two-byte characters in runs and mixed, three and four bytes.
      {"[\"Миди беговые шапка navy — модель 0 ✓ 😀 éñ Ωμέγα 12345678 абвгдежзийклмн\"]", D,
       "array* (value 'Миди беговые шапка navy — модель 0 ✓ 😀 éñ Ωμέγα 12345678 "
       "абвгдежзийклмн')"},
      {"[]", D, "array*"},
      {"7", D, " '7'"},
      // Escapes: simple ones, \u with a pair, a lone half, \x with two digits.
      {R"(["a\tb\n\"\/\\", "\u00e9\ud83d\ude00", "\x41z"])", D,
       "array* (value 'a\tb\n\"/\\', value 'é😀', value 'Az')"},
      // \x takes two UTF-16 units: a non-digit gives U+FFFD; a character beyond U+FFFF
      // is both units, or the second with its low half left in the string.
      {R"(["\xé1-", "\x😀-", "\xa😀-"])", D,
       "array* (value '\xEF\xBF\xBD-', value '\xEF\xBF\xBD-', value '\xEF\xBF\xBD\xEF\xBF\xBD-')"},
      {R"([1,"\xa)", D, "JSON error: Unterminated string / array* (value '1')"},
      {R"([1,"\x😀)", D, "JSON error: Unterminated string / array* (value '1')"},
      {"[1,\"\\xa😀\x01\"]", D,
       "JSON error: Unescaped control symbol #1 in \xEF\xBF\xBD / array* (value '1')"},
      // Identifiers go on with characters from U+0100 up only.
      {"{\"a\":bж}", D, "object a=bж"},
      {"{\"a\":bé}", D, "JSON error: Incorrect JSON, token expected. / object"},
      {"{ж:1}", D, "JSON error: Incorrect JSON, token expected. / object"},
      // Errors that quote the text.
      {"[1,\"é\x01\"]", D, "JSON error: Unescaped control symbol #1 in é / array* (value '1')"},
      {"[\"é\\q\"]", D, "JSON error: Incorrect unicode escape at line 0 / "},
      {"[1,\n\"\\u12é4\"]", D,
       "JSON error: Incorrect unicode escape at line 1 / array* (value '1')"},
      // Numbers: kept as written; the strict form.
      {"[-0.5e+10,1E-2,0,12345678901234567890]", D,
       "array* (value '-0.5e+10', value '1E-2', value '0', value '12345678901234567890')"},
      {"[0,01]", D, "convert error: Incorrect number / array* (value '0')"},
      {"[1.]", D, "convert error: Incorrect number / "},
      {"[1e+]", D, "convert error: Incorrect number / "},
      {"[1e+-5]", D, "array* (value '1e+-5')"},
      // Not UTF-8: the ANSI code page; under heUTF8 the replacement character.
      {"{\"a\":\"\xE9\xF2\"}", D, "object a=йт"},
      {"{\"a\":\"\xE9\xF2\"}", U, "object a=\xEF\xBF\xBD\xEF\xBF\xBD"},
      // A mark of bytes ill-formed after the point an error was found.
      {"{\"a\":1} x\xE9", D, "JSON error: JSON is not terminated properly / object a=1"},
      {"[1,\"\x01\xE9\"]", D, "JSON error: Unescaped control symbol #1 in  / array* (value '1')"},
      {"{\"\xC3\":1}", D, "object Г=1"},
      // Marks and UTF-16.
      {"\xEF\xBB\xBF{\"a\":\"\xC3\xA9\"}", D, "object a=é"},
      {"\xEF\xBB\xBF{\"a\":\"\xE9\"}", D, "object a=\xEF\xBF\xBD"},
      {std::string("{\0\"\0a\0\"\0:\0\x31\0}\0", 14), W, "object a=1"},
      {std::string("\xFF\xFE[\0\x32\0]\0", 8), D, "array* (value '2')"},
      {std::string("\0[\0\x33\0]", 6), D, "array* (value '3')"},
      // ASCII only (read through the ANSI code page, which keeps it).
      {"{'k':'v','l':[true]}", D, "object k=v (l* (value 'true'))"},
      // Lists of top-level objects.
      {"{\"a\":\"ы\"},{\"b\":2}", D, "array* (object a=ы, object b=2)"},
      {"", D, "JSON error: JSON is empty / "},
      {"  ", D, "JSON error: JSON is empty / "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(FromBytes(c.bytes, c.encoding), c.want);
    EXPECT_EQ(FromBytes(c.bytes, c.encoding), FromText(c.bytes, c.encoding));
  }
}

// Strings, names and numbers of every length around the eight-byte steps of the
// scans, with one special piece (characters of two to four bytes, escapes, quotes,
// ill-formed UTF-8, a control) at every place, whole or cut off by the end.
TEST(JsonBytes, ScansAcrossEveryLengthAsTheText) {
  const std::string specials[] = {
      "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\\n",  "\\u00e9", "\\\"",
      "\xFF",     "\x80",         "\xED\xA0\x80",     "\x01", "\\",      "'"};
  int checked = 0;
  for (size_t len = 0; len <= 40; ++len) {
    const std::string plain(len, 'a');
    SCOPED_TRACE(len);
    EXPECT_EQ(FromBytes("[\"" + plain + "\",{\"" + plain + "\":\"x\"}]"),
              FromText("[\"" + plain + "\",{\"" + plain + "\":\"x\"}]"));
    const std::string number = "-" + std::string(len, '7') + ".5e3";
    EXPECT_EQ(FromBytes("{\"n\":" + number + "}"), FromText("{\"n\":" + number + "}"));
    for (const std::string& special : specials)
      for (size_t at = 0; at <= len; ++at) {
        const std::string str = plain.substr(0, at) + special + plain.substr(at);
        for (const std::string& doc :
             {"{\"k\":\"" + str + "\",\"" + str + "\":1}", "[\"" + str + "\"]", "[\"" + str}) {
          ASSERT_EQ(FromBytes(doc), FromText(doc)) << doc;
          ++checked;
        }
      }
  }
  EXPECT_GT(checked, 10000);
}

// Strings without escapes are decoded from where they stand into their attribute or
// content, and member names are looked up from their bytes through a cache of recent
// names: the same tree as names and strings decoded first, whichever road a name
// takes (short ASCII, long, non-ASCII, escaped, sharing a cache slot, with "/").
TEST(JsonBytes, StringsAndNamesReadWhereTheyStand) {
  const std::string longName(30, 'n');
  struct Case {
    std::string bytes;
    std::string want;
  };
  const Case cases[] = {
      {R"([{"name":"x","ид":"у"},{"name":"z","ид":"w"},{"ид":"v","name":""}])",
       "array* (object name=x ид=у, object name=z ид=w, object name= ид=v)"},
      {"[{\"" + longName + "\":1},{\"" + longName + "\":\"\"}]",
       "array* (object " + longName + "=1, object " + longName + "=)"},
      // The same name escaped and as it stands; names that share a cache slot.
      {R"([{"a\u0062":1,"ab":2},{"ab":3},{"abcde":4,"aXcde":5,"abcde":6}])",
       "array* (object ab=2, object ab=3, object aXcde=5 abcde=6)"},
      // Five names of one cache set taking turns.
      {R"([{"aym":1,"bxk":2,"czh":3,"dyf":4,"exd":5},{"exd":6,"aym":7},{"bxk":8,"dyf":9}])",
       "array* (object aym=1 bxk=2 czh=3 dyf=4 exd=5, object aym=7 exd=6, object bxk=8 dyf=9)"},
      // Numbers, literals and identifiers, names among them, as they stand.
      {R"({"n":-0.5e+3,"t":true,"u":null,"f":false,"i":truex,"j":nul,k:aй,zя:1,"m":[1,true]})",
       "object f=false i=truex j=nul k=aй n=-0.5e+3 t=true u=null zя=1 (m* (value '1', value "
       "'true'))"},
      {R"({"a/b":{"c":"d"},"ж/з":[]})", "object (a (b c=d), ж (з*))"},
      {R"({"e":"","f":["","щ",""]})", "object e= (f* (value, value 'щ', value))"},
      // An empty name of a scalar member is an error, as when it is decoded.
      {R"({"e":1,"":"x"})", "JSON error: Incorrect JSON, token expected. / object"},
      {R"("щи 🚚")", " 'щи 🚚'"},
      {R"(["\u0041б","б\n",'single ё'])", "array* (value 'Aб', value 'б\n', value 'single ё')"},
      // A name that is not UTF-8 where it stands: the text of the bytes is read.
      {"{\"\xC3\":{\"\xC3\":1}}", "object (Г Г=1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(FromBytes(c.bytes), c.want);
    EXPECT_EQ(FromText(c.bytes), c.want);
  }
}

TEST(JsonBytes, NestingLimit) {
  for (const int depth : {1025, 1026}) {
    const std::string json =
        std::string(size_t(depth), '[') + "\"й\"" + std::string(size_t(depth), ']');
    const std::string got = FromBytes(json);
    EXPECT_EQ(got, FromText(json)) << depth;
    EXPECT_EQ(got.starts_with("JSON error: JSON contains too many nested nodes"), depth > 1025);
  }
}

TEST(JsonBytes, StreamsAndNodesThatHoldSomething) {
  std::istringstream in("{\"a\":\"\xD0\xB6\"}");
  auto n = THtXMLNode::CreateFromStream(in, THtmlEncoding::heDefault, true);
  EXPECT_EQ(Describe(*n), "object a=ж");

  // Into a node that has content already, bytes that are not UTF-8 are read as their
  // text too, and what the node held stays.
  THtXMLNode held;
  held.SetContent(u"x");
  held.LoadFromJSONBytes("[\"\xE9\"]");
  EXPECT_EQ(Describe(held), "array* 'x' (value 'й')");
}

TEST(JsonBytes, AnsiPageThatChangesAscii) {
  // Under a page that does not keep ASCII, ASCII bytes are decoded through it.
  const int32_t saved = AnsiCodePage();
  if (!IsCodePageSupported(37)) GTEST_SKIP() << "no EBCDIC code page";
  SetAnsiCodePage(37);
  const std::string ebcdic = "\xC0\x7F\x81\x7F\x7A\xF1\xD0";  // {"a":1} in code page 37
  const std::string got = FromBytes(ebcdic), want = FromText(ebcdic);
  const std::string ascii = "{\"a\":1}";
  const std::string gotAscii = FromBytes(ascii), wantAscii = FromText(ascii);
  SetAnsiCodePage(saved);
  EXPECT_EQ(got, want);
  EXPECT_EQ(got, "object a=1");
  EXPECT_EQ(gotAscii, wantAscii);
  EXPECT_NE(gotAscii, "object a=1");
}

}  // namespace
