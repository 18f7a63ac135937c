// The Qt Widgets application of a benchmark program that shows panels or editors.
#pragma once

#include <QApplication>
#include <functional>

namespace htbench {

// Starts the application once, off screen unless QT_QPA_PLATFORM names a platform,
// and runs Setup (installing canvases and bindings) right after it starts; later
// calls do nothing.
inline void StartQtWidgetsApp(const std::function<void()>& Setup = {}) {
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [&] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    auto* a = new QApplication(argc, argv);
    if (Setup) Setup();
    return a;
  }();
  (void)app;
}

}  // namespace htbench
