// Finding elements by id, attribute, tag number, text position and point; the
// form values read from and written into the fields.
#include <gtest/gtest.h>

#include "canvas/test_canvas.h"
#include "core/nodes/node_list.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/forms/base_input_element.h"
#include "test_util.h"
#include "layout/engine_roles.h"

namespace ht {

// A field keeping its value; required and empty, it is :invalid.
class TTestField : public TBaseInputElement {
  HT_NODE_CLASS(TTestField);

 public:
  String Value() const override { return FValue; }
  void SetValue(StringView AValue) override {
    FValue = String(AValue);
    UpdateValidity();
  }
  void ParseAttribute(StringView Name, StringView AValue) override {
    TBaseInputElement::ParseAttribute(Name, AValue);
    if (Name == u"value") FValue = String(AValue);
  }
  void UpdateValidity() {
    SetPseudoClass(TCSSPseudoClass::pcInvalid, HasAttribute(u"required") && FValue.empty(), false);
  }

 private:
  String FValue;
};
HT_NODE_CLASS_IMPL(TTestField, TBaseInputElement)

namespace {

using httest::U8;

struct LookupTest : TRoleTest {
  THtEngineConfig Config{RoleBinding(GetParam())};
  std::unique_ptr<THtDocument> Doc;
  void Load(const std::string& Html) {
    Config.Start();
    Config.RegisterElementClass(u"input", &TTestField::StaticClass());
    Doc = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
    Doc->Parse(Utf8ToString(Html));
    Doc->CalcSize(800, 600);
  }
  TElement* Id(const char* Id) { return Doc->GetElementbyId(Utf8ToString(Id)); }
  std::string Values() {
    std::string s;
    for (const auto& [n, v] : Doc->FormValues()) s += U8(n) + "=" + U8(v) + ";";
    return s;
  }
  TTestField* Field(int32_t N) {
    for (TElement* e = Doc.get(); e; e = e->NextElement())
      if (auto* f = dynamic_cast<TTestField*>(e); f && N-- == 0) return f;
    return nullptr;
  }
};
HT_ENGINE_ROLES(LookupTest);

TEST_P(LookupTest, IdsAttributesAndTagIndexes) {
  Load("<p id=x class=k>one</p><div id=x class=k><span id=y class=K>two</span></div>");
  ASSERT_NE(Id("x"), nullptr);
  EXPECT_EQ(Id("x")->Tag(), u"p");
  EXPECT_EQ(Id("X"), nullptr);
  THtNodeList list(false);
  Doc->GetElementsbyID(u"x", list);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetNode(1)->Tag(), u"div");
  // An empty id names nothing, though most elements have none (or an empty one).
  EXPECT_EQ(Doc->GetElementbyId(u""), nullptr);
  Load("<p>none</p><p id=\"\">empty</p><p id=x>x</p>");
  EXPECT_EQ(Doc->GetElementbyId(u""), nullptr);
  THtNodeList empty(false);
  Doc->GetElementsbyID(u"", empty);
  EXPECT_EQ(empty.Count(), 0);
  ASSERT_NE(Id("x"), nullptr);
  Load("<p id=x class=k>one</p><div id=x class=k><span id=y class=K>two</span></div>");
  THtNodeList byClass(false);
  Doc->GetElementsbyAttr(u"class", u"k", byClass);
  EXPECT_EQ(byClass.Count(), 2);

  EXPECT_EQ(Doc->ElementbyAbsoluteTagIndex(0), Doc.get());
  EXPECT_EQ(Doc->ElementbyAbsoluteTagIndex(-5), Doc.get());
  int32_t tagged = 0;
  TElement* first = nullptr;
  for (TElement* e = Doc->NextElement(); e; e = e->NextElement())
    if (!e->Tag().empty() && ++tagged == 1) first = e;
  EXPECT_EQ(Doc->ElementbyAbsoluteTagIndex(1), first);
  // Texts are not counted.
  EXPECT_EQ(Doc->ElementbyAbsoluteTagIndex(2), Id("x")->NextElement()->NextElement());
  EXPECT_EQ(Doc->ElementbyAbsoluteTagIndex(tagged)->Tag(), u"span");
  EXPECT_EQ(Doc->ElementbyAbsoluteTagIndex(tagged + 1), nullptr);
}

TEST_P(LookupTest, AbsolutePositions) {
  Load("<p id=a>ab</p><p id=b>cde</p>");
  TElement* a = Id("a")->Element(0);
  TElement* b = Id("b")->Element(0);
  EXPECT_EQ(Doc->GetElementbyAbsolutePosition(-1, false), nullptr);
  EXPECT_EQ(Doc->GetElementbyAbsolutePosition(0, false), a);
  EXPECT_EQ(Doc->GetElementbyAbsolutePosition(1, false), a);
  // The end of the first text: itself, or with SelectRight the next line element.
  EXPECT_EQ(Doc->GetElementbyAbsolutePosition(2, false), a);
  EXPECT_EQ(Doc->GetElementbyAbsolutePosition(2, true), b);
  EXPECT_EQ(Doc->GetElementbyAbsolutePosition(4, true), b);
  int32_t pos = 4;
  THtLineBlock* lb = Doc->GetLineBlockbyAbsoluteCharPosition(pos);
  ASSERT_NE(lb, nullptr);
  EXPECT_EQ(lb->E, b);
  EXPECT_EQ(pos, 3);  // "e" of "cde"
}

TEST_P(LookupTest, NearestElement) {
  Load(
      "<table><tr><td id=e style=\"width:50px;height:40px\"></td><td>xy</td></tr></table>"
      "<p id=p>hello</p>");
  TElement* e = Id("e");
  TElement* found = Doc.get();
  int32_t pos = -1;
  const TRectF r = e->BorderRect();
  const float x = e->GetRealLeft() + r.Left + 10, y = e->GetRealTop() + r.Top + 10;
  Doc->GetNearestElement(int32_t(x), int32_t(y), found, pos);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(pos, 0);
  // On the text of the paragraph: the text, at a character.
  TElement* t = Id("p")->Element(0);
  const TRectF pr = Id("p")->BorderRect();
  Doc->GetNearestElement(int32_t(Id("p")->GetRealLeft() + pr.Left + 1),
                         int32_t(Id("p")->GetRealTop() + pr.Top + 2), found, pos);
  EXPECT_EQ(found, t);
  EXPECT_GE(pos, 1);
  EXPECT_LE(pos, 2);
}

TEST_P(LookupTest, FormValues) {
  Load(
      "<input name=a value=1><input name=a value=2><input name=b value=\"\">"
      "<input value=z><input name=c value=3>");
  // One line per name, the later field winning; empty values left out.
  EXPECT_EQ(Values(), "a=2;c=3;");
  // Every field of a name takes the value, also an empty one; the value is
  // everything after the first "="; an empty value clears; no "=" names nothing.
  Doc->SetFormValues({u"A=x=a=b", u"b=new", u"c=", u"zzz"});
  EXPECT_EQ(U8(Field(0)->Value()), "x=a=b");
  EXPECT_EQ(U8(Field(1)->Value()), "x=a=b");
  EXPECT_EQ(U8(Field(2)->Value()), "new");
  EXPECT_EQ(U8(Field(4)->Value()), "");
  EXPECT_EQ(Values(), "a=x=a=b;b=new;");
}

TEST_P(LookupTest, FormValid) {
  Load("<input id=r name=r required><input name=s>");
  auto* r = static_cast<TTestField*>(Id("r"));
  r->UpdateValidity();
  EXPECT_FALSE(Doc->FormValid());
  r->SetValue(u"filled");
  EXPECT_TRUE(Doc->FormValid());
}

}  // namespace
}  // namespace ht
