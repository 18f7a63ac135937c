#include "script/script_classes.h"

#include <algorithm>

#include "script/script_values.h"

HT_REFLECT_DEFINE(ht::TScriptStringList) {
  c.Method(u"Add", &ht::TScriptStringList::Add, {u"S"});
  c.Method(u"Insert", &ht::TScriptStringList::Insert, {u"Index", u"S"});
  c.Method(u"Delete", &ht::TScriptStringList::Delete, {u"Index"});
  c.Method(u"Clear", &ht::TScriptStringList::Clear);
  c.Method(u"IndexOf", &ht::TScriptStringList::IndexOf, {u"S"});
  c.Method(u"Sort", &ht::TScriptStringList::Sort);
  c.Method(u"Exchange", &ht::TScriptStringList::Exchange, {u"Index1", u"Index2"});
  c.Property(u"Count", &ht::TScriptStringList::Count);
  c.Property(u"Sorted", &ht::TScriptStringList::Sorted, &ht::TScriptStringList::SetSorted);
  c.Property(u"Text", &ht::TScriptStringList::Text, &ht::TScriptStringList::SetText);
  c.Property(u"CommaText", &ht::TScriptStringList::CommaText);
  c.IndexedProperty(u"Strings", &ht::TScriptStringList::Get, &ht::TScriptStringList::Put).Default();
}
HT_REFLECT_DEFINE(ht::THtConsole) {}

namespace ht {

void TScriptStringList::Check(int32_t index) const {
  if (index < 0 || index >= Count())
    throw EHtScriptException(u"List index out of bounds (" + IntToStr(index) + u")");
}

int32_t TScriptStringList::Add(const String& s) {
  if (!sorted_) {
    items_.push_back(s);
    return Count() - 1;
  }
  auto it = std::upper_bound(items_.begin(), items_.end(), s);
  const auto at = it - items_.begin();
  items_.insert(it, s);
  return int32_t(at);
}

void TScriptStringList::Insert(int32_t index, const String& s) {
  if (index != Count()) Check(index);
  items_.insert(items_.begin() + index, s);
}

void TScriptStringList::Delete(int32_t index) {
  Check(index);
  items_.erase(items_.begin() + index);
}

int32_t TScriptStringList::IndexOf(const String& s) const {
  if (sorted_) {
    auto it = std::lower_bound(items_.begin(), items_.end(), s);
    return it != items_.end() && *it == s ? int32_t(it - items_.begin()) : -1;
  }
  auto it = std::find(items_.begin(), items_.end(), s);
  return it == items_.end() ? -1 : int32_t(it - items_.begin());
}

void TScriptStringList::Sort() {
  std::stable_sort(items_.begin(), items_.end());
}

void TScriptStringList::Exchange(int32_t i, int32_t j) {
  Check(i);
  Check(j);
  std::swap(items_[size_t(i)], items_[size_t(j)]);
}

void TScriptStringList::SetSorted(bool v) {
  if (v && !sorted_) Sort();
  sorted_ = v;
}

String TScriptStringList::Get(int32_t index) const {
  Check(index);
  return items_[size_t(index)];
}

void TScriptStringList::Put(int32_t index, String s) {
  Check(index);
  items_[size_t(index)] = std::move(s);
}

String TScriptStringList::Text() const {
  String t;
  for (const String& s : items_) t += s + u"\r\n";
  return t;
}

void TScriptStringList::SetText(String text) {
  items_.clear();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of(u"\r\n", start);
    if (end == String::npos) end = text.size();
    items_.push_back(text.substr(start, end - start));
    if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n')
      ++end;
    start = end + 1;
  }
  if (sorted_) Sort();
}

String TScriptStringList::CommaText() const {
  String t;
  for (size_t i = 0; i < items_.size(); ++i) {
    if (i) t += u',';
    const String& s = items_[i];
    if (s.find_first_of(u" ,\"") != String::npos) {
      t += u'"';
      for (Char c : s) t += c == u'"' ? String(u"\"\"") : String(1, c);
      t += u'"';
    } else {
      t += s;
    }
  }
  return t;
}

int64_t THtConsole::GetTicks() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace ht
