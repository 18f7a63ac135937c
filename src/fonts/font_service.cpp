/*
 * Counts the engine's users under one lock, so that the first start-up builds the shared tables
 * and registers the service, and the last shutdown takes them down again. The service methods hold
 * no state and pass straight on to the free functions of the same names.
 */
#include "fonts/font_service.h"

#include <memory>
#include <mutex>
#include <optional>

#include "fonts/font_encodings.h"
#include "fonts/glyph_names.h"
#include "fonts/otf_font.h"
#include "fonts/otf_layout.h"
#include "fonts/ps_interpreter.h"

namespace ht {

namespace {
std::mutex gEngineLock;
int32_t gEngineUses = 0;
}  // namespace

TBytes THtFontService::SubsetFontToWOFF(const TBytes& Font, THtBaseFont& Description) {
  return ht::SubsetFontToWOFF(Font, Description);
}

TBytes THtFontService::WOFFToFont(const TBytes& Data, StringView FamilyName) {
  return ht::WOFFToFont(
      Data, FamilyName.empty() ? std::nullopt : std::optional<String>(String(FamilyName)));
}

void FontEngineInit() {
  std::lock_guard g(gEngineLock);
  // The counter goes up on each call: after two Inits, one Done leaves it at 1 and the tables
  // stay.
  if (gEngineUses++ > 0) return;
  LoadFontResources();
  TPDFEncoding::BuildEncodings();
  THtCanvas::RegisterFontService(std::make_shared<THtFontService>());
}

void FontEngineDone() {
  std::lock_guard g(gEngineLock);
  // A Done without a matching Init stops at the zero test, so the counter cannot go negative.
  if (gEngineUses == 0 || --gEngineUses > 0) return;
  // The service first: it must not outlive the tables it works on.
  if (dynamic_cast<THtFontService*>(THtCanvas::FontService().get()))
    THtCanvas::RegisterFontService(nullptr);
  TPSProcessor::UnregisterOperators();
  FreeFontResources();
  FreeFeatureRegistry();
  TPDFEncoding::FreeEncodings();
}

int32_t FontEngineUseCount() {
  std::lock_guard g(gEngineLock);
  return gEngineUses;
}

}  // namespace ht
