#include "app/box3d_view.h"

#include <QEasingCurve>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPauseAnimation>
#include <QQuaternion>
#include <QSequentialAnimationGroup>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>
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
#include <memory>

#include "core/base/string.h"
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

// 673 pixels wide and as high as its tab lets it, up to 434: the tab's page is
// a little lower than that in this window (its tab bar and frame take more), and
// a view taller than its page is cut at the bottom.
void FixSize(QWidget* W) {
  W->setFixedWidth(673);
  W->setMinimumHeight(380);
  W->setMaximumHeight(434);
  W->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

bool PlatformDraws() {
  const QString p = QGuiApplication::platformName();
  return p != QLatin1String("offscreen") && p != QLatin1String("minimal");
}

}  // namespace

TBox3dView::TBox3dView(const TCameraRig& ARig, float BoxShininess, QWidget* Parent)
    : QObject(Parent), Rig(ARig), FBoxShininess(BoxShininess), FDraws(PlatformDraws()) {
  FWidget = new QWidget(Parent);
  FixSize(FWidget);
  if (!FDraws) return;
  // The Qt 3D window (its OpenGL context, shaders and render threads) is made when
  // the view is first shown or used: a window opened on another tab never pays for it.
  auto* layout = new QVBoxLayout(FWidget);
  layout->setContentsMargins(0, 0, 0, 0);
  FWidget->installEventFilter(this);
}

void TBox3dView::Realize() {
  if (!FDraws || FWindow) return;
  if (qEnvironmentVariableIsEmpty("QT3D_RENDERER")) qputenv("QT3D_RENDERER", "opengl");
  FWindow = new Qt3DExtras::Qt3DWindow();
  FWindow->defaultFrameGraph()->setClearColor(QColor(0xf2, 0xf2, 0xf2));
  QWidget* container = QWidget::createWindowContainer(FWindow, FWidget);
  FWidget->layout()->addWidget(container);
  if (FWidget->isVisible()) container->show();
  FWindow->installEventFilter(this);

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
  FBoxMaterial = Material(FileTexture(box, FRoot), QColor(0x20, 0x20, 0x20), FBoxShininess, FRoot);
  FPalletMaterial = Material(FileTexture(pallet, FRoot), Qt::white, 30, FRoot);

  FWindow->camera()->lens()->setPerspectiveProjection(float(Rig.AngleOfView), 673.0f / 434.0f,
                                                      0.1f, 1000.0f);
  UpdateCamera();
  FWindow->setRootEntity(FRoot);
  if (FPending) {
    std::vector<TSceneCube> cubes = std::move(Scene);
    const ht::String picture = std::move(FPendingPicture);
    Show(std::move(cubes), picture);
  }
}

Qt3DExtras::QDiffuseSpecularMaterial* TBox3dView::TextMaterial(const QString& Text, double Width,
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

TBox3dView::~TBox3dView() {
  Clear();
  if (FWindow) {
    FWindow->removeEventFilter(this);
    FWindow->setRootEntity(nullptr);
    delete FRoot;
  }
}

QWindow* TBox3dView::Surface() {
  Realize();
  return FWindow;
}

void TBox3dView::UpdateCamera() {
  if (!FWindow) return;
  const TCameraView v = Rig.View();
  Qt3DRender::QCamera* c = FWindow->camera();
  c->setPosition(V(v.Eye));
  c->setUpVector(V(v.Up));
  c->setViewCenter(V(v.Target));
}

void TBox3dView::Clear() {
  if (FDrops) {
    FDrops->stop();
    delete FDrops;
    FDrops = nullptr;
  }
  for (auto it = FCubes.rbegin(); it != FCubes.rend(); ++it) delete *it;
  FCubes.clear();
  Scene.clear();
  FTextCount = 0;
  FPending = false;
  FPendingPicture.clear();
}

void TBox3dView::Show(std::vector<TSceneCube> Cubes, const ht::String& GoodsPicture) {
  Clear();
  Scene = std::move(Cubes);
  // A view not on show keeps the cubes until it is: they are drawn (and drop)
  // when its window is made.
  if (FDraws && !FWindow && !FWidget->isVisible()) {
    FPending = true;
    FPendingPicture = GoodsPicture;
  } else {
    Realize();
  }
  if (!FWindow) {
    for (const TSceneCube& c : Scene) FTextCount += int(c.Texts.size());
    return;
  }
  Qt3DExtras::QDiffuseSpecularMaterial* boxMaterial = FBoxMaterial;
  if (!GoodsPicture.empty() && QFileInfo::exists(ht::ToQString(GoodsPicture))) {
    // A texture of its own each time: a texture whose picture is swapped for
    // another (of the same file, too) drew every piece black from the second
    // calculation on. The picture is copied first, so that a photo replaced by
    // a download meanwhile is read afresh.
    const QString copy = FFolder.filePath(QStringLiteral("goods-%1.png").arg(++FGoodsPictures));
    QImage photo(ht::ToQString(GoodsPicture));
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
  FDrops = new QParallelAnimationGroup(this);
  for (const TSceneCube& c : Scene) {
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
      ++FTextCount;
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
    connect(a, &QVariantAnimation::valueChanged, t, [t, start](const QVariant& v) {
      t->setTranslation(QVector3D(float(start.X), v.toFloat(), float(start.Z)));
    });
    seq->addAnimation(a);
  }
  FDrops->start();
}

int TBox3dView::RunningDrops() const {
  if (!FDrops) return 0;
  int n = 0;
  for (int i = 0; i < FDrops->animationCount(); ++i)
    n += FDrops->animationAt(i)->state() == QAbstractAnimation::Running;
  return n;
}

void TBox3dView::Capture(std::function<void(QImage)> Done, std::function<void()> TimedOut) {
  Realize();
  if (!FCapture) {
    Done(QImage());
    return;
  }
  UpdateCamera();
  Qt3DRender::QRenderCaptureReply* reply = FCapture->requestCapture();
  // Whichever comes first, the picture or the time limit, ends the capture.
  auto ended = std::make_shared<bool>(false);
  connect(reply, &Qt3DRender::QRenderCaptureReply::completed, this,
          [reply, ended, Done = std::move(Done)] {
            QImage img = reply->isComplete() ? reply->image() : QImage();
            reply->deleteLater();
            if (*ended) return;
            *ended = true;
            Done(img);
          });
  QTimer::singleShot(CaptureTimeoutMs, this, [ended, TimedOut = std::move(TimedOut)] {
    if (*ended) return;
    *ended = true;
    if (TimedOut) TimedOut();
  });
}

bool TBox3dView::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == FWidget && Event->type() == QEvent::Show) Realize();
  if (Watched == FWindow) {
    switch (Event->type()) {
      case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(Event);
        Rig.MouseDown(float(m->position().x()), float(m->position().y()));
        break;
      }
      case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(Event);
        Rig.MouseMove(float(m->position().x()), float(m->position().y()),
                      m->buttons() & Qt::LeftButton);
        UpdateCamera();
        break;
      }
      case QEvent::Wheel: {
        auto* w = static_cast<QWheelEvent*>(Event);
        if (Rig.Wheel(w->angleDelta().y())) UpdateCamera();
        break;
      }
      default:
        break;
    }
  }
  return QObject::eventFilter(Watched, Event);
}

}  // namespace app
