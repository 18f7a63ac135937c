// The template list view and the toast, shown by hand: `listview` renders a
// goods list through an item template into a PNG (with a filter, a selected and
// a hovered item, and the items' boxes printed); `toast` shows a notification
// on a clock moved in 16-ms steps and reports its place and its fade.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "command.h"
#include "controls/views/list_view.h"
#include "controls/windows/notify_window.h"
#include "core/html/html_colors.h"
#include "core/io/files.h"
#include "core/xml_json/xml_node.h"
#include "css/animation.h"
#include "layout/document/animation_thread.h"
#include "layout/document/engine_config.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_layout_binding.h"

namespace {

using namespace ht;

// Time is a plain counter here: Frequency answers 1000 ticks a second, so one tick is a
// millisecond, and it stands still between additions to Now however slow the machine is.
struct TStepClock : IAnimationClock {
  int64_t Now = 0;
  int64_t Counter() override { return Now; }
  int64_t Frequency() override { return 1000; }
};

// A Qt application and a configuration whose clock moves only by Cycle.
struct TCliConfig {
  // Declared before Config and so destroyed after it: the animation thread is given the address of
  // Clock and belongs to Config.
  TStepClock Clock;
  std::unique_ptr<THtEngineConfig> Config;
  TAnimationThread* Thread = nullptr;
  TCliConfig() {
    InstallQtCanvas();
    Config = std::make_unique<THtEngineConfig>(std::make_unique<THtQtBinding>());
    InstallQtLayoutBinding(*Config);
    Config->Start();
    TAnimationThreadOptions o;
    o.Clock = &Clock;
    auto t = std::make_unique<TAnimationThread>(o, false);
    // The plain pointer is taken before the move, because afterwards the configuration owns the
    // thread; Thread is only borrowed and good while Config holds it.
    Thread = t.get();
    Config->SetAnimationThread(std::move(t));
  }
  // Runs before the members go, so the threads end while Clock and Config still exist.
  ~TCliConfig() { Config->StopThreads(); }
  // One step by hand: the clock moves first so that the thread's cycle sees the new time, then Qt
  // handles the events waiting, such as repaints. Thirty calls with 16 make 480 ms of animation,
  // whatever real time they take.
  void Cycle(int Ms) {
    Clock.Now += Ms;
    Thread->Cycle();
    QApplication::processEvents();
  }
};

// The whole of S must be one decimal number: strtol leaves end at the first character it did not
// take, so "12x" fails on *end. The limit of a million either way also refuses what strtol clamps
// on overflow and makes the cast to int exact. V is unchanged on failure.
bool ToInt(const std::string& S, int& V) {
  char* end = nullptr;
  const long v = strtol(S.c_str(), &end, 10);
  if (S.empty() || !end || *end || v < -1000000 || v > 1000000) return false;
  V = int(v);
  return true;
}

// Made on the first call and never deleted. QApplication keeps a reference to argc and uses argv
// for its whole life, hence the statics. A platform already named in the environment wins over
// "offscreen".
QApplication& CliApp() {
  static int argc = 1;
  static char name[] = "htcli";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// The centre cut to whole pixels: edges at 10 and 41 give 25. The hover event and the colour
// sample both use it as a point of the viewport.
QPoint ItemCentre(TElement* E) {
  const TRectF r = E->GetBoundingClientRect();
  return QPoint(int((r.Left + r.Right) / 2), int((r.Top + r.Bottom) / 2));
}

}  // namespace

HTCLI_COMMAND(listview, "XML TEMPLATE OUT.png [--filter T] [--select N] [--hover M] [--size WxH]",
              "load the children of the root of XML into a list view of W x H (default 400x300) "
              "with the item template of the file TEMPLATE, filter them by T, select item N and "
              "put the pointer on item M (from 0), write what the view shows as PNG and print "
              "\"item I left top width height\" and \"colour I #rrggbb\" (at its centre) for "
              "every shown item, then \"highlight #rrggbb\" (the system colour)") {
  // After three fixed words the options come in pairs: 5 or 7 words pass, 4 or 6 do not, so every
  // option read below has its value.
  if (args.size() < 3 || (args.size() - 3) % 2 != 0) return 2;
  std::string filter;
  int select = -1, hover = -1, w = 400, h = 300;
  for (size_t i = 3; i + 1 < args.size(); i += 2) {
    const std::string& o = args[i];
    const std::string& v = args[i + 1];
    if (o == "--filter") {
      filter = v;
    } else if (o == "--select") {
      if (!ToInt(v, select) || select < 0) {
        std::cerr << "listview: --select must be an item number from 0\n";
        return 2;
      }
    } else if (o == "--hover") {
      if (!ToInt(v, hover) || hover < 0) {
        std::cerr << "listview: --hover must be an item number from 0\n";
        return 2;
      }
    } else if (o == "--size") {
      const size_t x = v.find('x');
      // "640x480" is cut at the first x into 640 and 480; a second x, as in "640x480x2", stays in
      // the right half, where ToInt refuses it.
      if (x == std::string::npos || !ToInt(v.substr(0, x), w) || !ToInt(v.substr(x + 1), h) ||
          w < 1 || h < 1 || w > 8192 || h > 8192) {
        std::cerr << "listview: --size must be WxH, 1 to 8192 pixels a side\n";
        return 2;
      }
    } else {
      std::cerr << "listview: unknown option " << o << "\n";
      return 2;
    }
  }
  try {
    CliApp();
    const String xml = LoadFileToStr(Utf8ToString(args[0]));
    const String tpl = LoadFileToStr(Utf8ToString(args[1]));
    // data owns the tree and source only points into it. It is declared before the configuration
    // and the view, so it outlives both.
    std::unique_ptr<THtXMLNode> data = THtXMLNode::Create(xml);
    THtXMLNode* source = data.get();
    // The first element of the text is the list's source.
    for (int i = 0; source && source->Tag().empty() && i < source->Count(); ++i)
      if (!source->GetNode(i)->Tag().empty()) source = static_cast<THtXMLNode*>(source->GetNode(i));
    int rc = 0;
    TCliConfig c;
    {
      // The view has a block of its own, so it is destroyed before c stops the threads and frees
      // the configuration the view was given.
      THtListview view(nullptr, c.Config.get());
      view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      view.resize(w, h);
      view.show();
      QApplication::processEvents();
      view.SetTemplate(tpl);
      view.Load(source);
      // The picture is thrown away: the grab makes the view paint the full list once before the
      // filter and the selection change it.
      view.viewport()->grab();
      if (!filter.empty()) view.SetFilter(Utf8ToString(filter));
      if (select >= 0) {
        // The upper limit can only be checked now, after Load has made the items; the option loop
        // could refuse no more than negative numbers.
        if (select >= view.Count()) {
          std::cerr << "listview: there is no item " << select << "\n";
          return 1;
        }
        view.SetSelected(view.GetItem(select));
      }
      // Painted again after filter and selection, so that the box read for the hover below is that
      // of the changed list.
      view.viewport()->grab();
      if (hover >= 0) {
        if (hover >= view.Count()) {
          std::cerr << "listview: there is no item " << hover << "\n";
          return 1;
        }
        const QPoint p = ItemCentre(view.GetItem(hover));
        // The event goes straight to the viewport, so no real pointer is needed; mapToGlobal
        // supplies the screen position that belongs to the same point.
        QMouseEvent m(QEvent::MouseMove, p, view.viewport()->mapToGlobal(p), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &m);
      }
      // The transitions of the style sheet run to their end.
      for (int i = 0; i < 30; ++i) c.Cycle(16);
      // Painted twice after the last step: the first picture is dropped, the second is the one
      // sampled and saved.
      view.viewport()->grab();
      const QImage shot = view.viewport()->grab().toImage();
      for (int i = 0; i < view.Count(); ++i) {
        TElement* e = view.GetItem(i);
        // Filtered items are skipped but still counted: with item 1 hidden the output goes from 0
        // to 2, the same numbers --select and --hover take.
        if (e->HasClass(u"hide")) continue;
        const TRectF r = e->GetBoundingClientRect();
        std::cout << "item " << i << " " << r.Left << " " << r.Top << " " << r.Width() << " "
                  << r.Height() << "\n";
        const QPoint p = ItemCentre(e);
        // An item whose centre lies outside the picture, for example below its bottom edge, has no
        // pixel to sample and gets its "item" line alone.
        if (shot.rect().contains(p))
          std::cout << "colour " << i << " " << shot.pixelColor(p).name().toStdString() << "\n";
      }
      // The mask drops the top byte, the alpha: 0xFF112233 becomes 0x112233 and prints as #112233.
      const uint32_t hl = HTMLColorToAlphaColor(u"highlight");
      std::cout << "highlight " << QColor::fromRgb(hl & 0xFFFFFFu).name().toStdString() << "\n";
      if (!shot.save(QString::fromStdString(args[2]), "PNG")) {
        std::cerr << "cannot write " << args[2] << "\n";
        rc = 1;
      }
    }
    return rc;
  } catch (const std::exception& ex) {
    std::cerr << ex.what() << "\n";
    return 1;
  }
}

HTCLI_COMMAND(toast, "TEXT OUT.png [--info] [--at X,Y]",
              "show TEXT (HTML) as a toast (--info: the green information toast) centred or "
              "at X,Y, move the clock in 16-ms steps, print its window's place "
              "(\"window x y w h\"), every step (\"step alfa stage\"), grab the screen when it "
              "is fully faded in into OUT.png, and print \"freed\" once it has closed and "
              "freed itself") {
  if (args.size() < 2) return 2;
  bool info = false;
  // Without --at both stay -1 and go to ShowNotification like that; the information toast takes no
  // position at all.
  int x = -1, y = -1;
  for (size_t i = 2; i < args.size(); ++i) {
    if (args[i] == "--info") {
      info = true;
    } else if (args[i] == "--at" && i + 1 < args.size()) {
      const std::string& v = args[++i];
      const size_t comma = v.find(',');
      if (comma == std::string::npos || !ToInt(v.substr(0, comma), x) ||
          !ToInt(v.substr(comma + 1), y)) {
        std::cerr << "toast: --at must be X,Y\n";
        return 2;
      }
    } else {
      std::cerr << "toast: unknown option " << args[i] << "\n";
      return 2;
    }
  }
  try {
    CliApp();
    TCliConfig c;
    const String text = Utf8ToString(args[0]);
    // The toast frees itself, so it is held by a QPointer, which turns null when the object is
    // deleted; a plain pointer would dangle in the loop and in the test for "freed".
    QPointer<THtNotifyWindow> t =
        info ? ShowInfoNotification(text, c.Config.get())
             : ShowNotification(text, 2000, 600, 150, x, y, u"", c.Config.get());
    QApplication::processEvents();
    const QRect g = t->Form()->geometry();
    std::cout << "window " << g.x() << " " << g.y() << " " << g.width() << " " << g.height()
              << "\n";
    // Indexed by the number of the stage, so the order must be that of TAniStage.
    const char* names[] = {"show", "wait", "hide"};
    bool shot = false;
    int rc = 0;
    // The limit of 1000 steps, 16 seconds on the stepped clock, ends the loop even if the toast
    // never closes.
    for (int i = 0; i < 1000 && t && !t->Closed(); ++i) {
      c.Cycle(16);
      // The cycle just run may have deleted the toast, so the pointer is tested again before its
      // fade and stage are read.
      if (!t) break;
      std::cout << "step " << t->Alfa() << " " << names[int(t->Stage())] << "\n";
      // The first step in the waiting stage comes when the fade-in is over; shot keeps later
      // waiting steps from grabbing again.
      if (!shot && t->Stage() == TAniStage::asWait) {
        shot = true;
        // On a busy machine the window may not be on the screen yet: wait for
        // it to be exposed, paint it, and let the server catch up before the grab.
        QElapsedTimer shown;
        shown.start();
        QWindow* w = t->Form()->windowHandle();
        // This wait is in real time, up to 30 seconds. The toast's clock stands still meanwhile,
        // since Cycle is not called, so it cannot start to fade out. The window handle is read
        // anew each round because it can be null at first.
        while (!(w && w->isExposed()) && shown.elapsed() < 30000) {
          QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
          QThread::msleep(10);
          w = t->Form()->windowHandle();
        }
        if (!w || !w->isExposed()) {
          std::cerr << "toast: the window was not shown\n";
          return 1;
        }
        t->Form()->repaint();
        for (int k = 0; k < 10; ++k) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QApplication::sync();
        QScreen* s = QGuiApplication::primaryScreen();
        // Window 0 means the whole screen, so the toast is pictured where it stands; without a
        // primary screen only its own window is grabbed.
        const QImage im = s ? s->grabWindow(0).toImage() : t->Form()->grab().toImage();
        if (!im.save(QString::fromStdString(args[1]), "PNG")) {
          std::cerr << "cannot write " << args[1] << "\n";
          rc = 1;
        }
      }
    }
    // Qt leaves deleteLater requests alone in processEvents when no event loop is running, so they
    // are sent here by name; only then can the QPointer show that the toast is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (t.isNull()) std::cout << "freed\n";
    return rc;
  } catch (const std::exception& ex) {
    std::cerr << ex.what() << "\n";
    return 1;
  }
}
