// Any text parsed as HTML and written back: no crash, and, for trees whose tag and
// attribute names are plain names, the written form settles into a fixed point
// (parsing the output again and writing it gives the same text). Names such as
// "e/" or a control character, which the tokenizer reads differently in other
// places, are written as they are and only need not crash. The other writers and
// the text extractors run over the same tree.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/base/fast_string.h"
#include "core/encoding/text_input.h"
#include "core/html/html_node.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

bool PlainName(ht::StringView s) {
  if (s.empty()) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    const char16_t c = s[i];
    const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    const bool other = (c >= u'0' && c <= u'9') || c == u'-' || c == u'_' || c == u':' || c == u'.';
    if (!letter && (i == 0 || !other)) return false;
  }
  return true;
}

bool PlainNames(const ht::THtNode& root) {
  for (const ht::THtNode* n = &root; n; n = n->NextNode()) {
    const ht::String& tag = n->Tag();
    if (!tag.empty() && tag != u"!" && tag != u"?" && !PlainName(tag)) return false;
    if (const ht::THtAttributes* a = n->Attributes())
      for (const auto& e : a->List())
        if (!PlainName(e.Name.Text())) return false;
  }
  return true;
}

ht::String Rewrite(ht::String html) {
  ht::THtmlNode node;
  node.Parse(std::move(html));
  return node.OuterHTML();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte chooses how the rest becomes text: UTF-8, or UTF-16 code units
  // as they are (unpaired surrogates included).
  if (size < 1) return 0;
  ht::String text;
  if (data[0] & 1) {
    text =
        ht::DecodeUtf16(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), false);
  } else {
    text = ht::Utf8ToString(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  }
  ht::THtmlNode node;
  node.Parse(text);
  const ht::String once = node.OuterHTML();
  ht::TFastString fs;
  bool afterBlock = false;
  node.FastFormattedHTML(fs, 0, 2, afterBlock);
  node.FastInnerText(fs);
  node.InnerText();
  node.RawInnerText();
  node.InnerHTML();

  if (!PlainNames(node)) return 0;
  // The tree builder repairs some trees it built itself once more when it reads
  // them again (a div written inside a table moves after it, and then closes the
  // paragraph around the table), so the text settles within a few rounds.
  ht::String prev = once;
  for (int round = 0;; ++round) {
    Check(round < 8);
    ht::String next = Rewrite(prev);
    if (next == prev) break;
    prev = std::move(next);
  }
  return 0;
}
