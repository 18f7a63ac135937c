// Inline-style sets and the style indexer.
//
// TCSSStyleSet is a small value type: CSS declarations as a set of name/value
// pairs sorted by name (ordinal order, no duplicates), with the set operations
// the document converters and the editor use to build, merge and print inline
// styles.
//
// TStyleIndexer turns inline styles into generated class names ("f0", "f1", ...
// or a name the caller asks for) and writes one class rule per distinct style, so
// that a converter can emit class attributes and one style block instead of
// repeating the same inline style.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/base/fast_string.h"
#include "core/base/string.h"

namespace ht {

struct TCSSStyleSetRec {
  String Name;
  String Value;
  friend bool operator==(const TCSSStyleSetRec&, const TCSSStyleSetRec&) = default;
};

class TCSSStyleSet {
 public:
  // True and the entry's index, or false and the index where Name would go.
  bool Find(StringView Name, int32_t& Index) const;
  // The value, or empty when the name is absent.
  String GetValue(StringView Name) const;
  bool HasValue(StringView Name, StringView Value) const;
  // Replaces a present value (also by an empty one); inserts an absent name only
  // with a non-empty value.
  void SetValue(StringView Name, StringView Value);
  // An index outside the set changes nothing.
  void Delete(int32_t Index);
  void Clear() { FItems.clear(); }
  int32_t Count() const { return int32_t(FItems.size()); }
  const TCSSStyleSetRec& operator[](int32_t I) const { return FItems[size_t(I)]; }
  void Assign(const TCSSStyleSet& Other) { FItems = Other.FItems; }
  // Other's values win.
  void Merge(const TCSSStyleSet& Other);
  // Only the names absent here are taken (also with empty values).
  void MergeMissing(const TCSSStyleSet& Other);
  // Removes every entry whose value equals Other's value of its name.
  void Subtract(const TCSSStyleSet& Other);
  // "name:value;" (one trailing ";" dropped, nothing trimmed); text without ":"
  // gives an empty name.
  void AddDeclaration(StringView Text);
  // The declarations of an inline style text (as the CSS parser reads them).
  void Parse(StringView Text);
  // "name:value;" for every entry with a non-blank value, in name order.
  String AsString() const;
  // ' style="..."' or empty.
  String AsStyleAttribute() const;
  // The value as a CSS length in pixels; 0 for %, em, ex, vw and vh.
  float GetPx(StringView Name) const;

  friend bool operator==(const TCSSStyleSet&, const TCSSStyleSet&) = default;

 private:
  std::vector<TCSSStyleSetRec> FItems;
};

struct TCSSStyleIndexerItem {
  String Key;    // the text the class was made for
  String Style;  // the declarations of the class
  String ClassName;
};

class TStyleIndexer {
 public:
  // The class for a style text: an existing one, or a new one named
  // RequestedName (when given) or "f" + the count of generated classes.
  String IndexStyle(StringView Style, StringView RequestedName = {});
  // Moves font-family, font-size, color, background-color and line-height of the
  // set into a class; empty when the set has none of them.
  String IndexTextStyle(TCSSStyleSet& Set);
  // The same with font-family, font-size, fill, font-weight and font-style.
  String IndexSVGTextStyle(TCSSStyleSet& Set);
  // The class a requested name was made an alias of; the name itself otherwise.
  String ResolveClassName(StringView Name) const;
  // ".name{style}" CR LF for every class, in the order they were made.
  void WriteCSS(TFastString& Builder) const;
  String AsString() const;
  int32_t Count() const { return FCount; }

 private:
  std::vector<TCSSStyleIndexerItem> FItems;
  std::unordered_map<String, size_t> FByKey;
  std::unordered_map<String, String> FAliases;  // requested name -> existing class
  int32_t FCount = 0;

  const TCSSStyleIndexerItem* FindItem(StringView Key) const;
  const TCSSStyleIndexerItem& AddItem(String Key, String Style, String ClassName);
  String IndexFiveNames(TCSSStyleSet& Set, const StringView (&Names)[5],
                        const StringView (&Parts)[5]);
};

}  // namespace ht
