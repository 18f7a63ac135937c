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

#include <string_view>

#include "core/base/exception.h"

namespace ht {

// Opens the library SoName; raises Exception("<What> could not be loaded: <reason>").
void* OpenSharedLibrary(const char* SoName, std::string_view What);

// The address of the function Name in Library; raises as OpenSharedLibrary when
// the library lacks it.
void* SharedLibrarySymbol(void* Library, const char* Name, std::string_view What);

// Fn (a function pointer) := the library's function Name.
template <class F>
void BindSymbol(void* Library, F& Fn, const char* Name, std::string_view What) {
  Fn = reinterpret_cast<F>(SharedLibrarySymbol(Library, Name, What));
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
