// The editor's spelling service (Hunspell over the system's dictionaries) asked
// word by word, for outside tools to judge its answers.
#include <cstdio>
#include <string>

#include "command.h"
#include "core/base/str_utils.h"
#include "editor/services/hunspell_checker.h"

// Returns 2 when there is neither a word to ask about nor one to add, and 1 when no checker could
// be created.
HTCLI_COMMAND(spell, "[--user-words FILE] [--add WORD]... WORD...",
              "ask the editor's spelling service (Hunspell, the system's dictionaries) about "
              "each WORD (UTF-8): prints \"WORD: ok\" or \"WORD: wrong: SUGGESTION, ...\" and, "
              "when the service would correct it while typing, \" -> NEW\"; --add puts a word "
              "into the user's word FILE first; \"dictionaries: \" lists what was read") {
  using namespace ht;
  String userWords;
  std::vector<String> add, words;
  // Options may stand anywhere among the words. One that comes last without its value is taken as
  // a word to check.
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--user-words" && i + 1 < args.size())
      userWords = Utf8ToString(args[++i]);
    else if (args[i] == "--add" && i + 1 < args.size())
      add.push_back(Utf8ToString(args[++i]));
    else
      words.push_back(Utf8ToString(args[i]));
  }
  if (words.empty() && add.empty()) return 2;
  std::shared_ptr<THtHunspellChecker> s = CreateSystemSpellChecker(userWords);
  if (!s) {
    std::fprintf(stderr, "spell: no dictionary found\n");
    return 1;
  }
  // All additions come before the first check, wherever --add stood on the command line.
  for (const String& w : add) s->AddWord(w);
  std::string out;
  for (const String& w : words) {
    out += StringToUtf8(w) + ": ";
    if (s->IsCorrect(w, 0)) {
      out += "ok\n";
      continue;
    }
    out += "wrong:";
    const std::vector<String> sug = s->GetSuggestions(w, 0);
    // The first suggestion follows a space, later ones a comma: "wrong: a, b". With no suggestions
    // the line keeps just "wrong:".
    for (size_t i = 0; i < sug.size(); ++i) out += (i ? ", " : " ") + StringToUtf8(sug[i]);
    String fixed;
    // The correction is printed only when the service reports one, independently of the
    // suggestions.
    if (s->CorrectSpelling(w, fixed, 0)) out += " -> " + StringToUtf8(fixed);
    out += "\n";
  }
  std::string dicts;
  for (const THtDictionaryFiles& f : s->Dictionaries())
    dicts += (dicts.empty() ? "" : " ") + StringToUtf8(f.Base);
  out += "dictionaries: " + dicts + "\n";
  htcli::WriteStdout(out);
  return 0;
}
