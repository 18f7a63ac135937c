// Program resources: files embedded into the program at build time, each with a
// name and a type (a number such as 10, or a type name), addressed by both.
//
// tools/embed_resources.cmake turns a list of files into one such table; a library
// declares the table's function and names the files in its CMake code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace ht {

struct TProgramResource {
  std::u16string_view Name;  // as listed, in upper case
  std::u16string_view Type;  // as listed, in upper case
  std::span<const uint8_t> Data;
};

}  // namespace ht
