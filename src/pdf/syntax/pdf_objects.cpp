#include "pdf/syntax/pdf_objects.h"

#include <cmath>
#include <cstdio>

#include "canvas/document_converter.h"
#include "core/base/str_utils.h"
#include "core/io/zip.h"
#include "pdf/syntax/pdf_document.h"
#include "pdf/syntax/pdf_writer.h"

namespace ht {

namespace {

// Arrays and dictionaries nest at most this deep.
constexpr int kMaxNesting = 256;

struct NestingGuard {
  explicit NestingGuard(TPDFTokenizer& t) : t_(t) {
    if (++t_.Depth > kMaxNesting) {
      --t_.Depth;
      throw EHtOfficeException("Incorrect PDF");
    }
  }
  ~NestingGuard() { --t_.Depth; }
  TPDFTokenizer& t_;
};

}  // namespace

int32_t PDFRoundInt(double Value) {
  if (!std::isfinite(Value)) return 0;
  const double r = std::nearbyint(Value);
  if (r >= 2147483647.0) return INT32_MAX;
  if (r <= -2147483648.0) return INT32_MIN;
  return int32_t(r);
}

std::string TokenText(const TPDFTokenizer& Tokenizer, const TPDFToken& Token) {
  if (Token.Kind == tkName) return Token.Text;
  if (Token.Kind >= tkStream && Token.Kind <= tkWord && Token.Kind != tkBlank)
    return std::string(Tokenizer.RawText(Token));
  return {};
}

namespace {

// A literal or hex string at the current token, with the enclosing object's number,
// generation and origin that decryption needs.
template <class TString>
std::unique_ptr<TPDFObject> ReadString(TPDFTokenizer& T, TPDFDocument* Document) {
  auto s = std::make_unique<TString>(Document);
  s->Bytes = T.Current().Bytes;
  s->ObjectNumber = T.ObjectNumber;
  s->Generation = T.ObjectGeneration;
  s->FromObjectStream = T.InObjectStream;
  T.Next();
  return s;
}

}  // namespace

std::unique_ptr<TPDFObject> TPDFObject::ReadObject(TPDFTokenizer& T, TPDFDocument* Document) {
  while (!T.Eof && T.Current().Kind == tkComment) {
    if (!T.Next()) return nullptr;
  }
  if (T.Tokens.empty()) return nullptr;
  TPDFToken& cur = T.Current();
  switch (cur.Kind) {
    case tkString:
      return ReadString<TPDFStringObject>(T, Document);
    case tkHexString:
      return ReadString<TPDFHexString>(T, Document);
    case tkArrayOpen: {
      NestingGuard guard(T);
      auto a = std::make_unique<TPDFArray>(Document);
      a->Parse(T);
      return a;
    }
    case tkName: {
      auto n = std::make_unique<TPDFNameObject>(Document, cur.Text);
      T.Next();
      return n;
    }
    case tkDictOpen: {
      NestingGuard guard(T);
      auto d = std::make_unique<TPDFDictionary>(Document);
      d->Parse(T);
      if (!T.Eof && T.Current().Kind == tkStream) {
        auto s = std::make_unique<TPDFStreamObject>(Document);
        s->Dictionary = std::move(d);
        s->Parse(T);
        return s;
      }
      return d;
    }
    case tkStream:
      throw EHtOfficeException("Incorrect PDF");
    case tkNull:
      T.Next();
      return nullptr;
    case tkTrue:
    case tkFalse: {
      auto b = std::make_unique<TPDFBooleanObject>(Document, cur.Kind == tkTrue ? "true" : "false");
      T.Next();
      return b;
    }
    case tkArrayClose:
    case tkDictClose:
    case tkEndStream:
    case tkObj:
    case tkEndObj:
    case tkRef:
      return nullptr;
    case tkNumber:
      break;
    default:
      T.Next();
      return nullptr;
  }
  // A number, or the start of "n g obj" or "n g R".
  const double first = cur.Real;
  const int64_t firstInt = cur.Int;
  if (!T.Next()) return std::make_unique<TPDFNumberObject>(Document, first);
  if (T.Current().Kind != tkNumber) return std::make_unique<TPDFNumberObject>(Document, first);
  const int secondIndex = T.CurrentIndex();
  const int secondCount = T.TokenCount;
  const int64_t secondInt = T.Current().Int;
  const size_t afterSecond = T.Position;
  if (T.Next()) {
    const uint8_t kind = T.Current().Kind;
    if (kind == tkObj) {
      auto o = std::make_unique<TPDFIndirectObject>(Document);
      o->ObjectNumber = int32_t(firstInt);
      o->Generation = int32_t(secondInt);
      T.Next();
      T.ObjectNumber = o->ObjectNumber;
      T.ObjectGeneration = o->Generation;
      o->Value = ReadObject(T, Document);
      // A reference keeps the number it refers to ("6 0 obj 7 0 R" is no reference to 6).
      if (o->Value && dynamic_cast<TPDFObjectRef*>(o->Value.get()) == nullptr) {
        o->Value->ObjectNumber = o->ObjectNumber;
        o->Value->Generation = o->Generation;
      }
      T.Next();
      return o;
    }
    if (kind == tkRef) {
      auto r = std::make_unique<TPDFObjectRef>(Document, int32_t(firstInt), int32_t(secondInt));
      T.Next();
      return r;
    }
  }
  // Just a number: the second number is read next.
  T.Position = afterSecond;
  T.TokenCount = secondCount;
  T.SetCurrent(secondIndex);
  T.Eof = false;
  return std::make_unique<TPDFNumberObject>(Document, first);
}

TPDFObject* ResolvePDFObject(TPDFObject* Object) {
  if (Object == nullptr) return nullptr;
  if (dynamic_cast<TPDFObjectRef*>(Object) != nullptr) {
    if (Object->Document == nullptr) return nullptr;
    Object = Object->Document->GetObject(Object->ObjectNumber);
  }
  if (auto* io = dynamic_cast<TPDFIndirectObject*>(Object)) return io->Value.get();
  return Object;
}

// Strings

namespace {

// Strings of a top-level indirect object decrypt once with its number and
// generation; strings of object streams never do.
void DecryptOnce(TPDFDocument* Document, std::string& Bytes, bool& Decrypted, bool FromObjectStream, int32_t Number,
                 int32_t Generation) {
  if (Decrypted || Document == nullptr || !Document->Encrypted()) return;
  Decrypted = true;
  if (!FromObjectStream) Document->Decrypt(Bytes, Number, Generation, true);
}

}  // namespace

const std::string& TPDFStringObject::ReadBytes() {
  DecryptOnce(Document, Bytes, Decrypted, FromObjectStream, ObjectNumber, Generation);
  return Bytes;
}

const std::string& TPDFHexString::ReadBytes() {
  DecryptOnce(Document, Bytes, Decrypted, FromObjectStream, ObjectNumber, Generation);
  return Bytes;
}

void TPDFStringObject::WriteTo(THtPDFWriter& W) { W.LiteralString(std::string_view(Bytes)); }

void TPDFHexString::WriteTo(THtPDFWriter& W) { W.HexString(std::string_view(Bytes)); }

// Numbers, names, references

std::string TPDFNumberObject::GetText() {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15G", Value);
  std::string s(buf);
  // Exponent form as "1E20" / "1E-20".
  const size_t e = s.find('E');
  if (e != std::string::npos) {
    std::string exp = s.substr(e + 1);
    std::string sign;
    if (!exp.empty() && (exp[0] == '+' || exp[0] == '-')) {
      if (exp[0] == '-') sign = "-";
      exp.erase(0, 1);
    }
    while (exp.size() > 1 && exp[0] == '0') exp.erase(0, 1);
    s = s.substr(0, e) + "E" + sign + exp;
  }
  return s;
}

void TPDFNumberObject::WriteTo(THtPDFWriter& W) {
  double ip = 0;
  const double frac = std::modf(Value, &ip);
  if (std::fabs(frac) <= 1e-12 && std::isfinite(Value)) {
    const double r = std::nearbyint(Value);
    if (std::fabs(r) < 9.2e18) {
      W.Int(int64_t(r));
      return;
    }
  }
  W.Float(Value);
}

void TPDFNameObject::WriteTo(THtPDFWriter& W) { W.NameToken(Value); }

void TPDFBooleanObject::WriteTo(THtPDFWriter& W) { W.Name(Value).Name(" "); }

void TPDFObjectRef::WriteTo(THtPDFWriter& W) { W.Int(ObjectNumber).Int(Generation).Name("R "); }

void TPDFIndirectObject::WriteTo(THtPDFWriter& W) {
  if (Value) {
    Value->WriteTo(W);
  } else {
    W.Name("null ");
  }
}

// Dictionaries

const TPDFDictionaryRec* TPDFDictionary::Find(std::string_view Key) const {
  for (const auto& e : Entries)
    if (e.Key == Key) return &e;
  return nullptr;
}

bool TPDFDictionary::HasKey(std::string_view Key) const { return Find(Key) != nullptr; }

TPDFObject* TPDFDictionary::GetValue(std::string_view Key) const {
  const TPDFDictionaryRec* e = Find(Key);
  return e ? ResolvePDFObject(e->Value.get()) : nullptr;
}

std::string TPDFDictionary::GetString(std::string_view Key) const {
  TPDFObject* v = GetValue(Key);
  if (v == nullptr) return {};
  if (auto* a = dynamic_cast<TPDFArray*>(v)) {
    std::string s;
    for (int i = 0; i < a->Count(); ++i) {
      TPDFObject* item = a->Item(i);
      if (item) s += item->GetText();
      s += ',';
    }
    if (!s.empty()) s.pop_back();
    return s;
  }
  return v->GetText();
}

int32_t TPDFDictionary::GetInt(std::string_view Key, int32_t Default) const {
  TPDFObject* v = GetValue(Key);
  if (v == nullptr) return Default;
  if (dynamic_cast<TPDFNumberObject*>(v)) return PDFRoundInt(v->GetNumber());
  if (auto* a = dynamic_cast<TPDFArray*>(v)) {
    TPDFObject* first = a->Count() > 0 ? a->Item(0) : nullptr;
    return first ? PDFRoundInt(first->GetNumber()) : Default;
  }
  const std::string text = v->GetText();
  int32_t out = 0;
  if (!TryStrToInt(Utf8ToString(text), out)) {
    // Named with its key and object: an object whose value is a reference (to itself,
    // say) would otherwise read as an empty text.
    std::string what = text;
    if (auto* r = dynamic_cast<TPDFObjectRef*>(v))
      what = std::to_string(r->ObjectNumber) + " " + std::to_string(r->Generation) + " R";
    std::string where = "/" + std::string(Key);
    if (ObjectNumber != 0) where += " of object " + std::to_string(ObjectNumber);
    throw EConvertError("'" + what + "' is not a valid integer value (" + where + ")");
  }
  return out;
}

double TPDFDictionary::GetFloat(std::string_view Key, double Default) const {
  const std::string s = GetString(Key);
  if (s.empty()) return Default;
  String w;
  for (unsigned char c : s) w += char16_t(c);
  return iStrToFloat(w);
}

bool TPDFDictionary::GetBool(std::string_view Key, bool Default) const {
  const std::string s = GetString(Key);
  if (s.empty()) return Default;
  return s == "true";
}

std::string TPDFDictionary::GetKeyBytes(std::string_view Key) const {
  TPDFObject* v = GetValue(Key);
  if (v == nullptr) return {};
  if (auto* a = dynamic_cast<TPDFArray*>(v)) {
    if (a->Count() != 1) return {};
    TPDFObject* item = a->Item(0);
    return item ? item->GetBytes() : std::string();
  }
  return v->GetBytes();
}

void TPDFDictionary::Add(std::string_view Key, std::unique_ptr<TPDFObject> Value) {
  Entries.push_back(TPDFDictionaryRec{std::string(Key), std::move(Value)});
}

void TPDFDictionary::AddArray(std::string_view Key, const std::vector<TPDFArrayConstant>& Values) {
  auto a = std::make_unique<TPDFArray>(Document);
  for (const auto& v : Values) {
    if (auto* i = std::get_if<int32_t>(&v)) a->AddNumber(*i);
    else if (auto* l = std::get_if<int64_t>(&v)) a->AddNumber(double(*l));
    else if (auto* d = std::get_if<double>(&v)) a->AddNumber(*d);
    else if (auto* b = std::get_if<bool>(&v)) a->Add(std::make_unique<TPDFBooleanObject>(Document, *b ? "true" : "false"));
    else if (auto* s = std::get_if<std::string>(&v)) a->AddName(*s);
  }
  Add(Key, std::move(a));
}

void TPDFDictionary::SetInt(std::string_view Key, int64_t Value) { SetFloat(Key, double(Value)); }

// The resolved value under Key, or a new T appended under it.
template <typename T>
TPDFObject* TPDFDictionary::ValueOrAdd(std::string_view Key) {
  TPDFObject* v = GetValue(Key);
  if (v == nullptr) {
    auto n = std::make_unique<T>(Document);
    v = n.get();
    Add(Key, std::move(n));
  }
  return v;
}

void TPDFDictionary::SetFloat(std::string_view Key, double Value) {
  ValueOrAdd<TPDFNumberObject>(Key)->SetNumber(Value);
}

void TPDFDictionary::SetName(std::string_view Key, std::string_view Value) {
  ValueOrAdd<TPDFNameObject>(Key)->SetText(Value);
}

void TPDFDictionary::SetString(std::string_view Key, std::string_view Value) {
  ValueOrAdd<TPDFStringObject>(Key)->SetText(Value);
}

void TPDFDictionary::SetValue(std::string_view Key, std::unique_ptr<TPDFObject> Value) {
  for (auto& e : Entries) {
    if (e.Key == Key) {
      e.Value = std::move(Value);
      return;
    }
  }
  Add(Key, std::move(Value));
}

void TPDFDictionary::SetRef(std::string_view Key, const TPDFObject& Target) {
  for (auto& e : Entries) {
    if (e.Key == Key) {
      if (auto* r = dynamic_cast<TPDFObjectRef*>(e.Value.get())) {
        r->ObjectNumber = Target.ObjectNumber;
        r->Generation = Target.Generation;
        return;
      }
      break;
    }
  }
  Add(Key, std::make_unique<TPDFObjectRef>(Document, Target.ObjectNumber, Target.Generation));
}

void TPDFDictionary::SetRect(std::string_view Key, double Left, double Top, double Right, double Bottom) {
  auto* a = dynamic_cast<TPDFArray*>(GetValue(Key));
  if (a == nullptr) {
    auto n = std::make_unique<TPDFArray>(Document);
    a = n.get();
    Add(Key, std::move(n));
  }
  a->SetNumberAt(0, Left);
  a->SetNumberAt(1, Top);
  a->SetNumberAt(2, Right);
  a->SetNumberAt(3, Bottom);
}

std::string TPDFDictionary::GetText() {
  std::string s;
  for (auto& e : Entries) {
    s += e.Key;
    s += ": ";
    if (e.Value) s += e.Value->GetText();
    s += "\r\n";
  }
  return s;
}

void TPDFDictionary::WriteTo(THtPDFWriter& W) {
  W.Name("<<");
  for (auto& e : Entries) {
    W.NameToken(e.Key);
    if (e.Value) {
      e.Value->WriteTo(W);
    } else {
      W.Name("null\r\n");
    }
  }
  W.Name(">>\r\n");
}

void TPDFDictionary::Parse(TPDFTokenizer& T) {
  if (!T.Next()) return;
  while (T.Current().Kind != tkDictClose) {
    T.TokenCount = 0;
    std::string key = TokenText(T, T.Current());
    if (!T.Next()) {
      Add(key, nullptr);
      return;
    }
    Add(key, ReadObject(T, Document));
    if (T.Eof) return;
  }
  T.Next();
}

// Arrays

TPDFObject* TPDFArray::Item(int Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return ResolvePDFObject(Items[Index].get());
}

void TPDFArray::AddNumber(double Value) { Add(std::make_unique<TPDFNumberObject>(Document, Value)); }

void TPDFArray::AddName(std::string_view Text) { Add(std::make_unique<TPDFNameObject>(Document, Text)); }

void TPDFArray::AddRef(const TPDFObject& Target) {
  Add(std::make_unique<TPDFObjectRef>(Document, Target.ObjectNumber, Target.Generation));
}

void TPDFArray::SetNumberAt(int Index, double Value) {
  if (Index < 0) return;
  if (Index >= Count()) {
    Items.resize(Index + 1);
    Items[Index] = std::make_unique<TPDFNumberObject>(Document);
  }
  if (Items[Index]) Items[Index]->SetNumber(Value);
}

void TPDFArray::SetNameAt(int Index, std::string_view Text) {
  if (Index < 0) return;
  if (Index >= Count()) {
    Items.resize(Index + 1);
    Items[Index] = std::make_unique<TPDFNameObject>(Document);
  }
  if (Items[Index]) Items[Index]->SetText(Text);
}

THtMatrixData TPDFArray::GetMatrix() const {
  THtMatrixData m;
  if (Count() < 6) return m;
  for (int i = 0; i < 6; ++i) {
    TPDFObject* item = Item(i);
    m.Data[i] = item ? float(item->GetNumber()) : 0.0f;
  }
  m.UpdateFlags();
  return m;
}

std::string TPDFArray::GetText() {
  std::string s = "[";
  for (size_t i = 0; i < Items.size(); ++i) {
    if (i > 0) s += ',';
    s += Items[i] ? Items[i]->GetText() : std::string("null");
  }
  return s + "]";
}

void TPDFArray::WriteTo(THtPDFWriter& W) {
  W.Name("[");
  for (auto& item : Items) {
    if (item) {
      item->WriteTo(W);
    } else {
      W.Name("null ");
    }
  }
  W.Name("]");
}

void TPDFArray::Parse(TPDFTokenizer& T) {
  T.Next();
  while (!T.Eof && T.Current().Kind != tkArrayClose) {
    T.TokenCount = 0;
    const size_t before = T.Position;
    Add(ReadObject(T, Document));
    if (T.Position == before && !T.Next()) break;
  }
  T.Next();
}

// Streams

std::string TPDFStreamObject::GetText() {
  std::string s = Dictionary ? Dictionary->GetText() : std::string();
  return s + "\r\n" + Data;
}

void TPDFStreamObject::Parse(TPDFTokenizer& T) {
  const std::string& d = T.Data();
  size_t p = T.Position;
  if (p < T.DataEnd && d[p] == '\r') ++p;
  if (p < T.DataEnd && d[p] == '\n') ++p;
  const size_t start = p;
  // The dictionary is the object's (its errors name the object).
  if (Dictionary && Dictionary->ObjectNumber == 0) {
    Dictionary->ObjectNumber = T.ObjectNumber;
    Dictionary->Generation = T.ObjectGeneration;
  }
  int64_t length = Dictionary ? Dictionary->GetInt("Length", -1) : -1;
  auto scan = [&]() {
    const size_t found = std::string_view(d).substr(0, T.DataEnd).find("endstream", start);
    const size_t end = found == std::string_view::npos ? T.DataEnd : found;
    length = int64_t(end - start);
    T.Position = end;
  };
  if (length < 0 || uint64_t(length) > T.DataEnd - start) {
    scan();
  } else {
    T.Position = start + size_t(length);
    while (T.Position < T.DataEnd && (d[T.Position] == '\n' || d[T.Position] == '\r' || d[T.Position] == ' '))
      ++T.Position;
    if (T.Position >= T.DataEnd || d[T.Position] != 'e') scan();
  }
  const bool isImage = Dictionary && Dictionary->GetString("Subtype") == "Image";
  if (Document == nullptr || Document->LoadImages || !isImage) Data.assign(d, start, size_t(length));
  if (T.DataEnd - T.Position > 9) T.Position += 9;
}

void TPDFStreamObject::WriteTo(THtPDFWriter& W) {
  if (!Dictionary) Dictionary = std::make_unique<TPDFDictionary>(Document);
  if (Data.size() > 128 && !Dictionary->HasKey("Filter")) {
    TBytes src(Data.begin(), Data.end()), packed;
    THtZIP::ZCompress(src, packed, true);
    if (!packed.empty()) {
      Data.assign(packed.begin(), packed.end());
      Dictionary->SetName("Filter", "FlateDecode");
    }
  }
  // A Length that is not a number of its own (null, or a reference to another
  // object, which must not change) is replaced, so the written length is the one read back.
  TPDFObject* length = nullptr;
  for (auto& e : Dictionary->Entries) {
    if (e.Key == "Length") {
      length = e.Value.get();
      break;
    }
  }
  if (dynamic_cast<TPDFNumberObject*>(length)) {
    Dictionary->SetInt("Length", int64_t(Data.size()));
  } else {
    Dictionary->SetValue("Length", std::make_unique<TPDFNumberObject>(Document, double(Data.size())));
  }
  Dictionary->WriteTo(W);
  W.Name("stream\r\n").Name(Data).Name("\r\nendstream\r");
}

}  // namespace ht
