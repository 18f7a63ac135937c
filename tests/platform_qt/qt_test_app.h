// The one Qt application of a test process, created on first use (a widget
// application: documents host their scroll bars in widgets). It runs on the
// off-screen platform unless QT_QPA_PLATFORM names another.
#pragma once

#include <QApplication>
#include <QGuiApplication>

#include "platform/qt/qt_clipboard.h"

namespace httest {

inline QGuiApplication& TestApp() {
  static int argc = 1;
  static char name[] = "platform_qt_gui_tests";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    auto* a = new QApplication(argc, argv);
    ht::InstallQtClipboard();
    return a;
  }();
  return *app;
}

}  // namespace httest
