// Documents with hosted widgets, as a window shows them: laid out on a host
// widget, the document painted, the widgets on top where the document placed
// them. form-png grabs that off screen; form-window shows it in a real window
// and grabs the screen with ImageMagick's import.
//
// This tool is the host, and lets documents make these classes (by "type",
// with the properties listed): "TSwatch" a QLabel (styleSheet, text),
// "TButton" a QPushButton (text), "TEdit" a QLineEdit (text, placeholderText,
// maxLength, readOnly), "TCheckBox" a QCheckBox (text, checked).
//
// To find widgets on a picture, a form control (input, select, textarea) with
// a "data-swatch" colour "#rrggbb" shows its widget filled with that colour
// from edge to edge (frame, buttons, arrows and scroll bars too).
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "command.h"
#include "core/html/html_parser.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/forms/form_elements.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_hosted_controls.h"
#include "platform/qt/qt_layout_binding.h"
#include "qt_app.h"

namespace {

using namespace ht;

// The widget showing the document: its picture, the hosted widgets as children.
class TFormHost : public QWidget {
 public:
  QImage Picture;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.drawImage(0, 0, Picture);
  }
};

void EnsureWidgetsApp() {
  static int argc = 1;
  static char name[] = "htcli";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
  }
  htcli::EnsureQtApp();
}

void RegisterToolClasses(THtQtBinding& B) {
  B.RegisterControlClass(u"TSwatch", [](QWidget* P) { return new QLabel(P); },
                         {u"styleSheet", u"text"});
  B.RegisterControlClass(u"TButton", [](QWidget* P) { return new QPushButton(P); }, {u"text"});
  B.RegisterControlClass(u"TEdit", [](QWidget* P) { return new QLineEdit(P); },
                         {u"text", u"placeholderText", u"maxLength", u"readOnly"});
  B.RegisterControlClass(u"TCheckBox", [](QWidget* P) { return new QCheckBox(P); },
                         {u"text", u"checked"});
}

// A widget of a form control with a "data-swatch" colour filled with it.
void PaintSwatch(TElement* E, IHtHostedControl* C) {
  if (!E || !dynamic_cast<TBaseInputElement*>(E)) return;
  const QString colour = QString::fromStdString(StringToUtf8(E->GetAttribute(u"data-swatch")));
  QWidget* w = QtControlWidget(C);
  if (!w || !QColor::isValidColorName(colour) || !colour.startsWith(u'#')) return;
  const QString fill = QStringLiteral(
                           "background:%1;border:none;color:%1;"
                           "selection-background-color:%1;selection-color:%1;")
                           .arg(colour);
  w->setStyleSheet(
      QStringLiteral("*{%1} *::drop-down,*::down-arrow,*::up-button,*::down-button,*::up-arrow,"
                     "QScrollBar,QScrollBar::handle,QScrollBar::add-line,QScrollBar::sub-line,"
                     "QScrollBar::add-page,QScrollBar::sub-page{%1image:none}")
          .arg(fill));
}

bool ReadWidth(const char* Command, const std::string& Text, int& W) {
  char* end = nullptr;
  const double width = strtod(Text.c_str(), &end);
  if (!end || *end || !(width >= 1) || width > 16384) {
    std::cerr << Command << ": WIDTH must be a positive number of pixels up to 16384\n";
    return false;
  }
  W = int(width);
  return true;
}

// The document of the file laid out W pixels wide on Host (its hosted widgets
// made and placed), Host sized to it (at most 8192 pixels high), and its
// picture painted into Host.Picture.
std::unique_ptr<THtDocument> LayOut(const std::string& Path, THtEngineConfig& Config,
                                    TFormHost& Host, int W) {
  const std::string bytes = htcli::ReadFileBytes(Path);
  THtmlEncoding encoding = THtmlEncoding::heDefault;
  uint32_t codepage = 0;
  String text = DecodeHtmlBytes(bytes, encoding, codepage);
  Config.Start();
  auto doc = std::make_unique<THtDocument>(&CanvasFMXClass(), false, &Config);
  std::error_code ec;
  const std::filesystem::path file = std::filesystem::absolute(Path, ec);
  doc->CurrentFile = Utf8ToString(ec ? Path : file.string());
  doc->DefaultBackgroundColor = 0xFFFFFFFFu;
  doc->Control = &Host;
  doc->AfterControlCreated = PaintSwatch;
  Host.resize(W, 600);
  doc->Parse(std::move(text), encoding, codepage);
  doc->CalcSize(W, 600);
  const int h = std::clamp(doc->DocumentHeight, 1, 8192);
  Host.resize(W, h);
  // The paint road of a window places the widgets.
  doc->PaintScene();
  THtBitmapFMX bmp(W, h, false);
  THtCanvasFMX c;
  c.FontCollection = doc->FontCollection();
  THtCanvasScene sc;
  sc.Init(TRect{0, 0, W, h}, nullptr);
  sc.Bitmap = &bmp;
  c.BeginScene(sc);
  c.FillRectangle(c.GetBrush(0xFFFFFFFFu), 0, 0, float(W), float(h));
  doc->RawPaint(c, sc);
  c.EndScene();
  Host.Picture = bmp.Bitmap;
  return doc;
}

// "box ID LEFT TOP WIDTH HEIGHT" per form control with an id, in document
// order: its border box from the page's top left, in CSS pixels.
std::string FormControlBoxes(THtDocument& Doc) {
  std::string out;
  for (THtNode* n = &Doc; n; n = n->NextNode()) {
    auto* e = dynamic_cast<TBaseInputElement*>(n);
    if (!e || e->GetAttribute(u"id").empty()) continue;
    const TRectF b = e->BorderRect();
    const float dx = e->GetRealLeft(), dy = e->GetRealTop();
    char buf[160];
    snprintf(buf, sizeof buf, " %.2f %.2f %.2f %.2f\n", double(b.Left + dx), double(b.Top + dy),
             double(b.Width()), double(b.Height()));
    out += "box " + StringToUtf8(e->GetAttribute(u"id")) + buf;
  }
  return out;
}

}  // namespace

HTCLI_NAMED_COMMAND(form_png, "form-png", "FILE WIDTH OUT.png",
                    "lay FILE out WIDTH pixels wide on a host widget (off screen) with the Qt "
                    "canvas and the installed fonts, paint the document and draw its hosted "
                    "widgets on top where they are placed, and write the picture as PNG (the "
                    "host lets documents make TSwatch, TButton, TEdit and TCheckBox controls; a "
                    "form control's data-swatch colour #rrggbb fills its widget)") {
  if (args.size() != 3) return 2;
  int w = 0;
  if (!ReadWidth("form-png", args[1], w)) return 2;
  try {
    EnsureWidgetsApp();
    auto binding = std::make_unique<THtQtBinding>();
    RegisterToolClasses(*binding);
    THtEngineConfig config{std::move(binding)};
    TFormHost host;
    std::unique_ptr<THtDocument> doc = LayOut(args[0], config, host, w);
    QImage picture = host.Picture;
    {
      QPainter p(&picture);
      host.render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    if (!picture.save(QString::fromStdString(args[2]), "PNG")) {
      std::cerr << "cannot write " << args[2] << "\n";
      return 1;
    }
  } catch (const std::exception& ex) {
    std::cerr << ex.what() << "\n";
    return 1;
  }
  return 0;
}

HTCLI_NAMED_COMMAND(form_window, "form-window", "FILE WIDTH OUT.png",
                    "as form-png, but show the host in a frameless window at the screen's top "
                    "left (a real display: QT_QPA_PLATFORM=xcb under Xvfb), write the whole "
                    "screen as ImageMagick's \"import -window root\" grabs it, and print "
                    "\"box ID LEFT TOP WIDTH HEIGHT\" for every form control with an id (its "
                    "border box from the page's top left)") {
  if (args.size() != 3) return 2;
  int w = 0;
  if (!ReadWidth("form-window", args[1], w)) return 2;
  try {
    EnsureWidgetsApp();
    auto binding = std::make_unique<THtQtBinding>();
    RegisterToolClasses(*binding);
    THtEngineConfig config{std::move(binding)};
    TFormHost host;
    host.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    std::unique_ptr<THtDocument> doc = LayOut(args[0], config, host, w);
    host.move(0, 0);
    host.show();
    // Shown and painted before the grab (generous: the machine may be busy).
    QElapsedTimer t;
    t.start();
    while (!(host.windowHandle() && host.windowHandle()->isExposed()) && t.elapsed() < 30000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
      QThread::msleep(10);
    }
    if (!host.windowHandle() || !host.windowHandle()->isExposed()) {
      std::cerr << "form-window: the window was not shown\n";
      return 1;
    }
    host.repaint();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::sendPostedEvents();
    QApplication::sync();
    const int rc = QProcess::execute(
        QStringLiteral("import"),
        {QStringLiteral("-window"), QStringLiteral("root"), QString::fromStdString(args[2])});
    if (rc != 0) {
      std::cerr << "form-window: import failed (" << rc << ")\n";
      return 1;
    }
    std::cout << FormControlBoxes(*doc);
  } catch (const std::exception& ex) {
    std::cerr << ex.what() << "\n";
    return 1;
  }
  return 0;
}
