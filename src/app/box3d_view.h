// One 3D view of the calculators: a Qt 3D window in a widget container, 673
// wide and as high as its tab (434 at most), with the four lights of the form, a camera in its rig (box3d_view_model.h),
// textured cubes that drop into place and the size texts of the pallet boxes.
// The mouse turns the rig and the wheel moves the camera. Where the platform has
// no OpenGL (the offscreen platform of the unit tests) the view keeps its scene
// and rig but draws nothing: its widget is an empty panel.
#pragma once

#include <QImage>
#include <QObject>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <vector>

#include "app/box3d_view_model.h"
#include "core/base/string.h"

class QWidget;
class QWindow;
class QParallelAnimationGroup;

namespace Qt3DCore {
class QEntity;
class QTransform;
}  // namespace Qt3DCore
namespace Qt3DRender {
class QCamera;
class QRenderCapture;
class QAbstractTexture;
}  // namespace Qt3DRender
namespace Qt3DExtras {
class Qt3DWindow;
class QDiffuseSpecularMaterial;
}  // namespace Qt3DExtras

namespace app {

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
  // Makes the Qt 3D window, its lights, textures and camera (once).
  void Realize();
  float FBoxShininess;
  bool FDraws;
  // Cubes shown before the window was made (Scene), and their goods picture.
  bool FPending = false;
  ht::String FPendingPicture;
  QWidget* FWidget = nullptr;
  Qt3DExtras::Qt3DWindow* FWindow = nullptr;
  Qt3DCore::QEntity* FRoot = nullptr;
  Qt3DRender::QRenderCapture* FCapture = nullptr;
  Qt3DExtras::QDiffuseSpecularMaterial *FBoxMaterial = nullptr, *FGoodsMaterial = nullptr,
                                       *FPalletMaterial = nullptr;
  Qt3DRender::QAbstractTexture* FGoodsTexture = nullptr;
  QString FGoodsFile;
  int FGoodsPictures = 0;
  // The materials of the size texts' faces, one a text and face size.
  std::map<QString, Qt3DExtras::QDiffuseSpecularMaterial*> FTextMaterials;
  Qt3DExtras::QDiffuseSpecularMaterial* TextMaterial(const QString& Text, double Width,
                                                     double Height);
  std::vector<Qt3DCore::QEntity*> FCubes;
  QParallelAnimationGroup* FDrops = nullptr;
  int FTextCount = 0;
  QTemporaryDir FFolder;  // the texture pictures
};

}  // namespace app
