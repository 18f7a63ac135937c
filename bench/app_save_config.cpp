// SaveConfig of a goods list of 10,000 labels: the configuration tree written to
// config.xml (UTF-8 after a mark, into a temporary file that is flushed and
// renamed over the old one). The peer is libxml2 writing the same tree (built
// from the same attributes before timing) with the same file handling: a
// temporary file in the folder, written, fsync'ed and renamed.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/settings/app_config.h"
#include "core/base/string.h"
#include "core/xml_json/xml_node.h"

namespace {

using ht::String;

// Both trees take their label count from here, so neither side gets more work than the other.
constexpr int kLabels = 10000;

// The attributes of label I, as a goods download leaves them.
std::vector<std::pair<std::string, std::string>> LabelAttrs(int I) {
  const std::string n = std::to_string(I);
  // Size cycles through 40 to 51 (label 13 gets 41), and only each tenth label has a text. The
  // barcode stays at 13 digits for the whole range.
  return {{"name", "Футболка хлопковая оверсайз, модель " + n},
          {"barcode", std::to_string(4600000000000LL + I)},
          {"size", std::to_string(40 + I % 12)},
          {"vendorcode", "ART-" + n},
          {"color", I % 2 ? "синий" : "чёрный"},
          {"orientation", "0"},
          {"text", I % 10 ? "" : "<p>Состав: хлопок 100% &amp; эластан</p>"},
          {"mp", "wb"},
          {"weight", "250"},
          {"length", "30"},
          {"width", "20"},
          {"height", "5"},
          {"image", "https://basket-01.wbbasket.ru/vol" + n + "/part/" + n + "/images/big/1.jpg"}};
}

std::unique_ptr<ht::THtXMLNode> OurTree() {
  auto c = ht::THtXMLNode::Create(u"<config printer=\"XPrinter XP-365B\" template=\"label\"/>");
  c->Add(u"wb");
  c->Add(u"ozon");
  ht::THtXMLNode* g = c->GetCreateNode(u"wb:goods");
  for (int i = 0; i < kLabels; ++i) {
    ht::THtXMLNode* l = g->Add(u"label");
    // An empty value adds no attribute: nine labels in ten carry 12 attributes instead of 13.
    // PeerTree makes the same test, and the two must stay alike for the outputs to be comparable.
    for (auto& [k, v] : LabelAttrs(i))
      if (!v.empty()) l->SetAttr(ht::Utf8ToString(k), ht::Utf8ToString(v));
  }
  return c;
}

// The caller owns the document and releases it with xmlFreeDoc, which frees the nodes too, since
// the root is attached to it. xmlNewProp copies its strings, so the temporary pairs of LabelAttrs
// may die after each label.
xmlDocPtr PeerTree() {
  xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
  xmlNodePtr root = xmlNewNode(nullptr, BAD_CAST "config");
  xmlDocSetRootElement(doc, root);
  xmlNewProp(root, BAD_CAST "printer", BAD_CAST "XPrinter XP-365B");
  xmlNewProp(root, BAD_CAST "template", BAD_CAST "label");
  xmlNewChild(root, nullptr, BAD_CAST "wb", nullptr);
  xmlNewChild(root, nullptr, BAD_CAST "ozon", nullptr);
  xmlNodePtr g = xmlNewChild(root, nullptr, BAD_CAST "wb:goods", nullptr);
  for (int i = 0; i < kLabels; ++i) {
    xmlNodePtr l = xmlNewChild(g, nullptr, BAD_CAST "label", nullptr);
    for (auto& [k, v] : LabelAttrs(i))
      if (!v.empty()) xmlNewProp(l, BAD_CAST k.c_str(), BAD_CAST v.c_str());
  }
  return doc;
}

// mkdtemp writes the unique name over the X's, so the template has to be a writable array and not
// a string literal. The closing slash lets callers append a file name directly.
std::string Folder() {
  char tmpl[] = "/tmp/bench_save_config_XXXXXX";
  if (!::mkdtemp(tmpl)) std::abort();
  return std::string(tmpl) + "/";
}

void BM_SaveConfig(benchmark::State& State) {
  const std::string dir = Folder();
  auto c = OurTree();
  const String root = ht::Utf8ToString(dir);
  for (auto _ : State) app::WriteConfig(*c, root);
  State.counters["bytes"] = double(std::filesystem::file_size(dir + "config.xml"));
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveConfig)->Unit(benchmark::kMillisecond);

void BM_Libxml2SaveConfig(benchmark::State& State) {
  const std::string dir = Folder();
  xmlDocPtr doc = PeerTree();
  // The temporary file sits beside its target because rename can't cross file systems.
  const std::string file = dir + "config.xml", tmp = dir + ".config.xml.tmp";
  for (auto _ : State) {
    xmlChar* mem = nullptr;
    int size = 0;
    // libxml2 allocates a new buffer on each pass; xmlFree below gives it back inside the timed
    // loop.
    xmlDocDumpMemoryEnc(doc, &mem, &size, "UTF-8");
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // The order matters: mark, text, fsync, close, then rename, so the final name is given only to
    // flushed contents. The first failing step stops the chain, and a short write counts as a
    // failure.
    if (fd < 0 || ::write(fd, "\xEF\xBB\xBF", 3) != 3 || ::write(fd, mem, size_t(size)) != size ||
        ::fsync(fd) != 0 || ::close(fd) != 0 || std::rename(tmp.c_str(), file.c_str()) != 0)
      State.SkipWithError("write failed");
    xmlFree(mem);
  }
  State.counters["bytes"] = double(std::filesystem::file_size(file));
  xmlFreeDoc(doc);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Libxml2SaveConfig)->Unit(benchmark::kMillisecond);

}  // namespace
