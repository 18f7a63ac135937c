// The template list view: loading and binding, selection by click and keys,
// rebuilds, the filter, single-item changes and the bindings of freed items.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QKeyEvent>
#include <QListWidget>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "controls/views/list_view.h"
#include "core/base/str_utils.h"
#include "core/xml_json/xml_node.h"
#include "layout/document/document.h"
#include "layout/replaced/image_element.h"
#include "panel_test_app.h"
#include "script/script_parser.h"
#include "test_util.h"

namespace ht {
namespace {

std::unique_ptr<THtXMLNode> Goods(StringView Xml) {
  return THtXMLNode::Create(String(Xml));
}

// The node holding the labels (the tree's root or its first element).
THtXMLNode* Root(THtXMLNode* X) {
  if (X->Tag() == u"goods") return X;
  return static_cast<THtXMLNode*>(X->NodebyName(u"goods"));
}

struct ListView : testing::Test {
  httest::TPanelConfig C;
  std::unique_ptr<THtXMLNode> X;
  THtXMLNode* G = nullptr;
  std::unique_ptr<THtListview> L;
  int Changes = 0;

  void Make(StringView Xml, StringView Template = u"<div class=\"item\">{{name}}</div>") {
    X = Goods(Xml);
    G = Root(X.get());
    ASSERT_TRUE(G);
    L = std::make_unique<THtListview>(nullptr, &C.Config);
    L->resize(300, 200);
    L->show();
    L->SetTemplate(Template);
    L->OnChange = [this](ReflectObject) { ++Changes; };
    L->Load(G);
    L->viewport()->grab();
  }
  void Key(Qt::Key K) {
    QKeyEvent e(QEvent::KeyPress, K, Qt::NoModifier);
    QApplication::sendEvent(L.get(), &e);
  }
  THtXMLNode* Node(int I) { return static_cast<THtXMLNode*>(G->GetNode(I)); }
  // The centre of item I in viewport pixels.
  QPoint Centre(int I) {
    TElement* e = L->GetItem(I);
    const TRectF r = e->GetBoundingClientRect();
    return QPoint(int((r.Left + r.Right) / 2), int((r.Top + r.Bottom) / 2));
  }
};

constexpr StringView kThree =
    u"<goods><label name=\"one\"/><label name=\"two\"/><label name=\"three\"/></goods>";

TEST_F(ListView, LoadBindsEveryItemBothWays) {
  Make(kThree);
  ASSERT_EQ(L->Count(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(L->GetItem(i)->TagObject, Node(i));
    EXPECT_EQ(Node(i)->TagObject, L->GetItem(i));
  }
  EXPECT_EQ(Trim(L->GetItem(1)->GetInnerText()), u"two");
  EXPECT_EQ(L->Selected(), nullptr);
}

TEST_F(ListView, ClickSelectsOnceAndKeysMoveOverVisibleItems) {
  Make(
      u"<goods><label name=\"a\"/><label name=\"b\"/><label name=\"c\"/><label "
      u"name=\"d\"/></goods>",
      u"<div class=\"item\">{{name}}</div><p>gap</p>");
  ASSERT_EQ(L->Count(), 4);
  QTest::mouseClick(L->viewport(), Qt::LeftButton, {}, Centre(1));
  EXPECT_EQ(L->Selected(), L->GetItem(1));
  EXPECT_TRUE(L->GetItem(1)->HasClass(u"selected"));
  EXPECT_EQ(L->SelectedNode(), Node(1));
  EXPECT_EQ(Changes, 1);
  // Hidden items and the paragraphs between items are passed over.
  L->GetItem(2)->AddClass(u"hide");
  Key(Qt::Key_Down);
  EXPECT_EQ(L->Selected(), L->GetItem(3));
  Key(Qt::Key_Up);
  EXPECT_EQ(L->Selected(), L->GetItem(1));
  EXPECT_FALSE(L->GetItem(3)->HasClass(u"selected"));
  L->GetItem(0)->AddClass(u"hide");
  L->GetItem(3)->AddClass(u"hide");
  Key(Qt::Key_Home);
  EXPECT_EQ(L->Selected(), L->GetItem(1));
  L->GetItem(3)->RemoveClass(u"hide");
  Key(Qt::Key_End);
  EXPECT_EQ(L->Selected(), L->GetItem(3));
  L->GetItem(0)->RemoveClass(u"hide");
  Key(Qt::Key_Home);
  EXPECT_EQ(L->Selected(), L->GetItem(0));
}

TEST_F(ListView, UpOnTheFirstItemScrollsThePanel) {
  String xml = u"<goods>";
  for (int i = 0; i < 40; ++i) xml += u"<label name=\"n" + IntToStr(i) + u"\"/>";
  Make(xml + u"</goods>");
  L->Scroll(0, 50);
  ASSERT_EQ(L->OffsetY, 50);
  L->SetSelected(L->GetItem(0));
  L->Scroll(0, 50 - L->OffsetY);
  const float before = L->OffsetY;
  Key(Qt::Key_Up);
  EXPECT_EQ(L->Selected(), L->GetItem(0));
  EXPECT_EQ(L->OffsetY, before - 10);
}

TEST_F(ListView, OnlyItemsAreSelectable) {
  Make(kThree, u"<div class=\"item\"><b>{{name}}</b></div>");
  TElement* bold = static_cast<TElement*>(L->GetItem(0)->GetNode(0));
  try {
    L->SetSelected(bold);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Only elements with .item class may be selected");
  }
  EXPECT_EQ(Changes, 0);
}

TEST_F(ListView, ARebuildForgetsTheSelectionSilently) {
  Make(kThree);
  L->SetSelected(L->GetItem(2));
  ASSERT_EQ(Changes, 1);
  L->SetTemplate(u"<div class=\"item\">[{{name}}]</div>");
  EXPECT_EQ(L->Selected(), nullptr);
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(Trim(L->GetItem(2)->GetInnerText()), u"[three]");
  EXPECT_EQ(Node(2)->TagObject, L->GetItem(2));
  L->Load(G);
  EXPECT_EQ(L->Selected(), nullptr);
  EXPECT_EQ(Changes, 1);
}

TEST_F(ListView, ChildlessNodeAndDoubleItemsShiftBindings) {
  Make(u"<goods/>");
  EXPECT_EQ(L->Count(), 0);
  Make(kThree, u"<div class=\"item\">{{name}}</div><div class=\"item\">+</div>");
  ASSERT_EQ(L->Count(), 6);
  EXPECT_EQ(L->GetItem(0)->TagObject, Node(0));
  EXPECT_EQ(L->GetItem(1)->TagObject, Node(1));  // the "+" of the first node
  EXPECT_EQ(L->GetItem(2)->TagObject, Node(2));
  EXPECT_EQ(L->GetItem(3)->TagObject, nullptr);
}

TEST_F(ListView, DefaultStylesAreTheFourRules) {
  THtListview l(nullptr, &C.Config);
  ASSERT_EQ(l.Styles().Count(), 1);
  EXPECT_EQ(l.Styles().Lines()[0],
            u".item {transition: background-color 0.1s ease;  padding: 10px 10px; "
            u"border-bottom: solid #eee 1px; font-family: Segoe UI; font-size: 9pt; "
            u"background-color: window; position: relative;}\r\n"
            u".item:hover {background-color: #eef5ff} \r\n"
            u" .item.selected {background: highlight; color: highlighttext; }\r\n"
            u".hide {display: none}");
  EXPECT_EQ(l.Doc(), nullptr);  // no rebuild at construction
}

struct FilterCase {
  const char16_t* Filter;
  std::vector<bool> Shown;
};

TEST_F(ListView, FilterIsCaseInsensitiveOverUnicode) {
  Make(u"<goods><label name=\"xAbCx\"/><label name=\"товар\"/><label name=\"other\"/></goods>");
  const FilterCase cases[] = {
      {u"ABC", {true, false, false}},  {u"ТОВ", {false, true, false}}, {u"", {true, true, true}},
      {u"zzz", {false, false, false}}, {u"x", {true, false, false}},
  };
  for (const auto& c : cases) {
    L->SetFilter(c.Filter);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(!L->GetItem(i)->HasClass(u"hide"), c.Shown[size_t(i)])
          << StringToUtf8(c.Filter) << " item " << i;
  }
  // Texts read before are kept: a shown item of a later filter is found again.
  L->SetFilter(u"oth");
  EXPECT_FALSE(L->GetItem(2)->HasClass(u"hide"));
}

TEST_F(ListView, FilterInsideAnUpdateIsOnlyStored) {
  Make(kThree);
  L->BeginUpdate();
  L->SetFilter(u"one");
  EXPECT_EQ(L->Filter(), u"one");
  L->EndUpdate();
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(L->GetItem(i)->HasClass(u"hide"));
  L->SetFilter(u"one");
  EXPECT_TRUE(L->GetItem(1)->HasClass(u"hide"));
  // An item added after filtering stays visible until the filter is set again.
  auto extra = Goods(u"<label name=\"four\"/>");
  THtXMLNode* n = static_cast<THtXMLNode*>(extra->Tag() == u"label" ? extra.get()
                                                                    : extra->NodebyName(u"label"));
  TElement* e = L->AddItem(n);
  EXPECT_EQ(L->Count(), 4);
  EXPECT_FALSE(e->HasClass(u"hide"));
  EXPECT_EQ(n->TagObject, e);
  EXPECT_EQ(e->TagObject, n);
  L->SetFilter(u"one");
  EXPECT_TRUE(e->HasClass(u"hide"));
  L->DeleteItem(n);
  EXPECT_EQ(L->Count(), 3);
  EXPECT_EQ(n->TagObject, nullptr);
}

TEST_F(ListView, UpdateAndDeleteOfFreedOrUnboundNodesRaise) {
  Make(kThree);
  Node(1)->SetAttr(u"name", u"TWO");
  L->UpdateItem(Node(1));
  EXPECT_EQ(Trim(L->GetItem(1)->GetInnerText()), u"TWO");
  EXPECT_EQ(Node(1)->TagObject, L->GetItem(1));
  L->SetSelected(L->GetItem(1));
  Changes = 0;
  L->DeleteItem(Node(1));
  EXPECT_EQ(Changes, 1);  // the selection was dropped
  EXPECT_EQ(L->Selected(), nullptr);
  EXPECT_EQ(L->Count(), 2);
  EXPECT_EQ(Node(1)->TagObject, nullptr);
  EXPECT_THROW(L->UpdateItem(Node(1)), EAssertionFailed);
  EXPECT_THROW(L->DeleteItem(Node(1)), EAssertionFailed);
  // Clear frees every item: no node keeps a binding.
  L->Clear();
  EXPECT_EQ(L->Count(), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Node(i)->TagObject, nullptr);
  EXPECT_THROW(L->DeleteItem(Node(0)), EAssertionFailed);
  EXPECT_EQ(L->Source(), G);
}

// Counts the paint events a widget gets.
struct TPaintCounter : QObject {
  int Paints = 0;
  bool eventFilter(QObject*, QEvent* E) override {
    Paints += E->type() == QEvent::Paint;
    return false;
  }
};

// A changed item shows at once (a count going up while scanning): it is laid
// out and painted again without a mouse move, and it keeps its selection and
// the filter.
TEST_F(ListView, AnUpdatedItemIsLaidOutAndPaintedAtOnce) {
  Make(u"<goods><label name=\"one\" count=\"1\"/><label name=\"two\" count=\"1\"/></goods>",
       u"<div class=\"item\">{{name}} <span class=\"count\" style=\"display:inline-block\">{{count}}</span></div>");
  TPaintCounter paints;
  L->viewport()->installEventFilter(&paints);
  QApplication::processEvents();
  TElement* count = nullptr;
  const auto countWidth = [&] {
    for (TElement* e = L->GetItem(0); e; e = e->NextElement())
      if (e->HasClass(u"count")) {
        count = e;
        return e->GetBoundingClientRect().Right - e->GetBoundingClientRect().Left;
      }
    return -1.0f;
  };
  const float before = countWidth();
  L->SetSelected(L->GetItem(0));
  QApplication::processEvents();
  paints.Paints = 0;
  Node(0)->SetAttr(u"count", u"20000");
  L->UpdateItem(Node(0));
  QApplication::processEvents();
  EXPECT_GT(paints.Paints, 0);
  EXPECT_GT(countWidth(), before);  // laid out with the new text
  EXPECT_EQ(Trim(L->GetItem(0)->GetInnerText()), u"one 20000");
  EXPECT_TRUE(L->GetItem(0)->HasClass(u"selected"));
  EXPECT_EQ(L->Selected(), L->GetItem(0));
  // A filtered list hides an item whose new text no longer holds the filter.
  L->SetFilter(u"two");
  Node(1)->SetAttr(u"name", u"three");
  L->UpdateItem(Node(1));
  EXPECT_TRUE(L->GetItem(1)->HasClass(u"hide"));
  Node(1)->SetAttr(u"name", u"two again");
  L->UpdateItem(Node(1));
  EXPECT_FALSE(L->GetItem(1)->HasClass(u"hide"));
  L->viewport()->removeEventFilter(&paints);
}

TEST_F(ListView, ARebuildAfterTheOldTreeOrANodeWasFreedTouchesNeitherOfThem) {
  Make(kThree);
  // A node leaves the source without DeleteItem, then the list is rebuilt.
  G->DeleteChild(G->GetNode(0));
  L->SetTemplate(u"<div class=\"item\">{{name}}!</div>");
  ASSERT_EQ(L->Count(), 2);
  EXPECT_EQ(Node(0)->TagObject, L->GetItem(0));
  // The whole tree is replaced by a new one (as a goods download does).
  X.reset();
  auto next = Goods(u"<goods><label name=\"a\"/><label name=\"b\"/></goods>");
  THtXMLNode* g = Root(next.get());
  L->Load(g);
  ASSERT_EQ(L->Count(), 2);
  EXPECT_EQ(g->GetNode(1)->TagObject, L->GetItem(1));
  EXPECT_THROW(L->DeleteItem(static_cast<THtXMLNode*>(nullptr)), EAssertionFailed);
  L->DeleteItem(static_cast<THtXMLNode*>(g->GetNode(0)));
  EXPECT_EQ(L->Count(), 1);
  X = std::move(next);
  G = g;
}

TEST_F(ListView, ListBoxRowsDrawHtml) {
  QListWidget w;
  auto* d = new THtListBoxItem(&w, &C.Config);
  w.setItemDelegate(d);
  w.addItem(u"<b style=\"font-size:30px\">big</b>"_qs);
  w.addItem(u"small"_qs);
  w.resize(200, 200);
  w.show();
  const QImage shot = w.grab().toImage();
  EXPECT_FALSE(shot.isNull());
  EXPECT_GT(w.visualItemRect(w.item(0)).height(), w.visualItemRect(w.item(1)).height());
}

TEST_F(ListView, AScriptHandlesTheSelectionChangeThroughTheEventAdapter) {
  Make(kThree);
  Changes = 0;
  L->OnChange = nullptr;
  auto p = std::make_unique<THtScriptParser>(
      u"var n: integer; seen: integer;\n"
      u"procedure Changed(Sender); begin n := n + 1; seen := Sender.Count; end;\n"
      u"lv.OnChange := @Changed;\n");
  p->SetObj(u"lv", L.get());
  p->Run();
  ASSERT_TRUE(bool(L->OnChange));
  L->SetSelected(L->GetItem(1));
  L->SetSelected(L->GetItem(2));
  EXPECT_EQ(p->GetVar(u"n").AsInteger(), 2);
  EXPECT_EQ(p->GetVar(u"seen").AsInteger(), 3);
  // A freed program's handler does nothing.
  p.reset();
  L->SetSelected(L->GetItem(0));
  EXPECT_EQ(L->Selected(), L->GetItem(0));
}

// Records the scripts the rows' documents run.
struct RowScripts : THtScriptAdapter {
  std::vector<std::string>* Log;
  explicit RowScripts(std::vector<std::string>* L) : Log(L) {}
  void Run(TElement* E, StringView Event, StringView Code) override {
    Log->push_back(httest::U8(E->GetAttribute(u"id")) + " " + httest::U8(Event) + " " +
                   httest::U8(Code));
  }
};

TEST_F(ListView, ListBoxRowsTakeThePointerInTheirOwnPixels) {
  std::vector<std::string> log;
  C.Config.Global().SetScriptAdapterClass([&log] { return std::make_unique<RowScripts>(&log); });
  QListWidget w;
  auto* d = new THtListBoxItem(&w, &C.Config);
  w.setItemDelegate(d);
  w.viewport()->setMouseTracking(true);
  for (const char* id : {"one", "two"})
    w.addItem(QString::fromStdString(
        std::string("<div style=\"margin:0;height:30px\"><a id=") + id +
        " href=\"x\" onclick=\"go\" onmouseover=\"over\" style=\"display:inline-block;"
        "width:40px;height:20px\">" +
        id + "</a></div>"));
  w.resize(200, 200);
  w.show();
  w.viewport()->grab();
  const QRect second = w.visualItemRect(w.item(1));
  ASSERT_GT(second.top(), 20);
  // A click on the second row's link: the row's document gets it at (10, 10).
  QTest::mouseMove(w.viewport(), second.topLeft() + QPoint(10, 10));
  QTest::mouseClick(w.viewport(), Qt::LeftButton, {}, second.topLeft() + QPoint(10, 10));
  EXPECT_NE(std::find(log.begin(), log.end(), "two mouseover over"), log.end());
  EXPECT_EQ(std::count(log.begin(), log.end(), "two click go"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "one click go"), 0);
  // Right of the link, in the same row: no click.
  log.clear();
  QTest::mouseClick(w.viewport(), Qt::LeftButton, {}, second.topLeft() + QPoint(120, 10), 600);
  EXPECT_EQ(std::count(log.begin(), log.end(), "two click go"), 0);
  C.Config.Global().SetScriptAdapterClass([] { return std::make_unique<THtScriptAdapter>(); });
}

}  // namespace
}  // namespace ht

namespace ht {
namespace {

// The goods list of the window: the size floats right, the photo stands
// absolutely in the padding, the name follows as text.
constexpr StringView kGoodsTemplate =
    u"<div barcode=\"{{barcode}}\" class=\"item\">\r\n"
    u"  <div class=\"detail\">{{size}}</div>\r\n"
    u"  <div class=\"icon\"><img src=\"images/{{mp}}/{{barcode}}.jpg\"/>\r\n"
    u"  </div>{{name}}\r\n"
    u"</div>";
constexpr StringView kGoodsStyles =
    u"body{margin:0}"
    u".item{min-height:30px;padding:10px 10px 10px 45px;border-bottom:1px solid #eee;"
    u"font-family:'Segoe UI';font-size:9pt;background-color:window;position:relative;"
    u"transition:background-color 0.1s}"
    u".item:hover{background-color:#eef5ff}"
    u".item.selected{background-color:highlight;color:highlighttext}"
    u".detail{float:right;font-weight:bold}"
    u".icon img{position:absolute;left:5px;top:5px;width:30px}"
    u".hide{display:none}";
constexpr StringView kGoods =
    u"<goods><label name=\"Футболка хлопковая белая с длинным названием\" barcode=\"1\" "
    u"size=\"XL\" mp=\"wb\"/><label name=\"Кружка\" barcode=\"2\" size=\"\" mp=\"wb\"/>"
    u"<label name=\"Носки\" barcode=\"3\" size=\"42\" mp=\"wb\"/></goods>";

// Every element's box (viewport pixels, nothing scrolled) and tag, in document order.
std::string Boxes(THtPanel& P) {
  std::string s;
  for (TElement* e = P.Doc(); e; e = e->NextElement()) {
    const TRectF r = e->GetBoundingClientRect();
    char line[160];
    std::snprintf(line, sizeof line, "%s %.2f %.2f %.2f %.2f\n", StringToUtf8(e->Tag()).c_str(),
                  r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    s += line;
  }
  return s;
}

// The rows of a list view after any restyle (a selection, its move, the pointer
// on a row and off it) lie where a fresh document of the same HTML puts them,
// whether the photos are still coming (the first layout a seller sees) or are
// there: the photos stand absolutely, so they move no row.
TEST_F(ListView, ARestyledRowLaysOutAsAFreshDocumentOfItsHtml) {
  Make(kGoods, kGoodsTemplate);
  L->resize(300, 400);  // nothing scrolls
  QImage photo(60, 80, QImage::Format_RGB32);
  photo.fill(Qt::darkCyan);
  QByteArray png;
  QBuffer buf(&png);
  buf.open(QIODevice::WriteOnly);
  photo.save(&buf, "PNG");
  const auto getImage = [png](THtDocument*, StringView, TElement*) {
    return TBytes(png.begin(), png.end());
  };
  // The photos come as the window's do: lazily, from the loader thread.
  L->OnGetImage = getImage;
  L->LazyImageLoading = true;
  L->BackgroundImageLoading = true;
  L->SetStyles(kGoodsStyles);
  L->viewport()->grab();
  ASSERT_TRUE(QTest::qWaitFor([&] {
    L->viewport()->grab();
    for (TElement* e = L->Doc(); e; e = e->NextElement())
      if (auto* i = dynamic_cast<TImageElement*>(e); i && !(i->HI && i->HI->Height > 0))
        return false;
    return true;
  }));
  const auto fresh = [&](bool Lazy) {
    auto p = std::make_unique<THtPanel>(nullptr, &C.Config);
    p->resize(L->size());
    p->show();
    p->OnGetImage = getImage;
    p->LazyImageLoading = Lazy;
    p->BackgroundImageLoading = Lazy;
    p->SetStyles(kGoodsStyles);
    p->SetHTML(L->Doc()->Body()->GetInnerHTML());
    p->viewport()->grab();
    return Boxes(*p);
  };
  const std::function<void()> steps[] = {
      [&] { L->SetSelected(L->GetItem(0)); },
      [&] { L->SetSelected(L->GetItem(2)); },
      [&] { QTest::mouseMove(L->viewport(), Centre(1)); },
      [&] { QTest::mouseMove(L->viewport(), QPoint(1, 399)); },
      [&] { L->SetSelected(L->GetItem(1)); },
  };
  int step = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE(step++);
    s();
    for (int i = 0; i < 5; ++i) C.Cycle(50);
    L->viewport()->grab();
    const std::string now = Boxes(*L);
    EXPECT_EQ(now, fresh(true));
    EXPECT_EQ(now, fresh(false));
  }
}

}  // namespace
}  // namespace ht
