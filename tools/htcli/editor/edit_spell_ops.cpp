/*
 * Drives the editor's spell checking from a word list given on the command line and prints what
 * the editor marks, selects and offers. The spell operation must come first for the others to use
 * that list: it builds a TListSpeller and puts it in SpellCheckerService, where it stays after the
 * call. next-misspelled and suggest then work through the editor's own methods and read the result
 * back from SpellToolbar. The toc and search operations only print a report, and an unknown verb
 * gives false.
 */
#include "edit_spell_ops.h"

#include <map>
#include <memory>
#include <vector>

#include "command.h"
#include "controls/toolbars/edit_context.h"
#include "core/base/exception.h"
#include "core/base/str_utils.h"
#include "editor/items/edit_items_spell.h"
#include "editor/state/html_editor.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/line_blocks.h"
#include "layout/flow/flow.h"

namespace htcli {

using namespace ht;

namespace {

// Rejects the listed words and offers their own suggestions.
class TListSpeller : public IHtSpellChecker {
 public:
  // Maps a misspelt word to its suggestions; an empty list means wrong with nothing to offer.
  // Words not in the map count as correct.
  std::map<String, std::vector<String>> Wrong;
  bool IsCorrect(StringView Word, int32_t) override { return !Wrong.count(String(Word)); }
  std::vector<String> GetSuggestions(StringView Word, int32_t) override {
    const auto it = Wrong.find(String(Word));
    return it == Wrong.end() ? std::vector<String>() : it->second;
  }
  bool CorrectSpelling(StringView, String&, int32_t) override { return false; }
  // An added word leaves the list, so later checks accept it.
  void AddWord(StringView Word) override { Wrong.erase(String(Word)); }
};

// Empty pieces are dropped: "a,,b" gives "a" and "b", and an empty text gives nothing.
std::vector<String> Split(StringView S, Char Sep) {
  std::vector<String> out;
  size_t at = 0;
  while (at <= S.size()) {
    size_t n = S.find(Sep, at);
    if (n == StringView::npos) n = S.size();
    if (n > at) out.emplace_back(S.substr(at, n - at));
    at = n + 1;
  }
  return out;
}

std::string ToolbarLine(THtmlEditor& Ed) {
  THtEditContextPanel* t = Ed.SpellToolbar.get();
  if (!t || !t->Showing()) return "toolbar: none\n";
  std::string line;
  for (int32_t i = 0; i < t->Count(); ++i) {
    THtEditContextItem* item = t->GetItem(i);
    const bool add = item->ClassType() == THtEditContextSpellAddItem::Class();
    // Only suggestions and the add item are printed, the latter with a "+" in front; other items
    // are passed over.
    if (!add && item->ClassType() != THtEditContextSpellItem::Class()) continue;
    if (!line.empty()) line += " | ";
    line += (add ? "+" : "") + StringToUtf8(item->Id);
  }
  return "toolbar: " + EscapeLine(Utf8ToString(line), false) + "\n";
}

}  // namespace

bool SpellOp(THtmlEditor& Ed, const String& Op, std::string& Out) {
  const size_t c = Op.find(u':');
  const String op = Op.substr(0, c);
  const String arg = c == String::npos ? String() : Op.substr(c + 1);
  if (op == u"spell") {
    auto s = std::make_shared<TListSpeller>();
    for (const String& entry : Split(arg, u',')) {
      const size_t eq = entry.find(u'=');
      const String word = entry.substr(0, eq);
      if (word.empty()) throw Exception(u"spell: empty word");
      // "teh=the|ten" lists two suggestions and a bare "teh" none; a word given twice keeps its
      // last entry.
      s->Wrong[word] =
          eq == String::npos ? std::vector<String>() : Split(entry.substr(eq + 1), u'|');
    }
    // Set only once the whole list has been read, so a bad entry leaves the previous service in
    // place.
    SpellCheckerService = s;
    Ed.SetSpellChecking(true);
    Ed.Refresh(false);
    THtDocument* d = Ed.Doc();
    if (!d) throw Exception(u"spell: no document");
    std::string words;
    for (TElement* e = d; e; e = e->NextElement()) {
      if (!e->SelfFlow) continue;
      // The marks read below come from this pass, so elements not yet checked are checked now.
      if (!e->Flags.contains(TElementFlag::efSpellChecked)) e->ProcessSpellcheck();
      THtWord w;
      for (bool found = e->GetFirstWord(w); found; found = e->GetNextSiblingWord(w, true))
        if (w.StartBlock->Flags.contains(THtTextRunFlag::trfSpellIncorrect))
          words += (words.empty() ? "" : " ") + StringToUtf8(w.Text());
    }
    Out += "misspelled: " + EscapeLine(Utf8ToString(words), false) + "\n";
    return true;
  }
  if (op == u"next-misspelled") {
    Ed.ShowNextMisspelledWord();
    const String sel = Ed.Doc() ? Ed.Doc()->Selection.Text() : String();
    Out += "selected: " + EscapeLine(sel, false) + "\n";
    Out += ToolbarLine(Ed);
    return true;
  }
  if (op == u"suggest") {
    int32_t n = 0;
    if (!TryStrToInt(arg, n) || n < 0) throw Exception(u"suggest: not a number");
    Ed.ShowSpellcheckerSuggestions();
    Out += ToolbarLine(Ed);
    // Zero just shows the toolbar and prints its line, clicking nothing.
    if (n == 0) return true;
    THtEditContextPanel* t = Ed.SpellToolbar.get();
    if (!t || !t->Showing()) throw Exception(u"suggest: no spelling toolbar");
    int32_t k = n;
    for (int32_t i = 0; i < t->Count(); ++i) {
      THtEditContextItem* item = t->GetItem(i);
      // k drops only at suggestion items, as the class test comes first: for n = 2 the first
      // suggestion takes it to 1 and is skipped, the second to 0 and is clicked.
      if (item->ClassType() != THtEditContextSpellItem::Class() || --k > 0) continue;
      item->OnClick(nullptr, THtMouseButton::mbLeft, 0);
      return true;
    }
    // Reached when n is larger than the number of suggestions shown.
    throw Exception(u"suggest: no suggestion " + IntToStr(n));
  }
  // The editor's reports of its document.
  if (op == u"toc") {
    Out += "toc: " + EscapeLine(Ed.CreateTableofContents(), false) + "\n";
    return true;
  }
  if (op == u"search") {
    Out += "search: " + EscapeLine(Ed.CreateSearchResult(arg), false) + "\n";
    return true;
  }
  return false;
}

}  // namespace htcli
