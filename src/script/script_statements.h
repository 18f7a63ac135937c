// The statement tree of the script language.
#pragma once

#include <cstdint>
#include <memory>

#include "core/values/variant.h"

namespace ht {

class THtScriptParser;

// What running a statement ended with.
enum TScriptExitResult : uint8_t { erNormal, erExit, erBreak, erContinue, erRaise };

class TScriptStatement {
 public:
  explicit TScriptStatement(THtScriptParser* parser) : fParser(parser) {}
  virtual ~TScriptStatement() = default;
  TScriptStatement(const TScriptStatement&) = delete;
  TScriptStatement& operator=(const TScriptStatement&) = delete;

  virtual TScriptExitResult Run() = 0;
  // Inline statements ("if" and "case" inside expressions) compute a value.
  virtual Variant Calc() { return {}; }

  THtScriptParser* fParser;
  int32_t Line = 0;
};

}  // namespace ht
