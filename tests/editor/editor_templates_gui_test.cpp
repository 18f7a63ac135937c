// Template variables: the store, the display of template expressions by mode,
// the variable and function menus.
#include <QAction>
#include <QMenu>

#include "core/templates/template.h"
#include "core/xml_json/xml_node.h"
#include "editor/template_storage.h"
#include "editor_fixture.h"

namespace httest {
namespace {

using namespace ht;

constexpr const char16_t* kVars =
    u"<varibles><order caption=\"Order\"><number caption=\"Number\" sample=\"12345\"/>"
    u"<note caption=\"Note\"/></order><client caption=\"Client\"/></varibles>";

struct TemplatesFixture : EditorFixture {
  void SetUp() override {
    EditorFixture::SetUp();
    THtTemplateStorage& t = *Ed->Templates;
    std::unique_ptr<THtXMLNode> x = THtXMLNode::Create(kVars);
    while (x->Count() > 0) {
      THtXMLNode* v = static_cast<THtXMLNode*>(x->GetNode(0));
      std::unique_ptr<THtXMLNode> copy = THtXMLNode::Create(v->XML());
      x->DeleteChild(v);
      t.RegisterVariable(std::move(copy));
    }
  }
  std::string Show(const char16_t* Expr, THtTemplateMode Mode) {
    Ed->SetTemplateMode(Mode);
    return StringToUtf8(Ed->DoGetParam(nullptr, Expr));
  }
};

TEST_F(TemplatesFixture, DisplayTextTable) {
  RegisterTemplateFunction(u"shout", [](StringView s) { return String(s); });
  using M = THtTemplateMode;
  struct Case {
    const char16_t* Expr;
    M Mode;
    const char* Shown;
  };
  const Case cases[] = {
      {u"{{order.number}}", M::htmName, "order.number"},
      {u"{{order.number}}", M::htmCaption, "Order.Number"},
      {u"{{order.number}}", M::htmValue, "12345"},
      {u"{{order}}", M::htmCaption, "Order"},
      // A registered function shows around the path; others are left out.
      {u"{{#upper}}{{order.number}}{{/upper}}", M::htmName, "upper(order.number)"},
      {u"{{#shout}}{{#upper}}{{order.number}}{{/upper}}{{/shout}}", M::htmCaption,
       "shout(upper(Order.Number))"},
      {u"{{#nothere}}{{order.number}}{{/nothere}}", M::htmName, "order.number"},
      {u"{{#UPPER}}{{order.number}}{{/UPPER}}", M::htmName, "order.number"},
      // Unknown, empty or malformed: the expression itself.
      {u"{{order.missing}}", M::htmName, "{{order.missing}}"},
      {u"{{order.note}}", M::htmValue, "{{order.note}}"},
      {u"{{}}", M::htmName, "{{}}"},
      {u"{{#upper", M::htmName, "{{#upper"},
      {u"", M::htmName, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Expr));
    EXPECT_EQ(Show(c.Expr, c.Mode), c.Shown);
  }
}

TEST_F(TemplatesFixture, TheHostsHandlerComesFirst) {
  Ed->OnGetParam = [](TElement*, StringView P) {
    return P == u"{{client}}" ? String(u"host") : String();
  };
  EXPECT_EQ(Show(u"{{client}}", THtTemplateMode::htmName), "host");
  EXPECT_EQ(Show(u"{{order}}", THtTemplateMode::htmName), "order");
}

TEST_F(TemplatesFixture, FindVariableCutsAtTheBracket) {
  THtTemplateStorage& t = *Ed->Templates;
  ASSERT_NE(t.FindVariable(u"order.number(12)"), nullptr);
  EXPECT_EQ(t.FindVariable(u"order.number(12)")->GetAttribute(u"sample"), u"12345");
  EXPECT_EQ(t.FindVariable(u"number"), nullptr);
  EXPECT_EQ(t.FindVariable(u""), nullptr);
  t.Clear();
  EXPECT_EQ(t.FindVariable(u"order"), nullptr);
  EXPECT_EQ(StringToUtf8(t.Vars().XML()), "<varibles/>");
}

TEST_F(TemplatesFixture, CreateMenuReplacesEarlierItems) {
  QMenu menu;
  menu.addAction(u"old"_qs);
  Ed->Templates->CreateMenu(&menu);
  const QList<QAction*> items = menu.actions();
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0]->text(), u"Order"_qs);
  EXPECT_EQ(items[1]->text(), u"Client"_qs);
  EXPECT_EQ(THtTemplateStorage::VariableOf(items[0]), Ed->Templates->FindVariable(u"order"));
  Ed->Templates->Clear();
  Ed->Templates->CreateMenu(&menu);
  EXPECT_TRUE(menu.actions().isEmpty());
}

TEST_F(TemplatesFixture, FunctionItemWrapsTheExpressionAtTheCaret) {
  QMenu menu;
  Ed->Templates->CreateFunctionMenu(&menu);
  QAction* upper = nullptr;
  for (QAction* a : menu.actions())
    if (a->text() == u"upper"_qs) upper = a;
  ASSERT_NE(upper, nullptr);
  // Outside any template expression: nothing.
  Load("<p>a|b <xtemplate>{{order.number}}</xtemplate></p>");
  const std::string before = BodyHtml();
  const int32_t undo = Ed->History->Count();
  upper->trigger();
  EXPECT_EQ(BodyHtml(), before);
  EXPECT_EQ(Ed->History->Count(), undo);
  // Inside: wrapped, one undo step.
  Ed->CarettoElement(TextOf("{{order.number}}"), 3, true, false);
  ASSERT_NE(Ed->Current()->UpTo(u"xtemplate"), nullptr);
  upper->trigger();
  EXPECT_EQ(BodyHtml(), "<p>ab <xtemplate>{{#upper}}{{order.number}}{{/upper}}</xtemplate></p>");
  Ed->Undo();
  EXPECT_EQ(BodyHtml(), before);
}

}  // namespace
}  // namespace httest
