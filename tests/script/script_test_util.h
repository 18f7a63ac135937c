// Helpers shared by the script test suites.
#pragma once

#include <memory>
#include <string>

#include "script/script_parser.h"

namespace httest {

// Gives the parser a WriteLn routine that prints its arguments, as text with
// invariant formats, as one line of the returned output (lines joined by "|").
inline std::shared_ptr<const std::string> CollectWriteLn(ht::THtScriptParser& p) {
  auto out = std::make_shared<std::string>();
  p.RegisterMagic(
      u"WriteLn", -1, 0,
      [out](ht::THtScriptParser*, ht::TScriptStack& s, int32_t top, int32_t n, ht::Variant&) {
        std::string line;
        for (int32_t i = top - n + 1; i <= top; ++i)
          line += ht::StringToUtf8(
              ht::VarToStr(s[size_t(i)]->Value(), ht::FormatSettings::Invariant()));
        *out += (out->empty() ? "" : "|") + line;
      });
  return out;
}

}  // namespace httest
