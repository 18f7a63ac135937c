# The ECMA-376 preset shape definitions, compressed into the ooxml layer of ht_office at build time by
# tools/gen_preset_shapes.py from Apache POI's poi.jar (Debian libapache-poi-java,
# Apache License 2.0); src/office/ooxml/docx_preset_shapes.cpp includes the result.
set(HT_POI_JAR /usr/share/java/poi.jar)
if(NOT EXISTS ${HT_POI_JAR})
  message(FATAL_ERROR "${HT_POI_JAR} is missing: apt-get install libapache-poi-java (tools/packages.txt)")
endif()
set(HT_PRESET_DIR ${CMAKE_BINARY_DIR}/preset_shapes)
set(HT_PRESET_INC ${HT_PRESET_DIR}/preset_shapes_data.inc)
file(MAKE_DIRECTORY ${HT_PRESET_DIR})
add_custom_command(
  OUTPUT ${HT_PRESET_INC}
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/tools/gen_preset_shapes.py ${HT_POI_JAR} ${HT_PRESET_INC}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tools/gen_preset_shapes.py ${HT_POI_JAR}
  COMMENT "Compressing the preset shape definitions"
  VERBATIM)
target_sources(ht_office_ooxml PRIVATE ${HT_PRESET_INC})
target_include_directories(ht_office_ooxml PRIVATE ${HT_PRESET_DIR})
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/src/office/ooxml/docx_preset_shapes.cpp PROPERTIES
  OBJECT_DEPENDS ${HT_PRESET_INC})
