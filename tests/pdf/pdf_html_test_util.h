// Small documents for the page pipeline tests: one or more pages with given
// page dictionaries, content streams and further objects.
#pragma once

#include <map>
#include <string>

#include "core/base/string.h"
#include "pdf/syntax/pdf_document.h"
#include "pdf_test_file.h"

namespace pdftest {

// A catalog (1), a page tree (2, with Tree inside its dictionary) and one page
// per entry of Pages (objects 3, 4, ...), each page's text put inside its
// dictionary; Extra objects are added as they are.
inline std::string PagesFile(const std::vector<std::string>& Pages,
                             const std::map<int, std::string>& Extra = {},
                             const std::string& Tree = "", const std::string& Catalog = "") {
  std::map<int, std::string> objects = Extra;
  std::string kids;
  for (size_t i = 0; i < Pages.size(); ++i) {
    const int n = int(3 + i);
    kids += std::to_string(n) + " 0 R ";
    objects[n] = "<</Type /Page /Parent 2 0 R " + Pages[i] + ">>";
  }
  objects[1] = "<</Type /Catalog /Pages 2 0 R " + Catalog + ">>";
  objects[2] = "<</Type /Pages /Kids [" + kids + "] /Count " + std::to_string(Pages.size()) + " " +
               Tree + ">>";
  return Build(objects).Bytes;
}

inline std::string U8(ht::StringView S) {
  return ht::StringToUtf8(S);
}

}  // namespace pdftest
