// Panels of the tests: one widget application, the Qt clipboard, and a panel
// shown off screen on a configuration of its own with a clock moved by hand.
#pragma once

#include <QApplication>
#include <QTest>
#include <memory>

#include "controls/panel/panel.h"
#include "layout/document/animation_thread.h"
#include "layout/document/engine_config.h"
#include "layout/manual_clock.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_clipboard.h"
#include "platform/qt/qt_layout_binding.h"

namespace httest {

inline QApplication& PanelApp() {
  static int argc = 1;
  static char name[] = "controls_gui_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    auto* a = new QApplication(argc, argv);
    ht::InstallQtClipboard();
    return a;
  }();
  return *app;
}

// A configuration on the Qt binding whose clock runs only when Cycle is called.
struct TPanelConfig {
  TManualClock Clock;
  ht::THtEngineConfig Config{std::make_unique<ht::THtQtBinding>()};
  ht::TAnimationThread* Thread = nullptr;
  TPanelConfig() {
    PanelApp();
    ht::InstallQtLayoutBinding(Config);
    Config.Start();
    ht::TAnimationThreadOptions o;
    o.Clock = &Clock;
    auto t = std::make_unique<ht::TAnimationThread>(o, false);
    Thread = t.get();
    Config.SetAnimationThread(std::move(t));
  }
  // One clock cycle Ms milliseconds after the last.
  void Cycle(int Ms) {
    Clock.Now += Ms;
    Thread->Cycle();
  }
};

// A shown W x H panel on Config (its document built).
inline std::unique_ptr<ht::THtPanel> ShownPanel(ht::THtEngineConfig& Config, int W = 400,
                                                int H = 300, QWidget* Parent = nullptr) {
  auto p = std::make_unique<ht::THtPanel>(Parent, &Config);
  p->resize(W, H);
  p->show();
  return p;
}

}  // namespace httest
