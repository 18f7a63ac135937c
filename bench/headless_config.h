// The engine configuration of a benchmark that lays out without a window.
#pragma once

#include <memory>

#include "layout/document/engine_config.h"

namespace htbench {

// Started once and kept for the whole program (documents refer to it to the end).
inline ht::THtEngineConfig& HeadlessConfig() {
  static ht::THtEngineConfig* config = [] {
    auto* c = new ht::THtEngineConfig(std::make_unique<ht::THtHeadlessBinding>());
    c->Start();
    return c;
  }();
  return *config;
}

// The wxWidgets role's configuration (WxEngineConfig(), on its headless binding),
// started once.
inline ht::THtEngineConfig& WxRoleConfig() {
  ht::THtEngineConfig& c = ht::WxEngineConfig();
  c.Start();
  return c;
}

}  // namespace htbench
