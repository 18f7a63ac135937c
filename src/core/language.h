// Translation of the library's user-interface texts, and the system's own
// localised dialog-button captions.
//
// Language tables are keyed by the decimal number of an ANSI code page (for
// example "1251"). Each table is a list of entries: "name" (the English text in
// lower case) and an optional "value" (the translation). Nothing installs a
// table by default; without one every text comes back unchanged.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/string.h"

namespace ht {

// One entry of a language table.
struct TLanguageEntry {
  String name;                  // English text, lower case
  std::optional<String> value;  // the translation; absent translates to ""
};

// The entries of one language, in their order.
struct TLanguageNode {
  std::vector<TLanguageEntry> Children;
};

// Installs (or replaces) the table of a language id; nullptr removes it.
void SetLanguageNode(int32_t Id, std::unique_ptr<TLanguageNode> Node);
// The table stored under the decimal text of Id, or nullptr.
const TLanguageNode* GetLanguageNode(int32_t Id);
// Frees every table (the shutdown of the library does this).
void FreeLanguageTables();

// Text itself, unless the table of the ANSI code page has an entry whose name
// equals Text lower-cased (A-Z only): then that entry's value.
String TranslateText(StringView Text);

// The system's caption string Id (800..810 below), empty when unknown. Captions
// carry "&" before the access-key letter where the system has one. Built-in
// English and Russian captions, chosen by the process locale (LC_ALL,
// LC_MESSAGES, LANG); an installed platform source is asked first.
String LoadUser32String(int32_t Id);
// Installs the platform's caption source (nullptr restores the built-in one).
void SetSysCaptionSource(std::function<String(int32_t Id)> Source);

class TSysTranslate {
 public:
  TSysTranslate() = delete;
  static String SOk() { return LoadUser32String(800); }
  static String SCancel() { return LoadUser32String(801); }
  static String SAbort() { return LoadUser32String(802); }
  static String SRetry() { return LoadUser32String(803); }
  static String SIgnore() { return LoadUser32String(804); }
  static String SYes() { return LoadUser32String(805); }
  static String SNo() { return LoadUser32String(806); }
  static String SClose() { return LoadUser32String(807); }
  static String SHelp() { return LoadUser32String(808); }
  static String SRepeat() { return LoadUser32String(809); }
  static String SContinue() { return LoadUser32String(810); }
};

}  // namespace ht
