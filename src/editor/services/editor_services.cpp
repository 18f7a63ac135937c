/*
 * Fills only empty service slots, so a later call keeps the speller already made and searches for
 * dictionaries again only while there is none.
 */
#include "editor/services/editor_services.h"

#include "core/system/clipboard.h"
#include "editor/services/hunspell_checker.h"
#include "editor/state/html_editor.h"
#include "platform/qt/qt_clipboard.h"

namespace ht {

bool InstallEditorServices(StringView UserWords) {
  if (!THtClipboard::Backend()) InstallQtClipboard();
  if (!SpellCheckerService) SpellCheckerService = CreateSystemSpellChecker(UserWords);
  return SpellCheckerService != nullptr;
}

}  // namespace ht
