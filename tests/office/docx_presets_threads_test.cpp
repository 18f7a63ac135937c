// The preset shape library from many threads at once: one instance, loaded once,
// read concurrently (also built with ThreadSanitizer by tools/tsan.sh).
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "office/ooxml/oo_shape.h"

namespace ht {
namespace {

TEST(DOCXPresetThreads, SixteenThreadsShareOneInstance) {
  std::vector<std::thread> threads;
  std::vector<const TOOShapeLibrary*> seen(16, nullptr);
  std::vector<const THtXMLNode*> found(16, nullptr);
  for (size_t i = 0; i < 16; ++i)
    threads.emplace_back([&, i] {
      const TOOShapeLibrary& lib = TOOShapeLibrary::GetShapeLibrary();
      seen[i] = &lib;
      found[i] = lib.FindShape(i % 2 ? u"star5" : u"wedgeRoundRectCallout");
    });
  for (std::thread& t : threads) t.join();
  for (size_t i = 0; i < 16; ++i) {
    EXPECT_EQ(seen[i], seen[0]);
    EXPECT_NE(found[i], nullptr);
  }
}

}  // namespace
}  // namespace ht
