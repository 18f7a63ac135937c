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
  using T = TIcuI18nLibrary;
  return OpenSharedLibraryTable<T>(HT_ICU_SONAME(U_ICU_VERSION_MAJOR_NUM),
                                   "ICU's collation library", {
      {&T::CollatorOpen, HT_ICU_NAME(ucol_open)},
      {&T::CollatorClose, HT_ICU_NAME(ucol_close)},
      {&T::CollatorSetAttribute, HT_ICU_NAME(ucol_setAttribute)},
      {&T::CollatorCompare, HT_ICU_NAME(ucol_strcoll)},
      {&T::CollatorSortKey, HT_ICU_NAME(ucol_getSortKey)},
      {&T::DateFormatOpen, HT_ICU_NAME(udat_open)},
      {&T::DateFormatClose, HT_ICU_NAME(udat_close)},
      {&T::DateFormat, HT_ICU_NAME(udat_format)},
  });
}

}  // namespace

const TIcuI18nLibrary* IcuI18nLibrary() {
  return SharedLibraryTableOrNull<TIcuI18nLibrary, Open>();
}

}  // namespace ht
