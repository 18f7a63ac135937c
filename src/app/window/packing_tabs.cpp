// The tabs "Калькулятор паллет" and "Калькулятор коробов" of the main window:
// their inputs, the 3D views, the result tables, the optimal-box search (off the
// UI thread) and the pallet scheme sheet.
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <filesystem>
#include <memory>

#include "app/packing/box3d_view.h"
#include "app/packing/box3d_view_model.h"
#include "app/packing/packing_calculators.h"
#include "app/packing/pallet_scheme.h"
#include "app/settings/dialog_service.h"
#include "app/window/main_window.h"
#include "controls/panel/panel.h"
#include "controls/preview/preview_frame.h"
#include "controls/views/list_view.h"
#include "core/base/math.h"
#include "core/io/files.h"
#include "core/templates/template.h"
#include "core/xml_json/xml_node.h"
#include "platform/qt/qt_strings.h"

namespace app {

using namespace ht;

namespace {

constexpr const char16_t* kSchemeCaptureTimedOut =
    u"Снимок 3D-вида не получен за 10 с: схема паллеты не построена.";

constexpr const char16_t* kGoodsCardTemplate =
    u"<p style=\"text-align: center\"><img src=\"images\\{{mp}}\\{{barcode}}.jpg\" "
    u"width=\"80px\"></p><p class=\"name\">{{name}}</p><p>Цвет: <b>{{color}}</b></p><p>Размер: "
    u"<b>{{size}}</b></p><p>Артикул: <b>{{vendorcode}}</b></p><p>{{weight}} г. &nbsp; {{length}} "
    u"x {{width}} x {{height}} см.</p>";

// The goods card beside the 3D view: the photo at its left, the fields beside
// it, so that the card, the inputs, the buttons and the result table all fit the
// column without scroll bars.
constexpr const char16_t* kGoodsCardStyles =
    u"body{margin:4px;font-family:'Segoe UI';font-size:8pt}p{margin:0 0 2px 0}"
    u"p:first-child{float:left;margin:0 8px 0 0}p:first-child img{width:auto;max-width:80px;max-height:100px}"
    u".name{font-weight:bold;color:navy}h3{text-align:center;color:gray;font-size:10pt}";

// A number box of the calculators that says its range: a number typed outside
// it stays as typed until the entry ends (Return, another field, a step), then
// the box shows "Введите число от MIN до MAX" beside it and keeps the value it
// had. (A spin box of its own refuses the key that leaves the range, or drops
// the number when the entry ends, without a word.) Hovering shows the range too.
class TRangeBox : public QDoubleSpinBox {
 public:
  using QDoubleSpinBox::QDoubleSpinBox;

  QString RangeText() const {
    return QStringLiteral("Введите число от %1 до %2")
        .arg(QString::number(minimum()), QString::number(maximum()));
  }

  QValidator::State validate(QString& Text, int& Pos) const override {
    const QValidator::State s = QDoubleSpinBox::validate(Text, Pos);
    return s == QValidator::Invalid && OutOfRange(Text) ? QValidator::Intermediate : s;
  }

  void fixup(QString& Text) const override {
    if (OutOfRange(Text)) {
      // Said once the entry is over (fixup runs in the middle of it); the value
      // stays the one before.
      auto* self = const_cast<TRangeBox*>(this);
      QTimer::singleShot(0, self, [self] { self->SayRange(); });
    }
    QDoubleSpinBox::fixup(Text);
  }

 private:
  bool OutOfRange(const QString& Text) const {
    QString t = Text.trimmed();
    t.remove(locale().groupSeparator());
    bool ok = false;
    double v = locale().toDouble(t, &ok);
    if (!ok) v = t.toDouble(&ok);
    return ok && (v < minimum() || v > maximum());
  }
  void SayRange() {
    QToolTip::showText(mapToGlobal(QPoint(0, height())), RangeText(), this, rect(), 5000);
  }
};

QDoubleSpinBox* NumberBox(QWidget* Parent, const char* Name, double Min, double Max,
                          double Value) {
  auto* b = new TRangeBox(Parent);
  // The value changes when the entry ends, so that one out of range goes back
  // to the value before it (not to what the first digits of it made).
  b->setKeyboardTracking(false);
  b->setObjectName(QString::fromLatin1(Name));
  b->setRange(Min, Max);
  b->setDecimals(1);
  b->setValue(Value);
  b->setToolTip(b->RangeText());
  return b;
}

QPushButton* Button(QWidget* Parent, const char* Name, const char16_t* Caption) {
  auto* b = new QPushButton(QString::fromUtf16(Caption), Parent);
  b->setObjectName(QString::fromLatin1(Name));
  return b;
}

THtPanel* ResultPanel(QWidget* Parent, THtEngineConfig* Engine, const char* Name,
                      const char16_t* Html) {
  auto* p = new THtPanel(Parent, Engine);
  p->setObjectName(QString::fromLatin1(Name));
  p->SetStyles(kResultPanelStyle);
  p->SetHTML(Html);
  p->setMinimumHeight(150);
  return p;
}

TGoodsItem GoodsOf(const THtXMLNode& N) {
  return {N.GetAttrF(u"length"), N.GetAttrF(u"width"), N.GetAttrF(u"height"),
          N.GetAttrF(u"weight")};
}

}  // namespace

void TForm4::BuildPalletTab() {
  auto* h = new QHBoxLayout(TabItem5);
  h->setContentsMargins(4, 4, 4, 4);
  PalletView = new TBox3dView(TCameraRig({0, 13, -21}, 40, -36, 58), 50, TabItem5);
  PalletView->Widget()->setObjectName(QStringLiteral("Viewport3D1"));
  h->addWidget(PalletView->Widget());
  // The design-time pallet, until the first calculation.
  TSceneCube base;
  base.Base = true;
  base.Start = {0, -9.5, 0};
  base.EndY = -9.5;
  base.Size = {12.6, 1, 8.6};
  PalletView->Show({base});

  auto* right = new QVBoxLayout;
  auto* g = new QGridLayout;
  // PalletBoxes: PalletX, PalletY, PalletZ, BoxX, BoxY, BoxZ, Box2X, Box2Y, Box2Z.
  static const char* const kNames[9] = {"PalletX", "PalletY", "PalletZ", "BoxX", "BoxY",
                                        "BoxZ",    "Box2X",   "Box2Y",   "Box2Z"};
  static const double kDesign[9] = {126, 180, 86, 60, 40, 40, 40, 30, 30};
  for (int i = 0; i < 9; ++i)
    PalletBoxes[size_t(i)] =
        NumberBox(TabItem5, kNames[i], 20, i % 3 == 1 ? 300 : 200, kDesign[i]);
  // Left to right: X, Z, then the height Y.
  auto row = [&](int Row, const char16_t* Caption, int First) {
    g->addWidget(new QLabel(QString::fromUtf16(Caption), TabItem5), Row, 0);
    g->addWidget(PalletBoxes[size_t(First)], Row, 1);
    g->addWidget(PalletBoxes[size_t(First + 2)], Row, 2);
    g->addWidget(PalletBoxes[size_t(First + 1)], Row, 3);
  };
  row(0, u"Паллета", 0);
  row(1, u"Короб", 3);
  g->addWidget(new QLabel(QStringLiteral("Макс. штук"), TabItem5), 2, 0);
  BoxMax = NumberBox(TabItem5, "BoxMax", 1, 64, 32);
  BoxMax->setDecimals(0);
  g->addWidget(BoxMax, 2, 1);
  Switch1 = new QCheckBox(QStringLiteral("Разделить по узкой стороне"), TabItem5);
  Switch1->setObjectName(QStringLiteral("Switch1"));
  g->addWidget(Switch1, 3, 0, 1, 4);
  Box2Caption = new QLabel(QStringLiteral("Короб 2"), TabItem5);
  g->addWidget(Box2Caption, 4, 0);
  g->addWidget(PalletBoxes[6], 4, 1);
  g->addWidget(PalletBoxes[8], 4, 2);
  g->addWidget(PalletBoxes[7], 4, 3);
  Box2MaxCaption = new QLabel(QStringLiteral("Макс. штук"), TabItem5);
  g->addWidget(Box2MaxCaption, 5, 0);
  Box2Max = NumberBox(TabItem5, "Box2Max", 1, 64, 32);
  Box2Max->setDecimals(0);
  g->addWidget(Box2Max, 5, 1);
  right->addLayout(g);
  auto* buttons = new QHBoxLayout;
  Button2 = Button(TabItem5, "Button2", u"Рассчитать");
  Button3 = Button(TabItem5, "Button3", u"Печать");
  buttons->addWidget(Button2);
  buttons->addWidget(Button3);
  right->addLayout(buttons);
  PalletInfoHtml = kPalletResultStart;
  PalletInfo = ResultPanel(TabItem5, FEngine, "PalletInfo", kPalletResultStart);
  right->addWidget(PalletInfo, 1);
  h->addLayout(right, 1);

  connect(Switch1, &QCheckBox::toggled, this, [this] { Guard([this] { Switch1Switch(); }); });
  connect(Button2, &QPushButton::clicked, this, [this] { Guard([this] { Button2Click(); }); });
  connect(Button3, &QPushButton::clicked, this, [this] { Guard([this] { Button3Click(); }); });
  Switch1Switch();
}

void TForm4::BuildBoxTab() {
  auto* h = new QHBoxLayout(TabItem3);
  h->setContentsMargins(4, 4, 4, 4);
  BoxView = new TBox3dView(TCameraRig({8, 0, -15}, 40, -36, 30), 30, TabItem3);
  BoxView->Widget()->setObjectName(QStringLiteral("BoxViewPort"));
  h->addWidget(BoxView->Widget());
  auto* right = new QVBoxLayout;
  BoxGood = new THtPanel(TabItem3, FEngine);
  BoxGood->setObjectName(QStringLiteral("BoxGood"));
  BoxGood->setFocusPolicy(Qt::NoFocus);
  BoxGood->SetStyles(kGoodsCardStyles);
  BoxGood->setFixedHeight(112);
  BoxGood->OnGetImage = [this](THtDocument*, StringView Url, TElement*) {
    return LabelsOldGetImage(Url);
  };
  right->addWidget(BoxGood);
  auto* g = new QGridLayout;
  g->addWidget(new QLabel(QStringLiteral("Короб"), TabItem3), 0, 0);
  XBoxX = NumberBox(TabItem3, "XBoxX", 20, 200, 60);
  XBoxY = NumberBox(TabItem3, "XBoxY", 20, 200, 40);
  XBoxZ = NumberBox(TabItem3, "XBoxZ", 20, 300, 40);
  g->addWidget(XBoxX, 0, 1);
  g->addWidget(XBoxY, 0, 2);
  g->addWidget(XBoxZ, 0, 3);
  g->addWidget(new QLabel(QStringLiteral("Товаров в поставке"), TabItem3), 1, 0, 1, 2);
  GoodsInSupply = NumberBox(TabItem3, "GoodsInSupply", 1, 100000, 100);
  GoodsInSupply->setDecimals(0);
  g->addWidget(GoodsInSupply, 1, 2, 1, 2);
  right->addLayout(g);
  // Three buttons in one row are wider than the room beside the view (which
  // then covers the column's left edge): the search gets a row of its own.
  auto* buttons = new QGridLayout;
  CalcBoxBtn = Button(TabItem3, "CalcBoxBtn", u"Рассчитать");
  Button7 = Button(TabItem3, "Button7", u"Печать");
  OptimalBox = Button(TabItem3, "OptimalBox", u"Оптимальный короб");
  buttons->addWidget(CalcBoxBtn, 0, 0);
  buttons->addWidget(Button7, 0, 1);
  buttons->addWidget(OptimalBox, 1, 0, 1, 2);
  right->addLayout(buttons);
  HtPanel3 = ResultPanel(TabItem3, FEngine, "HtPanel3", kBoxResultStart);
  right->addWidget(HtPanel3, 1);
  h->addLayout(right, 1);

  connect(CalcBoxBtn, &QPushButton::clicked, this,
          [this] { Guard([this] { CalcBoxBtnClick(); }); });
  connect(Button7, &QPushButton::clicked, this, [this] { Guard([this] { Button3Click(); }); });
  connect(OptimalBox, &QPushButton::clicked, this,
          [this] { Guard([this] { OptimalBoxClick(); }); });
}

void TForm4::TabItem3Click() {
  if (THtXMLNode* n = Labels->SelectedNode())
    BoxGood->SetHTML(THtTemplate::RenderTemplate(kGoodsCardTemplate, n));
  else
    BoxGood->SetHTML(u"<h3>Выберите товар на вкладке Печать</h3>");
}

void TForm4::CalcBoxBtnClick() {
  TCameraRig& rig = BoxView->Rig;
  rig.Reset({1, 10, -16});
  BoxView->UpdateCamera();
  BoxView->Clear();
  THtXMLNode* n = Labels->SelectedNode();
  if (!n) return;
  TBoxCalcInput in;
  in.Goods = GoodsOf(*n);
  in.XBoxX = XBoxX->value();
  in.XBoxY = XBoxY->value();
  in.XBoxZ = XBoxZ->value();
  in.Pallet = {PalletBoxes[0]->value(), PalletBoxes[1]->value(), PalletBoxes[2]->value()};
  in.GoodsInSupply = GoodsInSupply->value();
  TBoxCalcResult r = CalcBox(in);
  const String picture = Root + u"images" + u"/" + Marketplace +
                         u"/" + n->GetAttribute(u"barcode") + u".jpg";
  BoxView->Show(BoxScene(r.Pieces, in.XBoxX, in.XBoxY, in.XBoxZ), picture);
  LastBoxCalc = r.Node->Code();
  HtPanel3->SetHTML(r.Html);
}

void TForm4::OptimalBoxClick() {
  THtXMLNode* n = Labels->SelectedNode();
  if (!n || OptimalRunning) return;
  OptimalRunning = true;
  for (QPushButton* b : {CalcBoxBtn, Button7, OptimalBox}) b->setEnabled(false);
  const TGoodsItem goods = GoodsOf(*n);
  const TPalletSize pallet{PalletBoxes[0]->value(), PalletBoxes[1]->value(),
                           PalletBoxes[2]->value()};
  QPointer<TForm4> self(this);
  QThread* t = QThread::create([self, goods, pallet] {
    const TOptimalBox best = OptimalBoxSearch(goods, pallet);
    // Back on the main thread; the window may be gone by then.
    QMetaObject::invokeMethod(
        qApp,
        [self, best] {
          if (self) self->OptimalBoxDone(best);
        },
        Qt::QueuedConnection);
  });
  connect(t, &QThread::finished, t, &QObject::deleteLater);
  t->start();
}

void TForm4::OptimalBoxDone(const TOptimalBox& Best) {
  OptimalRunning = false;
  for (QPushButton* b : {CalcBoxBtn, Button7, OptimalBox}) b->setEnabled(true);
  if (Best.Found) {
    XBoxX->setValue(Best.C);
    XBoxY->setValue(Best.B);
    XBoxZ->setValue(Best.A);
  }
  Guard([this] { CalcBoxBtnClick(); });
}

void TForm4::Switch1Switch() {
  const bool on = Switch1->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{Box2Caption, Box2MaxCaption, PalletBoxes[6],
                                                    PalletBoxes[7], PalletBoxes[8], Box2Max})
    w->setEnabled(on);
}

void TForm4::Button2Click() {
  TCameraRig& rig = PalletView->Rig;
  rig.Reset({0, 13, -21});
  PalletView->UpdateCamera();
  PalletView->Clear();
  TPalletCalcInput in;
  in.Pallet = {PalletBoxes[0]->value(), PalletBoxes[1]->value(), PalletBoxes[2]->value()};
  in.BoxX = PalletBoxes[3]->value();
  in.BoxY = PalletBoxes[4]->value();
  in.BoxZ = PalletBoxes[5]->value();
  in.BoxMax = BoxMax->value();
  in.Split = Switch1->isChecked();
  in.Box2X = PalletBoxes[6]->value();
  in.Box2Y = PalletBoxes[7]->value();
  in.Box2Z = PalletBoxes[8]->value();
  in.Box2Max = Box2Max->value();
  TPalletCalcResult r = CalcPallet(in);
  PalletView->Show(PalletScene(r.Boxes, in.Pallet.PalletX, in.Pallet.PalletY, in.Pallet.PalletZ));
  LastPalletCalc = r.Node->Code();
  PalletInfoHtml = r.Html;
  PalletInfo->SetHTML(r.Html);
}

void TForm4::Button3Click() {
  if (SchemeRunning) return;
  SchemeRunning = true;
  // The pallet view draws only while it is on show: its tab comes to the front
  // for the two pictures, and the tab the user was on comes back afterwards.
  QPointer<QWidget> was = TabControl1->currentWidget();
  TabControl1->setCurrentWidget(TabItem5);
  TCameraRig& rig = PalletView->Rig;
  const float sx = rig.OuterX, sz = rig.OuterZ, sy = rig.InnerY;
  rig.Reset({0, 13, -21});
  PalletView->UpdateCamera();
  QPointer<TForm4> self(this);
  // The user's turns and tab come back however the sheet ends.
  auto restore = [self, sx, sz, sy, was] {
    TCameraRig& r = self->PalletView->Rig;
    r.OuterX = sx;
    r.OuterZ = sz;
    r.InnerY = sy;
    self->PalletView->UpdateCamera();
    if (was) self->TabControl1->setCurrentWidget(was);
    self->SchemeRunning = false;
  };
  auto finish = [self, restore](const QImage& S1, const QImage& S2) {
    if (!self) return;
    restore();
    const int left = S1.width() / 5;
    const String html =
        PalletSchemeHtml(self->PalletInfoHtml, self->Switch1->isChecked(),
                         JpegBase64(SchemePicture(S1, left)), JpegBase64(SchemePicture(S2, left)));
    self->LastSchemeHtml = html;
    self->Guard([&html] { ShowPrintPreview(html, u"", u"Print Preview", 1200, 800); });
  };
  // A view that never delivers its picture (a stalled OpenGL driver) ends the
  // sheet with a message instead of leaving the button dead for ever.
  auto timedOut = [self, restore] {
    if (!self) return;
    restore();
    Dialogs().ShowError(self, kSchemeCaptureTimedOut);
  };
  // Each picture is asked for once the view has drawn a frame at its new turns.
  QTimer::singleShot(150, this, [self, finish, timedOut] {
    if (!self) return;
    self->PalletView->Capture(
        [self, finish, timedOut](QImage S1) {
          if (!self) return;
          TCameraRig& r = self->PalletView->Rig;
          r.OuterX = 0;
          r.InnerY = 130;
          self->PalletView->UpdateCamera();
          QTimer::singleShot(150, self, [self, finish, timedOut, S1] {
            if (!self) return;
            self->PalletView->Capture([finish, S1](QImage S2) { finish(S1, S2); }, timedOut);
          });
        },
        timedOut);
  });
}

}  // namespace app
