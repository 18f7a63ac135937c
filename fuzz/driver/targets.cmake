# Every fuzz/<name>.cpp is one target. All of them go into one program: each source is compiled
# with its entry point (and its leak suppressions, where it has any) renamed after the target,
# and a generated table lets the program pick the target by name. One program links once where
# a program per target linked 140 times the same libraries.
#
# The targets are compiled once, into the object library ht_fuzz_targets, whichever programs a
# tree links from them: the replay program of the test build, libFuzzer's program of the fuzz
# build, or both in the sanitized tree that serves the unit tests and the fuzzers alike.
#
# ht_fuzz_program(TARGET DRIVER_SOURCE) makes TARGET from those objects and DRIVER_SOURCE,
# which defines what runs the chosen entry point (libFuzzer's or the replay's main).
function(ht_fuzz_program target driver)
  ht_fuzz_objects()
  add_executable(${target} ${driver})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz/driver)
  target_link_libraries(${target} PRIVATE ht_fuzz_targets ht_all ht_platform_cairo)
  foreach(lib ht_controls ht_editor ht_app)
    if(TARGET ${lib})
      target_link_libraries(${target} PRIVATE ${lib})
    endif()
  endforeach()
endfunction()

function(ht_fuzz_objects)
  if(TARGET ht_fuzz_targets)
    return()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/fuzz/*.cpp)
  set(decls "")
  set(rows "")
  set(supps "")
  foreach(src ${sources})
    get_filename_component(name ${src} NAME_WE)
    set(defs "LLVMFuzzerTestOneInput=ht_fuzz_entry_${name}")
    # Leak suppressions are declared in the source or in a fuzz header it includes.
    file(STRINGS ${src} lsan REGEX "__lsan_default_suppressions")
    file(STRINGS ${src} local_includes REGEX "^#include \"[a-z_]+\\.h\"")
    foreach(line ${local_includes})
      string(REGEX REPLACE "^#include \"([a-z_]+\\.h)\".*" "\\1" header "${line}")
      if(EXISTS ${PROJECT_SOURCE_DIR}/fuzz/${header})
        file(STRINGS ${PROJECT_SOURCE_DIR}/fuzz/${header} in_header REGEX "__lsan_default_suppressions")
        list(APPEND lsan ${in_header})
      endif()
    endforeach()
    if(lsan)
      list(APPEND defs "__lsan_default_suppressions=ht_fuzz_lsan_${name}")
      string(APPEND decls "extern \"C\" const char* ht_fuzz_lsan_${name}();\n")
      string(APPEND supps "    ht_fuzz_lsan_${name},\n")
    endif()
    set_source_files_properties(${src} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
                                PROPERTIES COMPILE_DEFINITIONS "${defs}")
    string(APPEND decls "extern \"C\" int ht_fuzz_entry_${name}(const uint8_t*, size_t);\n")
    string(APPEND rows "    {\"${name}\", ht_fuzz_entry_${name}},\n")
  endforeach()
  # Written only when its text changes, so configuring again rebuilds nothing.
  set(table ${CMAKE_CURRENT_BINARY_DIR}/fuzz_table.cpp)
  configure_file(${PROJECT_SOURCE_DIR}/fuzz/driver/fuzz_table.cpp.in ${table} @ONLY)
  add_library(ht_fuzz_targets OBJECT ${sources} ${table})
  target_include_directories(ht_fuzz_targets PRIVATE ${PROJECT_SOURCE_DIR}/fuzz/driver)
  target_link_libraries(ht_fuzz_targets PRIVATE ht_all)
  # The one target that paints through the Cairo canvas compiles with its headers; the others
  # keep the flags (and the compiler cache entries) they have.
  # (The system's own folders are left out of Pango's list: named with -I they would hide the C
  # library's headers from the C++ library's.)
  set(cairo_dirs ${PANGOCAIRO_INCLUDE_DIRS})
  list(REMOVE_ITEM cairo_dirs /usr/include /usr/include/${CMAKE_LIBRARY_ARCHITECTURE})
  set_property(SOURCE ${PROJECT_SOURCE_DIR}/fuzz/layout_cairo.cpp DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
               APPEND PROPERTY INCLUDE_DIRECTORIES
               ${PROJECT_BINARY_DIR}/include/ht_platform_cairo ${cairo_dirs})
  foreach(lib ht_controls ht_editor ht_app)
    if(TARGET ${lib})
      target_link_libraries(ht_fuzz_targets PRIVATE ${lib})
    endif()
  endforeach()
endfunction()

# The names of the targets, for the tests and the per-target launchers.
function(ht_fuzz_target_names out)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/fuzz/*.cpp)
  set(names "")
  foreach(src ${sources})
    get_filename_component(name ${src} NAME_WE)
    list(APPEND names ${name})
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()
