// Starts the CSS engine once for the unit-test program.
#include <gtest/gtest.h>

#include "css/css_engine.h"

namespace {

class TCssEngineEnvironment : public testing::Environment {
 public:
  void SetUp() override { ht::InitCssEngine(); }
  void TearDown() override { ht::DoneCssEngine(); }
};

const auto* const kEnv = testing::AddGlobalTestEnvironment(new TCssEngineEnvironment);

}  // namespace
