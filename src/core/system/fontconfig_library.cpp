#include "core/system/fontconfig_library.h"

#include "core/base/shared_library.h"

namespace ht {

namespace {

TFontconfigLibrary Open() {
  constexpr std::string_view what = "fontconfig";
  void* lib = OpenSharedLibrary("libfontconfig.so.1", what);
  TFontconfigLibrary t{};
  BindSymbol(lib, t.PatternCreate, "FcPatternCreate", what);
  BindSymbol(lib, t.PatternDestroy, "FcPatternDestroy", what);
  BindSymbol(lib, t.PatternAddInteger, "FcPatternAddInteger", what);
  BindSymbol(lib, t.PatternAddString, "FcPatternAddString", what);
  BindSymbol(lib, t.PatternAddCharSet, "FcPatternAddCharSet", what);
  BindSymbol(lib, t.PatternGetInteger, "FcPatternGetInteger", what);
  BindSymbol(lib, t.PatternGetString, "FcPatternGetString", what);
  BindSymbol(lib, t.PatternGetCharSet, "FcPatternGetCharSet", what);
  BindSymbol(lib, t.PatternGetWithBinding, "FcPatternGetWithBinding", what);
  BindSymbol(lib, t.CharSetCreate, "FcCharSetCreate", what);
  BindSymbol(lib, t.CharSetDestroy, "FcCharSetDestroy", what);
  BindSymbol(lib, t.CharSetAddChar, "FcCharSetAddChar", what);
  BindSymbol(lib, t.CharSetHasChar, "FcCharSetHasChar", what);
  BindSymbol(lib, t.CharSetFirstPage, "FcCharSetFirstPage", what);
  BindSymbol(lib, t.CharSetNextPage, "FcCharSetNextPage", what);
  BindSymbol(lib, t.ObjectSetBuild, "FcObjectSetBuild", what);
  BindSymbol(lib, t.ObjectSetDestroy, "FcObjectSetDestroy", what);
  BindSymbol(lib, t.FontSetDestroy, "FcFontSetDestroy", what);
  BindSymbol(lib, t.FontList, "FcFontList", what);
  BindSymbol(lib, t.FontMatch, "FcFontMatch", what);
  BindSymbol(lib, t.ConfigSubstitute, "FcConfigSubstitute", what);
  BindSymbol(lib, t.DefaultSubstitute, "FcDefaultSubstitute", what);
  return t;
}

}  // namespace

const TFontconfigLibrary* FontconfigLibrary() {
  return SharedLibraryTableOrNull<TFontconfigLibrary, Open>();
}

}  // namespace ht
