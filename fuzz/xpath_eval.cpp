// XPath queries from outside text over trees shaped by the input, and the writers
// over those trees: no crash, no endless loop, and the query forms agree (the list
// form and the procedure form report the same nodes, each once, all in the tree).
#include <cstdint>
#include <cstdlib>
#include <unordered_set>

#include "core/base/fast_string.h"
#include "core/html/html_node.h"
#include "core/nodes/node_list.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

const char16_t* const kTags[] = {u"a",  u"b", u"label", u"",  u"div",    u"td",
                                 u"tr", u"p", u"br",    u"!", u"script", u"xbody"};
const char16_t* const kNames[] = {u"id", u"barcode", u"name", u"a"};
const char16_t* const kValues[] = {u"1", u"123", u"", u"x<y", u"a", u"10"};

// A tree of up to 256 nodes; each byte places one node under one of the last few.
void BuildTree(ht::THtmlNode& root, const uint8_t* data, size_t n) {
  std::vector<ht::THtNode*> nodes{&root};
  for (size_t i = 0; i < n; ++i) {
    const uint8_t b = data[i];
    ht::THtNode* parent = nodes[nodes.size() - 1 - (b >> 6) % nodes.size()];
    ht::THtNode* c = parent->CreateChild(&ht::THtmlNode::StaticClass());
    const char16_t* tag = kTags[b % std::size(kTags)];
    c->SetTag(tag);
    if (*tag == u'!') c->TagType = ht::THTMLTokenType::htComment;
    if (*tag == 0) c->SetContent(kValues[(b >> 3) % std::size(kValues)]);
    if (b & 0x20) c->SetAttr(kNames[(b >> 2) % std::size(kNames)], kValues[b % std::size(kValues)]);
    nodes.push_back(c);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t treeBytes = std::min<size_t>(data[0], size - 1);
  ht::THtmlNode root;
  BuildTree(root, data + 1, treeBytes);
  const uint8_t* rest = data + 1 + treeBytes;
  const ht::String path =
      ht::Utf8ToString(std::string_view(reinterpret_cast<const char*>(rest), size - 1 - treeBytes));

  std::unordered_set<ht::THtNode*> inTree;
  for (ht::THtNode* n = &root; n; n = n->NextNode()) inTree.insert(n);

  ht::THtNode* start = &root;
  if (ht::THtNode* first = root.GetNode(0); first && treeBytes > 1) start = first;

  const auto all = start->XPath(path);
  std::unordered_set<ht::THtNode*> listed;
  for (ht::THtNode* n : *all) {
    Check(inTree.count(n) == 1);
    Check(listed.insert(n).second);
  }
  const auto first = start->XPath(path, true);
  Check(first->GetCount() <= 1);
  Check(first->GetCount() == (all->GetCount() > 0 ? 1 : 0));
  std::unordered_set<ht::THtNode*> called;
  start->XPath(path, [&](ht::THtNode* n, bool&) { Check(called.insert(n).second); });
  Check(called == listed);
  start->XPathValue(path);

  ht::TFastString fs;
  root.FastInnerHTML(fs);
  bool afterBlock = false;
  root.FastFormattedHTML(fs, 0, 2, afterBlock);
  root.FastInnerText(fs);
  root.InnerText();
  root.RawInnerText();
  return 0;
}
