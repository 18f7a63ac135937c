// Translation of the library's user-interface texts, and the system's own
// localised dialog-button captions.
//
// Language tables are keyed by the decimal number of an ANSI code page (for
// example "1251"). Each table is an XML node whose direct children are the
// entries, with the attributes "name" (the English text in lower case) and
// "value" (the translation; an entry without it translates to ""), e.g.
//   <language><item name="type" value="Тип"/></language>
// Nothing installs a table by default; without one every text comes back
// unchanged.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/base/string.h"
#include "core/xml_json/xml_node.h"

namespace ht {

// Installs (or replaces) the table of a language id, which then owns it;
// nullptr removes it.
void SetLanguageNode(int32_t Id, std::unique_ptr<THtXMLNode> Node);
// The table stored under the decimal text of Id, or nullptr. It stays valid
// until it is replaced or the tables are freed.
const THtXMLNode* GetLanguageNode(int32_t Id);
// Frees every table (the shutdown of the library does this).
void FreeLanguageTables();

// Text itself, unless the table of the ANSI code page has a direct child whose
// "name" attribute equals Text lower-cased (A-Z only): then the first such
// child's "value" attribute.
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
