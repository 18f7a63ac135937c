/*
 * Checks the colours that PDF colour spaces produce and the results of PostScript calculator
 * functions. The colour tests pass a space as PDF text to one helper, which parses it, builds the
 * space, converts the components and returns a hex string to compare. The calculator test skips
 * documents and runs programs directly on a stack of numbers.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "canvas/document_converter.h"
#include "pdf/content/pdf_colorspace.h"
#include "pdf/syntax/pdf_document.h"
#include "pdf/syntax/pdf_objects.h"

using namespace ht;

namespace {

// The colour of components 0..1 through the space written as PDF text, followed
// by the indirect objects it refers to; "#rrggbb".
std::string Color(const std::string& Space, std::array<double, 4> Components) {
  TPDFDocument doc;
  auto object = doc.ReadText(Space);
  auto space = doc.CreateColorSpace(object.get(), 1);
  // The conversion takes components on a 0..255 scale. For an Indexed space the scaled value is
  // the palette index: 1/255.0 becomes entry 1, while 2/255.0 lies past the highest index 1 and is
  // expected to give entry 0.
  for (double& c : Components) c *= 255;
  char buf[16];
  // The mask keeps the low 24 bits, so higher bits can't lengthen the text; the zero padding makes
  // black "#000000".
  std::snprintf(buf, sizeof buf, "#%06x", space->ColorFromFloats(Components) & 0xFFFFFF);
  return buf;
}

// With N 1 the tint runs linearly from C0 to C1, so tint 1 is pure black ink and must match the
// plain DeviceCMYK row, "#231f20".
const char* kSepCMYK = "[/Separation /C1 /DeviceCMYK <</FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0 0 1] /N 1>>]";
// A tint above 0.5 is dropped and replaced by red. Otherwise 1 minus the tint is used three times:
// 0.2 gives 0.8, which is 204, or "#cccccc".
const char* kSepPS =
    "[/Separation /Red /DeviceRGB 5 0 R] 5 0 obj <</FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1] /Length 25>>"
    "stream\n{dup 0.5 gt {pop 1 0 0} {1 exch sub dup dup} ifelse}\nendstream endobj";

TEST(PDFColorSpace, Table) {
  struct Case {
    std::string space;
    std::array<double, 4> c;
    const char* expected;
  } cases[] = {
      {"/DeviceCMYK", {0, 0, 0, 1}, "#231f20"},
      {"/DeviceCMYK", {1, 0, 0, 0}, "#00acef"},
      {"/DeviceCMYK", {1, 1, 1, 1}, "#000000"},
      {"/DeviceCMYK", {0, 0, 0, 0}, "#ffffff"},
      {"/DeviceRGB", {1, 0, 0, 0}, "#ff0000"},
      {"/DeviceGray", {0.5, 0, 0, 0}, "#808080"},
      {kSepCMYK, {1, 0, 0, 0}, "#231f20"},
      {kSepCMYK, {0, 0, 0, 0}, "#ffffff"},
      {kSepPS, {1, 0, 0, 0}, "#ff0000"},
      {kSepPS, {0.2, 0, 0, 0}, "#cccccc"},
      {"[/Indexed /DeviceRGB 1 <ff000000ff00>]", {0, 0, 0, 0}, "#ff0000"},
      {"[/Indexed /DeviceRGB 1 <ff000000ff00>]", {1 / 255.0, 0, 0, 0}, "#00ff00"},
      {"[/Indexed /DeviceRGB 1 <ff000000ff00>]", {2 / 255.0, 0, 0, 0}, "#ff0000"},
      {"[/Indexed /DeviceRGB 1 <ff000000ff00>]", {1, 0, 0, 0}, "#ff0000"},
      {"[/Indexed /DeviceGray 1 <80>]", {0, 0, 0, 0}, "#808080"},
      {"[/Indexed /Lab 1 <102030>]", {0, 0, 0, 0}, "#102030"},
      {"[/Lab <</WhitePoint [0.95 1 1.09]>>]", {1, 0, 0, 0}, "#ff0000"},
      {"[/CalGray <</WhitePoint [0.9505 1 1.089]>>]", {1, 0, 0, 0}, "#ffffff"},
      {"[/CalGray <</WhitePoint [0.9505 1 1.089]>>]", {0, 0, 0, 0}, "#000000"},
      {"[/CalRGB <</WhitePoint [0.9505 1 1.089]>>]", {1, 0, 0, 0}, "#ff0000"},
      {"[/ICCBased 5 0 R] 5 0 obj <</N 4 /Length 0>>stream\n\nendstream endobj", {0, 0, 0, 1}, "#231f20"},
      {"[/ICCBased 5 0 R] 5 0 obj <</N 1 /Length 0>>stream\n\nendstream endobj", {1, 0, 0, 0}, "#ffffff"},
      {"[/DeviceN [/Cyan /Black] /DeviceCMYK null]", {0, 1, 0, 0}, "#231f20"},
      {"[/DeviceN [/Magenta /Spot] /DeviceCMYK 5 0 R] 5 0 obj <</FunctionType 2 /Domain [0 1] /C1 [0 0 1]>> endobj",
       {1, 0, 0, 0}, "#0000ff"},
      // Tint results outside 0..1 are clamped.
      {"[/Separation /X /DeviceRGB 5 0 R] 5 0 obj <</FunctionType 4 /Domain [0 1] /Length 16>>stream\n{pop 2 -1 0.5}\n"
       "endstream endobj",
       {1, 0, 0, 0}, "#ff0080"},
      // A negative gamma makes a zero component infinite and the matrix then gives NaN: black, not garbage.
      {"[/CalRGB <</WhitePoint [0.95 1 1.09] /Gamma [2 -0.2 2] /Matrix [0.4 0.2 0 0.3 0.7 0 0.2 0.1 0.9]>>]",
       {1, 0, 0, 0}, "#000000"},
      {"[/CalGray <</WhitePoint [0.95 1 1.09] /Gamma [-1]>>]", {0, 0, 0, 0}, "#ffffff"},
      {"/Pattern", {1, 0, 0, 0}, "#000000"},
      {"/Unknown", {1, 0, 0, 0}, "#ff0000"},
  };
  for (const auto& c : cases) EXPECT_EQ(Color(c.space, c.c), c.expected) << c.space;
}

TEST(PDFColorSpace, SampledTint) {
  // Two inputs of two samples each, RGB outputs: corners red, green, blue, white.
  std::string samples = std::string("\xff\x00\x00\x00\xff\x00\x00\x00\xff\xff\xff\xff", 12);
  // Length 12 is four samples of three one-byte outputs. The first input varies fastest, so (1, 0)
  // reads the second triple and (0, 1) the third.
  const std::string space = "[/DeviceN [/A /B] /DeviceRGB 5 0 R] 5 0 obj <</FunctionType 0 /Domain [0 1 0 1] /Range "
                            "[0 1 0 1 0 1] /Size [2 2] /BitsPerSample 8 /Length 12>>stream\n" +
                            samples + "\nendstream endobj";
  EXPECT_EQ(Color(space, {0, 0, 0, 0}), "#ff0000");
  EXPECT_EQ(Color(space, {1, 0, 0, 0}), "#00ff00");
  EXPECT_EQ(Color(space, {0, 1, 0, 0}), "#0000ff");
  EXPECT_EQ(Color(space, {1, 1, 0, 0}), "#ffffff");
  // Halfway between red and green each channel is 127.5, expected to round up to 0x80.
  EXPECT_EQ(Color(space, {0.5, 0, 0, 0}), "#808000");
}

// Inputs are pushed in order, and the whole remaining stack is the result, bottom first. For "{2
// copy mul exch sub}", 3 4 becomes 3 4 3 4, then 3 4 12, then 3 12 4, then 3 8.
TEST(PDFColorSpace, PostScriptCalculator) {
  struct Case {
    const char* program;
    std::vector<double> in, out;
  } cases[] = {
      {"{add}", {1, 2}, {3}},
      {"{3 1 roll}", {1, 2, 3}, {3, 1, 2}},
      {"{2 copy mul exch sub}", {3, 4}, {3, 8}},
      {"{1 index}", {5, 6}, {5, 6, 5}},
      {"{0.5 gt {1} {0} ifelse}", {0.7}, {1}},
      {"{dup 0 lt {neg} if}", {-2}, {2}},
      {"{7 2 idiv 7 2 mod 2 3 bitshift}", {}, {3, 1, 16}},
      {"{2 sqrt 90 sin 4 2 exp}", {}, {std::sqrt(2.0), 1, 16}},
  };
  for (const auto& c : cases) {
    const auto got = TPDFPostScriptFunction(c.program).Run(c.in);
    // Must stop the test on a mismatch, because the loop below indexes the expected values by the
    // result's size.
    ASSERT_EQ(got.size(), c.out.size()) << c.program;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.out[i], 1e-9) << c.program;
  }
  // In turn: no braces, too few operands, an unknown operator, an unclosed brace, and a block that
  // no if or ifelse consumes. Parsing and running share one expression, so either may throw.
  for (const char* bad : {"add", "{add}", "{1 2 frob}", "{1 {2}", "{1 {2} 3}"}) {
    EXPECT_THROW(TPDFPostScriptFunction(bad).Run({}), EHtOfficeException) << bad;
  }
}

}  // namespace
