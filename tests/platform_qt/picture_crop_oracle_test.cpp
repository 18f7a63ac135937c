// Cropping pictures on the Qt canvas and its image converter, judged by Pillow
// (tests/platform_qt/data/crop_oracle.py): a cropped PNG is saved as a PNG data
// URL of the kept rectangle, a TIFF is left as it was.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "canvas/document_converter.h"
#include "core/encoding/base64.h"
#include "layout/document/document.h"
#include "layout/document/engine_config.h"
#include "layout/replaced/image_element.h"
#include "platform/qt/qt_canvas.h"
#include "qt_test_app.h"
#include "test_util.h"

namespace ht {
namespace {

std::string Oracle(const std::string& Args) {
  int status = 0;
  const std::string out = httest::RunCommand(
      std::string(httest::Python()) + " '" + httest::DataPath("crop_oracle.py") + "' " + Args,
      &status);
  EXPECT_EQ(status, 0) << out;
  return out;
}

String DataUrl(const std::string& Mime, const std::string& Bytes) {
  return Utf8ToString("data:" + Mime + ";base64,") +
         BytesToBase64NoWrap(TBytes(Bytes.begin(), Bytes.end()));
}

TEST(PictureCropOracle, PngBecomesAnEmbeddedPngOfTheKeptRectangleAndTiffStays) {
  httest::TestApp();
  InstallQtCanvas();
  ASSERT_NE(THtDocumentConverter::ImageConverter(), nullptr);
  const std::string dir = httest::TempDir() + "crop_" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  Oracle("make '" + dir + "'");
  const std::string png = httest::ReadFile(dir + "/wide.png");
  const std::string tif = httest::ReadFile(dir + "/wide.tif");
  ASSERT_FALSE(png.empty());
  ASSERT_FALSE(tif.empty());

  THtEngineConfig config{std::make_unique<THtHeadlessBinding>()};
  config.Start();
  if (config.ElementClasses().GetElementClass(u"img") != &TImageElement::StaticClass())
    config.RegisterElementClass(u"img", &TImageElement::StaticClass());
  THtDocument d(&CanvasFMXClass(), false, &config);
  d.Parse(u"<html><body style='margin:0'><img id='p' src='" + DataUrl("image/png", png) +
          u"'><img id='t' src='" + DataUrl("image/tiff", tif) + u"'></body></html>");
  d.CalcSize(400, 300);
  for (THtNode* n = &d; n; n = n->NextNode()) {
    auto* e = dynamic_cast<TImageElement*>(n);
    if (!e) continue;
    // The right edge dragged to the middle: the left half is kept.
    d.SizingElement = e;
    d.ActiveResizeHandle = 5;
    d.SizingUserWidth = 20;
    d.CropMode = true;
    e->ApplyUserSize();
    EXPECT_EQ(d.SizingElement, nullptr);
  }
  const std::string saved = dir + "/cropped.html";
  d.SaveToFileUTF8(Utf8ToString(saved));
  const std::string tifMd5 = Oracle("md5 '" + dir + "/wide.tif'");
  std::istringstream lines(Oracle("read '" + saved + "'"));
  std::string line;
  ASSERT_TRUE(std::getline(lines, line));
  // PNG of 20x20, blue: the left half.
  EXPECT_EQ(line.substr(0, line.rfind(' ')), "p image/png PNG 20x20 0000ff");
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_EQ(line, "t image/tiff TIFF 40x20 0000ff " + tifMd5.substr(0, tifMd5.size() - 1));
}

}  // namespace
}  // namespace ht
