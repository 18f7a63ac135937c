// fontconfig, opened the first time a font is looked up (core/base/shared_library.h
// says why it is not linked): with it go FreeType, expat and brotli, which a command
// that looks up no font never maps.
#pragma once

#include <fontconfig/fontconfig.h>

namespace ht {

// The functions the font manager calls, declared with fontconfig's own types.
struct TFontconfigLibrary {
  decltype(&::FcPatternCreate) PatternCreate;
  decltype(&::FcPatternDestroy) PatternDestroy;
  decltype(&::FcPatternAddInteger) PatternAddInteger;
  decltype(&::FcPatternAddString) PatternAddString;
  decltype(&::FcPatternAddCharSet) PatternAddCharSet;
  decltype(&::FcPatternGetInteger) PatternGetInteger;
  decltype(&::FcPatternGetString) PatternGetString;
  decltype(&::FcPatternGetCharSet) PatternGetCharSet;
  decltype(&::FcPatternGetWithBinding) PatternGetWithBinding;
  decltype(&::FcCharSetCreate) CharSetCreate;
  decltype(&::FcCharSetDestroy) CharSetDestroy;
  decltype(&::FcCharSetAddChar) CharSetAddChar;
  decltype(&::FcCharSetHasChar) CharSetHasChar;
  decltype(&::FcCharSetFirstPage) CharSetFirstPage;
  decltype(&::FcCharSetNextPage) CharSetNextPage;
  decltype(&::FcObjectSetBuild) ObjectSetBuild;
  decltype(&::FcObjectSetDestroy) ObjectSetDestroy;
  decltype(&::FcFontSetDestroy) FontSetDestroy;
  decltype(&::FcFontList) FontList;
  decltype(&::FcFontMatch) FontMatch;
  decltype(&::FcConfigSubstitute) ConfigSubstitute;
  decltype(&::FcDefaultSubstitute) DefaultSubstitute;
};

// The table, fontconfig opened on the first call; null when it cannot be loaded
// (then no font is installed as far as the font manager can tell).
const TFontconfigLibrary* FontconfigLibrary();

}  // namespace ht
