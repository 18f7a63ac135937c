// The formula of a math command's file and the options the math commands share.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "command.h"
#include "core/base/string.h"
#include "math/math_element.h"
#include "math/math_html_element.h"

namespace htcli {

struct TMathOptions {
  std::string File, Out;
  int32_t Size = 26;
  bool Editor = false;
  bool Qt = false;
};

// FILE [OUT] and the options; false for anything else.
inline bool ReadMathArgs(const Args& args, bool WantsOut, TMathOptions& O) {
  std::vector<std::string> files;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--size" && i + 1 < args.size()) {
      char* end = nullptr;
      const long v = std::strtol(args[++i].c_str(), &end, 10);
      if (!end || *end || v < 1 || v > 1000) return false;
      O.Size = int32_t(v);
    } else if (args[i] == "--editor") {
      O.Editor = true;
    } else if (args[i] == "--qt") {
      O.Qt = true;
    } else {
      files.push_back(args[i]);
    }
  }
  if (files.size() != (WantsOut ? 2u : 1u)) return false;
  O.File = files[0];
  if (WantsOut) O.Out = files[1];
  return true;
}

// The formula of the file (UTF-8, a byte-order mark skipped).
inline std::unique_ptr<ht::TMathDocument> LoadFormula(const TMathOptions& O) {
  ht::InitMathElements();
  std::string bytes = ReadFileBytes(O.File);
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
  auto d = std::make_unique<ht::TMathDocument>(ht::Utf8ToString(bytes));
  d->InitialFontSize = O.Size;
  d->EditorMode = O.Editor;
  d->Color = 0xFF000000;
  return d;
}

}  // namespace htcli
