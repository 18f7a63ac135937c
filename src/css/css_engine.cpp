/*
 * Starts and stops the engine's shared tables under one flag, so a repeated start or stop does
 * nothing. The property table is set up first and released last.
 */
#include "css/css_engine.h"

#include "css/css_extension.h"
#include "css/css_media.h"
#include "css/css_properties.h"
#include "css/style_sheet.h"

namespace ht {

namespace {
bool gStarted = false;
}

void InitCssEngine() {
  if (gStarted) return;
  InitCSSProperties();
  InitDefaultMediaSet();
  InitQuirksStyleSheet();
  gStarted = true;
}

void DoneCssEngine() {
  if (!gStarted) return;
  FreeDefaultStyleSheet();
  DoneQuirksStyleSheet();
  DoneCSSExtensions();
  DoneDefaultMediaSet();
  DoneCSSProperties();
  gStarted = false;
}

bool CssEngineStarted() noexcept {
  return gStarted;
}

}  // namespace ht
