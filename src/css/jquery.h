// Selector queries over a styled tree ("ul > li.active"): the query is compiled
// once into a rule's selector chains and the descendants of the queried node are
// tested in document order.
#pragma once

#include <memory>

#include "core/base/string.h"
#include "css/css_section.h"

namespace ht {

class TJQueryProcessor {
 public:
  explicit TJQueryProcessor(StringView Query);
  // The compiled selector list; null when the query is not a readable selector list.
  std::unique_ptr<TCSSSection> Section;
};

}  // namespace ht
