// The main window of the tests: one widget application on the main layout
// configuration, a data folder of each test's own, printers of the test's
// choosing and a dialog service that records what it is asked and answers.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/dialog_service.h"
#include "app/window/main_window.h"
#include "controls/panel/icon_fonts.h"
#include "css/css_engine.h"
#include "layout/document/engine_config.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_layout_binding.h"
#include "test_util.h"

namespace httest {

inline QApplication& AppForTests() {
  static int argc = 1;
  static char name[] = "app_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ht::InitCssEngine();
    auto* a = new QApplication(argc, argv);
    ht::InstallQtCanvas();
    ht::InstallControlsUnit();
    ht::InstallQtLayoutBinding(ht::MainEngineConfig());
    ht::MainEngineConfig().Start();
    return a;
  }();
  return *app;
}

// Records the dialogs; Confirm answers Answer.
struct TRecordedDialogs : app::TDialogService {
  std::vector<std::string> Messages, Errors, Questions;
  bool Answer = true;
  void ShowMessage(QWidget*, ht::StringView T) override { Messages.push_back(ht::StringToUtf8(T)); }
  void ShowError(QWidget*, ht::StringView T) override { Errors.push_back(ht::StringToUtf8(T)); }
  bool Confirm(QWidget*, ht::StringView T) override {
    Questions.push_back(ht::StringToUtf8(T));
    return Answer;
  }
};

struct AppWindow : ::testing::Test {
  std::string Root;
  std::vector<ht::String> PrinterNames;
  std::vector<std::string> Opened;  // links the window opened
  std::unique_ptr<app::TForm4> W;
  TRecordedDialogs* Dialogs = nullptr;
  // Given to the window when set: how it chooses the label printer, its clock.
  std::function<void(ht::StringView)> SelectPrinter;
  std::function<ht::TDateTime()> Clock;

  void SetUp() override {
    AppForTests();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    Root = TempDir() + info->test_suite_name() + "." + info->name() + "/Quorvine/";
    std::filesystem::remove_all(Root);
    std::filesystem::create_directories(Root + "templates");
    auto d = std::make_unique<TRecordedDialogs>();
    Dialogs = d.get();
    app::SetDialogs(std::move(d));
  }
  void TearDown() override {
    W.reset();
    app::SetDialogs(nullptr);
  }

  void Write(const std::string& Rel, const std::string& Bytes) {
    const std::filesystem::path p = Root + Rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << Bytes;
  }
  std::string Read(const std::string& Rel) { return ReadFile(Root + Rel); }
  bool Exists(const std::string& Rel) { return std::filesystem::exists(Root + Rel); }

  void Open() {
    app::TForm4Options o;
    o.Root = ht::Utf8ToString(Root);
    o.Printers = [this] { return PrinterNames; };
    o.OpenUrl = [this](ht::StringView U) { Opened.push_back(ht::StringToUtf8(U)); };
    o.Now = u"20260101-120000";
    o.SelectPrinter = SelectPrinter;
    o.Clock = Clock;
    W = std::make_unique<app::TForm4>(std::move(o));
    W->show();
    QApplication::processEvents();
  }
  void Close() {
    W->close();
    W.reset();
  }
};

}  // namespace httest
