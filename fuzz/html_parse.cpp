// Any bytes through the HTML parser (tree builder and editing operations) and the
// XML-mode pull parser: no crash, bounded depth, consistent parent and sibling links.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "core/encoding/codepage.h"
#include "core/encoding/text_input.h"
#include "core/html/html_node.h"
#include "core/html/html_parser.h"

namespace {

using namespace ht;

void Check(const THtNode& root) {
  std::vector<std::pair<const THtNode*, int>> stack{{&root, 1}};
  while (!stack.empty()) {
    auto [n, depth] = stack.back();
    stack.pop_back();
    if (depth > 300) std::abort();
    for (int32_t i = 0; i < n->Count(); ++i) {
      const THtNode* c = n->GetNode(i);
      if (c->Parent() != n) std::abort();
      if (c->NextSibling() != (i + 1 < n->Count() ? n->GetNode(i + 1) : nullptr)) std::abort();
      stack.push_back({c, depth + 1});
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  // The text as a document of unknown encoding (ANSI), so meta charsets and the
  // UTF-8 mark switch encodings; or as UTF-8.
  const String text = (mode & 1) ? DecodeCodePage(bytes, 0) : Utf8ToString(bytes);
  switch ((mode >> 1) % 4) {
    case 0: {
      THtmlNode root;
      root.Parse(text);
      Check(root);
      break;
    }
    case 1: {
      THtmlNode root;
      root.Parse(u"<table><tr><td><ul><li>x</ul></table><p>y");
      auto* cell = static_cast<THtmlNode*>(root.GetNode(0)->GetNode(0)->GetNode(0));
      cell->SetInnerHTML(text);
      Check(root);
      auto* list = static_cast<THtmlNode*>(cell->Count() ? cell->GetNode(0) : cell);
      list->AddHTML(text);
      Check(root);
      static_cast<THtmlNode*>(root.GetNode(root.Count() - 1))->SetOuterHTML(text);
      Check(root);
      break;
    }
    case 2: {
      THtmlParser p(text, true);
      p.SetCaseSensitive(true);
      try {
        while (p.NextItem()) {
        }
      } catch (const EHtmlParserException&) {
      }
      break;
    }
    case 3: {
      THtmlNode n(u"x");
      n.ParseAttributes(text);
      DetectMetaCharset(data + 1, int32_t(size - 1));
      LooksLikeUTF8(data + 1, int32_t(size - 1));
      break;
    }
  }
  return 0;
}
