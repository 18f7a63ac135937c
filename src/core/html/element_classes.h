// The element-class registry: which node class a tree family creates for a tag.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/string.h"
#include "core/nodes/node.h"

namespace ht {

struct THtElementClassContainer {
  String Tag;  // the lower-case key
  THtNodeClass ElementClass;
};

// Maps lower-case tag names to node classes. Each tree family (layout engine,
// report engine, document readers) keeps one, filled at start-up and only read
// afterwards.
class TElementClasses {
 public:
  TElementClasses();
  ~TElementClasses();
  TElementClasses(const TElementClasses&) = delete;
  TElementClasses& operator=(const TElementClasses&) = delete;

  // Registers a class under Tag, which the owner gives in lower case (a key with
  // capital letters is never found). A later entry of the same tag replaces the
  // earlier one. The tag "*" also sets AnyTagClass, the empty tag TextClass.
  void Add(StringView Tag, THtNodeClass ElementClass);
  // Empty tag: TextClass (may be nullptr). Otherwise the entry of the tag with A-Z
  // folded to a-z; without entry AnyTagClass when set, else DefaultClass.
  THtNodeClass GetElementClass(StringView Tag) const;
  int32_t Count() const noexcept;
  // The registered tags, sorted.
  std::vector<String> Tags() const;

  // Class for tags without entry; nullptr until set.
  THtNodeClass AnyTagClass = nullptr;
  // Class for the empty tag (text nodes); nullptr until set.
  THtNodeClass TextClass = nullptr;
  // Class for tags without entry when AnyTagClass is not set; THtmlNode at first.
  THtNodeClass DefaultClass;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
};

}  // namespace ht
