/*
 * A class object built on first use creates the SVG canvases and names the Qt canvas class as the
 * reference they measure with.
 */
#include "platform/qt/qt_svg_canvas.h"

#include "platform/qt/qt_canvas.h"

namespace ht {

std::unique_ptr<THtCanvas> THtSVGCanvasFMXClass::CreateCanvas() const {
  return std::make_unique<THtSVGCanvasFMX>(this);
}

const THtCanvasClass* THtSVGCanvasFMXClass::RefCanvas() const {
  return &CanvasFMXClass();
}

const THtSVGCanvasFMXClass& SVGCanvasFMXClass() {
  static const THtSVGCanvasFMXClass c;
  return c;
}

}  // namespace ht
