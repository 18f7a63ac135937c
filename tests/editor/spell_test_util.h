// Spelling helpers of the editor tests: a spelling service that rejects a
// list of words, the spell pass over a whole document and the words it flagged.
#pragma once

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/base/str_utils.h"
#include "editor/state/html_editor.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/line_blocks.h"
#include "layout/flow/flow.h"

namespace httest {

// Rejects the words of Wrong and offers Suggestions for every word; counts
// the words asked and keeps the words added.
struct TFakeSpeller : ht::IHtSpellChecker {
  std::set<ht::String> Wrong;
  std::vector<ht::String> Suggestions;
  std::vector<ht::String> Added;
  std::vector<ht::String> SuggestedFor;
  int32_t Asked = 0;
  bool IsCorrect(ht::StringView Word, int32_t) override {
    ++Asked;
    return !Wrong.count(ht::String(Word));
  }
  std::vector<ht::String> GetSuggestions(ht::StringView Word, int32_t) override {
    SuggestedFor.emplace_back(Word);
    return Suggestions;
  }
  bool CorrectSpelling(ht::StringView, ht::String&, int32_t) override { return false; }
  void AddWord(ht::StringView Word) override {
    Added.emplace_back(Word);
    Wrong.erase(ht::String(Word));
  }
};

// Installs a service in the process-wide slot for one scope.
struct TSpellerSlot {
  explicit TSpellerSlot(std::shared_ptr<ht::IHtSpellChecker> S) {
    ht::SpellCheckerService = std::move(S);
  }
  ~TSpellerSlot() { ht::SpellCheckerService.reset(); }
  TSpellerSlot(const TSpellerSlot&) = delete;
  TSpellerSlot& operator=(const TSpellerSlot&) = delete;
};

// Every flow of the document not checked yet is checked now.
inline void CheckAllSpelling(ht::THtDocument& Doc) {
  for (ht::TElement* e = &Doc; e; e = e->NextElement())
    if (e->SelfFlow && !e->Flags.contains(ht::TElementFlag::efSpellChecked)) e->ProcessSpellcheck();
}

// The words whose runs are flagged misspelt, in document order (UTF-8).
inline std::vector<std::string> FlaggedWords(ht::THtDocument& Doc) {
  std::vector<std::string> out;
  for (ht::TElement* e = &Doc; e; e = e->NextElement()) {
    if (!e->SelfFlow) continue;
    ht::THtWord w;
    for (bool found = e->GetFirstWord(w); found; found = e->GetNextSiblingWord(w, true))
      if (w.StartBlock->Flags.contains(ht::THtTextRunFlag::trfSpellIncorrect))
        out.push_back(ht::StringToUtf8(w.Text()));
  }
  return out;
}

}  // namespace httest
