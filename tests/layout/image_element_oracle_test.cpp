// Pictures sized by CSS against headless Chromium: a corpus of PNG pictures with
// CSS widths and heights (lengths and percentages), max-width, max-height, the
// size attributes, paddings, borders, box-sizing (border-box taking the
// paddings and borders into the declared size and max-width, as for other
// boxes) and auto side margins is laid
// out (floated ones too) by Chromium once the pictures have loaded (chromium_boxes.py) and
// by `htcli doc-boxes --qt`, which decodes them through Qt: every element with
// an id must have the same border box within 1 px. Pictures in files beside the
// page are read from there, as the program reads them, also by the layout on the
// test canvas (`htcli doc-boxes`), which sizes them by their headers.
#include <gtest/gtest.h>

#include "chromium_corpus.h"

namespace {

TEST(PictureSizeOracle, BoxesAgreeWithChromium) {
  httest::ExpectBoxesAgreeWithChromium("picture_corpus.txt", 8, "--qt ", "chromium_boxes.py");
}

TEST(PictureSizeOracle, PicturesInFilesAgreeWithChromium) {
  httest::ExpectBoxesAgreeWithChromium("picture_file_corpus.txt", 4);
}

}  // namespace
