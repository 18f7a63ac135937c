/*
 * Implements the string list offered to scripts, and a millisecond clock. The text, delimited and
 * name=value views of a list are computed from items_ on reading and parsed back into it on
 * writing; nothing is cached. sorted_ decides where Add inserts and how IndexOf searches, and the
 * setters that replace the whole list sort it again when the flag is set. The reflection block
 * maps script names to these methods, and index errors are raised as EHtScriptException.
 */
#include "script/script_classes.h"

#include <algorithm>

#include "script/script_values.h"

HT_REFLECT_DEFINE(ht::TScriptStrings) {
  c.Method(u"Add", &ht::TScriptStrings::Add, {u"S"});
  c.Method(u"Insert", &ht::TScriptStrings::Insert, {u"Index", u"S"});
  c.Method(u"Delete", &ht::TScriptStrings::Delete, {u"Index"});
  c.Method(u"Clear", &ht::TScriptStrings::Clear);
  c.Method(u"IndexOf", &ht::TScriptStrings::IndexOf, {u"S"});
  c.Method(u"Sort", &ht::TScriptStrings::Sort);
  c.Method(u"Exchange", &ht::TScriptStrings::Exchange, {u"Index1", u"Index2"});
  c.Property(u"Count", &ht::TScriptStrings::Count);
  c.Property(u"Sorted", &ht::TScriptStrings::Sorted, &ht::TScriptStrings::SetSorted);
  c.Property(u"Text", &ht::TScriptStrings::Text, &ht::TScriptStrings::SetText);
  c.Property(u"CommaText", &ht::TScriptStrings::CommaText, &ht::TScriptStrings::SetCommaText);
  c.Property(u"DelimitedText", &ht::TScriptStrings::DelimitedText,
             &ht::TScriptStrings::SetDelimitedText);
  c.Property(u"Delimiter", &ht::TScriptStrings::Delimiter, &ht::TScriptStrings::SetDelimiter);
  c.Method(u"IndexOfName", &ht::TScriptStrings::IndexOfName, {u"Name"});
  c.IndexedProperty(u"Names", &ht::TScriptStrings::Name);
  c.IndexedProperty(u"Values", &ht::TScriptStrings::Value, &ht::TScriptStrings::SetValue);
  c.IndexedProperty(u"Strings", &ht::TScriptStrings::Get, &ht::TScriptStrings::Put).Default();
}
HT_REFLECT_DEFINE(ht::TScriptStringList) {}
HT_REFLECT_DEFINE(ht::THtConsole) {}

namespace ht {

void TScriptStrings::Check(int32_t index) const {
  if (index < 0 || index >= Count())
    throw EHtScriptException(u"List index out of bounds (" + IntToStr(index) + u")");
}

int32_t TScriptStrings::Add(const String& s) {
  if (!sorted_) {
    items_.push_back(s);
    return Count() - 1;
  }
  // upper_bound puts a duplicate after its equals: adding b to a, b, c returns 2. The position is
  // taken first because insert invalidates the iterator.
  auto it = std::upper_bound(items_.begin(), items_.end(), s);
  const auto at = it - items_.begin();
  items_.insert(it, s);
  return int32_t(at);
}

void TScriptStrings::Insert(int32_t index, const String& s) {
  // An index equal to Count appends, so only other values are checked.
  if (index != Count()) Check(index);
  items_.insert(items_.begin() + index, s);
}

void TScriptStrings::Delete(int32_t index) {
  Check(index);
  items_.erase(items_.begin() + index);
}

int32_t TScriptStrings::IndexOf(const String& s) const {
  // The binary search relies on items_ being in ascending order.
  if (sorted_) {
    auto it = std::lower_bound(items_.begin(), items_.end(), s);
    return it != items_.end() && *it == s ? int32_t(it - items_.begin()) : -1;
  }
  auto it = std::find(items_.begin(), items_.end(), s);
  return it == items_.end() ? -1 : int32_t(it - items_.begin());
}

void TScriptStrings::Sort() {
  std::stable_sort(items_.begin(), items_.end());
}

void TScriptStrings::Exchange(int32_t i, int32_t j) {
  Check(i);
  Check(j);
  std::swap(items_[size_t(i)], items_[size_t(j)]);
}

void TScriptStrings::SetSorted(bool v) {
  if (v && !sorted_) Sort();
  sorted_ = v;
}

String TScriptStrings::Get(int32_t index) const {
  Check(index);
  return items_[size_t(index)];
}

void TScriptStrings::Put(int32_t index, String s) {
  Check(index);
  items_[size_t(index)] = std::move(s);
}

String TScriptStrings::Text() const {
  String t;
  for (const String& s : items_) t += s + u"\r\n";
  return t;
}

void TScriptStrings::SetText(String text) {
  items_.clear();
  size_t start = 0;
  while (start < text.size()) {
    // Either character ends a line, and CR LF counts as one break. A blank line gives an empty
    // item, but a break at the very end of the text adds none.
    size_t end = text.find_first_of(u"\r\n", start);
    if (end == String::npos) end = text.size();
    items_.push_back(text.substr(start, end - start));
    if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n')
      ++end;
    start = end + 1;
  }
  if (sorted_) Sort();
}

String TScriptStrings::CommaText() const {
  // A fresh list has the comma as delimiter, whatever this one uses.
  TScriptStrings copy;
  copy.items_ = items_;
  return copy.DelimitedText();
}

void TScriptStrings::SetCommaText(const String& text) {
  const Char saved = delimiter_;
  delimiter_ = u',';
  SetDelimitedText(text);
  delimiter_ = saved;
}

String TScriptStrings::DelimitedText() const {
  String t;
  const Char quoteAt[] = {u' ', delimiter_, u'"', u'\r', u'\n', 0};
  for (size_t i = 0; i < items_.size(); ++i) {
    if (i) t += delimiter_;
    const String& s = items_[i];
    // A lone empty item is written as two quotes to tell it from an empty list, which gives empty
    // text.
    if (s.empty() && items_.size() == 1) {
      t += u"\"\"";
    } else if (s.find_first_of(quoteAt) != String::npos) {
      t += u'"';
      // Inner quotes are doubled, so a"b becomes "a""b".
      for (Char c : s) t += c == u'"' ? String(u"\"\"") : String(1, c);
      t += u'"';
    } else {
      t += s;
    }
  }
  return t;
}

// Items separated by the delimiter (or by spaces and control characters outside
// quotes); "..." quotes an item, "" inside quotes is one quote.
void TScriptStrings::SetDelimitedText(const String& text) {
  items_.clear();
  size_t i = 0;
  const size_t n = text.size();
  // A delimiter that is itself a space or tab must not be skipped as blank, or empty items between
  // two of them would be lost.
  auto skipBlank = [&] {
    while (i < n && text[i] <= u' ' && text[i] != delimiter_) ++i;
  };
  skipBlank();
  while (i < n) {
    String item;
    if (text[i] == u'"') {
      ++i;
      while (i < n) {
        if (text[i] == u'"') {
          if (i + 1 < n && text[i + 1] == u'"') {
            item += u'"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += text[i++];
      }
      while (i < n && text[i] != delimiter_ && text[i] > u' ') item += text[i++];
    } else {
      while (i < n && text[i] != delimiter_ && text[i] > u' ') item += text[i++];
    }
    items_.push_back(std::move(item));
    skipBlank();
    // Blanks alone also part items: with a comma as delimiter, both "a b" and "a,b" give two. A
    // delimiter at the end adds an empty item, so "a," gives a and an empty one.
    if (i < n && text[i] == delimiter_) {
      ++i;
      skipBlank();
      if (i >= n) items_.emplace_back();
    }
  }
  if (sorted_) Sort();
}

int32_t TScriptStrings::IndexOfName(const String& name) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    const size_t eq = items_[i].find(u'=');
    // Lines without = have no name and are passed over; the first match wins, ignoring ASCII case.
    if (eq != String::npos && SameTextAscii(StringView(items_[i]).substr(0, eq), name))
      return int32_t(i);
  }
  return -1;
}

String TScriptStrings::Name(int32_t index) const {
  const String s = Get(index);
  const size_t eq = s.find(u'=');
  return eq == String::npos ? String() : s.substr(0, eq);
}

String TScriptStrings::Value(const String& name) const {
  const int32_t at = IndexOfName(name);
  if (at < 0) return String();
  const String& s = items_[size_t(at)];
  // IndexOfName matched, so = is present; the first one splits, and a=b=c has the value b=c.
  return s.substr(s.find(u'=') + 1);
}

void TScriptStrings::SetValue(const String& name, const String& value) {
  const int32_t at = IndexOfName(name);
  // Setting an empty value deletes the line instead of keeping a bare "name=".
  if (value.empty()) {
    if (at >= 0) Delete(at);
  } else if (at >= 0) {
    items_[size_t(at)] = name + u"=" + value;
  } else {
    Add(name + u"=" + value);
  }
}

// The clock's starting point is unspecified, so only differences between two readings mean
// something.
int64_t THtConsole::GetTicks() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace ht
