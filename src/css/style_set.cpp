/*
 * Keeps CSS declarations as a vector of name/value pairs sorted by name, and turns repeated inline
 * styles into shared class rules. Find does the binary search that lookups and inserts both rest
 * on, so a new entry may only go in at the index it returns. Text comes in through Parse or
 * AddDeclaration and ends in SetValue; AsString prints it back. TStyleIndexer files a style under
 * a text key, hands back a class name, and later writes the collected rules with WriteCSS.
 */
#include "css/style_set.h"

#include <algorithm>

#include "core/base/str_utils.h"
#include "css/css_section.h"
#include "css/measure.h"
#include "css/style_sheet.h"

namespace ht {

// ---------------------------------------------------------------------------
// TCSSStyleSet

bool TCSSStyleSet::Find(StringView Name, int32_t& Index) const {
  auto it = std::lower_bound(FItems.begin(), FItems.end(), Name,
                             [](const TCSSStyleSetRec& r, StringView n) { return r.Name < n; });
  Index = int32_t(it - FItems.begin());
  return it != FItems.end() && it->Name == Name;
}

String TCSSStyleSet::GetValue(StringView Name) const {
  int32_t i;
  return Find(Name, i) ? FItems[size_t(i)].Value : String();
}

// An absent name gives false even when Value is empty, whereas GetValue returns an empty string
// for absent and empty alike.
bool TCSSStyleSet::HasValue(StringView Name, StringView Value) const {
  int32_t i;
  return Find(Name, i) && FItems[size_t(i)].Value == Value;
}

void TCSSStyleSet::SetValue(StringView Name, StringView Value) {
  int32_t i;
  if (Find(Name, i))
    FItems[size_t(i)].Value = String(Value);
  else if (!Value.empty())
    FItems.insert(FItems.begin() + i, {String(Name), String(Value)});
}

void TCSSStyleSet::Delete(int32_t Index) {
  if (Index >= 0 && Index < Count()) FItems.erase(FItems.begin() + Index);
}

void TCSSStyleSet::Merge(const TCSSStyleSet& Other) {
  if (&Other == this) return;
  for (const TCSSStyleSetRec& r : Other.FItems) SetValue(r.Name, r.Value);
}

void TCSSStyleSet::MergeMissing(const TCSSStyleSet& Other) {
  if (&Other == this) return;
  for (const TCSSStyleSetRec& r : Other.FItems) {
    int32_t i;
    if (!Find(r.Name, i)) FItems.insert(FItems.begin() + i, r);
  }
}

void TCSSStyleSet::Subtract(const TCSSStyleSet& Other) {
  if (&Other == this) {
    Clear();
    return;
  }
  // Goes backwards so that Delete does not shift entries still to be looked at. GetValue is empty
  // for a name Other lacks, so an entry with an empty value goes too, even if Other has no such
  // name.
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (FItems[size_t(i)].Value == Other.GetValue(FItems[size_t(i)].Name)) Delete(i);
}

void TCSSStyleSet::AddDeclaration(StringView Text) {
  // Splits at the first colon only: "background:url(a:b)" keeps "url(a:b)" whole as its value.
  const size_t colon = Text.find(u':');
  StringView name, value;
  if (colon == StringView::npos) {
    value = Text;
  } else {
    name = Text.substr(0, colon);
    value = Text.substr(colon + 1);
  }
  if (!value.empty() && value.back() == u';') value.remove_suffix(1);
  SetValue(name, value);
}

// Wraps the declarations in a "*" rule so that the sheet parser can read them, then takes the
// values of the first section. Old entries go first, so blank text leaves the set empty. A name
// given twice keeps the later value, because SetValue replaces.
void TCSSStyleSet::Parse(StringView Text) {
  Clear();
  TCSSStyleSheet sheet;
  sheet.Parse(u"*{" + String(Text) + u"}", -1, false);
  if (sheet.Sections().empty()) return;
  for (const TCSSValue& v : sheet.Sections().front()->Values) AddDeclaration(v.AsString());
}

String TCSSStyleSet::AsString() const {
  String s;
  for (const TCSSStyleSetRec& r : FItems) {
    // Entries emptied by IndexFiveNames are still in the set; this test keeps them out of the
    // text.
    if (BlankString(r.Value)) continue;
    s += r.Name;
    s += u':';
    s += r.Value;
    s += u';';
  }
  return s;
}

String TCSSStyleSet::AsStyleAttribute() const {
  const String s = AsString();
  return s.empty() ? String() : u" style=\"" + s + u"\"";
}

// Units that depend on a font, a container or the viewport have nothing to be measured against
// here, so they count as 0; ch is among them.
float TCSSStyleSet::GetPx(StringView Name) const {
  TMeasure m;
  m.Init(nullptr);
  m.Parse(GetValue(Name));
  switch (m.MUnit()) {
    case TMeasureUnit::muPercent:
    case TMeasureUnit::muEM:
    case TMeasureUnit::muEX:
    case TMeasureUnit::muCH:
    case TMeasureUnit::muVW:
    case TMeasureUnit::muVH:
      return 0;
    default:
      return m.ToPixels();
  }
}

// ---------------------------------------------------------------------------
// TStyleIndexer

const TCSSStyleIndexerItem* TStyleIndexer::FindItem(StringView Key) const {
  auto it = FByKey.find(String(Key));
  return it == FByKey.end() ? nullptr : &FItems[it->second];
}

// The map entry is made before push_back, while FItems.size() is still the new item's index and
// Key has not been moved from. The returned reference, like FindItem's pointer, holds only until
// the next AddItem, since FItems may reallocate.
const TCSSStyleIndexerItem& TStyleIndexer::AddItem(String Key, String Style, String ClassName) {
  ++FCount;
  FByKey.emplace(Key, FItems.size());
  FItems.push_back({std::move(Key), std::move(Style), std::move(ClassName)});
  return FItems.back();
}

// The exact text is the key, so styles that differ only in spacing get separate classes. A known
// style keeps its first class: asking for "title" when the style is already "f0" records the alias
// title -> f0 and returns "f0".
String TStyleIndexer::IndexStyle(StringView Style, StringView RequestedName) {
  if (const TCSSStyleIndexerItem* item = FindItem(Style)) {
    if (!RequestedName.empty() && RequestedName != item->ClassName)
      FAliases[String(RequestedName)] = item->ClassName;
    return item->ClassName;
  }
  // FCount also counts classes with requested names: after "f0" and a requested "title", the next
  // generated name is "f2".
  String name = RequestedName.empty() ? u"f" + IntToStr(FCount) : String(RequestedName);
  return AddItem(String(Style), String(Style), std::move(name)).ClassName;
}

String TStyleIndexer::IndexFiveNames(TCSSStyleSet& Set, const StringView (&Names)[5],
                                     const StringView (&Parts)[5]) {
  String values[5];
  String key;
  for (int i = 0; i < 5; ++i) {
    values[i] = Set.GetValue(Names[i]);
    if (i) key += u';';
    // Empty values keep their place in the key: a set with only the third value, "red", gives
    // ";;red;;", and five empty values give ";;;;".
    key += values[i];
  }
  if (key == u";;;;") return String();
  const TCSSStyleIndexerItem* item = FindItem(key);
  if (!item) {
    String style;
    for (int i = 0; i < 5; ++i)
      if (!values[i].empty()) {
        style += Parts[i];
        style += values[i];
        style += u';';
      }
    item = &AddItem(key, std::move(style), u"f" + IntToStr(FCount));
  }
  // The class now carries these values, whether it was found or just made, so they are blanked in
  // the set. SetValue with an empty value leaves present names in place and adds no absent ones.
  for (const StringView n : Names) Set.SetValue(n, {});
  return item->ClassName;
}

String TStyleIndexer::IndexTextStyle(TCSSStyleSet& Set) {
  static constexpr StringView names[5] = {u"font-family", u"font-size", u"color",
                                          u"background-color", u"line-height"};
  static constexpr StringView parts[5] = {u"font-family: ", u"font-size:", u"color:",
                                          u"background-color:", u"line-height:"};
  return IndexFiveNames(Set, names, parts);
}

String TStyleIndexer::IndexSVGTextStyle(TCSSStyleSet& Set) {
  static constexpr StringView names[5] = {u"font-family", u"font-size", u"fill", u"font-weight",
                                          u"font-style"};
  static constexpr StringView parts[5] = {u"font-family: ", u"font-size:", u"fill:",
                                          u"font-weight:", u"font-style:"};
  return IndexFiveNames(Set, names, parts);
}

String TStyleIndexer::ResolveClassName(StringView Name) const {
  auto it = FAliases.find(String(Name));
  return it == FAliases.end() ? String(Name) : it->second;
}

void TStyleIndexer::WriteCSS(TFastString& Builder) const {
  for (const TCSSStyleIndexerItem& item : FItems) {
    Builder.Add(u".");
    Builder.Add(item.ClassName);
    Builder.Add(u"{");
    Builder.Add(item.Style);
    Builder.Add(u"}\r\n");
  }
}

String TStyleIndexer::AsString() const {
  TFastString b(65535);
  WriteCSS(b);
  return b.AsString();
}

}  // namespace ht
