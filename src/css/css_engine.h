// Start-up and shutdown of the CSS engine. InitCssEngine fills the property
// table and creates the default media set (and the engine's own small sheets);
// it must run before any style sheet is parsed. DoneCssEngine frees them again,
// in reverse order; nothing of the engine may be used afterwards.
#pragma once

namespace ht {

void InitCssEngine();
void DoneCssEngine();
// True between InitCssEngine and DoneCssEngine.
bool CssEngineStarted() noexcept;

}  // namespace ht
