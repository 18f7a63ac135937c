// The "control" element on the Qt binding: widgets taken from the host by
// name, made from classes the host allows (and nothing else), sized and
// styled from CSS and attributes, placed over the content box at every paint,
// hidden when not displayed, absent from paged output, and serialised with
// their current property values.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/forms/control_element.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_layout_binding.h"
#include "qt_test_app.h"
#include "test_util.h"

namespace ht {
namespace {

// Fixture shared by the TEST_F cases: each gets a fresh config, binding and host widget, with
// three widget classes registered. Laid makes a document that points at both Config and Host
// without owning either, so a document has to be destroyed before the test body ends. Layout gives
// the elements their widgets and Paint places and shows them, which is why tests about geometry or
// visibility call Paint first.
struct ControlElement : testing::Test {
  void SetUp() override {
    httest::TestApp();
    auto binding = std::make_unique<THtQtBinding>();
    // The raw pointer is taken before the move, because Config owns the binding afterwards. It
    // stays valid as long as Config lives.
    Binding = binding.get();
    Config = std::make_unique<THtEngineConfig>(std::move(binding));
    Config->SetDefaultCanvasClass(&CanvasFMXClass());
    // The list names the attributes that markup may set on this class. "flat" is a real
    // QPushButton property but is not listed, and a test below relies on that.
    Binding->RegisterControlClass(u"TButton", [](QWidget* P) { return new QPushButton(P); },
                                  {u"text"});
    Binding->RegisterControlClass(u"TEdit", [](QWidget* P) { return new QLineEdit(P); },
                                  {u"text", u"max-length"});
    Binding->RegisterControlClass(u"TSpin", [](QWidget* P) { return new QSpinBox(P); },
                                  {u"maximum", u"value"});
    // The host is not shown here, so its children cannot be visible in Qt's sense. Tests therefore
    // read isHidden(), which reports the child's own state whatever the parent's.
    Host = std::make_unique<QWidget>();
    Host->resize(500, 400);
  }
  std::unique_ptr<THtDocument> Laid(StringView Html, bool Paged = false) {
    auto d = std::make_unique<THtDocument>(nullptr, false, Config.get());
    // Control and Paged are set before Parse, so that both are known whichever later step looks
    // for a host or decides whether to make a widget.
    d->Control = Host.get();
    d->Paged = Paged;
    d->Parse(String(Html));
    d->CalcSize(500, 400);
    return d;
  }
  // A paint of the document on its own surface (the road a window's paint takes).
  void Paint(THtDocument& D) { D.PaintScene(); }
  // Walks the nodes in document order, starting at the document itself. ASSERT macros need a void
  // function, so a miss is recorded with ADD_FAILURE and null is returned; callers must check the
  // result before using it.
  TControlElement* First(THtDocument& D) {
    for (THtNode* n = &D; n; n = n->NextNode())
      if (auto* e = dynamic_cast<TControlElement*>(n)) return e;
    ADD_FAILURE() << "no control element";
    return nullptr;
  }
  THtQtBinding* Binding = nullptr;
  std::unique_ptr<THtEngineConfig> Config;
  std::unique_ptr<QWidget> Host;
};

TEST_F(ControlElement, ANameTakesTheHostsChildWhichKeepsItsOwner) {
  auto* edit = new QLineEdit(Host.get());
  // The object name is "edit1" while the markup says "Edit1": the lookup ignores case, and the
  // element's Name keeps the spelling of the markup.
  edit->setObjectName("edit1");
  // QPointer turns null when the widget is deleted, so it can be tested after the document is gone
  // without touching freed memory.
  QPointer<QLineEdit> watch = edit;
  {
    std::unique_ptr<THtDocument> d =
        Laid(u"<body><control name=\"Edit1\" style=\"width:120px\"></control></body>");
    TControlElement* c = First(*d);
    ASSERT_TRUE(c && c->Control);
    EXPECT_EQ(c->Name, u"Edit1");
    // A widget found by name is borrowed. This flag tells it apart from the widgets that are
    // deleted with their element.
    EXPECT_FALSE(c->OwnsControl);
    EXPECT_EQ(QtControlWidget(c->Control.get()), edit);
    EXPECT_EQ(edit->parentWidget(), Host.get());
    EXPECT_EQ(edit->width(), 120);
  }
  // The document is gone, the widget stays with its owner.
  ASSERT_TRUE(watch);
  EXPECT_EQ(watch->parentWidget(), Host.get());
}

TEST_F(ControlElement, AnAllowedClassIsMadeWithItsAllowedAttributesAndTheFontInPoints) {
  std::unique_ptr<THtDocument> d = Laid(
      u"<body style=\"margin:0\"><control type=\"TButton\" text=\"OK\" flat=\"true\" "
      u"style=\"font-size:20px;width:90px;height:30px\"></control></body>");
  TControlElement* c = First(*d);
  ASSERT_TRUE(c && c->Control);
  EXPECT_TRUE(c->OwnsControl);
  auto* b = qobject_cast<QPushButton*>(QtControlWidget(c->Control.get()));
  ASSERT_TRUE(b);
  EXPECT_EQ(b->text(), "OK");
  // Not an allowed property.
  EXPECT_FALSE(b->isFlat());
  // The host is the Qt parent even though the element owns the button; the two kinds of ownership
  // are separate, and the element's ends first here.
  EXPECT_EQ(b->parentWidget(), Host.get());
  // Hidden until the first paint; 20 px is 15 pt.
  EXPECT_TRUE(b->isHidden());
  // At 96 px and 72 pt to the inch, 20 * 72 / 96 = 15.
  EXPECT_EQ(b->font().pointSize(), 15);
  // The box takes the widget's size.
  EXPECT_EQ(c->InnerWidth, 90);
  EXPECT_EQ(c->InnerHeight, 30);
  QPointer<QPushButton> watch = b;
  // No event loop runs between these two lines, so the button must be deleted at once; a deferred
  // deletion would leave the pointer set.
  d.reset();
  EXPECT_FALSE(watch);
}

TEST_F(ControlElement, TypesTheHostDoesNotAllowLeaveAnEmptyBox) {
  const int children = Host->children().size();
  // An unregistered name, a Qt class name, two plain control names and an empty type. "edit" is
  // accepted by the binding's CreateControl when the host calls it, as the OnCreateControl test
  // does, but markup cannot reach it that way.
  for (const char16_t* type : {u"TUnknown", u"QLineEdit", u"edit", u"memo", u""}) {
    SCOPED_TRACE(httest::U8(type));
    std::unique_ptr<THtDocument> d =
        Laid(u"<body><control type=\"" + String(type) +
             u"\" text=\"x\">object Button1: TButton end</control></body>");
    TControlElement* c = First(*d);
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->Control);
    EXPECT_EQ(c->InnerWidth, 0);
    // Painting must not make the widget late either, so the children are counted after it.
    Paint(*d);
    EXPECT_EQ(Host->children().size(), children);
  }
}

TEST_F(ControlElement, AHostBeingDestroyedGetsNoWidget) {
  // A window whose destructor lays a document out on its child, as a panel's
  // freeing may: the binding sees the closing host and makes no widget.
  struct Window : QWidget {
    std::function<void()> Closing;
    // This body runs before ~QWidget deletes the children, so the child host is still alive when
    // Closing lays out a document on it.
    ~Window() override {
      MarkQtHostClosing(this);
      if (Closing) Closing();
    }
  };
  auto window = std::make_unique<Window>();
  auto* host = new QWidget(window.get());
  EXPECT_FALSE(Binding->HostClosing(host));
  bool closing = false;
  // Starts at -1, so the check for 0 also fails if the callback never ran.
  int widgets = -1;
  window->Closing = [&] {
    // Only the window was marked, yet the question is asked of its child: closing has to be seen
    // through the parents.
    closing = Binding->HostClosing(host);
    auto d = std::make_unique<THtDocument>(nullptr, false, Config.get());
    d->Control = host;
    d->Parse(u"<body><control type=\"TButton\" text=\"OK\"></control></body>");
    d->CalcSize(500, 400);
    widgets = int(host->findChildren<QPushButton*>().size());
  };
  window.reset();
  EXPECT_TRUE(closing);
  EXPECT_EQ(widgets, 0);
  // Other hosts are not closing.
  EXPECT_FALSE(Binding->HostClosing(Host.get()));
  EXPECT_FALSE(Binding->HostClosing(nullptr));
}

TEST_F(ControlElement, PagedOutputMakesNoWidget) {
  const int children = Host->children().size();
  // TButton is an allowed class, so the paged flag alone accounts for the absent widget.
  std::unique_ptr<THtDocument> d = Laid(u"<body><control type=\"TButton\"></control></body>", true);
  TControlElement* c = First(*d);
  ASSERT_TRUE(c);
  EXPECT_FALSE(c->Control);
  EXPECT_EQ(Host->children().size(), children);
}

TEST_F(ControlElement, APaintPlacesTheWidgetOverTheContentBoxAndNoDisplayHidesIt) {
  std::unique_ptr<THtDocument> d = Laid(
      u"<body style=\"margin:0\"><div style=\"height:20px\"></div>"
      u"<div style=\"padding-left:7px\"><control id=c type=\"TEdit\" style=\"width:80px;"
      u"height:24px;border:2px solid black;padding:3px\"></control></div></body>");
  TControlElement* c = First(*d);
  ASSERT_TRUE(c && c->Control);
  QWidget* w = QtControlWidget(c->Control.get());
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isHidden());
  Paint(*d);
  EXPECT_FALSE(w->isHidden());
  // The content box: 7 + 2 + 3 from the left, 20 + 2 + 3 from the top.
  const QRect g = w->geometry();
  EXPECT_NEAR(g.x(), 12, 1);
  EXPECT_NEAR(g.y(), 25, 1);
  // The width and height are those of the content box. With border and padding the control would
  // measure 80 + 2 * (2 + 3) = 90 across.
  EXPECT_NEAR(g.width(), 80, 1);
  EXPECT_NEAR(g.height(), 24, 1);
  // No display: hidden at the next paint; shown again after.
  c->CSS(u"display:none");
  d->CalcSize(500, 400);
  Paint(*d);
  EXPECT_TRUE(w->isHidden());
  c->CSS(u"display:inline-block");
  d->CalcSize(500, 400);
  Paint(*d);
  EXPECT_FALSE(w->isHidden());
  // An ancestor without display hides it too.
  auto* div = static_cast<TElement*>(c->Parent());
  div->CSS(u"display:none");
  d->CalcSize(500, 400);
  Paint(*d);
  EXPECT_TRUE(w->isHidden());
}

TEST_F(ControlElement, SerialisingWritesWhatTheUserTyped) {
  // Typed keys need a focused widget in an active window, so this test shows the host and waits up
  // to ten seconds for activation.
  Host->show();
  Host->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Host.get(), 10000));
  std::unique_ptr<THtDocument> d =
      Laid(u"<body><control type=\"TEdit\" TEXT=\"ab\" style=\"width:100px\"></control></body>");
  TControlElement* c = First(*d);
  ASSERT_TRUE(c && c->Control);
  // The first paint shows the widget; a hidden one could not take the focus.
  Paint(*d);
  QWidget* w = QtControlWidget(c->Control.get());
  ASSERT_TRUE(w && w->isVisible());
  w->setFocus();
  // End puts the cursor after "ab", so the typed "cd" gives "abcd" wherever the cursor stood
  // before.
  QTest::keyClick(w, Qt::Key_End);
  QTest::keyClicks(w, "cd");
  const std::string html = httest::U8(d->GetOuterHTML());
  // The search leaves out the attribute's name, which the source writes in capitals. The second
  // search proves that the old value was replaced and not written beside the new one.
  EXPECT_NE(html.find("=\"abcd\""), std::string::npos) << html;
  EXPECT_EQ(html.find("\"ab\""), std::string::npos) << html;
}

TEST_F(ControlElement, AnAttributeThatDoesNotConvertIsSkipped) {
  std::unique_ptr<THtDocument> d = Laid(
      u"<body><control type=\"TSpin\" maximum=\"a lot\" value=\"42\"></control>"
      u"<control type=\"TEdit\" max-length=\"12x\" text=\"t\"></control></body>");
  TControlElement* c = First(*d);
  ASSERT_TRUE(c && c->Control);
  auto* s = qobject_cast<QSpinBox*>(QtControlWidget(c->Control.get()));
  ASSERT_TRUE(s);
  // 99 is QSpinBox's default maximum, kept because "a lot" is no number. The valid 42 lies below
  // it and is still applied: one bad attribute does not stop the others.
  EXPECT_EQ(s->maximum(), 99);
  EXPECT_EQ(s->value(), 42);
  // A text node may stand between the two controls, so one is stepped over if present.
  auto* e = dynamic_cast<TControlElement*>(
      c->NextElement()->IsText() ? c->NextElement()->NextElement() : c->NextElement());
  ASSERT_TRUE(e && e->Control);
  auto* le = qobject_cast<QLineEdit*>(QtControlWidget(e->Control.get()));
  ASSERT_TRUE(le);
  EXPECT_EQ(le->text(), "t");
  // QLineEdit's default. "12x" is rejected as a whole, not read as 12.
  EXPECT_EQ(le->maxLength(), 32767);
}

TEST_F(ControlElement, OnCreateControlSuppliesAnOwnedWidgetAndAfterControlCreatedSeesIt) {
  THtQtBinding& b = *Binding;
  QPointer<QWidget> made;
  IHtHostedControl* seen = nullptr;
  auto d = std::make_unique<THtDocument>(nullptr, false, Config.get());
  d->Control = Host.get();
  // The markup has no type, so the widget comes from this callback. The returned unique_ptr hands
  // it to the element, which then owns it like one it made itself.
  d->OnCreateControl = [&](THtDocument&, TElement& E) {
    std::unique_ptr<IHtHostedControl> c = b.CreateControl(Host.get(), u"edit");
    made = QtControlWidget(c.get());
    c->SetValue(E.GetAttribute(u"id"));
    return c;
  };
  // Receives a plain pointer, compared below with the element's own control to show that both are
  // the same object.
  d->AfterControlCreated = [&seen](TElement*, IHtHostedControl* C) { seen = C; };
  d->Parse(u"<body><control id=\"given\"></control></body>");
  d->CalcSize(500, 400);
  TControlElement* c = First(*d);
  ASSERT_TRUE(c && c->Control);
  EXPECT_TRUE(c->OwnsControl);
  EXPECT_EQ(seen, c->Control.get());
  EXPECT_EQ(c->Control->GetValue(), u"given");
  d.reset();
  EXPECT_FALSE(made);
}

TEST(FormPng, TheWidgetsAreDrawnOverTheDocumentWhereTheyArePlaced) {
  const std::string page = httest::TempDir() + "form_png.html";
  const std::string png = httest::TempDir() + "form_png.png";
  // The temporary stream is closed at the end of this statement, so the page is complete on disk
  // before the command reads it. The second control has the same colour but a type that is not
  // allowed; a widget for it would stretch the measured box.
  std::ofstream(page) << "<body style=\"margin:0;background:#ffffff\"><div style=\"height:30px\">"
                         "</div><control type=TSwatch stylesheet=\"background:#20c040\" "
                         "style=\"display:block;margin-left:40px;width:70px;height:25px;padding:"
                         "5px;border:2px solid #000\"></control><control type=TNotAllowed "
                         "stylesheet=\"background:#20c040\"></control></body>";
  int status = 0;
  const std::string out = httest::RunCommand(
      httest::Htcli("form-png '" + page + "' 300 '" + png + "'") + " 2>&1", &status);
  ASSERT_EQ(status, 0) << out;
  QImage image(QString::fromStdString(png));
  ASSERT_FALSE(image.isNull());
  image = image.convertToFormat(QImage::Format_RGB32);
  // The minima start far beyond the image and the maxima at -1, so the first matching pixel sets
  // all four.
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFFu) == 0x20C040u) {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
      }
  // The content box: 40 + 2 + 5 across, 30 + 2 + 5 down, 70 x 25.
  EXPECT_EQ(left, 47);
  EXPECT_EQ(top, 37);
  EXPECT_EQ(right - left + 1, 70);
  EXPECT_EQ(bottom - top + 1, 25);
  // The document's own border is painted beneath.
  EXPECT_EQ(image.pixel(41, 31) & 0xFFFFFFu, 0u);
}

TEST(FormPng, FormWidgetsAreDrawnOverTheirContentBoxes) {
  const std::string page = httest::TempDir() + "form_png_fields.html";
  const std::string png = httest::TempDir() + "form_png_fields.png";
  // Default margins, padding and borders are removed and no white space separates the controls, so
  // their positions follow from the CSS alone. Each control after the first has a 10 px left
  // margin.
  std::ofstream(page)
      << "<style>input,select,textarea{margin:0 0 0 10px;padding:0;border:0;vertical-align:top}"
         "</style><body style=\"margin:0;background:#ffffff;font-size:20px\"><div "
         "style=\"padding:10px 0 0 20px\"><input data-swatch=\"#e01010\" style=\"width:100px;"
         "height:24px;margin:0\"><select data-swatch=\"#10a010\" style=\"width:80px;height:26px\">"
         "<option>a<option>b</select><textarea data-swatch=\"#1010e0\" style=\"width:90px;"
         "height:42px\">x</textarea><select size=2 data-swatch=\"#d0d010\" style=\"width:70px;"
         "height:50px\"><option>a<option>b</select></div></body>";
  int status = 0;
  const std::string out = httest::RunCommand(
      httest::Htcli("form-png '" + page + "' 500 '" + png + "'") + " 2>&1", &status);
  ASSERT_EQ(status, 0) << out;
  QImage image(QString::fromStdString(png));
  ASSERT_FALSE(image.isNull());
  image = image.convertToFormat(QImage::Format_RGB32);
  // Each widget fills its element's content box: the CSS height given.
  const struct {
    uint32_t Colour;
    int Left, Top, Width, Height;
  } cases[] = {
      {0xE01010, 20, 10, 100, 24},
      {0x10A010, 130, 10, 80, 26},
      {0x1010E0, 220, 10, 90, 42},
      {0xD0D010, 320, 10, 70, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Colour);
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if ((image.pixel(x, y) & 0xFFFFFFu) == c.Colour) {
          left = std::min(left, x);
          top = std::min(top, y);
          right = std::max(right, x);
          bottom = std::max(bottom, y);
        }
    // The right edge is still -1 when no pixel matched, and the comparisons below would then be
    // meaningless.
    ASSERT_GE(right, 0) << "no widget of that colour";
    EXPECT_NEAR(left, c.Left, 1);
    EXPECT_NEAR(top, c.Top, 1);
    EXPECT_NEAR(right - left + 1, c.Width, 1);
    EXPECT_NEAR(bottom - top + 1, c.Height, 1);
  }
}

}  // namespace
}  // namespace ht
