// TCSSStyleSheet: a parsed style sheet. It owns its rules, files every selector in
// indexes keyed by the selector's rightmost compound (by id, tag, first class,
// attribute text or first pseudo-class), keeps the @font-face fonts, @keyframes
// rules, custom properties, @import addresses and @media sets, writes itself back
// as text, and collects the declarations that apply to an element (the cascade's
// weight list).
//
// Sheets that take over another sheet's rules (Assign) share them, with their
// media sets and keyframe lists, through shared ownership, so freeing either sheet
// first is safe.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/base/string.h"
#include "css/css_media.h"
#include "css/css_section.h"
#include "css/css_selector.h"
#include "css/keyframes.h"

namespace ht {

// A list of selectors filed under one key; it does not own them.
struct TCSSSelectorList {
  String Key;
  std::vector<TCSSSelector*> Items;
};

// One index: selector lists by key (or, for the pseudo map, by first pseudo-class,
// in order of first use).
class TCSSStyleMap {
 public:
  explicit TCSSStyleMap(bool AIsPseudoMap = false) : IsPseudoMap(AIsPseudoMap) {}

  const bool IsPseudoMap;
  TCSSPseudo PseudoUnion;

  void Add(StringView Key, TCSSSelector* S, bool Merge, TCSSPseudoClass Pseudo);
  // Drops every selector of the section.
  void Remove(const TCSSSection* Section);
  void Clear();
  int32_t Count() const { return int32_t(FLists.size()); }
  // The I-th list in the order lists were made.
  TCSSSelectorList* Lists(int32_t I) const { return FLists[size_t(I)].get(); }
  TCSSSelectorList* Find(StringView Key) const;
  // The pseudo map's entry of a pseudo-class, or nullptr.
  TCSSSelectorList* FindPseudo(TCSSPseudoClass P) const;
  TCSSPseudoClass PseudoOf(int32_t I) const { return FPseudo[size_t(I)]; }
  void AddClasses(std::vector<String>& L) const;
  void AddIds(std::vector<String>& L) const;

 private:
  std::vector<std::unique_ptr<TCSSSelectorList>> FLists;
  std::map<String, TCSSSelectorList*, std::less<>> FIndex;
  std::vector<TCSSPseudoClass> FPseudo;  // the pseudo map's key of each list
};

// The five indexes of one set of selectors (no pseudo-element, :before, :after or
// ::marker).
class TCSSStyleMaps {
 public:
  TCSSStyleMaps();
  std::unique_ptr<TCSSStyleMap> IdMap, TagMap, ClassMap, AttrMap, PseudoMap;

  void Add(TCSSSelector* S);
  void Remove(const TCSSSection* Section);
  void Clear();
  void AddClasses(std::vector<String>& L) const;
  void AddIds(std::vector<String>& L) const;
};

// One @font-face font: its family (lower case), the chosen source address and the
// name the document registered its data under (empty until then).
struct TCSSCustomFont {
  String Name;
  String URL;
  String FontName;
};

struct TCSSVariable {
  String Name;  // without the leading "--"
  TCSSTokens Tokens;
};

// The sorted list in which the cascade collects an element's declarations: by key
// (specificity, or'ed with $FF000000 for important declarations; unsigned), then by
// the selector's order; the entry sorting last wins.
class TCSSWeightList {
 public:
  struct TItem {
    uint32_t FID;
    const TCSSValue* FObject;
    int32_t FTag;
  };
  void AddValue(uint32_t Key, int32_t Order, const TCSSValue* Value);
  void Clear() { FItems.clear(); }
  int32_t Count() const { return int32_t(FItems.size()); }
  const TItem& operator[](int32_t I) const { return FItems[size_t(I)]; }
  const std::vector<TItem>& Items() const { return FItems; }
  // The declaration of the property that sorts last, or nullptr.
  const TCSSValue* Winner(TCSSProperty Prop) const;

 private:
  std::vector<TItem> FItems;
};

class TCSSStyleSheet {
 public:
  TCSSStyleSheet();
  ~TCSSStyleSheet();
  TCSSStyleSheet(const TCSSStyleSheet&) = delete;
  TCSSStyleSheet& operator=(const TCSSStyleSheet&) = delete;

  String Key;
  TCSSStyleMaps Main;
  std::unique_ptr<TCSSStyleMaps> Before, After, Marker;
  std::unique_ptr<TCSSKeyFrameMap> KeyFrames;
  std::map<String, TCSSCustomFont> CustomFonts;  // by lower-cased family
  std::map<String, TCSSVariable> Variables;
  bool HasMediaQueries = false;
  bool HasMediaSizeQueries = false;
  // Every pseudo-class the selectors name, in any compound and :not() (rules
  // taken out leave theirs).
  TCSSPseudo SelectorPseudo;
  std::atomic<int32_t> RefCounter{0};
  int32_t SelectorCounter = 10000;
  String URL;
  // Every media set the rules use (own and taken over); the media test walks it.
  std::vector<std::shared_ptr<TCSSMediaSet>> MediaSets;

  // Parses CSS text; SetWeight -1 gives each selector its own weight, any other
  // value is given to every selector. Blank text changes nothing.
  void Parse(StringView S, int32_t SetWeight = -1, bool Custom = false);
  // Parses a style attribute's declarations as one rule with the selector "*".
  void ParseValues(StringView S, int32_t SetWeight);
  // Parses the declarations an element's presentational attributes stand for
  // (width=, bgcolor=, align= ...) as one rule "*" of no specificity that
  // sorts after the default sheet's rules and before every author rule: the
  // weakest author rule beats them.
  void ParsePresentationalValues(StringView S);
  // Files the rules of Source too (shared, not copied).
  void Assign(const TCSSStyleSheet& Source);
  void Clear();
  void ClearSection(StringView Selector);
  void RemoveProperty(StringView Name);
  const std::vector<String>& Imports() const { return FImports; }
  String AsString() const;
  // The declarations of every rule but the presentational ones, as a style
  // attribute holds them.
  String AsInlineString() const;
  // Turns the colours of the written declarations into a dark theme's: text and
  // border colours light, background colours dark or transparent, hues kept.
  void ConvertLighttoDark();
  // The sheet text S with a dark theme's colours.
  static String LighttoDark(StringView S);
  void Minify();
  // The tokens of the first rule's declaration of PropName, presentational
  // rules passed over.
  TCSSTokens ValuebyName(StringView PropName) const;
  void AddInlineValue(StringView PropName, StringView PropValue);
  void GetAllClasses(std::vector<String>& L) const;
  void GetAllIds(std::vector<String>& L) const;
  void IndexSelector(TCSSSelector* S);
  void AddVariable(StringView Name, const TCSSTokens& Tokens);

  const std::vector<std::shared_ptr<TCSSSection>>& Sections() const { return FSections; }

  // --- cascade
  // Updates the Disabled flags of the media sets; true when one changed.
  bool TestMediaSets(TCSSMedia M, int32_t AMediaWidth, int32_t AMediaDeviceWidth);
  // Adds every applicable declaration found through Map (an index set of this sheet).
  // Returns the number of candidate selectors tested (for measuring the indexes).
  int32_t GetElementSelectors(const TStyledHTMLNode* E, TCSSWeightList& WL,
                              const TCSSStyleMaps& Map, TCSSPseudo APseudo) const;
  // Adds the declarations of a style-attribute sheet.
  void GetAllSelectors(TCSSWeightList& WL) const;
  // Adds before, after and marker when rules for them may apply to E.
  void GetElementPseudoClasses(const TStyledHTMLNode* E, TCSSPseudo& APseudo) const;
  void GetAnimationSelectors(StringView KeyFramesName, int32_t FrameIndex,
                             TCSSWeightList& WL) const;
  void GetAnimationSteps(StringView KeyFramesName, TCSSAnimationSteps& Steps) const;

 private:
  std::vector<std::shared_ptr<TCSSSection>> FSections;
  // Rules taken over by Assign: kept alive, not written by AsString.
  std::vector<std::shared_ptr<TCSSSection>> FSharedSections;
  std::vector<std::shared_ptr<TCSSMediaSet>> FOwnMediaSets;
  std::vector<String> FImports;

  TCSSStyleMaps& MapsFor(const TCSSSelector* S);
  void AddSection(std::shared_ptr<TCSSSection> Section, int32_t SetWeight);
  void AddFontFace(const TCSSSection& Section);
};

// The shared user-agent sheet, made on first use (thread-safe) and freed by the
// engine's shutdown.
TCSSStyleSheet* GetDefaultStyleSheet();
void FreeDefaultStyleSheet();
// The built-in user-agent style sheet text.
StringView DefaultStyleSheetText();

// The sheet a document in quirks mode merges into its own; made by the engine's
// start-up (nullptr before).
TCSSStyleSheet* QuirksStyleSheet();
void InitQuirksStyleSheet();
void DoneQuirksStyleSheet();

}  // namespace ht
