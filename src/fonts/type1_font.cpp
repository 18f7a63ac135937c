// Type 1 font programs on the PostScript interpreter: the encrypted (eexec) portion,
// readstring for binary glyph programs, glyph-program decryption, and collecting the
// font's dictionaries, encoding, subroutines and glyph programs.
#include <algorithm>
#include <set>

#include "canvas/path.h"  // EInvalidCast
#include "fonts/ps_interpreter.h"

namespace ht {

namespace {

constexpr uint16_t kEexecKey = 55665;
constexpr uint16_t kCharStringKey = 4330;
constexpr size_t kTrailerLength = 512;

// The bytes of the zeros trailer that ends an encrypted portion.
bool IsTrailerByte(uint8_t C) {
  return C == 0 || C == '\t' || C == '\n' || C == '\r' || C == ' ' || C == '0';
}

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
    r = uint16_t((c + r) * 52845u + 22719u);
    ++p;
  }
  in.Position = p;
  out.erase(out.begin(), out.begin() + ptrdiff_t(std::min<size_t>(4, out.size())));

  TPSTokenizer inner(out);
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

}  // namespace ht
