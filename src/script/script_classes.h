// Host classes of the built-in library that scripts create themselves.
//
// TStringList (C++ TScriptStringList): Create(); Add(S): Integer, Insert(Index, S),
// Delete(Index), Clear, IndexOf(S): Integer, Sort, Exchange(I, J); properties Count,
// Sorted (Add keeps the order, IndexOf searches it), Text (lines joined by CR LF),
// CommaText and the default Strings[Index]. "for s in List" walks the strings.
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

class TScriptStringList {
 public:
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

 private:
  void Check(int32_t index) const;
  std::vector<String> items_;
  bool sorted_ = false;
};

enum THtConsoleMessageType : uint8_t { cmtNone, cmtLog, cmtInfo, cmtWarn, cmtError };

class THtConsole {
 public:
  // Milliseconds of the steady clock.
  static int64_t GetTicks();
  std::map<String, int64_t> TimeList;
};

}  // namespace ht

HT_REFLECT_CLASS_DECL(ht::TScriptStringList, void);
HT_REFLECT_CLASS_DECL(ht::THtConsole, void);
