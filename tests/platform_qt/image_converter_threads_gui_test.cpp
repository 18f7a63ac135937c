// The image converter used from several threads at once: HTMLtoPNG renders one
// page at a time while the decoders and encoders run beside it. tools/tsan.sh
// runs these tests under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "canvas/pixel_buffer.h"
#include "imaging/image_converter.h"
#include "platform/qt/qt_canvas.h"
#include "qt_test_app.h"

namespace ht {
namespace {

const char16_t* const kPages[] = {
    u"<style>@page {size: 60mm 40mm; margin: 2mm}</style><p style=\"font-size: 20px\">Label "
    u"<b>one</b></p><div style=\"width: 50%; height: 20px; background: #036\"></div>",
    u"<style>@page {size: 40mm 60mm; margin: 0}</style><table border=\"1\"><tr><td>A</td>"
    u"<td>B</td></tr></table><p style=\"border: 3px dashed red\">two</p>"};

TEST(ImageConverterThreads, ParallelRenderingsEqualTheSerialOnes) {
  httest::TestApp();
  InstallQtCanvas();
  auto conv = THtDocumentConverter::ImageConverter();
  ASSERT_NE(conv, nullptr);
  TBytes expected[2];
  for (int i = 0; i < 2; ++i)
    ASSERT_TRUE(conv->HTMLtoPNG(nullptr, kPages[i], 150, 0, 0, 0, {}, expected[i], false));
  ASSERT_NE(expected[0], expected[1]);
  constexpr int kThreads = 4, kRounds = 3;
  std::vector<std::vector<TBytes>> out(kThreads, std::vector<TBytes>(kRounds));
  std::vector<int> decoded(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int r = 0; r < kRounds; ++r) {
        conv->HTMLtoPNG(nullptr, kPages[(t + r) % 2], 150, 0, 0, 0, {}, out[t][r], false);
        // The decoders and encoders take no lock and share nothing.
        std::unique_ptr<THtBitmapData> b;
        TBytes again;
        if (conv->DecodePNG(expected[t % 2], b) && conv->EncodePNG(*b, again)) ++decoded[t];
      }
    });
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(decoded[t], kRounds);
    for (int r = 0; r < kRounds; ++r) EXPECT_EQ(out[t][r], expected[(t + r) % 2]) << t << " " << r;
  }
}

}  // namespace
}  // namespace ht
