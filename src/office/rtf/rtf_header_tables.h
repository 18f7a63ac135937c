// The readers of the RTF header tables: fonts, colours, the style sheet, the list
// table and the list override table. Each is the handler of its control word, entered
// right after the main loop opened the table's group, and consumes the group's "}"
// itself (a font table of one unbraced entry leaves it to the main loop).
//
// Fonts and styles keep their first definition, lists their last; every table holds
// at most TRTFProcessor::kMaxTableEntries entries and reads past further ones.
#pragma once

namespace ht {

class TRTFProcessor;

void ReadFontTable(TRTFProcessor& P);
void ReadColorTable(TRTFProcessor& P);
void ReadStyleSheet(TRTFProcessor& P);
void ReadListTable(TRTFProcessor& P);
void ReadListOverrideTable(TRTFProcessor& P);

}  // namespace ht
