// The JSON row source reading straight from the text gives what the tree road
// gives: a table of awkward documents, each over several row paths and columns,
// as UTF-16 text and as UTF-8 bytes.
#include <gtest/gtest.h>

#include "json_direct_diff.h"

namespace {

using namespace ht;

const char* const kDocs[] = {
    // Plain pages.
    R"({"cards":[{"nmID":1,"vendorCode":"a","dimensions":{"length":10,"width":2.5},
       "sizes":[{"skus":["x","y"]},{"skus":[]}],"photos":[{"tm":"a.jpg"},{"tm":"b.jpg"}]},
       {"nmID":2,"vendor":"v2","sizes":[]}],"cursor":{"total":2}})",
    R"({"cards":[]})",
    R"({"cards":{}})",
    R"({"cards":[1,"two",true,false,null,-0.5e+3,{"a":1},[1,[2]]]})",
    // Escapes, surrogate pairs (escaped and raw), a split \x escape, controls.
    R"({"cards":[{"s":"a\"b\\c\/d\b\f\n\r\t","u":"\u00fc\u20ac\ud83d\ude00","raw":"ü€😀",
       "x":"\x41\x4g","half":"\ud800","q":'single "quoted"'}]})",
    // The same in the strict form (every value read from its place in the text):
    // escapes, brackets, commas and a backslash last in strings, scalars of every
    // kind before a closing bracket, blanks between all tokens.
    R"({"cards":[{"s":"a\"b\\c\/d\b\f\n\r\t","u":"\u00fc\u20ac\ud83d\ude00","raw":"ü€😀",
       "br":"]},{[","bs":"\\","n":-1.5e+3,"t":true,"f":false,"z":null,
       "l":["\"]",1,[false],"\\",null]},
       { "s" : "x\u0041" , "n" : 7 , "d" : { "l" : "\"" , "w" : 0 } , "l" : [ "a" , "b" ] } ]})",
    // Missing and duplicate members, members in any case, empty names.
    R"({"cards":[{"a":1,"a":2,"A":3,"b":null},{"b":"x","a":4},{"c":{"a":5}},{"":{"d":1}},
       {"a":1,"dim":{"l":1},"dim":{"l":2,"w":""},"dim":{"w":"3"}}]})",
    // Numbers of every form.
    R"({"cards":[{"n":0},{"n":-0},{"n":12.5},{"n":1e5},{"n":1E-5},{"n":-1.25e+10},
       {"n":123456789012345678901234567890},{"n":1e99999999999}]})",
    // Nested arrays and objects in a cell, empty containers, "value" and "object"
    // as member names.
    R"({"cards":[{"value":{"value":["v1","v2"]},"object":{"object":{"k":1}},"array":[[]],
       "e":{},"f":[],"g":[{}],"h":[[1,2],[3]]}]})",
    // Whitespace everywhere, a top-level array, bare identifiers as values.
    " \r\n\t{ \"cards\" : [ { \"a\" : 1 , \"b\" : [ 1 , 2 ] } , { } ] , \"n\" : abc } \n ",
    R"([{"a":1},{"a":2,"b":3},[4],5])",
    R"([])",
    R"("just text")",
    R"(42)",
    // Rows inside rows, rows at several depths, member names with "/".
    R"({"cards":[{"a":1,"cards":[{"a":2}]},{"a":3}]})",
    R"({"x":{"cards":[{"a":1}]},"y":[{"cards":[{"a":2}]}]})",
    R"({"cards":[{"a/b":1,"c/d":{"e":2}}]})",
    // A list of top-level objects, unquoted names.
    R"({"a":1},{"a":2})",
    R"({cards:[{nm:1,vendor:"x"}]})",
    // Broken documents: both must fail alike.
    R"({"cards":[{"a":1}])",
    R"({"cards":[{"a":01}]})",
    R"({"cards":[{"a":"\q"}]})",
    R"({"cards":[{"a":1},]})",
    "",
    "{\"cards\":[{\"a\":\"tab\there\"}]}",
    R"({"cards":[{"a":1}]},)",
    // Deep nesting.
    R"({"cards":[{"a":1,"characteristics":[{"id":88952,"value":"7"},{"id":1,"value":["red"]}]},
       {"a":"1","characteristics":[{"id":1,"value":"x"},{"id":"88952","value":""}]}]})",
    R"({"cards":[{"a":{"b":{"c":{"d":{"e":[[[[{"f":"deep"}]]]]}}}}}]})",
};

const char16_t* const kPaths[] = {u"",
                                  u"//cards/object",
                                  u"cards/object",
                                  u"cards",
                                  u"//cards",
                                  u"//value",
                                  u"//object",
                                  u"//array",
                                  u"//cards/value",
                                  u"//cards/array",
                                  u"//a/b",
                                  u"x/cards/object",
                                  u"/cards/object",
                                  u"//cards/object[1]",
                                  u"//*"};

std::vector<String> Probes(const std::string& doc) {
  std::vector<String> probes = {u"a",
                                u"A",
                                u"nmID",
                                u"NMID",
                                u"b",
                                u"zz",
                                u"dimensions/@length",
                                u"dimensions/@width",
                                u"dim/@l",
                                u"dim/@w",
                                u"sizes/object/skus/value",
                                u"photos/object/@tm",
                                u"/sizes",
                                u"value/value",
                                u"value/value/value",
                                u"object/object/@k",
                                u"h/array/value",
                                u"h",
                                u"/h",
                                u"g/object",
                                u"e",
                                u"/e",
                                u"/@a",
                                u"a/b",
                                u"c/@a",
                                u"c/d/@e",
                                u"object/@a",
                                u"photos/object[@tm='b.jpg']/@tm",
                                u"sizes/object[1]/skus/value",
                                u"characteristics/object[@id='88952']/@value",
                                u"characteristics/object[@id=1]/value/value",
                                u"dim[@l>1]/@w",
                                u"dim[last()]/@l",
                                u"dim[@w]/@l",
                                u"c[@a='5']",
                                u"h/array[2]/value",
                                u"value[value]/value",
                                u"dim[@l=../a]/@w",
                                u"dim[/cards]/@w",
                                u"dim[@l='a/b']/@w",
                                u"photos/*/@tm",
                                u"*/value",
                                u"//a",
                                u"../a",
                                u"sizes//value",
                                u"x/"};
  try {
    std::unique_ptr<THtXMLNode> t = THtXMLNode::CreatefromJSON(Utf8ToString(doc));
    std::vector<String> tags, attrs;
    json_direct_diff::Harvest(t.get(), tags, attrs);
    for (const String& a : attrs) probes.push_back(a);
    for (const String& tag : tags) {
      probes.push_back(tag + u"/value");
      for (const String& a : attrs) probes.push_back(tag + u"/@" + a);
    }
  } catch (const Exception&) {
  }
  return probes;
}

TEST(JSONDirectReader, AgreesWithTheTree) {
  int compared = 0;
  for (const char* doc : kDocs) {
    const std::vector<String> probes = Probes(doc);
    for (const char16_t* path : kPaths) {
      for (const bool bytes : {false, true}) {
        // Each probe alone (a path the text cannot read makes the source go over to
        // the tree for the probes after it), then all of them in turn.
        EXPECT_EQ(json_direct_diff::Compare(doc, path, {}, bytes), "") << doc;
        EXPECT_EQ(json_direct_diff::Compare(doc, path, probes, bytes), "") << doc;
        for (const String& p : probes) {
          EXPECT_EQ(json_direct_diff::Compare(doc, path, {p}, bytes), "") << doc;
          ++compared;
        }
      }
    }
  }
  EXPECT_GT(compared, 1000);
}

TEST(JSONDirectReader, BytesOfOtherEncodings) {
  const std::string page = R"({"cards":[{"a":"ü"},{"a":2}]})";
  // A byte-order mark, UTF-16 with its mark, and Latin-1 bytes that are not UTF-8.
  const std::string bom = "\xEF\xBB\xBF" + page;
  std::string utf16 = "\xFF\xFE";
  for (const Char c : Utf8ToString(page)) {
    utf16 += char(c & 0xFF);
    utf16 += char(c >> 8);
  }
  const std::string latin1 = "{\"cards\":[{\"a\":\"\xFC\"},{\"a\":2}]}";
  for (const std::string& bytes : {bom, utf16, latin1, std::string("\xFC"), std::string("{\"a\xFC\":[")}) {
    const std::string tree = json_direct_diff::Guard(
        [&]() -> std::shared_ptr<THtXMLDatasource> {
          return std::make_shared<THtJSONDatasource>(
              std::shared_ptr<THtXMLNode>(THtXMLNode::CreatefromJSONBytes(bytes)), u"//cards/object");
        },
        {u"a"});
    const std::string direct = json_direct_diff::Guard(
        [&]() -> std::shared_ptr<THtXMLDatasource> {
          return THtJSONDatasource::CreatefromJSONBytes(bytes, u"//cards/object");
        },
        {u"a"});
    EXPECT_EQ(tree, direct);
    if (bytes.size() > 10) {
      EXPECT_NE(tree.find("0.0 '"), std::string::npos) << tree;
    }
  }
}

TEST(JSONDirectReader, ReadsTheTextUnlessAPathNeedsTheTree) {
  auto src = THtJSONDatasource::CreatefromJSON(
      u"{\"cards\":[{\"a\":1,\"d\":{\"l\":2},\"s\":[{\"k\":[\"x\"]}]}]}", u"//cards/object");
  EXPECT_TRUE(src->ReadsText());
  EXPECT_GE(src->FindField(u"d/@l"), 0);
  EXPECT_GE(src->FindField(u"s/object/k/value"), 0);
  EXPECT_GE(src->FindField(u"/d"), 0);  // plain, and no inner markup in this row
  EXPECT_TRUE(src->ReadsText());
  Variant v;
  src->GetFieldValue(src->FindField(u"/d"), v);
  EXPECT_EQ(v.AsString(), u"");
  EXPECT_TRUE(src->ReadsText());
  src->GetFieldValue(src->FindField(u"/s"), v);  // inner markup: from the tree
  EXPECT_EQ(v.AsString(), u"<object><k><value>x</value></k></object>");
  EXPECT_FALSE(src->ReadsText());
  auto cond = THtJSONDatasource::CreatefromJSON(u"{\"cards\":[{\"a\":1}]}", u"//cards/object");
  EXPECT_GE(cond->FindField(u"s/object[1]/k/value"), 0);  // conditions: the tree
  EXPECT_FALSE(cond->ReadsText());
  // Rows inside rows: the tree gives them in its own order.
  EXPECT_FALSE(THtJSONDatasource::CreatefromJSON(u"{\"cards\":[{\"cards\":[{}]}]}", u"//cards/object")
                   ->ReadsText());
  EXPECT_FALSE(THtJSONDatasource::CreatefromJSON(u"{\"a\":1},{\"a\":2}", u"")->ReadsText());
}

}  // namespace

namespace {

TEST(JSONDirectReader, DescribesWhatItCompares) {
  // The comparison sees values, Null and failures (so equal descriptions mean
  // something).
  const std::string d = json_direct_diff::Guard(
      [] {
        return std::static_pointer_cast<ht::THtXMLDatasource>(ht::THtJSONDatasource::CreatefromJSON(
            u"{\"cards\":[{\"a\":\"x\",\"d\":{\"l\":\"2\"}},{\"b\":1}]}", u"//cards/object"));
      },
      {u"b", u"d/@l"});
  EXPECT_NE(d.find("0.0 'x'"), std::string::npos) << d;
  EXPECT_NE(d.find("1.0 NULL"), std::string::npos) << d;
  EXPECT_NE(d.find("0.2 '2'"), std::string::npos) << d;
  EXPECT_NE(d.find("1.2 ''"), std::string::npos) << d;
  const std::string bad = json_direct_diff::Guard(
      [] {
        return std::static_pointer_cast<ht::THtXMLDatasource>(
            ht::THtJSONDatasource::CreatefromJSON(u"{\"cards\":[", u"//cards/object"));
      },
      {});
  EXPECT_EQ(bad.rfind("raised ", 0), 0u) << bad;
}

}  // namespace
