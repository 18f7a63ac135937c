// Block layout against headless Chromium. A corpus of block layouts (margins
// collapsing between siblings, through first and last children and the body,
// auto widths, percentages, centring, box-sizing, percentage heights, text
// heights, text beside left and right floats of its own block and of blocks
// before it, floats too wide for the rest of their line, a first word too wide
// for the room beside a float; floats inside relatively positioned blocks,
// nested and moved by top/left/right/bottom, whose room the text after them
// keeps where the block stands unmoved, against blocks that keep their floats:
// overflow hidden, inline-block) is laid out by Chromium with a web font of the
// test canvas's metrics and by `htcli doc-boxes` with the test canvas: every
// element with an id must have the same border box within 1 px. Definition
// lists keep the default style's indent of their descriptions (a left margin)
// and lose their block margins inside another list.
#include <gtest/gtest.h>

#include "chromium_corpus.h"

namespace {

TEST(BlockLayoutOracle, BoxesAgreeWithChromium) {
  httest::ExpectBoxesAgreeWithChromium("block_corpus.txt", 8);
}

// Floats on pages written the ordinary way: clearfix rows and footers, rows of
// cleared label and value floats, clear on blocks, on floats and on <br
// clear=all>; the media object (a picture floated beside an overflow: hidden
// column), tables, scroll boxes, flex rows and fixed-width boxes beside floats
// (in the room beside them, or below them when it is too narrow); card grids of
// inline-blocks and of floats, two-column pages and sidebars in percentages,
// with percentage margins, paddings, min- and max-widths, and a table box of a
// percentage width. Left out where our layout departs from Chromium's on
// purpose: a block that clears floats starts its margin box below them (so
// its top margin stays; Chromium puts its border box there, dropping the
// margin); a block beside floats starts its margin box beside them (Chromium
// lets its margins reach under the floats); percentages inside a float of
// auto width are as if auto.
TEST(FloatLayoutOracle, BoxesAgreeWithChromium) {
  httest::ExpectBoxesAgreeWithChromium("float_corpus.txt", 20);
}

// Pages without a DOCTYPE declaration, laid out in quirks mode by both: the
// root and a body of auto height fill the view (less their margins, the body's
// collapsed ones too) and percentage heights inside take the body's stretched
// height, looking past containers of auto height (not past table cells,
// positioned boxes or flex containers); a table cell's declared height is its
// border box's; a declared root or body height, a
// floated body and content taller than the view are kept as declared.
TEST(QuirksLayoutOracle, BoxesAgreeWithChromium) {
  httest::ExpectViewBoxesAgreeWithChromium("quirks_corpus.txt", 20, "--quirks --root-ids ",
                                           "--host ");
}

// The root's percentage min-height and max-height (of the view's height, with
// its paddings and borders and box-sizing), and the body's against a root of
// height 100% or of auto height (no base), in a view 600 pixels high.
TEST(RootHeightOracle, BoxesAgreeWithChromium) {
  httest::ExpectViewBoxesAgreeWithChromium("root_corpus.txt", 10, "--root-ids ", "--host ");
}

// Flex containers (rows, wrapping, justify-content, growing and shrinking,
// the reverse directions, alignment across (baselines too), columns, lines sharing a definite
// height, margins and paddings, text items, nesting, flex-basis with borders
// and margins, toolbars and sidebars of box-sizing border-box, where the basis
// is the border box, the start/end and space-evenly keywords). Left out where our flex layout
// departs from Chromium's on purpose: a flex-basis of a content-box item is the box within its
// borders, paddings included (Chromium adds the paddings to it); space-around gives the same room
// before, between and after the items; shrinking divides the overflow by the
// plain shrink factors (Chromium weights them by the items' sizes); a declared
// width inside a container of fixed width does not flex; a column aligns its
// items inside its widest item, not the container's width; text directly in a
// flex container is not an item.
TEST(FlexLayoutOracle, BoxesAgreeWithChromium) {
  httest::ExpectBoxesAgreeWithChromium("flex_corpus.txt", 12);
}

// Transformed boxes (translations, quarter and half turns and a turn of 45
// degrees about the centre and other origins, scales, skews of one axis and of
// both, several functions in a row, a matrix, transformed containers of
// transformed and plain children, slanted badges and tabs whose text is slanted
// back) as
// the surface shows them (doc-boxes --client) against Chromium's bounding
// rectangles.
TEST(TransformOracle, BoundingBoxesAgreeWithChromium) {
  httest::ExpectBoxesAgreeWithChromium("transform_corpus.txt", 5, "--client ");
}

// doc-boxes --qt measures with the Qt canvas and the installed fonts, which
// Chromium uses too for these pages (DejaVu Sans, Liberation Sans and Serif):
// lines of a set line height, and long texts at 12, 16 and 22 px of normal
// line height, whose lines are whole pixels high (the font's ascent, descent
// and line gap each rounded), so a page of them does not drift; articles with
// sup, sub, small and code in other fonts, whose lines are as high as
// Chromium's; justified lines, whose spaces each take the same share of the
// room over their kerned widths; font-kerning: none, which measures the text
// without the font's kerning; kerning across the boxes of inline elements,
// which the text of one font takes where they have no edges on that side.
TEST(QtLayoutOracle, BoxesAgreeWithChromium) {
  httest::ExpectBoxesAgreeWithChromium("qt_boxes_corpus.txt", 5, "--qt ");
}

}  // namespace
