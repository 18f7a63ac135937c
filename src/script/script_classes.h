// Host classes of the built-in library that scripts create themselves.
//
// TStrings and TStringList (C++ TScriptStrings, TScriptStringList): Create();
// Add(S): Integer, Insert(Index, S), Delete(Index), Clear, IndexOf(S): Integer,
// IndexOfName(Name), Sort, Exchange(I, J); properties Count, Sorted (Add keeps the
// order, IndexOf searches it), Text (lines joined by CR LF), CommaText and
// DelimitedText (with Delimiter, quoting with "), Names[Index], Values[Name]
// ("name=value" lines) and the default Strings[Index]. LoadFromFile and
// SaveToFile (UTF-8) are for trusted programs only. "for s in List" walks the
// strings.
//
// THtConsole: the object behind the script variable "console": log, info, warn,
// error, assert, time and timeend (see script_library.cpp).
#pragma once

#include <chrono>
#include <map>
#include <vector>

#include "core/base/string.h"
#include "core/values/reflect.h"

namespace ht {

class TScriptStrings {
 public:
  virtual ~TScriptStrings() = default;
  int32_t Add(const String& s);
  void Insert(int32_t index, const String& s);
  void Delete(int32_t index);
  void Clear() { items_.clear(); }
  int32_t IndexOf(const String& s) const;
  void Sort();
  void Exchange(int32_t i, int32_t j);
  int32_t Count() const { return int32_t(items_.size()); }
  bool Sorted() const { return sorted_; }
  void SetSorted(bool v);
  String Get(int32_t index) const;
  void Put(int32_t index, String s);
  String Text() const;
  void SetText(String text);
  String CommaText() const;
  void SetCommaText(const String& text);
  String DelimitedText() const;
  void SetDelimitedText(const String& text);
  String Delimiter() const { return String(1, delimiter_); }
  void SetDelimiter(const String& d) { delimiter_ = d.empty() ? u',' : d[0]; }
  int32_t IndexOfName(const String& name) const;
  String Name(int32_t index) const;
  String Value(const String& name) const;
  void SetValue(const String& name, const String& value);
  const std::vector<String>& Items() const { return items_; }

 private:
  void Check(int32_t index) const;
  std::vector<String> items_;
  bool sorted_ = false;
  Char delimiter_ = u',';
};

class TScriptStringList : public TScriptStrings {};

enum THtConsoleMessageType : uint8_t { cmtNone, cmtLog, cmtInfo, cmtWarn, cmtError };

class THtConsole {
 public:
  // Milliseconds of the steady clock.
  static int64_t GetTicks();
  std::map<String, int64_t> TimeList;
};

}  // namespace ht

HT_REFLECT_CLASS_DECL(ht::TScriptStrings, void);
HT_REFLECT_CLASS_DECL(ht::TScriptStringList, ht::TScriptStrings);
HT_REFLECT_CLASS_DECL(ht::THtConsole, void);
