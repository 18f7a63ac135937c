/*
 * Installs the Qt clipboard and the system spell checker where none is set, and returns whether a
 * spell checker exists afterwards.
 */
#include "editor/editor_services.h"

#include "core/system/clipboard.h"
#include "editor/html_editor.h"
#include "editor/hunspell_checker.h"
#include "platform/qt/qt_clipboard.h"

namespace ht {

bool InstallEditorServices(StringView UserWords) {
  if (!THtClipboard::Backend()) InstallQtClipboard();
  if (!SpellCheckerService) SpellCheckerService = CreateSystemSpellChecker(UserWords);
  return SpellCheckerService != nullptr;
}

}  // namespace ht
