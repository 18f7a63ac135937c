// An HTML editor for the editor benchmarks: the Qt binding, the test canvas,
// 800 x 600 pixels, in the off-screen Qt Widgets application.
#pragma once

#include <memory>

#include "canvas/test_canvas.h"
#include "editor/state/html_editor.h"
#include "layout/document/engine_config.h"
#include "platform/qt/qt_layout_binding.h"
#include "qt_widgets_bench_app.h"

namespace htbench {

struct TQtBenchEditor {
  std::unique_ptr<ht::THtEngineConfig> Config;
  std::unique_ptr<ht::THtmlEditor> Ed;
  TQtBenchEditor() {
    StartQtWidgetsApp();
    Config = std::make_unique<ht::THtEngineConfig>(std::make_unique<ht::THtQtBinding>());
    ht::InstallQtLayoutBinding(*Config);
    Config->Start();
    Ed = std::make_unique<ht::THtmlEditor>(nullptr, Config.get());
    Ed->CanvasClass = &ht::TestCanvasClass();
    Ed->resize(800, 600);
  }
};

}  // namespace htbench
