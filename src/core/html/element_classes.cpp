/*
 * Picks the node class for a tag from a dictionary keyed by lower-case tag, with three fields as
 * fallbacks. Add fills the dictionary, the sorted tag set and, for two special tags, the matching
 * field; GetElementClass folds its tag before it searches the same dictionary.
 */
#include "core/html/element_classes.h"

#include <set>

#include "core/base/str_utils.h"
#include "core/containers/dictionary.h"
#include "core/html/html_node.h"

namespace ht {

struct TElementClasses::TImpl {
  THtObjectDictionary<THtElementClassContainer,
                      THtMemberKey<THtElementClassContainer, &THtElementClassContainer::Tag>, true>
      Dict{127};
  std::set<String> TagSet;
};

TElementClasses::TElementClasses()
    : DefaultClass(&THtmlNode::StaticClass()), impl_(std::make_unique<TImpl>()) {}

TElementClasses::~TElementClasses() = default;

void TElementClasses::Add(StringView Tag, THtNodeClass ElementClass) {
  impl_->Dict.Add(std::unique_ptr<THtElementClassContainer>(
      new THtElementClassContainer{String(Tag), ElementClass}));
  // The set ignores a tag it already holds, so Tags() lists a tag registered twice only once.
  impl_->TagSet.emplace(Tag);
  if (Tag == u"*") AnyTagClass = ElementClass;
  if (Tag.empty()) TextClass = ElementClass;
}

THtNodeClass TElementClasses::GetElementClass(StringView Tag) const {
  if (Tag.empty()) return TextClass;
  // Tags are short: fold them on the stack.
  Char buf[64];
  // Both buffers are declared outside the branches because key only views one of them and must
  // stay valid until the lookup below.
  String heap;
  StringView key;
  if (Tag.size() <= std::size(buf)) {
    for (size_t i = 0; i < Tag.size(); ++i) buf[i] = AsciiLowerChar(Tag[i]);
    key = StringView(buf, Tag.size());
  } else {
    heap = AsciiLower(Tag);
    key = heap;
  }
  THtElementClassContainer* entry = nullptr;
  if (impl_->Dict.TryGetValue(key, entry) && entry) return entry->ElementClass;
  return AnyTagClass ? AnyTagClass : DefaultClass;
}

int32_t TElementClasses::Count() const noexcept {
  return impl_->Dict.Count();
}

}  // namespace ht

namespace ht {

std::vector<String> TElementClasses::Tags() const {
  return std::vector<String>(impl_->TagSet.begin(), impl_->TagSet.end());
}

}  // namespace ht
