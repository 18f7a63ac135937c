// Extra style sheets tied to class names, and the named page sizes.
//
// TCSSExtension keeps a process-wide list of style sheets, each with the class
// names that call for it: a document that uses one of those classes gets the
// sheet merged into its own at the end of its parse. Extensions are registered
// during start-up, before documents are parsed, and live until the engine's
// shutdown.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/base/string.h"

namespace ht {

class TCSSStyleSheet;

class TCSSExtension {
 public:
  TCSSExtension(std::vector<String> AKeyClasses, StringView ACSS);
  ~TCSSExtension();
  TCSSExtension(const TCSSExtension&) = delete;
  TCSSExtension& operator=(const TCSSExtension&) = delete;

  const std::vector<String> KeyClasses;
  const std::unique_ptr<TCSSStyleSheet> CSS;

  // Appends an extension whose sheet is parsed from CSS.
  static void RegisterExtension(std::vector<String> KeyClasses, StringView CSS);
  // Merges into StyleSheet, once each and in registration order, every extension
  // one of whose key classes is in ClassList.
  static void AddExtensions(const std::vector<String>& ClassList, TCSSStyleSheet& StyleSheet);
  // The registered extensions (empty before the first registration).
  static const std::vector<std::unique_ptr<TCSSExtension>>& Extensions();
};

// Frees every extension (the engine's shutdown).
void DoneCSSExtensions();

struct TCSSPageSize {
  StringView Name;
  int32_t Width;   // millimetres
  int32_t Height;  // millimetres
};

// The named page sizes, A5 first.
std::span<const TCSSPageSize> CSSPageSizes();
// The name of the page size that matches Width x Height in millimetres, followed
// by " portrait" or " landscape"; empty when none matches.
String CSSPageSizeName(int32_t Width, int32_t Height);

}  // namespace ht
