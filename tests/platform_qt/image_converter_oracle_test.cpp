// The image converter against Pillow on fixtures made by ImageMagick: decoded PNG,
// TIFF and GIF pixels equal Pillow's, JPEG within 1 a channel, and the PNGs and
// JPEGs we encode read back in Pillow (tests/platform_qt/data/image_oracle.py); a
// label page rendered by HTMLtoPNG carries codes that zbarimg reads.
#include <gtest/gtest.h>

#include <unistd.h>

#include "test_util.h"

namespace {

TEST(ImageConverterOracle, DecodersAndEncodersAgreeWithPillow) {
  const std::string dir = httest::TempDir() + "image_oracle_" + std::to_string(getpid());
  int status = 0;
  const std::string out =
      httest::RunCommand(std::string(httest::Python()) + " " + httest::DataPath("image_oracle.py") +
                             " " + HT_HTCLI + " " + dir + " 2>&1",
                         &status);
  EXPECT_EQ(status, 0) << out;
}

TEST(ImageConverterOracle, LabelPageThroughHTMLtoPNGDecodesWithZbarimg) {
  if (httest::RunCommand("command -v zbarimg >/dev/null 2>&1 && echo yes") != "yes\n")
    GTEST_SKIP() << "zbarimg is not installed";
  const std::string html = httest::TempFile(
      "label_png.html",
      "<html><head><style>@page {size: 58mm 40mm; margin: 2mm 3mm 2mm 5mm} body {margin: 0; "
      "font-family: Arial}</style></head><body><div style=\"font-size:12px\">Футболка "
      "хлопковая</div><div style=\"font-size:18px\"><b>1299 руб.</b></div><barcode "
      "type=\"CodeEAN13\" code=\"5901234123457\" height=\"50\" width=\"180\"></barcode>"
      "<div style=\"page-break-before: always\"><qrcode code=\"OZON-123456\"></qrcode></div>"
      "</body></html>");
  struct Case {
    const char* limits;
    const char* size;
  } cases[] = {{"", "219 151\n"}, {" 438 0", "219 151\n"}, {" 0 120", "174 120\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limits);
    const std::string png = httest::TempDir() + "label_page.png";
    int status = 0;
    const std::string out = httest::RunCommand(
        httest::Htcli("html-to-png '" + html + "' '" + png + "'" + c.limits + " 2>/dev/null"),
        &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(out, c.size);
    // Only the first page: the QR code of the second is not in the picture.
    EXPECT_EQ(httest::RunCommand("zbarimg -q '" + png + "' 2>/dev/null"), "EAN-13:5901234123457\n");
  }
}

}  // namespace
