# The icon fonts the library carries: Font Awesome Free, pinned, fetched once per
# build tree from npm (with its licence, LICENSE.txt in the package), its style
# sheet derived by derive_css.py, and the regular and solid TrueType files and the
# derived sheet embedded in ht_css by src/css/icon_fonts.cpp.
set(HT_FA_VERSION 6.4.0)
set(HT_FA_ROOT ${CMAKE_BINARY_DIR}/icon_fonts)
set(HT_FA_PKG ${HT_FA_ROOT}/node_modules/@fortawesome/fontawesome-free)
set(HT_FA_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/derive_css.py)

set(_fa_version "")
if(EXISTS ${HT_FA_PKG}/package.json)
  file(READ ${HT_FA_PKG}/package.json _fa_json)
  string(JSON _fa_version ERROR_VARIABLE _fa_err GET "${_fa_json}" version)
endif()
if(NOT _fa_version STREQUAL HT_FA_VERSION)
  find_program(HT_NPM npm)
  if(NOT HT_NPM)
    message(FATAL_ERROR "npm not found: the icon fonts are fetched with it "
                        "(bash tools/setup.sh installs it, Debian package npm)")
  endif()
  message(STATUS "Fetching @fortawesome/fontawesome-free@${HT_FA_VERSION} into ${HT_FA_ROOT}")
  execute_process(
    COMMAND ${HT_NPM} install --prefix ${HT_FA_ROOT} --prefer-offline --no-audit --no-fund --silent
            @fortawesome/fontawesome-free@${HT_FA_VERSION}
    RESULT_VARIABLE _fa_rc)
  if(NOT _fa_rc EQUAL 0 OR NOT EXISTS ${HT_FA_PKG}/webfonts/fa-solid-900.ttf)
    message(FATAL_ERROR "Could not install @fortawesome/fontawesome-free@${HT_FA_VERSION} "
                        "from npm (the icon fonts are built into the library)")
  endif()
endif()

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${HT_FA_SCRIPT})
execute_process(
  COMMAND /usr/bin/python3 ${HT_FA_SCRIPT} ${HT_FA_PKG}/css/fontawesome.css
          ${HT_FA_ROOT}/fontawesome.css
  RESULT_VARIABLE _fa_rc)
if(NOT _fa_rc EQUAL 0)
  message(FATAL_ERROR "Could not derive the icon style sheet")
endif()

# The embedded files' hashes are part of the compile line, so a compiler cache
# never hands out an object built from other contents.
set(_fa_files ${HT_FA_PKG}/webfonts/fa-regular-400.ttf ${HT_FA_PKG}/webfonts/fa-solid-900.ttf
              ${HT_FA_ROOT}/fontawesome.css)
set(_fa_hash "")
foreach(f ${_fa_files})
  file(SHA256 ${f} _h)
  string(SUBSTRING ${_h} 0 16 _h)
  string(APPEND _fa_hash ${_h})
endforeach()
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/src/css/icon_fonts.cpp PROPERTIES
  COMPILE_DEFINITIONS "HT_ICON_FONT_DIR=\"${HT_FA_PKG}/webfonts\";HT_ICON_CSS=\"${HT_FA_ROOT}/fontawesome.css\";HT_ICON_FONT_HASH=${_fa_hash}"
  OBJECT_DEPENDS "${_fa_files}")
