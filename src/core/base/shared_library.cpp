#include "core/base/shared_library.h"

#include <dlfcn.h>

#include <string>

#include "core/base/exception.h"

namespace ht {

void* OpenSharedLibrary(const char* SoName, std::string_view What) {
  void* lib = dlopen(SoName, RTLD_NOW | RTLD_LOCAL);
  if (!lib) throw Exception(std::string(What) + " could not be loaded: " + dlerror());
  return lib;
}

void* SharedLibrarySymbol(void* Library, const char* Name, std::string_view What) {
  void* f = dlsym(Library, Name);
  if (!f) throw Exception(std::string(What) + " could not be loaded: it has no " + Name);
  return f;
}

}  // namespace ht
