// Scroll bars of scroll boxes on the Qt binding: QScrollBar children of the
// host widget over the box, moved from code without calling back, and the
// user's moves scrolling the box and running its "scroll" event.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "platform/qt/qt_layout_binding.h"
#include "qt_test_app.h"
#include "test_util.h"

namespace ht {
namespace {

struct RecordingAdapter : THtScriptAdapter {
  std::vector<std::string> Calls;
  void Run(TElement* E, StringView Event, StringView Code) override {
    Calls.push_back(httest::U8(E->GetAttribute(u"id")) + " " + httest::U8(Event) + " " +
                    httest::U8(Code));
  }
  void RunFunction(TElement*, THtScriptObject) override {}
  void AddScript(StringView, StringView) override {}
};

struct QtScrollBars : testing::Test {
  void SetUp() override {
    httest::TestApp();
    InstallQtLayoutBinding(Config);
    HostWidget = std::make_unique<QWidget>();
    HostWidget->resize(400, 300);
  }
  TElement* ById(THtDocument& D, StringView Id) {
    for (THtNode* n = &D; n; n = n->NextNode())
      if (auto* e = dynamic_cast<TElement*>(n); e && e->GetAttribute(u"id") == Id) return e;
    ADD_FAILURE() << "no element";
    return nullptr;
  }
  THtEngineConfig Config{std::make_unique<THtQtBinding>()};
  // Made once the application exists.
  std::unique_ptr<QWidget> HostWidget;
};

TEST_F(QtScrollBars, ABarAtTheBoxsRightEdgeThatScrollsIt) {
  ASSERT_TRUE(qobject_cast<QApplication*>(QCoreApplication::instance()));
  THtDocument d(nullptr, false, &Config);
  d.Control = HostWidget.get();
  int repaints = 0;
  d.OnRepaint = [&repaints](THtDocument*) { ++repaints; };
  RecordingAdapter adapter;
  d.SetScriptAdapter(&adapter);
  d.Parse(
      u"<body style=\"margin:0\"><div style=\"height:20px\"></div><div id=s onscroll=\"moved\" "
      u"style=\"margin-left:30px;overflow-y:scroll;width:100px;height:80px\"><div "
      u"style=\"height:300px\"></div></div></body>");
  d.CalcSize(400, 300);
  d.PaintScene();
  TElement* s = ById(d, u"s");
  ASSERT_TRUE(s && s->Overflow);
  QScrollBar* v = QtScrollBarWidget(s->Overflow->VBar.Bar.get());
  QScrollBar* h = QtScrollBarWidget(s->Overflow->HBar.Bar.get());
  ASSERT_TRUE(v && h);
  EXPECT_EQ(v->parentWidget(), HostWidget.get());
  EXPECT_EQ(v->orientation(), Qt::Vertical);
  EXPECT_EQ(h->orientation(), Qt::Horizontal);
  EXPECT_EQ(v->focusPolicy(), Qt::NoFocus);
  EXPECT_FALSE(v->isHidden());
  EXPECT_TRUE(h->isHidden());
  // At the box's right edge (x 30 .. 130, y 20 .. 100), as wide as the room
  // the layout gave it.
  const int w = v->width();
  EXPECT_EQ(float(w), s->Overflow->BarSize);
  EXPECT_EQ(v->geometry(), QRect(130 - w, 20, w, 80));
  EXPECT_EQ(s->VScrollBarWidth(), w);
  // The range: values 0 .. content - view, a page of the view.
  EXPECT_EQ(v->maximum(), 300 - 80);
  EXPECT_EQ(v->pageStep(), 80);

  // From code: the bar shows the offset, nothing calls back.
  repaints = 0;
  s->SetScrollTop(50);
  EXPECT_EQ(v->value(), 50);
  EXPECT_EQ(repaints, 1);
  EXPECT_TRUE(adapter.Calls.empty());

  // The user moves the bar: the box scrolls, repaints and runs "scroll" once.
  repaints = 0;
  v->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  ASSERT_GT(v->value(), 50);
  EXPECT_EQ(s->ScrollTop(), v->value());
  EXPECT_EQ(repaints, 1);
  EXPECT_TRUE(d.NeedRepaint);
  EXPECT_EQ(adapter.Calls, (std::vector<std::string>{"s scroll moved"}));
  adapter.Calls.clear();
  v->setValue(1000);
  EXPECT_EQ(s->ScrollTop(), 220);
  EXPECT_EQ(adapter.Calls.size(), 1u);
  d.SetScriptAdapter(nullptr);

  // Printing hides the bars.
  d.Paged = true;
  d.PaintScene();
  EXPECT_TRUE(v->isHidden());
  d.Paged = false;
}

TEST_F(QtScrollBars, TheBarsMoveWithTheDocumentToAnotherHost) {
  THtDocument d(nullptr, false, &Config);
  d.Control = HostWidget.get();
  d.Parse(
      u"<body style=\"margin:0\"><div id=s style=\"overflow-y:scroll;width:100px;height:80px\">"
      u"<div style=\"height:300px\"></div></div></body>");
  d.CalcSize(400, 300);
  d.PaintScene();
  ASSERT_EQ(HostWidget->findChildren<QScrollBar*>().size(), 2);
  QWidget other;
  other.resize(400, 300);
  d.Control = &other;
  d.PaintScene();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(HostWidget->findChildren<QScrollBar*>().isEmpty());
  const QList<QScrollBar*> bars = other.findChildren<QScrollBar*>();
  ASSERT_EQ(bars.size(), 2);
  TElement* s = ById(d, u"s");
  QScrollBar* v = QtScrollBarWidget(s->Overflow->VBar.Bar.get());
  ASSERT_TRUE(v);
  EXPECT_EQ(v->parentWidget(), &other);
  EXPECT_FALSE(v->isHidden());
  EXPECT_EQ(v->maximum(), 300 - 80);
  v->setValue(40);
  EXPECT_EQ(s->ScrollTop(), 40);
}

TEST_F(QtScrollBars, NoBarsWithoutAHostOrAWidgetApplication) {
  THtQtBinding b;
  EXPECT_EQ(b.CreateScrollBar(nullptr, true), nullptr);
  std::unique_ptr<IHtScrollBar> bar = b.CreateScrollBar(HostWidget.get(), false);
  ASSERT_TRUE(bar);
  EXPECT_FALSE(bar->Visible());
  // Freeing the host first leaves the bar harmless.
  auto* host = new QWidget;
  std::unique_ptr<IHtScrollBar> orphan = b.CreateScrollBar(host, true);
  delete host;
  orphan->SetBounds(TRect{0, 0, 10, 10});
  orphan->SetVisible(true);
  EXPECT_FALSE(orphan->Visible());
  orphan.reset();
}

}  // namespace
}  // namespace ht
