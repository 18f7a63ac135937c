// The platform services behind the editor's commands, installed at start-up by
// every program that shows an editor: the clipboard (Qt's), the spelling
// service (Hunspell over the system's dictionaries) and the dialogs (Qt's,
// which DialogService answers until another service is put in its place).
//
// A command whose service is missing is refused: copy, cut and paste do
// nothing without a clipboard, spelling marks nothing without a speller.
// GUI thread only.
#pragma once

#include "core/base/string.h"

namespace ht {

// Installs what is not installed yet (a service already in place, such as a
// test's clipboard, stays). UserWords: the file of the words the user adds to
// the dictionary (empty: kept for the session only). Answers whether a
// spelling service is in place afterwards.
bool InstallEditorServices(StringView UserWords);

}  // namespace ht
