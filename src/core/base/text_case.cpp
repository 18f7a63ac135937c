#include "core/base/text_case.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>

#include <algorithm>

namespace ht {

String UnicodeCapitalize(StringView s, char32_t Before) {
  String out(s);
  if (s.empty()) return out;
  // The word iterator reads the text with the character before it, so a word
  // that goes on from the previous text is not restarted.
  String ctx;
  if (Before) AppendCodePoint(ctx, Before);
  const size_t off = ctx.size();
  ctx += s;
  const int32_t n = int32_t(ctx.size());
  // Opening an iterator loads its rules; each thread keeps one and gives it new text.
  struct Iterator {
    UBreakIterator* It = nullptr;
    Iterator() {
      UErrorCode err = U_ZERO_ERROR;
      It = ubrk_open(UBRK_WORD, "", nullptr, 0, &err);
      if (U_FAILURE(err)) It = nullptr;
    }
    ~Iterator() {
      if (It) ubrk_close(It);
    }
  };
  thread_local Iterator words;
  auto title = [&](size_t i) {  // i: index in ctx
    UChar32 c;
    int32_t next = int32_t(i);
    U16_NEXT(ctx.data(), next, n, c);
    const UChar32 t = u_totitle(c);
    if (t == c || U16_LENGTH(t) != next - int32_t(i)) return;
    if (U16_LENGTH(t) == 1) {
      out[i - off] = Char(t);
    } else {
      out[i - off] = U16_LEAD(t);
      out[i - off + 1] = U16_TRAIL(t);
    }
  };
  UErrorCode err = U_ZERO_ERROR;
  if (words.It) ubrk_setText(words.It, ctx.data(), n, &err);
  if (words.It && U_SUCCESS(err)) {
    for (int32_t b = ubrk_first(words.It); b != UBRK_DONE && b < n; b = ubrk_next(words.It))
      if (size_t(b) >= off) title(size_t(b));
  } else if (off == 0) {
    title(0);
  }
  for (size_t i = std::max<size_t>(off, 2); i < size_t(n); ++i)
    if (ctx[i - 1] == u'.' && u_isalpha(ctx[i - 2]) && u_isalpha(ctx[i])) title(i);
  return out;
}

}  // namespace ht
