// The XPath compiler: the step chain and the conditions of each step.
#include "core/nodes/xpath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ht::String;
using ht::TXBoolOp;
using ht::TXConditionType;
using ht::TXPathNodeKind;
using ht::TXPathProcessor;

// A compact text form of a compiled path, so whole chains compare at once:
//   root? then per step: [//]kind:tag{conditions}
// A condition is op left ctype right, strings quoted and attributes with "@".
std::string Dump(const TXPathProcessor& xp) {
  static const char* kinds[] = {"tag", "attr", "*", "..", "current"};
  static const char* ops[] = {"and", "or", "not"};
  static const char* ctypes[] = {"=", "!=", "<", ">", "<=", ">=", "#"};
  auto operand = [](const String& s, bool isStr, bool isAttr) {
    std::string r = isAttr ? "@" : "";
    return r + (isStr ? "'" + ht::StringToUtf8(s) + "'" : ht::StringToUtf8(s));
  };
  std::string out = xp.Root ? "/" : "";
  // Walk the chain through Next, checking it matches the array.
  const ht::TXPathNode* n = xp.Nodes.empty() ? nullptr : &xp.Nodes[0];
  size_t i = 0;
  for (; n; n = n->Next, ++i) {
    EXPECT_EQ(n, &xp.Nodes[i]);
    EXPECT_EQ(n->Processor, &xp);
    out += " ";
    if (n->All) out += "//";
    out += kinds[size_t(n->Kind)];
    out += ":" + ht::StringToUtf8(n->Tag);
    if (!n->Conditions.empty()) {
      out += "{";
      for (size_t k = 0; k < n->Conditions.size(); ++k) {
        const auto& c = n->Conditions[k];
        if (k) out += "; ";
        if (c.ctype == TXConditionType::ctIndex) {
          out += "#" + std::to_string(c.index);
          continue;
        }
        out += std::string(ops[size_t(c.Op)]) + " " + operand(c.left, c.leftstr, c.leftattr);
        if (!c.right.empty() || c.rightstr || c.ctype != TXConditionType::ctEQ)
          out += std::string(" ") + ctypes[size_t(c.ctype)] + " " +
                 operand(c.right, c.rightstr, c.rightattr);
      }
      out += "}";
    }
  }
  EXPECT_EQ(i, xp.Nodes.size());
  return out;
}

std::string Compile(const char16_t* path) {
  TXPathProcessor xp(path);
  return Dump(xp);
}

TEST(XPathCompiler, StepChains) {
  struct Case {
    const char16_t* path;
    const char* steps;
  } cases[] = {
      {u"", ""},
      {u"/", "/"},
      {u"//item", "/ //tag:item"},
      {u"a//b", " tag:a //tag:b"},
      {u"items/item[@id='a/b']/@name", " tag:items tag:item{and @id = 'a/b'} attr:name"},
      {u"a[x[y/z]]/b", " tag:a{and x[y/z]} tag:b"},
      {u"../x", " ..: tag:x"},
      {u"./x", " tag:x"},
      {u"/./x/", "/ tag:x"},
      {u"*/CURRENT/text()", " *: current: tag:"},
      {u"Item/@*", " tag:Item attr:*"},
      {u"a///b", " tag:a //tag: tag:b"},
      {u"a['x/y", " tag:a{and 'x'}"},  // unbalanced: the step runs to the end
  };
  for (const auto& c : cases) EXPECT_EQ(Compile(c.path), c.steps) << ht::StringToUtf8(c.path);
}

TEST(XPathCompiler, Conditions) {
  struct Case {
    const char16_t* path;
    const char* steps;
  } cases[] = {
      {u"x[2]", " tag:x{#2}"},
      {u"x[Last()]", " tag:x{#-1}"},
      {u"x[last()]", " tag:x{#-1}"},
      {u"x[@a]", " tag:x{and @a}"},
      {u"x[@a ]", " tag:x{and @a}"},
      {u"x[2 ]", " tag:x{and 2}"},
      {u"x[@id='main' and not @hidden]", " tag:x{and @id = 'main'; not @hidden}"},
      {u"x[weight>10 or @sale]", " tag:x{and weight > 10; or @sale}"},
      {u"x[text()='x']", " tag:x{and text() = 'x'}"},
      {u"x[a!=\"b c\" AND NOT b<=1 and c >= @d]",
       " tag:x{and a != 'b c'; not b <= 1; and c >= @d}"},
      {u"x[a<b][c]", " tag:x{and a < b][c}"},
      {u"x[@id='main' and not(@hidden)]", " tag:x{and @id = 'main'; and not(@hidden)}"},
      {u"x[a=]", " tag:x{and a}"},
      {u"x[@id = 'main']", " tag:x{and @id = 'main'}"},
      {u"x[ @a  @b ]", " tag:x{and @a; and @b}"},
      {u"x[]", " tag:x"},
  };
  for (const auto& c : cases) EXPECT_EQ(Compile(c.path), c.steps) << ht::StringToUtf8(c.path);
}

TEST(XPathCompiler, ConditionFields) {
  TXPathProcessor xp(u"//item[@a]");
  ASSERT_EQ(xp.Nodes.size(), 1u);
  const auto& n = xp.Nodes[0];
  EXPECT_TRUE(xp.Root);
  EXPECT_TRUE(n.All);
  EXPECT_EQ(n.Kind, TXPathNodeKind::xkTag);
  EXPECT_EQ(n.Next, nullptr);
  ASSERT_EQ(n.Conditions.size(), 1u);
  const auto& c = n.Conditions[0];
  EXPECT_EQ(c.left, u"a");
  EXPECT_TRUE(c.leftattr);
  EXPECT_FALSE(c.leftstr);
  EXPECT_EQ(c.ctype, TXConditionType::ctEQ);
  EXPECT_EQ(c.right, u"");
  EXPECT_FALSE(c.rightattr);
  EXPECT_EQ(c.Op, TXBoolOp::boAnd);

  TXPathProcessor idx(u"a[2]");
  ASSERT_EQ(idx.Nodes[0].Conditions.size(), 1u);
  EXPECT_EQ(idx.Nodes[0].Conditions[0].ctype, TXConditionType::ctIndex);
  EXPECT_EQ(idx.Nodes[0].Conditions[0].index, 2);
  EXPECT_FALSE(idx.Root);
  EXPECT_EQ(idx.Current, nullptr);
}

TEST(XPathCompiler, ExtractPathPartMovesPastOneSlash) {
  TXPathProcessor xp(u"");
  const String path = u"a[@x='1/2']/b";
  const char16_t* p = path.data();
  ht::TXPathNode node;
  xp.ExtractPathPart(p, path.data() + path.size(), &node);
  EXPECT_EQ(node.Tag, u"a");
  EXPECT_EQ(p - path.data(), 12);
  ASSERT_EQ(node.Conditions.size(), 1u);
  EXPECT_EQ(node.Conditions[0].right, u"1/2");
  EXPECT_TRUE(node.Conditions[0].rightstr);
}

}  // namespace
