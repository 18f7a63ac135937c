// The Qt 3D renderer of the calculators' 3D views, built as the module
// quorvine_box3d.so (box3d_renderer.h): a Qt 3D window with the four lights of the
// form, textured cubes that drop into place and the size texts of the pallet boxes.
#include <QEasingCurve>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPauseAnimation>
#include <QQuaternion>
#include <QSequentialAnimationGroup>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariantAnimation>
#include <QWidget>
#include <Qt3DCore/QEntity>
#include <Qt3DCore/QTransform>
#include <Qt3DExtras/QCuboidMesh>
#include <Qt3DExtras/QDiffuseSpecularMaterial>
#include <Qt3DExtras/QForwardRenderer>
#include <Qt3DExtras/QPlaneMesh>
#include <Qt3DExtras/Qt3DWindow>
#include <Qt3DRender/QCamera>
#include <Qt3DRender/QDirectionalLight>
#include <Qt3DRender/QPointLight>
#include <Qt3DRender/QRenderCapture>
#include <Qt3DRender/QSpotLight>
#include <Qt3DRender/QTexture>
#include <algorithm>
#include <cmath>
#include <map>

#include "app/packing/box3d_renderer.h"
#include "platform/qt/qt_strings.h"

namespace app {

namespace {

QVector3D V(const TVec3& v) {
  return QVector3D(float(v.X), float(v.Y), float(v.Z));
}

// Where a light turned as laid out shines: its +Z axis under the turns' own
// rotation matrices (about Z, then X, then Y, each by the angle as given). The
// camera rig reads the same turns through the camera's half roll; a light has
// none, so its turns are not negated (negated, every light shone away from the
// scene and the lower front boxes stood in the dark).
QVector3D LightDirection(const TVec3& t) {
  const QQuaternion q = QQuaternion::fromAxisAndAngle(0, 1, 0, float(t.Y)) *
                        QQuaternion::fromAxisAndAngle(1, 0, 0, float(t.X)) *
                        QQuaternion::fromAxisAndAngle(0, 0, 1, float(t.Z));
  return q.rotatedVector(QVector3D(0, 0, 1));
}

// The textures of the form are ours to choose: a cardboard box with a band of
// tape, and the blue-grey boards of a plastic pallet. They are drawn once into
// picture files of the view's own temporary folder, which Qt 3D loads.
QImage TexturePicture(bool Pallet) {
  QImage img(256, 256, QImage::Format_RGB32);
  QPainter p(&img);
  if (Pallet) {
    p.fillRect(0, 0, 256, 256, QColor(0x40, 0x4c, 0x60));
    for (int i = 0; i < 5; ++i)
      p.fillRect(4, 4 + i * 51, 248, 43, QColor(0x60, 0x74, 0x98).darker(100 + (i % 2) * 12));
  } else {
    p.fillRect(0, 0, 256, 256, QColor(0xc9, 0x9e, 0x67));
    p.fillRect(108, 0, 40, 256, QColor(0xe6, 0xc8, 0x96));
    p.setPen(QPen(QColor(0x8a, 0x64, 0x3a), 6));
    p.drawRect(3, 3, 250, 250);
  }
  return img;
}

// The face of a box of Width x Height (scene units) with its size text: the
// box texture with the text across its middle, black. Qt 3D's own 3D text needs
// distance-field glyphs, which the software OpenGL of a machine without a
// graphics card does not draw; a face picture draws wherever textures do.
QImage TextFacePicture(const QString& Text, double Width, double Height) {
  const int w = 256;
  const int h = std::clamp(int(std::lround(w * Height / std::max(Width, 0.01))), 32, 1024);
  QImage img(w, h, QImage::Format_RGB32);
  QPainter p(&img);
  p.drawImage(QRect(0, 0, w, h), TexturePicture(false));
  QFont f(QStringLiteral("Arial"));
  f.setBold(true);
  f.setPixelSize(std::max(8, std::min(h / 3, w / 4)));
  p.setFont(f);
  p.setPen(Qt::black);
  p.drawText(QRect(0, 0, w, h), Qt::AlignCenter, Text);
  p.end();
  return img.mirrored(true, false);
}

Qt3DRender::QAbstractTexture* FileTexture(const QString& File, Qt3DCore::QNode* Parent) {
  auto* t = new Qt3DRender::QTexture2D(Parent);
  auto* i = new Qt3DRender::QTextureImage(t);
  i->setSource(QUrl::fromLocalFile(File));
  t->addTextureImage(i);
  return t;
}

Qt3DExtras::QDiffuseSpecularMaterial* Material(Qt3DRender::QAbstractTexture* Texture,
                                               QColor Ambient, float Shininess,
                                               Qt3DCore::QNode* Parent) {
  auto* m = new Qt3DExtras::QDiffuseSpecularMaterial(Parent);
  m->setDiffuse(QVariant::fromValue(Texture));
  m->setAmbient(Ambient);
  m->setSpecular(QColor(0x60, 0x60, 0x60));
  m->setShininess(Shininess);
  return m;
}

}  // namespace

class TQt3dRenderer : public TBox3dRenderer {
 public:
  TQt3dRenderer(QWidget* Parent, double AngleOfView, float BoxShininess);
  ~TQt3dRenderer() override;
  QWidget* Container() const override { return FContainer; }
  QWindow* Surface() const override { return FWindow; }
  void SetCamera(const TCameraView& View) override;
  void Clear() override;
  void Show(const std::vector<TSceneCube>& Cubes, const QString& GoodsPicture) override;
  int RunningDrops() const override;
  void Capture(std::function<void(QImage)> Done) override;

 private:
  Qt3DExtras::Qt3DWindow* FWindow = nullptr;
  QWidget* FContainer = nullptr;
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
  QTemporaryDir FFolder;  // the texture pictures
};

TQt3dRenderer::TQt3dRenderer(QWidget* Parent, double AngleOfView, float BoxShininess) {
  if (qEnvironmentVariableIsEmpty("QT3D_RENDERER")) qputenv("QT3D_RENDERER", "opengl");
  FWindow = new Qt3DExtras::Qt3DWindow();
  FWindow->defaultFrameGraph()->setClearColor(QColor(0xf2, 0xf2, 0xf2));
  FContainer = QWidget::createWindowContainer(FWindow, Parent);

  // The capture node above the forward renderer.
  FCapture = new Qt3DRender::QRenderCapture();
  FWindow->activeFrameGraph()->setParent(FCapture);
  FWindow->setActiveFrameGraph(FCapture);

  FRoot = new Qt3DCore::QEntity();
  auto light = [this](Qt3DCore::QComponent* L, const TVec3& At) {
    auto* e = new Qt3DCore::QEntity(FRoot);
    auto* t = new Qt3DCore::QTransform(e);
    t->setTranslation(V(At));
    e->addComponent(t);
    e->addComponent(L);
  };
  auto* s1 = new Qt3DRender::QSpotLight();
  s1->setLocalDirection(LightDirection({45, 120, 0}));
  s1->setCutOffAngle(60);
  s1->setIntensity(0.7f);
  light(s1, {-20, 15, 10});
  auto* s2 = new Qt3DRender::QSpotLight();
  s2->setLocalDirection(LightDirection({20, 0, 0}));
  s2->setIntensity(0.5f);
  light(s2, {0, 5, -20});
  auto* d = new Qt3DRender::QDirectionalLight();
  d->setWorldDirection(LightDirection({90, 0, 90}));
  d->setIntensity(0.6f);
  light(d, {0, 20, 0});
  auto* p = new Qt3DRender::QPointLight();
  p->setIntensity(0.5f);
  light(p, {50, -50, 30});

  const QString box = FFolder.filePath(QStringLiteral("box.png")),
                pallet = FFolder.filePath(QStringLiteral("pallet.png"));
  TexturePicture(false).save(box);
  TexturePicture(true).save(pallet);
  FBoxMaterial = Material(FileTexture(box, FRoot), QColor(0x20, 0x20, 0x20), BoxShininess, FRoot);
  FPalletMaterial = Material(FileTexture(pallet, FRoot), Qt::white, 30, FRoot);

  FWindow->camera()->lens()->setPerspectiveProjection(float(AngleOfView), 673.0f / 434.0f,
                                                      0.1f, 1000.0f);
  FWindow->setRootEntity(FRoot);
}

TQt3dRenderer::~TQt3dRenderer() {
  Clear();
  FWindow->setRootEntity(nullptr);
  delete FRoot;
}

Qt3DExtras::QDiffuseSpecularMaterial* TQt3dRenderer::TextMaterial(const QString& Text, double Width,
                                                                 double Height) {
  const QString key = Text + QStringLiteral("|%1|%2").arg(Width).arg(Height);
  auto it = FTextMaterials.find(key);
  if (it != FTextMaterials.end()) return it->second;
  const QString file =
      FFolder.filePath(QStringLiteral("text-%1.png").arg(qsizetype(FTextMaterials.size())));
  TextFacePicture(Text, Width, Height).save(file);
  auto* m = Material(FileTexture(file, FRoot), QColor(0x20, 0x20, 0x20), FBoxMaterial->shininess(),
                     FRoot);
  FTextMaterials.emplace(key, m);
  return m;
}

void TQt3dRenderer::SetCamera(const TCameraView& View) {
  Qt3DRender::QCamera* c = FWindow->camera();
  c->setPosition(V(View.Eye));
  c->setUpVector(V(View.Up));
  c->setViewCenter(V(View.Target));
}

void TQt3dRenderer::Clear() {
  if (FDrops) {
    FDrops->stop();
    delete FDrops;
    FDrops = nullptr;
  }
  for (auto it = FCubes.rbegin(); it != FCubes.rend(); ++it) delete *it;
  FCubes.clear();
}

void TQt3dRenderer::Show(const std::vector<TSceneCube>& Cubes, const QString& GoodsPicture) {
  Clear();
  Qt3DExtras::QDiffuseSpecularMaterial* boxMaterial = FBoxMaterial;
  if (!GoodsPicture.isEmpty() && QFileInfo::exists(GoodsPicture)) {
    // A texture of its own each time: a texture whose picture is swapped for
    // another (of the same file, too) drew every piece black from the second
    // calculation on. The picture is copied first, so that a photo replaced by
    // a download meanwhile is read afresh.
    const QString copy = FFolder.filePath(QStringLiteral("goods-%1.png").arg(++FGoodsPictures));
    QImage photo(GoodsPicture);
    if (!photo.isNull() && photo.save(copy)) {
      Qt3DRender::QAbstractTexture* texture = FileTexture(copy, FRoot);
      if (!FGoodsMaterial)
        FGoodsMaterial =
            Material(texture, QColor(0x20, 0x20, 0x20), FBoxMaterial->shininess(), FRoot);
      else
        FGoodsMaterial->setDiffuse(QVariant::fromValue(texture));
      delete FGoodsTexture;
      if (!FGoodsFile.isEmpty()) QFile::remove(FGoodsFile);
      FGoodsTexture = texture;
      FGoodsFile = copy;
      boxMaterial = FGoodsMaterial;
    }
  }
  FDrops = new QParallelAnimationGroup();
  for (const TSceneCube& c : Cubes) {
    auto* e = new Qt3DCore::QEntity(FRoot);
    auto* mesh = new Qt3DExtras::QCuboidMesh(e);
    mesh->setXExtent(float(c.Size.X));
    mesh->setYExtent(float(c.Size.Y));
    mesh->setZExtent(float(c.Size.Z));
    auto* t = new Qt3DCore::QTransform(e);
    t->setTranslation(V(c.Start));
    e->addComponent(mesh);
    e->addComponent(t);
    e->addComponent(c.Base ? FPalletMaterial : boxMaterial);
    FCubes.push_back(e);
    for (const TSceneText& s : c.Texts) {
      // A size text is a picture of its face laid over the face it stands on,
      // just outside the cube so that it wins the depth test: the front text
      // (the small font) on the near face across X, the side text on the face
      // across Z that the camera sees. The layout's numbers are a left-handed
      // scene's, which a right-handed renderer draws mirrored: the side the
      // layout puts at -X shows at +X, and the pictures are drawn mirrored.
      const bool front = s.FontSize < 0.5;
      const double w = front ? c.Size.X : c.Size.Z;
      auto* face = new Qt3DCore::QEntity(e);
      auto* mesh = new Qt3DExtras::QPlaneMesh(face);
      mesh->setWidth(float(w));
      mesh->setHeight(float(c.Size.Y));
      auto* ft = new Qt3DCore::QTransform(face);
      ft->setTranslation(front ? QVector3D(0, 0, float(-c.Size.Z / 2 - 0.01))
                               : QVector3D(float(c.Size.X / 2 + 0.01), 0, 0));
      // The plane lies in XZ facing +Y with its picture's top towards -Z: stood
      // up to face -Z (front) or -X (side), the picture upright.
      const QQuaternion up = QQuaternion::fromAxisAndAngle(1, 0, 0, -90);
      ft->setRotation(front ? up : QQuaternion::fromAxisAndAngle(0, 1, 0, -90) * up);
      face->addComponent(mesh);
      face->addComponent(ft);
      face->addComponent(TextMaterial(ht::ToQString(s.Text), w, c.Size.Y));
    }
    if (c.Base) continue;
    auto* seq = new QSequentialAnimationGroup(FDrops);
    seq->addPause(int(std::lround(c.DelaySec * 1000)));
    auto* a = new QVariantAnimation(seq);
    a->setStartValue(c.Start.Y);
    a->setEndValue(c.EndY);
    a->setDuration(2000);
    a->setEasingCurve(QEasingCurve::InCubic);
    const TVec3 start = c.Start;
    QObject::connect(a, &QVariantAnimation::valueChanged, t, [t, start](const QVariant& v) {
      t->setTranslation(QVector3D(float(start.X), v.toFloat(), float(start.Z)));
    });
    seq->addAnimation(a);
  }
  FDrops->start();
}

int TQt3dRenderer::RunningDrops() const {
  if (!FDrops) return 0;
  int n = 0;
  for (int i = 0; i < FDrops->animationCount(); ++i)
    n += FDrops->animationAt(i)->state() == QAbstractAnimation::Running;
  return n;
}

void TQt3dRenderer::Capture(std::function<void(QImage)> Done) {
  Qt3DRender::QRenderCaptureReply* reply = FCapture->requestCapture();
  QObject::connect(reply, &Qt3DRender::QRenderCaptureReply::completed, FWindow,
                   [reply, Done = std::move(Done)] {
                     QImage img = reply->isComplete() ? reply->image() : QImage();
                     reply->deleteLater();
                     Done(img);
                   });
}

}  // namespace app

extern "C" __attribute__((visibility("default"))) app::TBox3dRenderer* QuorvineCreateBox3dRenderer(
    QWidget* Parent, double AngleOfView, float BoxShininess) {
  return new app::TQt3dRenderer(Parent, AngleOfView, BoxShininess);
}
