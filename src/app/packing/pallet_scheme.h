// The pallet scheme sheet: the pallet table, the line on the cardboard split and
// two pictures of the pallet view, as HTML for the print preview.
#pragma once

#include <QImage>

#include "core/base/string.h"

namespace app {

// The part of a snapshot the sheet shows: (W div 2) x H from (Left, 0), where the
// sheet takes Left = W1 div 5 of the first snapshot for both pictures, when the
// whole load (every column that is not the background of the snapshot's top left
// pixel) stands within it with a margin of background. Otherwise the picture is
// centred on the load, as wide as the load and its margins when that is wider.
QImage SchemePicture(const QImage& Snapshot, int Left);
// The picture as JPEG, Base64 in one line (empty for a null picture).
ht::String JpegBase64(const QImage& Picture);
// The sheet: its style, "<h2>Схема паллеты</h2>", the pallet table, the split
// line when Split, then both pictures 350 pixels wide.
ht::String PalletSchemeHtml(const ht::String& PalletInfo, bool Split, const ht::String& Jpeg1,
                            const ht::String& Jpeg2);

}  // namespace app
