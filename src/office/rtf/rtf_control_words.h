// The vocabulary of the RTF reader: one process-wide table from control word to
// handler, and the readers of the header tables (fonts, colours, style sheet, list
// table, list overrides).
//
// The table is built by the converter library's start-up (InitOfficeConverters calls
// InitRTFControlWords) and freed by its finalisation; in between it is only read, by
// any number of processors on any threads. Lookup is by exact, case-sensitive word.
// Words not in the table are ignored wherever they stand.
#pragma once

#include <span>

#include "core/base/string.h"

namespace ht {

class TRTFProcessor;

using TRTFCommandProc = void (*)(TRTFProcessor& P);

struct TRTFCommandRec {
  String Word;
  TRTFCommandProc Handler = nullptr;
};

// A word and its handler. The units whose handlers live with their renderers (tables,
// pictures, shapes and fields) add their lists at start-up, before main, so that the
// table's unit includes none of them; InitRTFControlWords builds the table from the
// words of this unit and every list added. Returns true, for a registrar constant.
struct TRTFWordEntry {
  const char16_t* Word;
  TRTFCommandProc Handler;
};
bool AddRTFControlWords(std::span<const TRTFWordEntry> Words);

// Builds the table once; later calls do nothing until FinalizeRTFControlWords.
void InitRTFControlWords();
void FinalizeRTFControlWords();
bool RTFControlWordsReady();
// The handler of a word, or nullptr.
TRTFCommandProc FindRTFControlWord(StringView Word);

}  // namespace ht
