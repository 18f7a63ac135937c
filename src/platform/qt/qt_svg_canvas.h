// THtSVGCanvasFMX: the SVG canvas measuring with the Qt canvas's fonts.
#pragma once

#include "canvas/svg_canvas.h"

namespace ht {

class THtSVGCanvasFMXClass : public THtSVGCanvasClass {
 public:
  String ClassName() const override { return u"THtSVGCanvasFMX"; }
  std::unique_ptr<THtCanvas> CreateCanvas() const override;
  // The Qt canvas class, whatever DefaultCanvasClass is.
  const THtCanvasClass* RefCanvas() const override;
};
const THtSVGCanvasFMXClass& SVGCanvasFMXClass();

class THtSVGCanvasFMX : public THtSVGCanvas {
 public:
  explicit THtSVGCanvasFMX(const THtCanvasClass* AClass = &SVGCanvasFMXClass())
      : THtSVGCanvas(AClass) {}
};

}  // namespace ht
