// The wxWidgets binding's tables: engine cursors to wx stock cursors, wx key
// codes to the engine's virtual-key numbers.
#include <gtest/gtest.h>
#include <wx/cursor.h>
#include <wx/defs.h>

#include "platform/wx/wx_keys.h"
#include "platform/wx/wx_layout_binding.h"

namespace ht {
namespace {

// Compares the binding's two lookups, WxCursorId and WxKeyToVirtualKey, with literal tables,
// without creating a window or a document. The checks do not stop at a failure, so one run reports
// each wrong row, named by the number streamed after it. Several engine cursors may share a stock
// cursor, as hcSizeWE and hcHSplit do, so the mapping cannot be reversed.
TEST(WxTables, CursorsMapToTheirStockCursors) {
  const struct {
    THtCursor Cursor;
    int Id;
  } cases[] = {
      {THtCursor::hcDefault, wxCURSOR_ARROW},       {THtCursor::hcPointer, wxCURSOR_HAND},
      {THtCursor::hcText, wxCURSOR_IBEAM},          {THtCursor::hcCrosshair, wxCURSOR_CROSS},
      {THtCursor::hcHelp, wxCURSOR_QUESTION_ARROW}, {THtCursor::hcWait, wxCURSOR_WAIT},
      {THtCursor::hcNotAllowed, wxCURSOR_NO_ENTRY}, {THtCursor::hcMove, wxCURSOR_SIZING},
      {THtCursor::hcSizeWE, wxCURSOR_SIZEWE},       {THtCursor::hcHSplit, wxCURSOR_SIZEWE},
      {THtCursor::hcSizeNS, wxCURSOR_SIZENS},       {THtCursor::hcVSplit, wxCURSOR_SIZENS},
      {THtCursor::hcSizeNWSE, wxCURSOR_SIZENWSE},   {THtCursor::hcSizeNESW, wxCURSOR_SIZENESW},
  };
  for (const auto& c : cases) EXPECT_EQ(WxCursorId(c.Cursor), c.Id) << int(c.Cursor);
}

// Both Enter keys give 13, and a small 'z' gives 90, the code of the capital. Numpad digits keep
// numbers of their own, 96 to 105, apart from '5' at 53. A comma becomes 188 and not its character
// code 44, and WXK_NONE stays 0.
TEST(WxTables, KeyCodesMapToVirtualKeys) {
  const struct {
    int Code;
    int32_t Key;
  } cases[] = {
      {WXK_ESCAPE, 27},  {WXK_RETURN, 13},   {WXK_NUMPAD_ENTER, 13},
      {WXK_TAB, 9},      {WXK_BACK, 8},      {WXK_SPACE, 32},
      {WXK_LEFT, 37},    {WXK_UP, 38},       {WXK_RIGHT, 39},
      {WXK_DOWN, 40},    {WXK_PAGEUP, 33},   {WXK_PAGEDOWN, 34},
      {WXK_HOME, 36},    {WXK_END, 35},      {WXK_INSERT, 45},
      {WXK_DELETE, 46},  {WXK_F1, 112},      {WXK_F12, 123},
      {WXK_NUMPAD0, 96}, {WXK_NUMPAD9, 105}, {'A', 65},
      {'z', 90},         {'5', 53},          {WXK_SHIFT, 16},
      {WXK_CONTROL, 17}, {WXK_ALT, 18},      {',', 188},
      {WXK_NONE, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(WxKeyToVirtualKey(c.Code), c.Key) << c.Code;
}

}  // namespace
}  // namespace ht
