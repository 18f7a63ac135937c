// Shared libraries opened on first use rather than linked.
//
// Each library a program links is mapped and relocated when the program starts,
// whether the run uses it or not; for a short command that start is most of its
// time. A library that few runs need (HTTP, decryption, TIFF) is therefore
// opened by its soname the first time it is needed, and its functions are taken
// into a table of pointers declared with the library's own header types
// (decltype of each function), so a mismatch with the header fails to compile.
// A library once opened stays open for the process.
#pragma once

#include <functional>
#include <initializer_list>
#include <string_view>

#include "core/base/exception.h"

namespace ht {

// Opens the library SoName; raises Exception("<What> could not be loaded: <reason>").
void* OpenSharedLibrary(const char* SoName, std::string_view What);

// The address of the function Name in Library; raises as OpenSharedLibrary when
// the library lacks it.
void* SharedLibrarySymbol(void* Library, const char* Name, std::string_view What);

// One entry of a library's table T: the name the library exports, and the member of
// the table that takes its address (a function pointer of the header's own type, or
// a pointer to an exported object).
template <class T>
struct TSharedSymbol {
  template <class P>
  TSharedSymbol(P T::*Member, const char* AName)
      : Name(AName),
        Bind([Member](T& Table, void* Address) { Table.*Member = reinterpret_cast<P>(Address); }) {}
  const char* Name;
  std::function<void(T&, void*)> Bind;
};

// The table of the library SoName with each of Symbols bound; raises as
// OpenSharedLibrary, and as SharedLibrarySymbol for a symbol the library lacks. Every
// loader makes its table with it, once (a static of its own).
template <class T>
T OpenSharedLibraryTable(const char* SoName, std::string_view What,
                         std::initializer_list<TSharedSymbol<T>> Symbols) {
  void* lib = OpenSharedLibrary(SoName, What);
  T table{};
  for (const TSharedSymbol<T>& s : Symbols) s.Bind(table, SharedLibrarySymbol(lib, s.Name, What));
  return table;
}

// The table Open (binding a library's functions) makes, made on the first call; null when
// Open raises, for callers that carry on without the library.
template <class T, T (*Open)()>
const T* SharedLibraryTableOrNull() {
  static const T* const table = []() -> const T* {
    try {
      static const T t = Open();
      return &t;
    } catch (const Exception&) {
      return nullptr;
    }
  }();
  return table;
}

}  // namespace ht
