/*
 * Cuts a text into runs for measuring and line breaking, and stores them in a compact list.
 * SplitTextRuns looks at the first character of each run to choose a rule, extends the run as far
 * as that rule allows, then records its position, break flags and direction. It appends to the
 * list it is given without clearing it. The list keeps a single run in place and moves to a heap
 * array from the second run on. A separate helper replaces generic font family names.
 */
#include "canvas/text_runs.h"

#include <algorithm>
#include <stdexcept>

#include "core/base/string.h"

namespace ht {

namespace {

using F = THtTextRunFlag;

bool IsDigitC(Char c) {
  return c >= u'0' && c <= u'9';
}
bool IsAsciiLetter(Char c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool IsAlnum(Char c) {
  return IsDigitC(c) || IsAsciiLetter(c);
}
// Ideographs, compatibility ideographs, and the block range from CJK punctuation through hiragana
// and katakana. The ideographic space U+3000 falls in it too, so it is cut as a CJK character and
// not as a space.
bool IsCJK(Char c) {
  return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0x3000 && c <= 0x30FF);
}
bool IsOtherAsciiPunct(Char c) {
  return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) ||
         (c >= 123 && c <= 126);
}

// ASCII marks are listed as well, so an ideograph followed by ")" or "!" offers no break between
// the two.
constexpr StringView kClosingMarks =
    u"!),.:;?]}\uFF0C\u3001\u3002\u2014\u02C7\u0401\u3003\u3005\uFF5E\u2026\u2019\u201D\u3015"
    u"\u3009\u300B\u300D\u300F\u3017\u3011";
constexpr StringView kOpeningMarks = u"([{\u2018\u201C";

bool IsClosing(Char c) {
  return kClosingMarks.find(c) != StringView::npos;
}
bool IsOpening(Char c) {
  return kOpeningMarks.find(c) != StringView::npos;
}

// Characters that end a word whatever their direction class. The apostrophe and underscore are
// absent because words may contain them.
bool WordStop(Char c) {
  switch (c) {
    case 9:
    case 10:
    case 13:
    case 32:
    case 160:
    case u'!':
    case u'"':
    case u'#':
    case u'$':
    case u'%':
    case u'&':
    case u'(':
    case u')':
    case u'*':
    case u'+':
    case u',':
    case u'-':
    case u'.':
    case u'/':
    case u':':
    case u';':
    case u'<':
    case u'=':
    case u'>':
    case u'?':
      return true;
    default:
      return IsCJK(c);
  }
}

}  // namespace

THtTextRun& THtTextRuns::AddSlow() {
  if (FCount == 0) {
    FOne = THtTextRun();
    FCount = 1;
    return FOne;
  }
  // Count() answers in int32_t.
  if (FCount >= (uint32_t(1) << 30)) throw std::length_error("too many text runs");
  // Reached with a count of 1, 2, 4, 8 and so on, when the room is used up; doubling gives 2, 4,
  // 8, 16. Allocating before anything changes leaves the list intact if it throws.
  auto* items = new THtTextRun[size_t(FCount) * 2];
  if (FCount == 1) {
    items[0] = FOne;
  } else {
    std::copy(FMany, FMany + FCount, items);
    delete[] FMany;
  }
  // FMany shares its storage with FOne, so it may be set only after the first run has been copied
  // out.
  FMany = items;
  return FMany[FCount++];
}

void THtTextRuns::Clear() noexcept {
  // The count tells which union member is live, so it must be read before it is reset.
  if (FCount > 1) delete[] FMany;
  FCount = 0;
  FOne = THtTextRun();
}

// The runs cover the text without gaps or overlaps: "ab, 12" gives "ab", ",", " " and "12" with
// Start 1, 3, 4, 5. An empty text adds none.
void SplitTextRuns(StringView s, THtTextRuns& Runs) {
  const size_t n = s.size();
  size_t i = 0;
  auto at = [&](size_t k) -> Char { return k < n ? s[k] : Char(0); };
  while (i < n) {
    // The pointer stays good for this pass because the next Add comes only with the next run.
    THtTextRun* run = &Runs.Add();
    run->Start = int32_t(i) + 1;
    const size_t from = i;
    const Char c = s[i];
    THtTextRunFlags flags;
    THtTextRunBidi bidi = THtTextRunBidi::bdNeutral;
    if (c == 9 || c == 32) {
      while (i < n && s[i] == c) ++i;
      flags = {F::trfSpace, F::trfBlank, F::trfBreakBefore, F::trfBreakAfter};
      if (c == 9) flags.include(F::trfTab);
    } else if (c == 13 || c == 10) {
      ++i;
      // A CR LF or LF CR pair is one line break; two equal characters, as in LF LF, are two.
      if (i < n && ((c == 13 && s[i] == 10) || (c == 10 && s[i] == 13))) ++i;
      flags = {F::trfSpace, F::trfBlank, F::trfBreakBefore, F::trfBreakAfter, F::trfLineBreak};
    } else if (c == 160) {
      while (i < n && s[i] == 160) ++i;
      // Without break flags, a no-break space offers no line break on either side.
      flags = {F::trfSpace};
    } else if (IsDigitC(c)) {
      bidi = THtTextRunBidi::bdWeakLRT;
      ++i;
      while (i < n) {
        const Char d = s[i];
        if (d == 0) break;
        if (IsAlnum(d) || GetCharBidi(d) == THtTextRunBidi::bdLTR) {
          // A separator stays inside only between letters or digits: "1,500.25" is one run, while
          // the full stop in "12. " starts its own.
          ++i;
        } else if ((d == u',' || d == u'.' || d == u'/') && IsAlnum(s[i - 1]) &&
                   IsAlnum(at(i + 1))) {
          ++i;
        } else {
          break;
        }
      }
    } else if (c == u'/') {
      // No line break before a slash nor after it ("and/or", "05/04/2024", a
      // path or an address), as browsers break lines.
      ++i;
    } else if (c == u'!' || c == u'%' || c == u',' || c == u'-' || c == u'?') {
      ++i;
      if ((c == u',' || c == u'-') && IsDigitC(at(i))) {
        // A separator or sign before a number: never a line break before it
        // ("CR-1180", "1,5"); after a hyphen that follows a word, as after
        // any hyphen ("CR-" "1180"), but not after a minus sign ("-5").
        bidi = THtTextRunBidi::bdWeakLRT;
        const Char before = from == 0 ? Char(0) : s[from - 1];
        if (c == u'-' && before != 0 && before != 32 && before != 9 && before != 160)
          flags = {F::trfBreakAfter};
      } else {
        flags = {F::trfBreakAfter};
      }
    } else if (IsOtherAsciiPunct(c)) {
      ++i;
      // Gathers neighbouring marks, so ")," is one run without break flags. "@" is code 64 and
      // fits neither test, so it ends the run.
      while (i < n) {
        const Char d = s[i];
        const bool low = d < 64 && d != 9 && d != 10 && d != 13 && d != 32 && !IsDigitC(d);
        const bool other = d == u'[' || d == u'\\' || d == u']' || d == u'^' || d == u'_' ||
                           d == u'`' || d == u'{' || d == u'|' || d == u'}' || d == u'~';
        if (!(low || other)) break;
        ++i;
      }
    } else if (IsCJK(c)) {
      ++i;
      bidi = THtTextRunBidi::bdLTR;
      // For an ideograph followed by U+3002, the ideograph gets no break after it and the mark
      // none before it.
      if (!IsClosing(c)) flags.include(F::trfBreakBefore);
      if (!IsOpening(c) && !IsClosing(at(i))) flags.include(F::trfBreakAfter);
    } else {
      bidi = GetCharBidi(c);
      ++i;
      while (i < n) {
        const Char d = s[i];
        if (WordStop(d)) break;
        const THtTextRunBidi db = GetCharBidi(d);
        // Words follow the class of their first character; left-to-right ones also take digits and
        // apostrophes, as in "B2B" or "don't". The surrogate tests keep both halves of a pair in
        // one run.
        if (db == bidi ||
            (bidi == THtTextRunBidi::bdLTR &&
             (d == u'\'' || IsDigitC(d) || d == u'_' || d == u'`')) ||
            IsHighSurrogate(d) || (IsLowSurrogate(d) && IsHighSurrogate(s[i - 1]))) {
          ++i;
        } else {
          break;
        }
      }
    }
    run->Count = int32_t(i - from);
    run->Flags = flags;
    run->Bidi = bidi;
  }
}

void DecodeGenericFontFamily(String& Family) {
  static const struct {
    StringView generic, font;
  } kMap[] = {{u"monospace", u"Courier New"},      {u"serif", u"Times New Roman"},
              {u"sans-serif", u"Arial"},           {u"system-ui", u"Segoe UI"},
              {u"cursive", u"Lucida Calligraphy"}, {u"fantasy", u"Harrington"},
              {u"times", u"Times New Roman"}};
  for (const auto& m : kMap)
    if (SameTextAscii(Family, m.generic)) {
      Family = String(m.font);
      return;
    }
}

}  // namespace ht
