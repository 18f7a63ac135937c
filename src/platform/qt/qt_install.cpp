// Start-up of the Qt binding (InstallQtCanvas, run when the Qt canvas is loaded):
// the Qt canvas as the program's canvas class, the Qt layout binding of the main
// engine configuration, and the image converter. Kept apart from the canvas, which
// the binding and the converter draw with.
#include "imaging/image_converter.h"
#include "layout/document/engine_config.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_layout_binding.h"

namespace ht {

void InstallQtCanvas() {
  DefaultCanvasClass = &CanvasFMXClass();
  // The layout engine's main configuration draws with it too, on the Qt binding.
  InstallQtLayoutBinding(MainEngineConfig());
  InstallImageConverter();
}

}  // namespace ht
