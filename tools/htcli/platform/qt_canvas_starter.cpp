// The module's side of htcli::StartQtCanvas: the commands of the driver that take --qt reach
// the Qt canvas through it, so that without --qt they never load Qt.
#include "command.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_layout_binding.h"
#include "qt_app.h"

namespace {

const ht::THtCanvasClass& StartQtCanvas(ht::THtEngineConfig* Config) {
  htcli::EnsureQtApp();
  if (Config) htcli::InstallQtBindingOfRole(*Config);
  return ht::CanvasFMXClass();
}

const bool registered = (htcli::SetQtCanvasStarter(&StartQtCanvas), true);

}  // namespace
