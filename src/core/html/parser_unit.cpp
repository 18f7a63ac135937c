#include "core/html/parser_unit.h"

#include <mutex>

#include "core/html/entities.h"
#include "core/html/html_colors.h"
#include "core/html/html_node.h"
#include "core/html/system_colors.h"

namespace ht {

void InitParserUnit() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Character tables of the tokenizers and escapers, the entity dictionaries
    // (name -> code, code -> name) and the colour-name dictionary are built by their
    // own modules on first use; building them here keeps the first parse fast.
    InitEntityDictionaries();
    InitHtmlColors();
    THtmlNode::SetThemeColorPrc(&SysThemeColor);
  });
}

}  // namespace ht
