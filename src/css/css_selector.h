// Selectors: a chain of compound selectors linked from right to left. The object
// a rule holds is the rightmost compound; each compound owns the compound on its
// left and its :not() compounds. Each compound is compiled once into a match
// function chosen by the parts it has.
//
// Specificity: 1 per type selector, 16 per class, 16 per distinct pseudo-class or
// pseudo-element, 16 once per compound with attribute selectors, 256 per id;
// :not() adds nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/string.h"
#include "css/css_pseudo.h"
#include "css/css_tokenizer.h"

namespace ht {

class THtNode;
class TCSSSection;
class TStyledHTMLNode;

// One class name of a selector or an element.
struct TCSSClassRec {
  String s;           // lower case, trimmed
  uint32_t hash = 0;  // CalcRSHash(s)
};
using TClassesArray = std::vector<TCSSClassRec>;

// The classes of an element, read-only between two assignments: one pointer, and
// when there are classes an exactly sized block of their count and records (every
// element carries one, most of them empty).
class TElementClassList {
 public:
  TElementClassList() noexcept = default;
  ~TElementClassList() { Clear(); }
  TElementClassList(const TElementClassList&) = delete;
  TElementClassList& operator=(const TElementClassList&) = delete;

  // Takes the records of Items (none: Clear).
  void Assign(TClassesArray&& Items);
  void Clear() noexcept;

  const TCSSClassRec* begin() const noexcept { return FBlock ? Items() : nullptr; }
  const TCSSClassRec* end() const noexcept { return FBlock ? Items() + FBlock->Count : nullptr; }
  size_t size() const noexcept { return FBlock ? FBlock->Count : 0; }
  bool empty() const noexcept { return !FBlock; }

 private:
  struct alignas(TCSSClassRec) THeader {
    size_t Count;
  };
  THeader* FBlock = nullptr;
  TCSSClassRec* Items() const noexcept { return reinterpret_cast<TCSSClassRec*>(FBlock + 1); }
};

class TCSSSelector;

// One attribute condition; Op: 0 "=" or presence, 1 "^=", 2 "$=", 3 "*=", 4 "~=",
// 5 "|=", 6 "!=".
struct TCSSCondition {
  String Name;
  String Value;
  uint8_t Op = 0;
};

// The separator of several attribute selectors in AttrText.
inline constexpr Char kAttrSeparator = 1;

inline constexpr int32_t kMaxCompounds = 256;

using TCSSMatchFunc = bool (*)(const TCSSSelector& S, const TStyledHTMLNode* E, TCSSPseudo State);

class TCSSSelector {
 public:
  explicit TCSSSelector(std::unique_ptr<TCSSSelector> ALeft = nullptr);
  ~TCSSSelector();
  TCSSSelector(const TCSSSelector&) = delete;
  TCSSSelector& operator=(const TCSSSelector&) = delete;

  TCSSPseudoClass FirstPseudo = TCSSPseudoClass::pcNone;
  int32_t PseudoCount = 0;
  // 0 descendant, 1 child (">"), 2 adjacent sibling ("+"), 3 general sibling ("~").
  uint8_t Combinator = 0;
  String Tag;  // lower case; "*" universal; empty when no type is named
  String Id;
  String AttrText;
  std::vector<TCSSCondition> Conditions;
  bool Universal = false;
  TClassesArray Classes;
  TCSSPseudo Pseudo;
  // The argument of nth-child / nth-of-type as An+B: the positions A*n + B
  // for n = 0, 1, 2 ... ("odd" is 2n+1, "even" 2n, a number B alone is 0n+B).
  int32_t NthA = 0, NthB = 0;
  std::unique_ptr<TCSSSelector> Left;
  std::vector<std::unique_ptr<TCSSSelector>> Nots;
  TCSSSection* Section = nullptr;
  int32_t Specificity = 0;
  int32_t Order = 0;
  int32_t StartPos = 0;
  int32_t EndPos = 0;
  TCSSMatchFunc MatchFunc;

  void AddClass(StringView Name);
  // A pseudo-class or pseudo-element by name; Arg: the first token of its
  // argument, ArgText: the whole argument without blanks (as An+B).
  void AddPseudo(StringView Name, const TCSSToken* Arg, StringView ArgText = {});
  // Parses AttrText into Conditions and chooses MatchFunc, for every compound of
  // the chain and their :not() compounds.
  void Compile();
  // The same for this compound and its :not() compounds only.
  void CompileCompound();
  // The specificity of the chain from this compound leftwards.
  int32_t Weight() const;
  String AsString() const;
  // True for a compound of "*" alone (no id, class, attribute, pseudo or :not()).
  bool IsBareUniversal() const;
  bool HasAttributes() const { return !AttrText.empty(); }

  // The compound test alone, whatever MatchFunc was chosen.
  bool MatchCompound(const TStyledHTMLNode* E, TCSSPseudo State) const;

  // Builds a chain from the tokens a parser collected for one selector (trailing
  // white space removed); nullptr when the tokens name nothing or make more than
  // kMaxCompounds compounds (matching walks the chain recursively).
  static std::unique_ptr<TCSSSelector> Build(const TCSSTokens& Tokens);
};

// The full test of the chain whose rightmost compound is S; Pseudo holds the
// pseudo-elements the caller asks for (empty, before, after or marker).
bool TestElement(const TStyledHTMLNode* E, const TCSSSelector* S, TCSSPseudo Pseudo);

// Sibling positions for :nth-child and :nth-of-type. Outside a scope every lookup
// walks the parent's child list, so matching N siblings costs N^2; while a scope
// is open on this thread, each parent's list is walked once and its positions
// remembered. A remembered list is walked again when its length changed or the
// node no longer sits where it was seen; other tree changes (a sibling replaced
// in place, a tag renamed) are not noticed, so open a scope only around a pass
// that leaves the tree alone. Nested scopes share the outermost one's positions.
class TSiblingPositionScope {
 public:
  TSiblingPositionScope();
  ~TSiblingPositionScope();
  TSiblingPositionScope(const TSiblingPositionScope&) = delete;
  TSiblingPositionScope& operator=(const TSiblingPositionScope&) = delete;

  struct TCache;

 private:
  std::unique_ptr<TCache> FCache;  // null in a nested scope
};

// E's place among its parent's element children (ChildIndex) and among its
// siblings of the same tag (TagIndex), from 0; through the open scope's cache.
int32_t SiblingChildIndex(const THtNode* E);
int32_t SiblingTagIndex(const THtNode* E);

// The pseudo-elements, which a selector applies to only when asked for.
inline TCSSPseudo PseudoElements() {
  return TCSSPseudo{TCSSPseudoClass::pcBefore, TCSSPseudoClass::pcAfter, TCSSPseudoClass::pcMarker};
}

}  // namespace ht
