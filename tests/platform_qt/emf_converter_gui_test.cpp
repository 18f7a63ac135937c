// The Qt image service forwards metafile pictures to the office library's player.
#include <gtest/gtest.h>

#include <memory>

#include "canvas/document_converter.h"
#include "imaging/image_converter.h"
#include "office/emf_test_util.h"

using namespace ht;
using namespace emftest;

namespace {

TEST(QtImageConverterEMF, ForwardsToThePlayerWithTheGivenSize) {
  THtDocumentConverter::RegisterImageConverter(std::make_shared<THtImageConverter>());
  Emf e;
  // The colour 0x0000FF has red in its low byte and comes out as #ff0000 below.
  e.Rec(39, I32s({1, 0, 0x0000FF, 0}));
  e.Rec(37, I32s({1}));
  e.Rec(43, I32s({10, 10, 50, 50}));
  // A 1 x 1 24-bit DIB stretched over 20 x 20: PNG through the converter.
  std::string info = I32s({40, 1, 1});
  Put16(info, 1);
  Put16(info, 24);
  info += I32s({0, 0, 0, 0, 0, 0});
  // The length is given because the data holds zero bytes. One pixel takes three bytes, padded to
  // a row of four.
  const std::string bits("\x00\xFF\x00\x00", 4);
  // The offsets count from the record's start: 8 bytes of record header plus these 18 * 4 = 72
  // give 80, and the 40-byte bitmap header puts the pixels at 120.
  std::string sd = I32s({0, 0, 0, 0, 60, 0, 0, 0, 1, 1, 80, 40, 120, 4, 0, 0x00CC0020, 20, 20});
  e.Rec(81, sd + info + bits);
  TBytes data;
  const std::string bytes = e.Build();
  data.assign(bytes.begin(), bytes.end());
  auto conv = THtDocumentConverter::ImageConverter();
  ASSERT_TRUE(conv);
  const std::string svg = Utf8(conv->EMFtoSVG(nullptr, data, 200, 150, u"", false));
  // Width and height are the caller's; the viewBox keeps the metafile's own extent.
  EXPECT_NE(svg.find("width=\"200\" height=\"150\" viewBox=\"0 0 100 100\""), std::string::npos)
      << svg;
  EXPECT_NE(svg.find("fill=\"#ff0000\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("data:image/PNG;base64,iVBOR"), std::string::npos) << svg;
  EXPECT_EQ(Utf8(conv->EMFtoSVG(nullptr, data, 0, 0, u"", true)).find("<rect"),
            std::string::npos);
  TBytes junk{1, 2, 3};
  // Data that is no metafile gives an empty string.
  EXPECT_EQ(conv->EMFtoSVG(nullptr, junk, 0, 0, u"", false), u"");
  THtDocumentConverter::UnRegisterImageConverter();
}

}  // namespace
