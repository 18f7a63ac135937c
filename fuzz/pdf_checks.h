// Checks shared by the PDF page fuzz targets: every svg element of converted
// HTML is well-formed XML for the core's parser. Each target is one source file
// that includes this header once.
#pragma once

#include <cstdio>
#include <string>

#include "core/base/exception.h"
#include "core/base/string.h"
#include "core/xml_json/xml_node.h"

// A Type0 font without a program asks fontconfig for the installed font of its name;
// fontconfig keeps its configuration, made on the first lookup, for the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace pdffuzz {

inline void CheckSVGs(const ht::String& HTML) {
  for (size_t at = HTML.find(u"<svg "); at != ht::String::npos; at = HTML.find(u"<svg ", at + 1)) {
    const size_t end = HTML.find(u"</svg>", at);
    if (end == ht::String::npos) __builtin_trap();  // an svg element is always closed
    try {
      ht::THtXMLNode::Create(HTML.substr(at, end + 6 - at));
    } catch (const ht::Exception& e) {
      std::fprintf(stderr, "%s\n%s\n", e.what(),
                   ht::StringToUtf8(HTML.substr(at, end + 6 - at)).c_str());
      __builtin_trap();  // the page's svg must be well-formed
    }
  }
}

}  // namespace pdffuzz
