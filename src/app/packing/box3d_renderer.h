// The Qt 3D side of a 3D view (box3d_view.h): its window, lights, textures, camera,
// cubes and their drops. It lives in a module of its own, quorvine_box3d.so beside
// the program, which the view opens when it is first shown, so that a window that
// starts on another tab neither maps Qt 3D's libraries nor makes an OpenGL context.
// The module uses Qt only (and inline helpers of the headers it includes): the
// program's own functions are not visible to it.
#pragma once

#include <QImage>
#include <QString>
#include <functional>
#include <vector>

#include "app/packing/box3d_view_model.h"

class QWidget;
class QWindow;

namespace app {

class TBox3dRenderer {
 public:
  virtual ~TBox3dRenderer() = default;
  // The widget holding the Qt 3D window, a child of the view's widget.
  virtual QWidget* Container() const = 0;
  // The Qt 3D window, which takes the mouse.
  virtual QWindow* Surface() const = 0;
  virtual void SetCamera(const TCameraView& View) = 0;
  // Stops and frees the drops, then frees every cube (and the texts on them).
  virtual void Clear() = 0;
  // Shows the cubes (Clear first): boxes wear the box texture, or the picture of the
  // file GoodsPicture when it is given and can be read; the base the pallet texture.
  virtual void Show(const std::vector<TSceneCube>& Cubes, const QString& GoodsPicture) = 0;
  // The drops still running.
  virtual int RunningDrops() const = 0;
  // Asks for a picture of the next frame; Done gets it (a null image when the capture fails).
  virtual void Capture(std::function<void(QImage)> Done) = 0;
};

// The module's one entry: a renderer whose container is a child of Parent, with the
// camera's angle of view and the shininess of the box material.
using TCreateBox3dRenderer = TBox3dRenderer* (*)(QWidget* Parent, double AngleOfView,
                                                  float BoxShininess);
inline constexpr char kCreateBox3dRenderer[] = "QuorvineCreateBox3dRenderer";

}  // namespace app
