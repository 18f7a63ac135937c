// The vocabulary of the RTF reader: one process-wide table from control word to
// handler, and the readers of the header tables (fonts, colours, style sheet, list
// table, list overrides).
//
// The table is built by the converter library's start-up (InitOfficeConverters calls
// InitRTFControlWords) and freed by its finalisation; in between it is only read, by
// any number of processors on any threads. Lookup is by exact, case-sensitive word.
// Words not in the table are ignored wherever they stand.
#pragma once

#include "core/base/string.h"

namespace ht {

class TRTFProcessor;

using TRTFCommandProc = void (*)(TRTFProcessor& P);

struct TRTFCommandRec {
  String Word;
  TRTFCommandProc Handler = nullptr;
};

// Builds the table once; later calls do nothing until FinalizeRTFControlWords.
void InitRTFControlWords();
void FinalizeRTFControlWords();
bool RTFControlWordsReady();
// The handler of a word, or nullptr.
TRTFCommandProc FindRTFControlWord(StringView Word);

}  // namespace ht
