// Any bytes as RTF pasted into the editor: the import never raises, its output stays
// within 64 times the input plus 1 MB (and what one paragraph adds after the last
// check), and our HTML parser reads it.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/html/html_node.h"
#include "office/rtf/editrtf_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view rtf(reinterpret_cast<const char*>(data), size);
  ht::String html;
  try {
    html = ht::editrtf::RTFtoHTML(rtf);
  } catch (...) {
    std::abort();
  }
  if (html.size() > size * 64 + (size_t(2) << 20)) std::abort();
  if (!html.starts_with(u"<style>\r\n") || !html.ends_with(u"</div>")) std::abort();
  ht::THtmlNode root;
  root.Parse(html);
  return 0;
}
