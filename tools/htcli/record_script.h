// The little language of canvas calls that record-dump and render-png read: one call a
// line, run on a recording canvas, so that tests and people can describe a scene in a file.
#pragma once

#include <string>

#include "canvas/meta_canvas.h"

namespace htcli {

// Runs every line of script on m, drawing text with fonts. Lines:
//   paging W_MM H_MM | newpage | endpaging | scene X Y W H SCALE | save | restore |
//   translate DX DY | scale SX SY | rotate DEG | clip X Y W H | fillrect X Y W H #COLOR |
//   rect X Y W H #COLOR WIDTH | roundrect X Y W H R #COLOR | line X1 Y1 X2 Y2 #COLOR WIDTH |
//   ellipse X Y W H #COLOR | path #COLOR DATA | text X Y W H SIZE #COLOR TEXT |
//   link X Y W H HREF | check X Y W H | shadow X Y W H BLUR #COLOR
// Blank lines and lines starting with '#' are skipped. Colours are #RRGGBB or #AARRGGBB.
// Throws ht::Exception "line N: ..." for an unknown call or a call that fails.
void RunRecordScript(const std::string& script, ht::THtMetaCanvas& m, ht::THtFontCollection& fonts);

}  // namespace htcli
