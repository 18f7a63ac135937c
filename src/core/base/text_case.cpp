#include "core/base/text_case.h"

#include <unicode/casemap.h>
#include <unicode/edits.h>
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

namespace {

template <typename F>
String IcuCaseMapSource(StringView s, std::vector<int32_t>& Source, F fn) {
  Source.assign(1, int32_t(s.size()));
  if (s.empty()) return {};
  String out(s.size() + 8, u'\0');
  icu::Edits edits;
  UErrorCode err = U_ZERO_ERROR;
  int32_t len = fn(s, out, edits, err);
  if (err == U_BUFFER_OVERFLOW_ERROR) {
    out.assign(size_t(len), u'\0');
    edits.reset();
    err = U_ZERO_ERROR;
    len = fn(s, out, edits, err);
  }
  if (U_FAILURE(err)) {
    Source.resize(s.size() + 1);
    for (size_t i = 0; i <= s.size(); ++i) Source[i] = int32_t(i);
    return String(s);
  }
  out.resize(size_t(len));
  Source.assign(out.size() + 1, int32_t(s.size()));
  // Unchanged spans and changes of equal length map character by character;
  // a change of length (one letter to several) maps all it wrote to its start.
  int32_t pending = -1;  // the start of characters that mapped to nothing
  icu::Edits::Iterator it = edits.getFineIterator();
  while (it.next(err)) {
    const int32_t src = it.sourceIndex(), dst = it.destinationIndex();
    const int32_t ol = it.oldLength(), nl = it.newLength();
    if (nl == 0) {
      if (pending < 0) pending = src;
      continue;
    }
    for (int32_t k = 0; k < nl && size_t(dst + k) < out.size(); ++k)
      Source[size_t(dst + k)] = ol == nl ? src + k : src;
    if (pending >= 0) Source[size_t(dst)] = pending;
    pending = -1;
  }
  return out;
}

}  // namespace

String UnicodeLower(StringView s, std::vector<int32_t>& Source) {
  return IcuCaseMapSource(s, Source,
                          [](StringView in, String& out, icu::Edits& e, UErrorCode& err) {
                            return icu::CaseMap::toLower("", 0, in.data(), int32_t(in.size()),
                                                         out.data(), int32_t(out.size()), &e, err);
                          });
}
String UnicodeUpper(StringView s, std::vector<int32_t>& Source) {
  return IcuCaseMapSource(s, Source,
                          [](StringView in, String& out, icu::Edits& e, UErrorCode& err) {
                            return icu::CaseMap::toUpper("", 0, in.data(), int32_t(in.size()),
                                                         out.data(), int32_t(out.size()), &e, err);
                          });
}

}  // namespace ht
