// Template variables: the store, the display of template expressions by mode,
// the variable and function menus.
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QInputMethodQueryEvent>
#include <QMenu>

#include "core/templates/template.h"
#include "core/xml_json/xml_node.h"
#include "editor/model/template_storage.h"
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
    RegisterVars();
  }
  void RegisterVars() {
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

// A template expression is laid out, measured and read as the text its mode
// shows, while the document keeps the expression: the caret, the selection,
// copying and the input method all count in the shown text.
TEST_F(TemplatesFixture, TheExpressionIsShownAndCountedByMode) {
  auto wide = THtXMLNode::Create(u"<wide caption=\"A caption much longer than its expression\"/>");
  Ed->Templates->RegisterVariable(std::move(wide));
  using M = THtTemplateMode;
  struct Case {
    const char* Expr;
    M Mode;
    const char* Shown;
  } cases[] = {
      {"{{order.number}}", M::htmName, "order.number"},
      {"{{order.number}}", M::htmCaption, "Order.Number"},
      {"{{order.number}}", M::htmValue, "12345"},
      {"{{wide}}", M::htmCaption, "A caption much longer than its expression"},
      {"{{order.missing}}", M::htmCaption, "{{order.missing}}"},
      {"{{#upper}}{{order.number}}{{/upper}}", M::htmCaption, "upper(Order.Number)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Expr) + " " + c.Shown);
    const std::string html = std::string("<p>ab <xtemplate>") + c.Expr + "</xtemplate> cd</p>";
    Load(html);
    Ed->SetTemplateMode(c.Mode);
    const String shown = Utf8ToString(c.Shown);
    const int32_t n = int32_t(shown.size());
    TTextElement* t = TextOf(c.Expr);
    ASSERT_NE(t, nullptr);
    // Shown and read as the mode says; the document keeps the expression.
    EXPECT_EQ(t->Text(), shown);
    EXPECT_EQ(t->VisibleText(), shown);
    EXPECT_EQ(t->GetInnerText(), shown);
    EXPECT_EQ(StringToUtf8(Body()->GetInnerText()), "ab " + std::string(c.Shown) + " cd");
    EXPECT_EQ(BodyHtml(), html);
    EXPECT_EQ(t->LastChar(), n);
    EXPECT_EQ(t->VisibleLength(), n);
    // The caret: never past the shown text, and it walks the shown characters.
    Ed->CarettoElement(t, 1000, true, false);
    EXPECT_EQ(Ed->Current(), t);
    EXPECT_EQ(Ed->Caret.CurrentChar, n + 1);
    Ed->CarettoElement(t, 1, true, false);
    int32_t steps = 0;
    while (Ed->Current() == t && steps < 100 && Ed->CaretNext()) ++steps;
    // n steps to the place behind the last shown character, one out of the run.
    EXPECT_EQ(steps, n + 1);
    // The input method sees the line as it is shown.
    Ed->CarettoElement(t, 1, true, false);
    QInputMethodQueryEvent q(Qt::ImSurroundingText);
    QCoreApplication::sendEvent(Ed.get(), &q);
    EXPECT_EQ(q.value(Qt::ImSurroundingText).toString().toStdString(),
              "ab " + std::string(c.Shown) + " cd");
    // Selecting all copies the shown text as text and the expression as HTML.
    Ed->SelectAll();
    EXPECT_EQ(StringToUtf8(Doc().GetSelectedText()).find(c.Shown) != std::string::npos, true)
        << StringToUtf8(Doc().GetSelectedText());
    EXPECT_NE(StringToUtf8(Doc().GetSelectedHTML()).find(c.Expr), std::string::npos)
        << StringToUtf8(Doc().GetSelectedHTML());
    // Part of the field selected: the text is that part, the HTML the whole
    // expression.
    Doc().Selection.SetStartElement(t);
    Doc().Selection.StartPos = 2;
    Doc().Selection.SetEndElement(t);
    Doc().Selection.EndPos = 4;
    EXPECT_EQ(StringToUtf8(Doc().GetSelectedText()), StringToUtf8(shown.substr(1, 2)));
    EXPECT_EQ(StringToUtf8(t->SelectedHTMLText()), c.Expr);
  }
}

// Changing the mode lays the same expression out anew.
TEST_F(TemplatesFixture, ModeChangesRelayTheExpression) {
  Load("<p>a <xtemplate>{{order.number}}</xtemplate></p>");
  TTextElement* t = TextOf("{{order.number}}");
  ASSERT_NE(t, nullptr);
  for (auto [mode, shown] : {std::pair{THtTemplateMode::htmValue, "12345"},
                             std::pair{THtTemplateMode::htmCaption, "Order.Number"},
                             std::pair{THtTemplateMode::htmName, "order.number"}}) {
    SCOPED_TRACE(shown);
    Ed->SetTemplateMode(mode);
    EXPECT_EQ(StringToUtf8(t->VisibleText()), shown);
    EXPECT_EQ(StringToUtf8(Doc().GetInnerText()).find(shown) != std::string::npos, true);
  }
  // An unknown name shows the expression, until the store holds it.
  Load("<p><xtemplate>{{nobody}}</xtemplate></p>");
  EXPECT_EQ(StringToUtf8(TextOf("{{nobody}}")->VisibleText()), "{{nobody}}");
  Ed->Templates->RegisterVariable(THtXMLNode::Create(u"<nobody caption=\"No one\"/>"));
  Ed->Refresh(true);
  EXPECT_EQ(StringToUtf8(TextOf("{{nobody}}")->VisibleText()), "nobody");
}

// What a person sees: on the screen canvas the expression is drawn as the
// mode's text, the longer text reaching further right.
TEST_F(TemplatesFixture, TheScreenShowsTheModesText) {
  MakeEditor(false);
  RegisterVars();
  Ed->show();
  QApplication::processEvents();
  Load("<p><xtemplate>{{order.number}}</xtemplate></p>");
  const auto rightmostInk = [&](THtTemplateMode Mode) {
    Ed->SetTemplateMode(Mode);
    QApplication::processEvents();
    const QImage shot = Ed->viewport()->grab().toImage();
    if (const QByteArray dir = qgetenv("HT_SHOT_DIR"); !dir.isEmpty())
      shot.save(QString::fromUtf8(dir) + u"/template_"_qs + QString::number(int(Mode)) +
                u".png"_qs);
    int right = -1;
    for (int y = 0; y < 60 && y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x)
        if (qGray(shot.pixel(x, y)) < 128) right = std::max(right, x);
    return right;
  };
  const int value = rightmostInk(THtTemplateMode::htmValue);
  const int name = rightmostInk(THtTemplateMode::htmName);
  EXPECT_GT(value, 0);
  EXPECT_GT(name, value + 20);
  // The caret behind the field stands behind the drawn text.
  Ed->CarettoElement(TextOf("{{order.number}}"), 1000, true, false);
  EXPECT_NEAR(Ed->Caret.X, float(name), 12.0f);
}

}  // namespace
}  // namespace httest
