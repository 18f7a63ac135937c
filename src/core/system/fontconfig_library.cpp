/*
 * Binds fontconfig's functions at run time by symbol name and hands callers one table of pointers,
 * or null when the library cannot be used. Calls go through that table, so callers test it for
 * null first.
 */
#include "core/system/fontconfig_library.h"

#include "core/base/shared_library.h"

namespace ht {

namespace {

TFontconfigLibrary Open() {
  using T = TFontconfigLibrary;
  // A function added to the struct needs its pair here too. The symbol is a plain string, so the
  // compiler checks calls through the table but cannot notice a name paired with the wrong member.
  return OpenSharedLibraryTable<T>("libfontconfig.so.1", "fontconfig", {
      {&T::PatternCreate, "FcPatternCreate"},
      {&T::PatternDestroy, "FcPatternDestroy"},
      {&T::PatternAddInteger, "FcPatternAddInteger"},
      {&T::PatternAddString, "FcPatternAddString"},
      {&T::PatternAddCharSet, "FcPatternAddCharSet"},
      {&T::PatternGetInteger, "FcPatternGetInteger"},
      {&T::PatternGetString, "FcPatternGetString"},
      {&T::PatternGetCharSet, "FcPatternGetCharSet"},
      {&T::PatternGetWithBinding, "FcPatternGetWithBinding"},
      {&T::CharSetCreate, "FcCharSetCreate"},
      {&T::CharSetDestroy, "FcCharSetDestroy"},
      {&T::CharSetAddChar, "FcCharSetAddChar"},
      {&T::CharSetHasChar, "FcCharSetHasChar"},
      {&T::CharSetFirstPage, "FcCharSetFirstPage"},
      {&T::CharSetNextPage, "FcCharSetNextPage"},
      {&T::ObjectSetBuild, "FcObjectSetBuild"},
      {&T::ObjectSetDestroy, "FcObjectSetDestroy"},
      {&T::FontSetDestroy, "FcFontSetDestroy"},
      {&T::FontList, "FcFontList"},
      {&T::FontMatch, "FcFontMatch"},
      {&T::ConfigSubstitute, "FcConfigSubstitute"},
      {&T::DefaultSubstitute, "FcDefaultSubstitute"},
  });
}

}  // namespace

const TFontconfigLibrary* FontconfigLibrary() {
  return SharedLibraryTableOrNull<TFontconfigLibrary, Open>();
}

}  // namespace ht
