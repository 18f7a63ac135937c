// Any bytes as RTF pasted into the editor: the import never raises, its output stays
// within 64 times the input plus 1 MB (and what one paragraph adds after the last
// check), every list it opens is closed, and our HTML parser reads it. The seeds
// hold lists, tables, pictures, shapes and a background; each input also runs with
// its pictures collected instead of embedded.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/html/html_node.h"
#include "office/rtf/editrtf_parser.h"

namespace {

size_t Count(const ht::String& S, std::u16string_view Needle) {
  size_t n = 0;
  for (size_t at = S.find(Needle); at != ht::String::npos; at = S.find(Needle, at + 1)) ++n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view rtf(reinterpret_cast<const char*>(data), size);
  ht::String html;
  try {
    html = ht::editrtf::RTFtoHTML(rtf);
    ht::editrtf::TRTFParser linked(ht::TBytes(data, data + size));
    linked.EmbedImages = false;
    linked.ImageURL = u"img";
    linked.Parse();
    size_t bytes = 0;
    for (const ht::TBytes& p : linked.Pictures) bytes += p.size();
    if (bytes > size + 14 * linked.Pictures.size()) std::abort();
  } catch (...) {
    std::abort();
  }
  if (html.size() > size * 64 + (size_t(2) << 20)) std::abort();
  if (!html.starts_with(u"<style>\r\n") || !html.ends_with(u"</div>")) std::abort();
  // Raw HTML carried by \htmltag may hold list tags of its own.
  if (rtf.find("htmltag") == std::string_view::npos &&
      Count(html, u"<ul ") != Count(html, u"</ul>"))
    std::abort();
  ht::THtmlNode root;
  root.Parse(html);
  return 0;
}
