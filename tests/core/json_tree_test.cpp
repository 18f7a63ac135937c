// JSON text into XML node trees: the mapping, the top-level object lists, the errors
// and the nesting limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/nodes/node_list.h"
#include "core/xml_json/json_tokenizer.h"
#include "core/xml_json/xml_node.h"
#include "test_util.h"

namespace {

using namespace ht;

using httest::U8;

std::unique_ptr<THtXMLNode> Json(std::string_view text) {
  return THtXMLNode::CreatefromJSON(Utf8ToString(text));
}

// The error message a text raises, or "" when it reads.
std::string ErrorOf(std::string_view text) {
  try {
    Json(text);
  } catch (const Exception& e) {
    return e.what();
  }
  return "";
}

TEST(JsonTree, MapsMembersToAttributesAndChildren) {
  auto n = Json("{'a':1,'b':{'c':'x'},'d':[1,'y',null,{'e':true}]}");
  EXPECT_EQ(U8(n->Tag()), "object");
  EXPECT_FALSE(n->IsArray());
  EXPECT_EQ(U8(n->GetAttribute(u"a")), "1");
  ASSERT_EQ(n->Count(), 2);
  THtXMLNode* b = n->GetNode(0);
  EXPECT_EQ(U8(b->Tag()), "b");
  EXPECT_EQ(U8(b->GetAttribute(u"c")), "x");
  EXPECT_EQ(b->Count(), 0);
  THtXMLNode* d = n->GetNode(1);
  EXPECT_EQ(U8(d->Tag()), "d");
  EXPECT_TRUE(d->IsArray());
  ASSERT_EQ(d->Count(), 4);
  const char* tags[] = {"value", "value", "value", "object"};
  const char* values[] = {"1", "y", "null", ""};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(U8(d->GetNode(i)->Tag()), tags[i]) << i;
    EXPECT_EQ(U8(d->GetNode(i)->Value()), values[i]) << i;
    EXPECT_FALSE(d->GetNode(i)->IsArray());
  }
  EXPECT_EQ(U8(d->GetNode(3)->GetAttribute(u"e")), "true");
  EXPECT_EQ(U8(n->Code()),
            "<object a=\"1\"><b c=\"x\"/><d><value>1</value><value>y</value><value>null</value>"
            "<object e=\"true\"/></d></object>");
}

TEST(JsonTree, ScalarsKeepTheirText) {
  auto n = Json(R"({"f":1.50,"g":-2e3,"h":"q\"uote","i":"\u00e9\ud83d\ude00","k":abc})");
  EXPECT_EQ(U8(n->GetAttribute(u"f")), "1.50");
  EXPECT_EQ(U8(n->GetAttribute(u"g")), "-2e3");
  EXPECT_EQ(U8(n->GetAttribute(u"h")), "q\"uote");
  EXPECT_EQ(U8(n->GetAttribute(u"i")), "\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ(U8(n->GetAttribute(u"k")), "abc");

  auto s = Json(" 42 ");
  EXPECT_TRUE(s->Tag().empty());
  EXPECT_EQ(U8(s->Value()), "42");
  EXPECT_EQ(U8(Json("'text'")->Value()), "text");
}

TEST(JsonTree, EmptyContainersAndNames) {
  auto o = Json("{}");
  EXPECT_EQ(U8(o->Code()), "<object/>");
  EXPECT_FALSE(o->IsArray());
  auto a = Json("[]");
  EXPECT_EQ(U8(a->Tag()), "array");
  EXPECT_TRUE(a->IsArray());
  EXPECT_EQ(a->Count(), 0);
  EXPECT_EQ(U8(a->Code()), "<array/>");

  // A later value of the same name replaces the earlier one.
  auto dup = Json("{'a':1,'a':2}");
  ASSERT_EQ(dup->Attributes()->Count(), 1);
  EXPECT_EQ(U8(dup->GetAttribute(u"a")), "2");
  // "/" in a member name makes a chain of elements.
  auto chain = Json("{'p/q':{'z':1}}");
  ASSERT_NE(chain->NodebyName(u"p/q"), nullptr);
  EXPECT_EQ(U8(chain->NodebyName(u"p/q")->GetAttribute(u"z")), "1");
  // An empty member name leaves the new child without tag, so it is named.
  auto empty = Json("{'':{}}");
  ASSERT_EQ(empty->Count(), 1);
  EXPECT_EQ(U8(empty->GetNode(0)->Tag()), "object");
  // Nested arrays are "array" children; names are used as they are.
  auto nested = Json("{'my name':[[1],[]],'2nd':{}}");
  EXPECT_EQ(U8(nested->Code()),
            "<object><my name><array><value>1</value></array><array/></my name><2nd/></object>");
  EXPECT_TRUE(nested->GetNode(0)->GetNode(0)->IsArray());
}

TEST(JsonTree, MembersStoredTogetherAsOneByOne) {
  // Whatever the order, repetitions and empty names, an object's attributes are what
  // storing its members one by one gives.
  std::vector<std::string> texts = {
      "{'b':1,'a':2,'c':3}",
      "{'x':1,'y':2,'x':3,'x':4,'a':5}",
      "{'k':2,'j':3,'k':'','i':''}",
      "{'B':1,'a':2,'_':3,'\u00e9':4,'A':5,'b':6}",
      "{'o':{'in':1,'in':2},'o':3,'z':[{'q':1,'q':2}]}",
  };
  // Objects of up to a hundred members, many names repeated.
  uint32_t seed = 99;
  for (int members : {10, 24, 25, 100}) {
    std::string t = "{";
    for (int m = 0; m < members; ++m) {
      seed = seed * 1103515245u + 12345u;
      t += (m ? ",'n" : "'n") + std::to_string((seed >> 16) % (members / 2 + 1)) +
           "':" + std::to_string(m);
    }
    texts.push_back(t + "}");
  }
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const String json = Utf8ToString(text);
    std::unique_ptr<THtXMLNode> n;
    ASSERT_NO_THROW(n = Json(text));
    // The same members, stored one by one.
    THtJSONParser parser{json};
    struct TOneByOne : THtJSONHandler {
      THtXMLNode root;
      std::vector<std::unique_ptr<THtXMLNode>> inner;
      std::vector<THtXMLNode*> open;
      void OpenContainer(bool, const String*) override {
        if (!open.empty()) inner.push_back(std::make_unique<THtXMLNode>());
        open.push_back(open.empty() ? &root : inner.back().get());
        open.back()->CreateAttributes();
      }
      void CloseContainer(bool) override { open.pop_back(); }
      void Scalar(THtJSONTokenType, const String& Text, const String* Name) override {
        if (Name && !open.empty()) open.back()->Attributes()->SetAttribute(*Name, Text);
      }
    } ref;
    ASSERT_NO_THROW(parser.ReadDocument(ref));
    const THtAttributes* got = n->Attributes();
    const THtAttributes* want = ref.root.Attributes();
    ASSERT_EQ(got ? got->Count() : 0, want->Count()) << text;
    for (int32_t i = 0; i < want->Count(); ++i) {
      EXPECT_EQ(U8(got->GetName(i)), U8(want->GetName(i))) << text << " " << i;
      EXPECT_EQ(U8(got->GetValue(i)), U8(want->GetValue(i))) << text << " " << i;
    }
  }
}

TEST(JsonTree, EmptyStringMembersAreKept) {
  // The first member has no attribute list to go to yet; it must still be kept.
  auto n = Json("{'a':'','b':'x'}");
  ASSERT_NE(n->Attributes(), nullptr);
  EXPECT_EQ(n->Attributes()->Count(), 2);
  EXPECT_TRUE(n->HasAttribute(u"a"));
  EXPECT_EQ(U8(n->Code()), "<object a=\"\" b=\"x\"/>");
}

TEST(JsonTree, TopLevelObjectLists) {
  auto two = Json("{'a':1},{'b':2}");
  EXPECT_EQ(U8(two->Code()), "<array><object a=\"1\"/><object b=\"2\"/></array>");
  EXPECT_TRUE(two->IsArray());
  auto three = Json("{'a':1},{'b':2}{'c':3}");
  EXPECT_EQ(three->Count(), 3);
  EXPECT_EQ(U8(three->GetNode(2)->GetAttribute(u"c")), "3");
  // The first value keeps everything it holds, marks of its descendants included.
  auto first = Json("{'a':1,'l':[1,{'x':[]}]},{'b':2}");
  THtXMLNode* l = first->GetNode(0)->NodebyName(u"l");
  ASSERT_NE(l, nullptr);
  EXPECT_TRUE(l->IsArray());
  EXPECT_TRUE(l->GetNode(1)->NodebyName(u"x")->IsArray());
  EXPECT_EQ(l->Parent(), first->GetNode(0));
  EXPECT_EQ(first->GetNode(0)->Parent(), first.get());
  EXPECT_EQ(U8(first->Code()),
            "<array><object a=\"1\"><l><value>1</value><object><x/></object></l></object>"
            "<object b=\"2\"/></array>");
}

TEST(JsonTree, Errors) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"", "JSON is empty"},
      {"   \n\t", "JSON is empty"},
      {"{'a':1}{'b':2}", "JSON is not terminated properly"},
      {"{'a':1} x", "JSON is not terminated properly"},
      {"{'a':1},", "JSON is not terminated properly"},
      {"[1,]", "Incorrect JSON, token expected."},
      {"[1", "Incorrect JSON, token expected."},
      {"[abc]", "Incorrect JSON, token expected."},
      {"{'a':1,}", "Name/Value expected after comma"},
      {"{Name:1}", "Incorrect JSON, token expected."},
      {"{'':1}", "Incorrect JSON, token expected."},
      {"{'a':1},[2]", "Incorrect JSON, token expected."},
      {"01", "Incorrect number"},
      {"1.", "Incorrect number"},
      {".5", "Incorrect number"},
      {"[1,01]", "Incorrect number"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.text), c.message) << c.text;
  // The kinds: JSON errors are EHtJSONParserException, bad numbers EConvertError.
  EXPECT_THROW(Json("[1,]"), EHtJSONParserException);
  EXPECT_THROW(Json("01"), EConvertError);
}

TEST(JsonTree, NestingLimit) {
  auto nested = [](int n) { return std::string(size_t(n), '[') + std::string(size_t(n), ']'); };
  auto deep = Json(nested(1025));
  int depth = 0;
  for (THtXMLNode* n = deep.get(); n->Count() > 0; n = n->GetNode(0)) ++depth;
  EXPECT_EQ(depth, 1024);
  EXPECT_EQ(ErrorOf(nested(1026)), "JSON contains too many nested nodes");
  // Objects count the same way.
  std::string objects;
  for (int i = 0; i < 1026; ++i) objects += "{'a':";
  objects += "1" + std::string(1026, '}');
  EXPECT_EQ(ErrorOf(objects), "JSON contains too many nested nodes");
  // The deep tree is written and freed without trouble.
  EXPECT_EQ(deep->Code().size(), size_t(1024 * 15 + 8));
}

// The outermost elements tagged Tag below N (N included), in document order.
void RowContainers(THtXMLNode* N, StringView Tag, std::vector<THtXMLNode*>& Out) {
  if (N->Tag() == Tag) {
    Out.push_back(N);
    return;
  }
  for (int32_t i = 0; i < N->Count(); ++i) RowContainers(N->GetNode(i), Tag, Out);
}

// The code of every row of the outermost "rows" containers of Root.
std::vector<std::string> RowCodes(THtXMLNode& Root) {
  std::vector<THtXMLNode*> containers;
  RowContainers(&Root, u"rows", containers);
  std::vector<std::string> rows;
  for (THtXMLNode* c : containers)
    for (int32_t i = 0; i < c->Count(); ++i) rows.push_back(U8(c->GetNode(i)->Code()));
  return rows;
}

// Rows handed on while the text is read are the rows of its whole tree, in its
// order, never more than a batch at a time; what stays is the tree without them.
TEST(JsonTree, RowsHandedOnWhileReading) {
  const char* const docs[] = {
      // rows of every kind; a row holding a container of the tag is one row
      R"({"rows":[{"a":1,"b":{"c":2}},{"a":3},[1,2],"s",{"rows":[{"x":1}]}],"cursor":{"total":5}})",
      // two containers, one in an array; members after them
      R"({"p":{"rows":[{"a":1},{"a":2},{"a":3}]},"q":[{"rows":[{"b":1}]}],"t":"x"})",
      // the root's members come after its rows
      R"({"rows":[{"a":1},{"a":2}],"total":2,"last_id":"z"})",
      // a list of top-level objects
      R"({"rows":[{"a":1}]},{"rows":[{"a":2},{"a":3}]})",
      // an object of rows
      R"({"rows":{"a":{"x":1},"b":{"y":2},"n":3}})",
      R"({"a":1})",
      R"({"rows":[],"b":"ü"})",
  };
  for (const char* doc : docs) {
    SCOPED_TRACE(doc);
    const auto whole = Json(doc);
    const std::vector<std::string> expected = RowCodes(*whole);
    std::vector<THtXMLNode*> containers;
    RowContainers(whole.get(), u"rows", containers);
    for (THtXMLNode* c : containers) c->DeleteAllChildren();
    const std::string rest = U8(whole->Code());
    for (const int32_t batch : {1, 2, 100}) {
      for (const bool bytes : {false, true}) {
        SCOPED_TRACE(testing::Message() << "batch " << batch << (bytes ? " bytes" : " text"));
        std::vector<std::string> got;
        const THtXMLNode::TJSONRowsProc take = [&](THtXMLNode& Root) {
          const std::vector<std::string> rows = RowCodes(Root);
          EXPECT_GE(rows.size(), 1u);
          EXPECT_LE(rows.size(), size_t(batch));
          got.insert(got.end(), rows.begin(), rows.end());
          return true;
        };
        THtXMLNode n;
        if (bytes)
          n.LoadFromJSONRowsBytes(doc, u"rows", batch, take);
        else
          n.LoadFromJSONRows(Utf8ToString(doc), u"rows", batch, take);
        EXPECT_EQ(got, expected);
        EXPECT_EQ(U8(n.Code()), rest);
      }
    }
  }
}

TEST(JsonTree, RowsStopWhenTheCallbackSaysSoAndTheReadingGoesOn) {
  int calls = 0;
  THtXMLNode n;
  n.LoadFromJSONRows(u"{'rows':[{'a':1},{'a':2},{'a':3}],'total':3}", u"rows", 1,
                     [&](THtXMLNode&) { return ++calls, false; });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(U8(n.GetAttribute(u"total")), "3");
  EXPECT_EQ(U8(n.Code()), R"(<object total="3"><rows></rows></object>)");
}

TEST(JsonTree, RowsBeforeAnErrorStayHandedOn) {
  int rows = 0;
  THtXMLNode n;
  EXPECT_THROW(n.LoadFromJSONRowsBytes(R"({"rows":[{"a":1},{"a":2},{"a":)", u"rows", 1,
                                       [&](THtXMLNode&) { return ++rows, true; }),
               EHtJSONParserException);
  EXPECT_EQ(rows, 2);
}

TEST(JsonTree, LoadIntoExistingTaggedNode) {
  THtXMLNode n;
  n.SetTag(u"root");
  n.LoadFromJSON(u"{'a':[1]}");
  EXPECT_EQ(U8(n.Code()), "<root><a><value>1</value></a></root>");
}

}  // namespace
