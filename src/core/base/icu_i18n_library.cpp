#include "core/base/icu_i18n_library.h"

#include <unicode/uvernum.h>

#include "core/base/shared_library.h"

// ICU's exported names carry its major version ("ucol_open_72"), as its headers
// rename every call: the name is the macro's expansion, spelled out.
#define HT_ICU_NAME_OF(Expanded) #Expanded
#define HT_ICU_NAME(Function) HT_ICU_NAME_OF(Function)
#define HT_ICU_SONAME_OF(Major) "libicui18n.so." #Major
#define HT_ICU_SONAME(Major) HT_ICU_SONAME_OF(Major)

namespace ht {

namespace {

TIcuI18nLibrary Open() {
  constexpr std::string_view what = "ICU's collation library";
  void* lib = OpenSharedLibrary(HT_ICU_SONAME(U_ICU_VERSION_MAJOR_NUM), what);
  TIcuI18nLibrary t{};
  BindSymbol(lib, t.CollatorOpen, HT_ICU_NAME(ucol_open), what);
  BindSymbol(lib, t.CollatorClose, HT_ICU_NAME(ucol_close), what);
  BindSymbol(lib, t.CollatorSetAttribute, HT_ICU_NAME(ucol_setAttribute), what);
  BindSymbol(lib, t.CollatorCompare, HT_ICU_NAME(ucol_strcoll), what);
  BindSymbol(lib, t.CollatorSortKey, HT_ICU_NAME(ucol_getSortKey), what);
  BindSymbol(lib, t.DateFormatOpen, HT_ICU_NAME(udat_open), what);
  BindSymbol(lib, t.DateFormatClose, HT_ICU_NAME(udat_close), what);
  BindSymbol(lib, t.DateFormat, HT_ICU_NAME(udat_format), what);
  return t;
}

}  // namespace

const TIcuI18nLibrary* IcuI18nLibrary() {
  return SharedLibraryTableOrNull<TIcuI18nLibrary, Open>();
}

}  // namespace ht
