#include "app/box3d_view.h"

#include <Qt3DCore/QEntity>
#include <Qt3DCore/QTransform>
#include <Qt3DExtras/QCuboidMesh>
#include <Qt3DExtras/QDiffuseSpecularMaterial>
#include <Qt3DExtras/QForwardRenderer>
#include <Qt3DExtras/QText2DEntity>
#include <Qt3DExtras/Qt3DWindow>
#include <Qt3DRender/QCamera>
#include <Qt3DRender/QDirectionalLight>
#include <Qt3DRender/QPointLight>
#include <Qt3DRender/QRenderCapture>
#include <Qt3DRender/QSpotLight>
#include <Qt3DRender/QTexture>
#include <QEasingCurve>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPauseAnimation>
#include <QQuaternion>
#include <QSequentialAnimationGroup>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <QWidget>
#include <cmath>

#include "core/base/string.h"

namespace app {

namespace {

QString Q(const ht::String& S) {
  return QString::fromUtf16(S.data(), qsizetype(S.size()));
}

QVector3D V(const TVec3& v) {
  return QVector3D(float(v.X), float(v.Y), float(v.Z));
}

// A turn as laid out (degrees about X, Y, Z) as a quaternion, read as the camera
// rig reads turns (box3d_view_model.h): left-handed, Z first, then X, then Y.
QQuaternion Turn(const TVec3& t) {
  return QQuaternion::fromAxisAndAngle(0, 1, 0, float(-t.Y)) *
         QQuaternion::fromAxisAndAngle(1, 0, 0, float(-t.X)) *
         QQuaternion::fromAxisAndAngle(0, 0, 1, float(-t.Z));
}

QVector3D Direction(const TVec3& t) {
  return Turn(t).rotatedVector(QVector3D(0, 0, 1));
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

bool PlatformDraws() {
  const QString p = QGuiApplication::platformName();
  return p != QLatin1String("offscreen") && p != QLatin1String("minimal");
}

}  // namespace

TBox3dView::TBox3dView(const TCameraRig& ARig, float BoxShininess, QWidget* Parent)
    : QObject(Parent), Rig(ARig) {
  if (!PlatformDraws()) {
    FWidget = new QWidget(Parent);
    FWidget->setFixedSize(673, 434);
    return;
  }
  if (qEnvironmentVariableIsEmpty("QT3D_RENDERER")) qputenv("QT3D_RENDERER", "opengl");
  FWindow = new Qt3DExtras::Qt3DWindow();
  FWindow->defaultFrameGraph()->setClearColor(QColor(0xf2, 0xf2, 0xf2));
  FWidget = QWidget::createWindowContainer(FWindow, Parent);
  FWidget->setFixedSize(673, 434);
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
  s1->setLocalDirection(Direction({45, 120, 0}));
  s1->setCutOffAngle(60);
  s1->setIntensity(0.7f);
  light(s1, {-20, 15, 10});
  auto* s2 = new Qt3DRender::QSpotLight();
  s2->setLocalDirection(Direction({20, 0, 0}));
  s2->setIntensity(0.5f);
  light(s2, {0, 5, -20});
  auto* d = new Qt3DRender::QDirectionalLight();
  d->setWorldDirection(Direction({90, 0, 90}));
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

  FWindow->camera()->lens()->setPerspectiveProjection(float(Rig.AngleOfView), 673.0f / 434.0f,
                                                      0.1f, 1000.0f);
  UpdateCamera();
  FWindow->setRootEntity(FRoot);
}

TBox3dView::~TBox3dView() {
  Clear();
  if (FWindow) {
    FWindow->removeEventFilter(this);
    FWindow->setRootEntity(nullptr);
    delete FRoot;
  }
}

QWindow* TBox3dView::Surface() const {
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
}

void TBox3dView::Show(std::vector<TSceneCube> Cubes, const ht::String& GoodsPicture) {
  Clear();
  Scene = std::move(Cubes);
  if (!FWindow) {
    for (const TSceneCube& c : Scene) FTextCount += int(c.Texts.size());
    return;
  }
  Qt3DExtras::QDiffuseSpecularMaterial* boxMaterial = FBoxMaterial;
  if (!GoodsPicture.empty() && QFileInfo::exists(Q(GoodsPicture))) {
    if (!FGoodsMaterial) {
      FGoodsTexture = new Qt3DRender::QTexture2D(FRoot);
      FGoodsMaterial = Material(FGoodsTexture, QColor(0x20, 0x20, 0x20),
                                FBoxMaterial->shininess(), FRoot);
    }
    for (Qt3DRender::QAbstractTextureImage* i : FGoodsTexture->textureImages()) {
      FGoodsTexture->removeTextureImage(i);
      delete i;
    }
    auto* img = new Qt3DRender::QTextureImage(FGoodsTexture);
    img->setSource(QUrl::fromLocalFile(Q(GoodsPicture)));
    img->setMirrored(false);
    FGoodsTexture->addTextureImage(img);
    boxMaterial = FGoodsMaterial;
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
      // The texts' glyphs grow along -Y of their own frame as laid out: a half
      // turn about X puts them upright. The text is centred on its position and
      // spans most of the face it stands on.
      auto* frame = new Qt3DCore::QEntity(e);
      auto* ft = new Qt3DCore::QTransform(frame);
      ft->setTranslation(V(s.Position));
      ft->setRotation(Turn(s.Turn) * QQuaternion::fromAxisAndAngle(1, 0, 0, 180));
      const double face = s.FontSize < 0.5 ? c.Size.X : c.Size.Z;
      ft->setScale(float(0.6 * face * 1.5 / 100));
      frame->addComponent(ft);
      auto* text = new Qt3DExtras::QText2DEntity(frame);
      QFont font(QStringLiteral("Arial"));
      font.setPointSizeF(12);
      text->setFont(font);
      text->setColor(Qt::black);
      text->setText(Q(s.Text));
      text->setWidth(100);
      text->setHeight(20);
      auto* tt = new Qt3DCore::QTransform(text);
      tt->setTranslation(QVector3D(-50, -10, 0));
      text->addComponent(tt);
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

void TBox3dView::Capture(std::function<void(QImage)> Done) {
  if (!FCapture) {
    Done(QImage());
    return;
  }
  UpdateCamera();
  Qt3DRender::QRenderCaptureReply* reply = FCapture->requestCapture();
  connect(reply, &Qt3DRender::QRenderCaptureReply::completed, this,
          [reply, Done = std::move(Done)] {
            QImage img = reply->isComplete() ? reply->image() : QImage();
            reply->deleteLater();
            Done(img);
          });
}

bool TBox3dView::eventFilter(QObject* Watched, QEvent* Event) {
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
