// Words and paragraphs of text elements: selecting the word at a character or
// the paragraph around an element, reading and replacing a word, and the
// lower-casing that search and highlighting share.
#pragma once

#include <cstdint>

#include "core/base/string.h"

namespace ht {

class TElement;
class TTextElement;

// Each UTF-16 unit lower-cased alone (simple case mapping), so that positions
// in the result are positions in S.
String LowerUnits(StringView S);
// A character that ends a word: tab, LF, CR, space, no-break space and
// + - , . : ; / \ = [ ] ( ) ! ~ < > " | ? … *.
bool IsWordDelimiter(Char C);

// Selects the word around the content index CharPos (clamped to the text).
void SelectWordAt(TTextElement& T, int32_t CharPos);
// Selects the paragraph (the nearest td, th, p, li, h1-h5, pre, dd, dt or
// blockquote) holding T; nothing outside one.
void SelectPara(TTextElement& T);
// The word holding CharPos ("" when none).
String GetWordAt(TTextElement& T, int32_t CharPos);
// Selects the word at CharPos, replaces it by NewWord and clears the selection.
void ReplaceWordAt(TTextElement& T, int32_t CharPos, StringView NewWord);
// The next / previous visible text element in document order; null at the end.
TTextElement* NextTextElement(const TElement& E);
TTextElement* PreviousTextElement(const TElement& E);

}  // namespace ht
