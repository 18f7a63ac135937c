// Table layout against headless Chromium: a corpus of tables (automatic and
// fixed layout, table widths and percentages, column and row spans (short rows
// beside row spans among them), spacing,
// collapsed borders, vertical alignment, captions, text cells, and tables
// styled only by a style sheet as an invoice is: cell padding and borders of
// the rules beside the table's cellpadding and border attributes, th centring,
// vertical alignment in rows made tall by other cells, by row spans or by the
// cell's own height; tables of divs displayed as table parts: a table with
// rows, a side bar and a main column, a row without a table, cells alone in a
// box, a centred table of rows; percentage heights of a box of definite height,
// of a percentage-height box and of an auto-height one) laid out by Chromium with the test canvas's
// font and by `htcli doc-boxes`: the border box of every table and cell with
// an id within 1 px.
//
// Left out where our tables depart from CSS on purpose: collapsed borders
// (cells overlap by half their borders and the first row moves up by half its
// widest top border, where Chromium resolves each shared edge to one border),
// a caption wider than the columns (our table keeps the columns' width and
// the caption wraps inside it; Chromium widens the table to the caption),
// vertical-align: baseline in a cell (centred as middle is, where Chromium
// lines the first lines of a row's baseline cells up), and the border of a
// table's border attribute (as wide as the attribute says on every cell,
// where Chromium gives the cells 1 px whatever the number). Tables of
// displayed parts have no column or row spans and are not broken across
// pages (one that does not fit starts the next page).
#include <gtest/gtest.h>

#include "chromium_corpus.h"

namespace {

TEST(TableLayoutOracle, BoxesAgreeWithChromium) {
  httest::ExpectBoxesAgreeWithChromium("table_corpus.txt", 10);
}

}  // namespace
