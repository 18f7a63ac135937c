// The spelling operations of `htcli edit`.
#pragma once

#include <string>

#include "core/base/string.h"

namespace ht {
class THtmlEditor;
}

namespace htcli {

// Runs Op when it is one of:
//   spell:WORDLIST   a spelling service rejecting the words of WORDLIST
//                    (comma-separated; WORD=S1|S2 also gives the word's
//                    suggestions), spell checking on; prints "misspelled: "
//                    and the flagged words of the whole document, separated
//                    by spaces;
//   next-misspelled  the next misspelt word selected; prints "selected: " and
//                    the selected text, then the toolbar line;
//   suggest:N        the spelling toolbar for the word at the caret, then a
//                    click on its N-th suggestion (from 1; 0 clicks none);
//                    prints the toolbar line.
// The toolbar line is "toolbar: " and the entries' words separated by " | ",
// the word to add marked "+", or "toolbar: none" when none shows. False when
// Op is none of these; a bad argument raises.
bool SpellOp(ht::THtmlEditor& Ed, const ht::String& Op, std::string& Out);

}  // namespace htcli
