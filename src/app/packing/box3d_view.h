// One 3D view of the calculators: a Qt 3D window in a widget container, 673
// wide and as high as its tab (434 at most), with the four lights of the form, a camera in its rig (box3d_view_model.h),
// textured cubes that drop into place and the size texts of the pallet boxes.
// The mouse turns the rig and the wheel moves the camera. Where the platform has
// no OpenGL (the offscreen platform of the unit tests) the view keeps its scene
// and rig but draws nothing: its widget is an empty panel.
// The Qt 3D side (box3d_renderer.h) is a module opened when a view is first shown,
// shows cubes while on show, is captured or its surface is asked for; a module
// that does not load leaves the view an empty panel as well.
#pragma once

#include <QImage>
#include <QObject>
#include <functional>
#include <memory>
#include <vector>

#include "app/packing/box3d_view_model.h"
#include "core/base/string.h"

class QWidget;
class QWindow;

namespace app {

class TBox3dRenderer;

class TBox3dView : public QObject {
 public:
  // Rig: the camera's set-up of the form. Shininess of the box material.
  TBox3dView(const TCameraRig& Rig, float BoxShininess, QWidget* Parent);
  ~TBox3dView() override;

  // The widget to put in a layout (holding the window's container, or an empty panel).
  QWidget* Widget() const { return FWidget; }
  // True when the view draws (the platform has OpenGL; its Qt 3D window is made
  // when the view is first shown, shows cubes, is captured or its surface is asked for).
  bool Draws() const { return FDraws; }
  // The Qt 3D window that takes the mouse (null when the view does not draw).
  QWindow* Surface();

  TCameraRig Rig;
  // The cubes on show (the model; drawn when the view draws).
  std::vector<TSceneCube> Scene;

  // Stops and frees the drops, then frees every cube (and the texts on them).
  void Clear();
  // Shows the cubes; boxes wear the box texture, or the picture of the file
  // GoodsPicture when it is given and can be read; the base the pallet texture.
  void Show(std::vector<TSceneCube> Cubes, const ht::String& GoodsPicture = {});
  // Puts the camera where the rig says.
  void UpdateCamera();
  // A picture of what the view shows, handed to Done when it is ready (a null
  // image when the view does not draw or the capture fails). A capture that is
  // not ready within CaptureTimeoutMs calls TimedOut instead (Done never comes).
  void Capture(std::function<void(QImage)> Done, std::function<void()> TimedOut = {});
  int CaptureTimeoutMs = 10000;
  // The drops still running (0 once every cube has landed).
  int RunningDrops() const;
  // The size texts shown (for tests): one per text face.
  int TextCount() const { return FTextCount; }

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  // Opens the module and makes the renderer (once); the view stops drawing when
  // the module does not load.
  void Realize();
  float FBoxShininess;
  bool FDraws;
  // Cubes shown before the renderer was made (Scene), and their goods picture.
  bool FPending = false;
  ht::String FPendingPicture;
  QWidget* FWidget = nullptr;
  std::unique_ptr<TBox3dRenderer> FRenderer;
  QWindow* FWindow = nullptr;  // the renderer's surface
  int FTextCount = 0;
};

}  // namespace app
