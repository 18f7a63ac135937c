#include "css/css_engine.h"

#include "css/css_media.h"
#include "css/css_properties.h"

namespace ht {

namespace {
bool gStarted = false;
}

void InitCssEngine() {
  if (gStarted) return;
  InitCSSProperties();
  InitDefaultMediaSet();
  gStarted = true;
}

void DoneCssEngine() {
  if (!gStarted) return;
  DoneDefaultMediaSet();
  DoneCSSProperties();
  gStarted = false;
}

bool CssEngineStarted() noexcept {
  return gStarted;
}

}  // namespace ht
