// Type 1 font programs on the PostScript interpreter: the encrypted (eexec) portion,
// readstring for binary glyph programs, glyph-program decryption, and collecting the
// font's dictionaries, encoding, subroutines and glyph programs: the road of the
// programs the direct reader (type1_reader.cpp) does not know.
#include <algorithm>
#include <set>

#include "canvas/path.h"  // EInvalidCast
#include "fonts/ps_interpreter.h"
#include "fonts/type1_reader.h"

namespace ht {

namespace {

// Runs a font program on the PostScript interpreter and copies what it defined into a TType1Parts.
// InterpretType1Parts drives this: LoadFont executes the program, finds the font's dictionaries
// and decrypts glyph programs and subroutines in place; their bytes are then copied into
// Parts.Storage, into which the resulting spans point. During execution RunEncrypted swaps in a
// tokenizer over the decrypted portion, so PSReadString, which reads from P.Tokenizer, takes its
// binary bytes from there. Decryption has to come after execution, when the strings are filled,
// and before the copy.
constexpr uint16_t kEexecKey = 55665;
constexpr uint16_t kCharStringKey = 4330;
constexpr size_t kTrailerLength = 512;

// The bytes of the zeros trailer that ends an encrypted portion.
bool IsTrailerByte(uint8_t C) {
  return C == 0 || C == '\t' || C == '\n' || C == '\r' || C == ' ' || C == '0';
}

// A null object passes through as null, so an absent value stays absent; an object of another
// class throws.
template <class T>
T* CastOrNull(TPSObject* O) {
  if (!O) return nullptr;
  T* t = dynamic_cast<T*>(O);
  if (!t) throw EInvalidCast(u"Invalid class typecast");
  return t;
}

}  // namespace

void TPSProcessor::RunEncrypted() {
  TPSNesting nesting(*this);
  TPSTokenizer& in = *Tokenizer;
  const uint8_t* d = in.Data();
  const size_t end = in.EndPosition;
  size_t p = in.Position;
  if (p < end && (d[p] == '\n' || d[p] == '\r')) ++p;
  TBytes out;
  out.reserve(end - std::min(p, end));
  uint16_t r = kEexecKey;
  // Runs of trailer bytes shorter than the trailer: positions before runEnd start none.
  size_t runEnd = 0;
  while (p < end) {
    const uint8_t c = d[p];
    // Cipher bytes can look like trailer bytes by chance, so a run counts as the trailer only if
    // it is 512 long or reaches the end of the input. A shorter one, say three spaces before an
    // 'A', is decrypted, and runEnd keeps its second and third byte from being measured again.
    if (IsTrailerByte(c) && p >= runEnd) {
      size_t q = p;
      while (q < end && q - p < kTrailerLength && IsTrailerByte(d[q])) ++q;
      if (q == end || q - p == kTrailerLength) {
        p = q;
        while (p < end && IsTrailerByte(d[p])) ++p;
        break;
      }
      runEnd = q;
    }
    out.push_back(uint8_t(c ^ (r >> 8)));
    // The key advances with the cipher byte, not the plain one. The unsigned factor matters: (255
    // + 65535) * 52845 does not fit a signed 32-bit int.
    r = uint16_t((c + r) * 52845u + 22719u);
    ++p;
  }
  // The outer tokenizer resumes behind the trailer; as this is set before the nested run, it holds
  // even if Execute throws.
  in.Position = p;
  // The four lead bytes are no program text but had to be decrypted, because the key for the fifth
  // depends on them.
  out.erase(out.begin(), out.begin() + ptrdiff_t(std::min<size_t>(4, out.size())));

  TPSTokenizer inner(out);
  // Tokenizer is about to point at a local. The destructor puts the outer one back on return and
  // on an exception, and before inner is destroyed, since it is declared later.
  struct Restore {
    TPSProcessor& P;
    TPSTokenizer* Outer;
    ~Restore() { P.Tokenizer = Outer; }
  } restore{*this, Tokenizer};
  Tokenizer = &inner;
  Execute();
}

// readstring: fills the string operand from the input that follows the current word.
void PSReadString(TPSProcessor& P) {
  TPSTokenizer& in = *P.Tokenizer;
  const uint8_t* d = in.Data();
  if (in.Position < in.EndPosition) {
    const uint8_t c = d[in.Position];
    if (c == '\t' || c == '\n' || c == '\r' || c == ' ') ++in.Position;
  }
  TPSString* s = dynamic_cast<TPSString*>(P.Stack.Pop().Object);
  if (!s) throw EInvalidCast(u"Invalid class typecast");
  P.Stack.Pop();
  const size_t left = in.Position < in.EndPosition ? in.EndPosition - in.Position : 0;
  // Filled carries over between calls, so a string is filled further where the last read stopped.
  // With a 10-byte string, nothing filled and 6 bytes left, n is 6, Filled becomes 6 and the
  // result is a new 6-byte string.
  const size_t n = std::min(s->Data.size() - s->Filled, left);
  std::copy(d + in.Position, d + in.Position + n, s->Data.begin() + ptrdiff_t(s->Filled));
  in.Position += n;
  TPSString* result = P.NewString(int64_t(n));
  std::copy(d + in.Position - n, d + in.Position, result->Data.begin());
  result->Filled = n;
  s->Filled += n;
  P.Stack.Push(TPSItemKind::pkString).Object = result;
  P.Stack.PushText(TPSItemKind::pkName, u"true");
}

void TPSProcessor::DecryptCharString(TBytes& Bytes) {
  uint16_t r = kCharStringKey;
  // With the key 4330 (0x10EA) the first byte is XORed with 0x10: cipher 0x10 gives 0 and moves
  // the key to 48945, so the next byte is XORed with 0xBF.
  for (uint8_t& b : Bytes) {
    const uint8_t c = b;
    b = uint8_t(c ^ (r >> 8));
    r = uint16_t((c + r) * 52845u + 22719u);
  }
  Bytes.erase(Bytes.begin(), Bytes.begin() + ptrdiff_t(std::min<size_t>(4, Bytes.size())));
}

void TPSProcessor::LoadFont() {
  Execute();
  FontDict = nullptr;
  for (TPSDictionary* d : Dictionaries)
    if (d->GetItem(u"CharStrings") || d->GetItem(u"Private")) FontDict = d;
  if (!FontDict) return;  // no font: everything stays empty
  if (TPSStackItem* v = FontDict->GetItem(u"FontInfo"))
    FontInfo = CastOrNull<TPSDictionary>(v->Object);
  if (TPSStackItem* v = FontDict->GetItem(u"Encoding")) {
    if (auto* a = dynamic_cast<TPSArray*>(v->Object))
      Encoding = a;
    else if (v->Kind == TPSItemKind::pkName)
      EncodingName = v->GetName();
  }
  if (TPSStackItem* v = FontDict->GetItem(u"Private"))
    Private = CastOrNull<TPSDictionary>(v->Object);
  if (TPSStackItem* v = FontDict->GetItem(u"CharStrings"))
    CharStrings = CastOrNull<TPSDictionary>(v->Object);
  if (Private) {
    if (TPSStackItem* v = Private->GetItem(u"Subrs")) Subrs = CastOrNull<TPSArray>(v->Object);
    if (TPSStackItem* v = Private->GetItem(u"OtherSubrs"))
      OtherSubrs = CastOrNull<TPSArray>(v->Object);
  }
  // Each string once, also when two entries share it (decrypting twice would garble it).
  std::set<TPSString*> done;
  // Objects that are no strings are passed over. The set covers all three collections, so a string
  // shared between CharStrings and Subrs is decrypted once too.
  auto decrypt = [&](const TPSStackItem& v) {
    auto* s = dynamic_cast<TPSString*>(v.Object);
    if (s && done.insert(s).second) DecryptCharString(s->Data);
  };
  if (CharStrings)
    for (TPSDictionaryItem* e : CharStrings->Entries()) decrypt(e->Value);
  for (TPSArray* a : {Subrs, OtherSubrs})
    if (a)
      for (const TPSStackItem& v : a->Elements) decrypt(v);
}

void InterpretType1Parts(const TBytes& Bytes, TType1Parts& Parts) {
  Parts = TType1Parts();
  TPSProcessor P(Bytes);
  P.LoadFont();
  auto nameOf = [](const TPSStackItem& v) -> String {
    return v.Kind == TPSItemKind::pkName || v.Kind == TPSItemKind::pkOperator ? v.GetName()
                                                                              : String();
  };
  auto bytesOf = [](const TPSStackItem& v) -> const TBytes* {
    auto* s = dynamic_cast<TPSString*>(v.Object);
    return s ? &s->Data : nullptr;
  };
  // Every program's bytes into Storage first (the spans are taken once it stops growing).
  std::vector<std::pair<size_t, size_t>> at;
  // A value that is no string gets an entry of size 0, which keeps one entry per element: programs
  // of 10 bytes, none and 7 bytes give (0, 10), (10, 0), (10, 7).
  auto keep = [&](const TPSStackItem& v) {
    const TBytes* b = bytesOf(v);
    at.emplace_back(Parts.Storage.size(), b ? b->size() : 0);
    if (b) Parts.Storage.insert(Parts.Storage.end(), b->begin(), b->end());
  };
  std::vector<TPSDictionaryItem*> glyphs;
  if (P.CharStrings) glyphs = P.CharStrings->Entries();
  for (TPSDictionaryItem* e : glyphs) keep(e->Value);
  for (TPSArray* a : {P.Subrs, P.OtherSubrs})
    if (a)
      for (const TPSStackItem& v : a->Elements) keep(v);
  size_t k = 0;
  // Hands out the entries in the order keep stored them: glyphs, Subrs, OtherSubrs. The loops
  // below must follow that order, or programs get each other's bytes.
  auto span = [&]() {
    const auto [from, size] = at[k++];
    return TType1Program(Parts.Storage.data() + from, size);
  };
  for (TPSDictionaryItem* e : glyphs) Parts.CharStrings.emplace_back(e->Key, span());
  if (P.Subrs)
    for (size_t i = 0; i < P.Subrs->Elements.size(); ++i) Parts.Subrs.push_back(span());
  if (P.OtherSubrs)
    for (size_t i = 0; i < P.OtherSubrs->Elements.size(); ++i) Parts.OtherSubrs.push_back(span());
  if (P.Encoding) {
    std::vector<String>& codes = Parts.Encoding.emplace();
    codes.reserve(P.Encoding->Elements.size());
    // An entry that is no name becomes an empty string, which keeps the index equal to the
    // character code.
    for (const TPSStackItem& v : P.Encoding->Elements) codes.push_back(nameOf(v));
  }
  Parts.EncodingName = P.EncodingName;
  if (P.FontInfo) {
    TType1Info& info = Parts.Info.emplace();
    info.ItalicAngle = P.FontInfo->GetNumber(u"ItalicAngle", 0);
    info.UnderlinePosition = P.FontInfo->GetNumber(u"UnderlinePosition", -100);
    info.UnderlineThickness = P.FontInfo->GetNumber(u"UnderlineThickness", 50);
    auto text = [&](StringView Key) -> String {
      const TPSStackItem* v = P.FontInfo->GetItem(Key);
      if (!v) return String();
      return v->Kind == TPSItemKind::pkString ? v->AsString() : v->GetName();
    };
    info.FamilyName = text(u"FamilyName");
    info.FullName = text(u"FullName");
    info.Notice = text(u"Notice");
    info.Weight = text(u"Weight");
    info.version = text(u"version");
    info.Copyright = text(u"Copyright");
  }
  if (P.FontDict) {
    if (const TPSStackItem* v = P.FontDict->GetItem(u"FontName")) Parts.FontName = v->GetName();
    for (auto [key, size] : {std::pair{u"FontMatrix", 6}, std::pair{u"FontBBox", 4}}) {
      const TPSStackItem* v = P.FontDict->GetItem(key);
      if (!v) continue;
      // [ ] and { } give items of their own; an array object holds its elements.
      const TPSStackItemArray* elements = v->GetItems().get();
      if (auto* a = dynamic_cast<TPSArray*>(v->Object)) elements = &a->Elements;
      if (!elements || elements->size() != size_t(size)) continue;
      std::vector<float> numbers;
      for (const TPSStackItem& e : *elements)
        if (e.Kind == TPSItemKind::pkNumber) numbers.push_back(float(e.GetNumber()));
      // Elements that are no numbers were left out above, so a box of three numbers and a word has
      // size 3, not 4, and is dropped.
      if (numbers.size() != size_t(size)) continue;
      if (size == 6)
        Parts.FontMatrix = std::move(numbers);
      else
        Parts.FontBBox = std::move(numbers);
    }
  }
}

}  // namespace ht
