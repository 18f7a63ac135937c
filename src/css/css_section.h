// TCSSSection: one CSS rule: its selectors, its declarations as written (Values)
// and the same declarations with shorthands expanded into prepared longhands
// (CompiledValues), which is all the cascade and the computed style read.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/string.h"
#include "css/css_media.h"
#include "css/css_selector.h"
#include "css/css_value.h"

namespace ht {

class TCSSSection {
 public:
  TCSSSection();
  ~TCSSSection();
  TCSSSection(const TCSSSection&) = delete;
  TCSSSection& operator=(const TCSSSection&) = delete;

  // The rule's selectors in source order (owned), and the source span of the list.
  std::vector<std::unique_ptr<TCSSSelector>> Selectors;
  int32_t TextStartPos = 0;
  int32_t TextEndPos = 0;
  TCSSValues Values;
  TCSSValues CompiledValues;
  int32_t BlockStartPos = 0;
  int32_t BlockEndPos = 0;
  bool Custom = false;
  bool FontFace = false;
  // Declarations an element's presentational attributes stand for (width=,
  // align= ...): they take part in the cascade but are not its inline style.
  bool Presentational = false;
  std::shared_ptr<TCSSMediaSet> MediaSet;
  String URL;

  void AddSelector(std::unique_ptr<TCSSSelector> S);
  // Appends a copy of V with this section as its Section; the caller compiles.
  void AddValue(const TCSSValue& V);
  void DeleteValue(int32_t Index);
  // Rebuilds CompiledValues from Values.
  void Compile();

  // The first declaration of Values whose written name equals Name, letter case
  // ignored; its tokens, or an empty array.
  TCSSTokens ValuebyName(StringView Name) const;
  TCSSValue* ItembyName(StringView Name);
  TCSSTokens CompiledValuebyName(StringView Name) const;

  // Selectors joined by ", ", CR LF, "{", each declaration after two spaces and
  // followed by CR LF, "}".
  String AsString() const;
  // The declaration block as AsString writes it after the selectors.
  String BlockText() const;
  // The declarations' texts concatenated and trimmed.
  String AsInlineString() const;
  // Merges four equal sides of border and padding into the shorthand.
  void Minify();
  // True when some declaration holds a calc() length.
  bool HasCalcValues() const;
};

}  // namespace ht
