/*
 * Turns a byte buffer into PDF tokens, one for each call of Next: the class of the first byte
 * picks a reader, which moves Position past the token and fills a record in Tokens. The searches
 * share Position and DataEnd with the readers, so after a successful search the next read starts
 * at the text found. Cross-reference offsets count from FileStart, so FindHeader has to run before
 * FindStartXRef when bytes precede the header.
 */
#include "pdf/syntax/pdf_tokenizer.h"

#include <cstring>

#include "canvas/document_converter.h"

namespace ht {

namespace {

// Bytes without a class of their own, such as control bytes, braces and ')', stay blank and are
// skipped between tokens. The class is also the first Kind a new token gets.
constexpr std::array<uint8_t, 256> MakeCharClasses() {
  std::array<uint8_t, 256> c{};
  for (auto& v : c) v = tkBlank;
  c['%'] = tkComment;
  c['('] = tkString;
  c['['] = tkArrayOpen;
  c[']'] = tkArrayClose;
  c['/'] = tkName;
  // A sign or a point can open a number, so "-.5" is one token with Real -0.5 and Int 0.
  c['+'] = c['-'] = c['.'] = tkNumber;
  for (int i = '0'; i <= '9'; ++i) c[i] = tkNumber;
  c['<'] = tkDictOpen;
  c['>'] = tkDictClose;
  c['\''] = c['"'] = tkWord;
  for (int i = 'A'; i <= 'Z'; ++i) c[i] = tkLetter;
  for (int i = 'a'; i <= 'z'; ++i) c[i] = tkLetter;
  return c;
}

// Ends names and bare words (NUL ends names only).
constexpr bool IsDelimiter(uint8_t b) {
  switch (b) {
    case 9: case 10: case 12: case 13: case ' ': case '%': case '(': case ')': case '/':
    case '<': case '>': case '[': case ']': case '{': case '}':
      return true;
    default:
      return false;
  }
}

int HexValue(uint8_t b) {
  if (b >= '0' && b <= '9') return b - '0';
  if (b >= 'A' && b <= 'F') return b - 'A' + 10;
  if (b >= 'a' && b <= 'f') return b - 'a' + 10;
  return -1;
}

}  // namespace

const std::array<uint8_t, 256> PDFCharClass = MakeCharClasses();

void TPDFTokenizer::SetData(std::shared_ptr<const std::string> AData) {
  // A null pointer becomes an empty string, so data_ can be dereferenced without a test everywhere
  // else.
  data_ = AData ? std::move(AData) : std::make_shared<const std::string>();
  Position = 0;
  DataEnd = data_->size();
  Eof = DataEnd == 0;
}

TPDFToken& TPDFTokenizer::Token(int Index) {
  // Counts back from the newest record, whatever SetCurrent has chosen: with TokenCount 5, Index
  // -1 gives record 3.
  const int i = Index + TokenCount - 1;
  if (i < 0 || i >= TokenCount) throw EHtOfficeException("PDF token index is outside token history");
  return Tokens[i];
}

std::string_view TPDFTokenizer::RawText(const TPDFToken& T) const {
  // A reused record may hold a span that does not fit the present data; it gives an empty view. A
  // view that is returned points into data_ and lasts no longer than that buffer.
  if (T.Finish <= T.Start || T.Finish > data_->size()) return {};
  return std::string_view(*data_).substr(T.Start, T.Finish - T.Start);
}

// Steps over blanks and one comment before the token. A second comment directly after the first
// comes back as a tkComment token.
bool TPDFTokenizer::Next() {
  while (Position < DataEnd && PDFCharClass[At(Position)] == tkBlank) ++Position;
  if (Position < DataEnd && At(Position) == '%') {
    SkipComment();
    while (Position < DataEnd && PDFCharClass[At(Position)] == tkBlank) ++Position;
  }
  if (Position >= DataEnd) {
    Eof = true;
    return false;
  }
  // The record is added once a byte is known to be left, so a call that fails at the end keeps
  // Current() as it was.
  ++TokenCount;
  if (int(Tokens.size()) < TokenCount) Tokens.resize(TokenCount);
  current_ = TokenCount - 1;
  TPDFToken& t = Tokens[current_];
  const uint8_t b = At(Position);
  t.Kind = PDFCharClass[b];
  // Start, Finish, Int, Real and Text are not cleared, so a reused record keeps old values in the
  // fields its kind does not set.
  t.Code = 0;
  t.Bytes.clear();
  switch (t.Kind) {
    case tkComment: ReadComment(t); break;
    case tkString: ReadLiteralString(t); break;
    case tkName: ReadName(t); break;
    case tkNumber: ReadNumber(t); break;
    case tkDictOpen:
      if (Position + 1 < DataEnd && At(Position + 1) == '<') {
        // "<<" keeps the kind tkDictOpen; a single '<' opens a hex string.
        Position += 2;
      } else {
        ReadHexString(t);
      }
      break;
    case tkDictClose:
      if (Position + 1 < DataEnd && At(Position + 1) == '>') {
        Position += 2;
      } else {
        // A lone '>' becomes an empty string token. Its byte must be consumed, or the next call
        // would stop at it again.
        ++Position;
        t.Kind = tkString;
      }
      break;
    case tkLetter: {
      ReadKeyword(t);
      const size_t len = t.Finish - t.Start;
      t.Kind = tkWord;
      if (len == 1 && b == 'R') {
        t.Kind = tkRef;
      } else if (len == 3 && t.Code == PDFWordCode("obj")) {
        t.Kind = tkObj;
      } else if (len >= 4) {
        // Code holds four bytes, which is enough to tell "endobj" from "endstream": "endo" against
        // "ends".
        switch (t.Code) {
          case PDFWordCode("stre"): t.Kind = tkStream; break;
          case PDFWordCode("true"): t.Kind = tkTrue; break;
          case PDFWordCode("null"): t.Kind = tkNull; break;
          case PDFWordCode("endo"): t.Kind = tkEndObj; break;
          case PDFWordCode("ends"): t.Kind = tkEndStream; break;
          case PDFWordCode("fals"): t.Kind = tkFalse; break;
          default: break;
        }
      }
      break;
    }
    default:
      // A one-byte word (' and ", or a stray delimiter): its raw text is that byte.
      t.Code = b;
      t.Start = Position;
      t.Finish = ++Position;
      break;
  }
  // Eof stays false even when this token ended at DataEnd; the next call sets it.
  Eof = false;
  return true;
}

void TPDFTokenizer::SkipComment() {
  ++Position;
  while (Position < DataEnd && At(Position) != 13 && At(Position) != 10) ++Position;
  if (Position < DataEnd) ++Position;
  // Takes the LF of a CR LF pair, so that both count as one line end.
  if (Position < DataEnd && At(Position) == 10) ++Position;
}

void TPDFTokenizer::ReadComment(TPDFToken& T) {
  T.Start = Position + 1;
  SkipComment();
  // SkipComment has already moved Position past the line end, so the text is scanned again to find
  // where it stops.
  size_t end = T.Start;
  while (end < DataEnd && At(end) != 13 && At(end) != 10) ++end;
  T.Finish = end;
}

// Copies the source in runs: run marks the first byte not yet copied, and an escape flushes the
// run before it. "(a\051b)" gives "a", then 5 * 8 + 1 = 41, which is ')', then "b".
void TPDFTokenizer::ReadLiteralString(TPDFToken& T) {
  ++Position;
  // Bounds the scan, so a string that is never closed cannot swallow the rest of the file.
  const size_t limit = std::min(DataEnd, Position + MaxLiteralString);
  scratch_.clear();
  int nesting = 0;
  size_t run = Position;
  const std::string& d = *data_;
  while (Position < limit) {
    const uint8_t b = At(Position);
    if (b == '(') {
      ++nesting;
    } else if (b == ')') {
      // Inner parentheses are counted, but a ')' right before a line feed ends the string at any
      // nesting.
      if (nesting == 0 || (Position + 1 < DataEnd && At(Position + 1) == 10)) break;
      --nesting;
    } else if (b == '\\') {
      scratch_.append(d, run, Position - run);
      ++Position;
      if (Position >= limit) {
        // A backslash as the last byte within the limit is left out of the final run.
        run = Position;
        break;
      }
      const uint8_t e = At(Position);
      switch (e) {
        case 'n': scratch_ += '\n'; ++Position; break;
        case 'r': scratch_ += '\r'; ++Position; break;
        case 't': scratch_ += '\t'; ++Position; break;
        case 'b': scratch_ += '\b'; ++Position; break;
        case 'f': scratch_ += '\f'; ++Position; break;
        case '(': case ')': case '\\': scratch_ += char(e); ++Position; break;
        // A backslash before a line end joins the two lines and adds no byte.
        case 13:
          ++Position;
          if (Position < limit && At(Position) == 10) ++Position;
          break;
        case 10: ++Position; break;
        default:
          if (e >= '0' && e <= '9') {
            int v = e - '0';
            ++Position;
            for (int k = 0; k < 2 && Position < limit && At(Position) >= '0' && At(Position) <= '9'; ++k) {
              v = v * 8 + (At(Position) - '0');
              ++Position;
            }
            scratch_ += char(v & 0xFF);
          }
          // Any other byte stays in the string; the backslash is dropped.
          break;
      }
      run = Position;
      continue;
    }
    ++Position;
  }
  T.Bytes.assign(scratch_);
  T.Bytes.append(d, run, Position - run);
  if (Position < DataEnd) ++Position;
}

void TPDFTokenizer::ReadHexString(TPDFToken& T) {
  ++Position;
  const size_t close = data_->find('>', Position);
  // The difference cannot wrap: Position is at most DataEnd here, and a '>' that is found lies at
  // or after it.
  T.Bytes.reserve(((close == std::string::npos ? DataEnd : close) - Position + 1) / 2);
  while (Position < DataEnd) {
    const uint8_t b = At(Position);
    const int hi = HexValue(b);
    if (b == '>') break;
    if (hi < 0) {
      // Code 1 records that a byte other than a digit was stepped over.
      T.Code = 1;
      ++Position;
      continue;
    }
    ++Position;
    while (Position < DataEnd && At(Position) <= 32) {
      T.Code = 1;
      ++Position;
    }
    const int lo = Position < DataEnd ? HexValue(At(Position)) : -1;
    if (lo < 0) {
      // A last digit without a partner is the high half of its byte: <48656> gives 48 65 60.
      T.Bytes += char(hi * 16);
      break;
    }
    T.Bytes += char(hi * 16 + lo);
    ++Position;
  }
  T.Kind = tkHexString;
  if (Position < DataEnd) ++Position;
}

// The text leaves out the slash and has its escapes decoded, so "/A#20B" gives "A B". A slash with
// nothing after it gives an empty name.
void TPDFTokenizer::ReadName(TPDFToken& T) {
  ++Position;
  T.Text.clear();
  size_t run = Position;
  while (Position < DataEnd) {
    const uint8_t b = At(Position);
    if (b == 0 || IsDelimiter(b)) break;
    if (b == '#') {
      const int hi = Position + 1 < DataEnd ? HexValue(At(Position + 1)) : -1;
      const int lo = Position + 2 < DataEnd ? HexValue(At(Position + 2)) : -1;
      // When this throws, the record already counts in the history and Position still stands on
      // the '#'.
      if (hi < 0 || lo < 0) throw EHtOfficeException("Incorrect Hex string");
      T.Text.append(*data_, run, Position - run);
      T.Text += char(hi * 16 + lo);
      Position += 3;
      run = Position;
      continue;
    }
    ++Position;
  }
  T.Text.append(*data_, run, Position - run);
}

void TPDFTokenizer::ReadNumber(TPDFToken& T) {
  bool negative = false;
  if (Position < DataEnd && At(Position) == '+') {
    ++Position;
  } else if (Position < DataEnd && At(Position) == '-') {
    negative = true;
    ++Position;
  }
  constexpr int64_t cap = 281474976710655;  // 2^48 - 1
  int64_t value = 0;
  // Testing value before it grows keeps it under 2.9e15, which int64_t and double both hold
  // exactly.
  while (Position < DataEnd && value < cap && At(Position) >= '0' && At(Position) <= '9') {
    value = value * 10 + (At(Position) - '0');
    ++Position;
  }
  const int64_t sign = negative ? -1 : 1;
  T.Int = sign * value;
  if (Position >= DataEnd || At(Position) != '.') {
    T.Real = double(T.Int);
    return;
  }
  ++Position;
  int64_t fraction = 0, divisor = 1;
  while (Position < DataEnd && At(Position) >= '0' && At(Position) <= '9') {
    // Six decimals count; later digits are consumed but dropped, so that they do not start another
    // token.
    if (divisor < 1000000) {
      fraction = fraction * 10 + (At(Position) - '0');
      divisor *= 10;
    }
    ++Position;
  }
  const double r = double(value) + double(fraction) / double(divisor);
  T.Real = negative ? -r : r;
}

void TPDFTokenizer::ReadKeyword(TPDFToken& T) {
  T.Start = Position;
  // The first byte is known to be a letter. Digits and '*' are no delimiters, so "T*" and "d1"
  // stay whole.
  ++Position;
  while (Position < DataEnd && !IsDelimiter(At(Position))) ++Position;
  T.Finish = Position;
  T.Code = PDFWordCode(std::string_view(*data_).substr(T.Start, T.Finish - T.Start));
}

void TPDFTokenizer::SkipLineBreaks() {
  while (Position < DataEnd && (At(Position) == 13 || At(Position) == 10 || At(Position) == ' ')) ++Position;
}

// Position moves only on success. The search ends at DataEnd, even if the buffer is longer.
bool TPDFTokenizer::FindForward(std::string_view S) {
  if (S.empty() || DataEnd < S.size()) return false;
  const size_t found = std::string_view(*data_).substr(0, DataEnd).find(S, Position);
  if (found == std::string_view::npos) return false;
  Position = found;
  return true;
}

bool TPDFTokenizer::FindBackward(std::string_view S) {
  if (S.empty() || DataEnd < S.size()) return false;
  size_t from = Position;
  // The last place where S still fits; the size test above keeps the subtraction from wrapping.
  if (from > DataEnd - S.size()) from = DataEnd - S.size();
  const size_t found = std::string_view(*data_).substr(0, DataEnd).rfind(S, from);
  if (found == std::string_view::npos) return false;
  Position = found;
  return true;
}

void TPDFTokenizer::FindHeader() {
  if (FindForward("%PDF-")) {
    FileStart = Position;
    // Steps over the '%', or Next would skip the header as a comment instead of reading it as a
    // word.
    ++Position;
    Next();
  } else {
    FileStart = Position;
  }
}

bool TPDFTokenizer::FindStartXRef() {
  Position = DataEnd;
  if (!FindBackward("%%EOF") || !FindBackward("startxref")) return false;
  Position += 9;
  if (Next() && Current().Kind == tkNumber) {
    XRefOffset = int32_t(uint32_t(uint64_t(Current().Int)));
  } else {
    XRefOffset = -1;
  }
  // An offset outside the file, or none at all, leads to the search for the table itself below.
  if (XRefOffset >= 0 && size_t(XRefOffset) < DataEnd - FileStart) {
    Position = FileStart + size_t(XRefOffset);
    return true;
  }
  Position = DataEnd;
  if (!FindBackward("startxref")) return false;
  if (Position == 0) return false;
  // Looking before the keyword keeps the "xref" inside "startxref" from being found.
  --Position;
  if (!FindBackward("xref")) return false;
  XRefOffset = int32_t(Position - FileStart);
  return true;
}

bool TPDFTokenizer::FindTrailer() {
  Position = DataEnd >= 10 ? DataEnd - 10 : 0;
  return FindBackward("trailer");
}

}  // namespace ht
