// Random JSON read by the JSON row source straight from the text and through the
// tree of the text: both must give the same rows, fields and values, or fail with
// the same message. The first byte picks the row path, the second the columns;
// the rest is the document (as UTF-16 text, or as bytes when the first byte is odd).
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "../tests/sql/json_direct_diff.h"

namespace {

const char16_t* const kPaths[] = {u"",         u"//cards/object", u"cards/object", u"//a/b",
                                  u"//value",  u"//object",       u"a",            u"//a",
                                  u"/a/b",     u"//a/object[1]",  u"a/b/c",        u"//b/array"};
const char16_t* const kColumns[] = {u"a",     u"A",       u"b",        u"a/@b",   u"a/b/@c",
                                    u"/a",    u"a/value", u"a/object", u"@a",     u"/@b",
                                    u"a/b",   u"b/value", u"//a",      u"a[1]/@b", u"object/@a",
                                    u"value", u"array",   u"a/array/value"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ht;
  if (size < 2 || size > 2048) return 0;
  const String path = kPaths[(data[0] >> 1) % (sizeof kPaths / sizeof *kPaths)];
  std::vector<String> probes;
  for (uint8_t pick = data[1], i = 0; i < 3; ++i, pick /= 5) {
    const size_t n = sizeof kColumns / sizeof *kColumns;
    probes.push_back(kColumns[(pick + i * 7) % n]);
  }
  const std::string doc(reinterpret_cast<const char*>(data) + 2, size - 2);
  // Names of the document itself as columns too.
  try {
    std::unique_ptr<THtXMLNode> t = THtXMLNode::CreatefromJSONBytes(doc);
    std::vector<String> tags, attrs;
    json_direct_diff::Harvest(t.get(), tags, attrs);
    for (size_t i = 0; i < attrs.size() && i < 4; ++i) probes.push_back(attrs[i]);
    for (size_t i = 0; i < tags.size() && i < 4; ++i) {
      probes.push_back(tags[i] + u"/value");
      if (!attrs.empty()) probes.push_back(tags[i] + u"/@" + attrs[i % attrs.size()]);
    }
  } catch (const Exception&) {
  }
  const std::string mismatch = json_direct_diff::Compare(doc, path, probes, (data[0] & 1) != 0);
  if (!mismatch.empty()) {
    std::fprintf(stderr, "text and tree roads differ:\n%s\n", mismatch.c_str());
    std::abort();
  }
  return 0;
}
