# The font engine's data resources (glyph list, symbol maps, Unicode script and joining
# tables, the PDF encodings and the predefined CMaps), generated at build time by
# tools/gen_font_data.py from the Debian packages poppler-data, python3-fonttools,
# unicode-data and xfonts-encodings and the tables in this folder (SOURCES.md names
# each source and licence). The generated files stay in the build tree;
# src/fonts/font_resources.cpp embeds them.
set(HT_FONT_DATA_DIR ${CMAKE_BINARY_DIR}/font_data)
set(HT_FONT_DATA_SCRIPT ${CMAKE_CURRENT_SOURCE_DIR}/tools/gen_font_data.py)
set(HT_FONT_DATA_SRC ${CMAKE_CURRENT_LIST_DIR})
foreach(dir /usr/share/poppler/cMap /usr/share/unicode /usr/share/fonts/X11/encodings)
  if(NOT EXISTS ${dir})
    message(FATAL_ERROR "${dir} is missing: bash tools/setup.sh installs the font data packages "
                        "(poppler-data, unicode-data, xfonts-encodings, python3-fonttools)")
  endif()
endforeach()
file(GLOB_RECURSE _font_cmaps CONFIGURE_DEPENDS /usr/share/poppler/cMap/*)
set(_font_inputs ${HT_FONT_DATA_SCRIPT} ${_font_cmaps}
    ${HT_FONT_DATA_SRC}/pdfdocencoding.txt ${HT_FONT_DATA_SRC}/wingdings.txt
    ${HT_FONT_DATA_SRC}/latin_encodings.txt ${HT_FONT_DATA_SRC}/symbol_encoding.txt
    /usr/share/unicode/Scripts.txt /usr/share/unicode/extracted/DerivedJoiningType.txt
    /usr/share/fonts/X11/encodings/adobe-dingbats.enc.gz)
set(_font_outputs ${HT_FONT_DATA_DIR}/font_data.bin ${HT_FONT_DATA_DIR}/font_data_index.inc
    ${HT_FONT_DATA_DIR}/font_encoding_tables.inc)
add_custom_command(
  OUTPUT ${_font_outputs}
  COMMAND /usr/bin/python3 ${HT_FONT_DATA_SCRIPT} ${HT_FONT_DATA_DIR} ${HT_FONT_DATA_SRC}
  DEPENDS ${_font_inputs}
  COMMENT "Generating the font engine's data resources"
  VERBATIM)
target_sources(ht_fonts PRIVATE ${HT_FONT_DATA_DIR}/font_data_index.inc
               ${HT_FONT_DATA_DIR}/font_encoding_tables.inc)
target_include_directories(ht_fonts PRIVATE ${HT_FONT_DATA_DIR})
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/src/fonts/font_resources.cpp PROPERTIES
  COMPILE_DEFINITIONS "HT_FONT_DATA_BIN=\"${HT_FONT_DATA_DIR}/font_data.bin\""
  OBJECT_DEPENDS "${_font_outputs}")
