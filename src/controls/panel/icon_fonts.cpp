/*
 * Registers the built-in icon fonts with the Qt canvas's shared font collection once per process,
 * however many callers ask; without a collection the font data is dropped.
 */
#include "controls/panel/icon_fonts.h"

#include <mutex>

#include "canvas/caches.h"
#include "css/icon_fonts.h"
#include "platform/qt/qt_canvas.h"

namespace ht {

void InstallControlsUnit() {
  static std::once_flag once;
  std::call_once(once, [] {
    THtFontCollection* fonts = CanvasFMXClass().SharedFontCollection();
    InstallIconFonts([fonts](StringView Family, const std::string& Data) {
      if (fonts) fonts->AddFontStream(Family, Data);
    });
  });
}

}  // namespace ht
