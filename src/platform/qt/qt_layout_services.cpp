/*
 * Answers colour, font and scale questions from Qt's application state. A static initializer
 * registers QtSysColor with the core, so system-colour codes resolved by SysColorToAlphaColor
 * through GetSysColor follow the application palette. The blur cache and the screen scale each
 * keep an earlier result until it no longer fits or was never obtained.
 */
#include "platform/qt/qt_layout_services.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <atomic>
#include <cmath>

namespace ht {

void GetFontNames(std::vector<String>& List) {
  for (const QString& f : QFontDatabase::families())
    if (!f.startsWith(u'@')) List.push_back(f.toStdU16String());
}

uint32_t QtSysColor(int32_t Index) {
  // The provider is installed during static initialization, so a call can come before any
  // application exists, or under a non-GUI one; the palette needs a QGuiApplication.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return DefaultSysColor(Index);
  const QPalette pal = QGuiApplication::palette();
  QColor c;
  switch (Index) {
    case 5:
      c = pal.color(QPalette::Base);
      break;  // COLOR_WINDOW
    case 8:
      c = pal.color(QPalette::Text);
      break;  // COLOR_WINDOWTEXT
    case 13:
      c = pal.color(QPalette::Highlight);
      break;  // COLOR_HIGHLIGHT
    case 14:
      c = pal.color(QPalette::HighlightedText);
      break;  // COLOR_HIGHLIGHTTEXT
    case 15:
      c = pal.color(QPalette::Button);
      break;  // COLOR_BTNFACE
    case 16:
      c = pal.color(QPalette::Mid);
      break;  // COLOR_BTNSHADOW
    case 17:
      c = pal.color(QPalette::Disabled, QPalette::Text);
      break;  // COLOR_GRAYTEXT
    case 18:
      c = pal.color(QPalette::ButtonText);
      break;  // COLOR_BTNTEXT
    case 20:
      c = pal.color(QPalette::Light);
      break;  // COLOR_BTNHIGHLIGHT
    case 23:
      c = pal.color(QPalette::ToolTipText);
      break;  // COLOR_INFOTEXT
    case 24:
      c = pal.color(QPalette::ToolTipBase);
      break;  // COLOR_INFOBK
    default:
      c = pal.color(QPalette::Window);
      break;
  }
  // Red goes in the low byte: red 255, green 128, blue 0 gives 0x0080FF.
  return uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16);
}

uint32_t SysColorToAlphaColor(uint32_t C) {
  // 0x80000005 is negative as int32_t, so index 5 is looked up.
  if (int32_t(C) < 0) C = GetSysColor(int32_t(C & 0xFF));
  return ColorRefToAlphaColor(C);
}

static const bool kSysColorsInstalled = (SetSysColorProvider(&QtSysColor), true);

TBlurCache::TBlurCache() {
  BR = BL = BT = BB = QBrush(QColor::fromRgba(0));
}

bool TBlurCache::Same(int32_t AMaxBorderRadius, float ARadius, uint32_t AColor, bool ASmall,
                      float AW, float AH) {
  // A hit stores nothing, so small changes cannot add up: from radius 10, 10.4 fits but 10.8 then
  // misses. Width and height count only for small pictures.
  if (AMaxBorderRadius == MaxBorderRadius && std::fabs(ARadius - Radius) <= 0.5f &&
      AColor == Color && ASmall == Small && HasPicture &&
      (!Small || (std::fabs(AW - W) <= 0.5f && std::fabs(AH - H) <= 0.5f)))
    return true;
  MaxBorderRadius = AMaxBorderRadius;
  Radius = ARadius;
  Color = AColor;
  Small = ASmall;
  W = AW;
  H = AH;
  return false;
}

float GetScreenScale() {
  static std::atomic<float> scale{0};
  // Zero means not yet known: without a primary screen the answer is 1 and the next call asks
  // again.
  if (scale.load() == 0) {
    const QScreen* s = QGuiApplication::primaryScreen();
    if (s) scale.store(float(s->devicePixelRatio()));
  }
  const float v = scale.load();
  return v == 0 ? 1 : v;
}

}  // namespace ht
