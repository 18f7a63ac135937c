// PDF values for reading and writing: numbers, strings, names, arrays,
// dictionaries, streams, references and indirect objects. Containers own their
// parts; the document owns the objects it loads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "canvas/matrix.h"
#include "pdf/syntax/pdf_tokenizer.h"

namespace ht {

class TPDFDocument;
class TPDFImage;
class THtPDFWriter;

class TPDFObject {
 public:
  explicit TPDFObject(TPDFDocument* ADocument) : Document(ADocument) {}
  virtual ~TPDFObject() = default;
  TPDFObject(const TPDFObject&) = delete;
  TPDFObject& operator=(const TPDFObject&) = delete;

  virtual double GetNumber() const { return 0; }
  virtual void SetNumber(double) {}
  // Text form; PDF text is bytes, one byte per character.
  virtual std::string GetText() { return {}; }
  virtual void SetText(std::string_view) {}
  virtual std::string GetBytes() { return {}; }
  virtual void WriteTo(THtPDFWriter&) {}
  virtual void Parse(TPDFTokenizer&) {}

  // Reads the object at the tokenizer's current token; nullptr for null and for
  // a token that starts no object.
  static std::unique_ptr<TPDFObject> ReadObject(TPDFTokenizer& Tokenizer, TPDFDocument* Document);

  TPDFDocument* Document;
  int32_t ObjectNumber = 0;
  int32_t Generation = 0;
};

// The text of a name token or the raw characters of a bare word; else empty.
std::string TokenText(const TPDFTokenizer& Tokenizer, const TPDFToken& Token);

class TPDFStringObject : public TPDFObject {
 public:
  using TPDFObject::TPDFObject;
  std::string GetText() override { return ReadBytes(); }
  void SetText(std::string_view Value) override { Bytes.assign(Value); }
  std::string GetBytes() override { return ReadBytes(); }
  void WriteTo(THtPDFWriter& W) override;
  // The bytes, decrypted once on first use when the document is encrypted.
  const std::string& ReadBytes();

  std::string Bytes;
  bool Decrypted = false;
  bool FromObjectStream = false;
};

class TPDFHexString : public TPDFObject {
 public:
  using TPDFObject::TPDFObject;
  std::string GetBytes() override { return ReadBytes(); }
  void WriteTo(THtPDFWriter& W) override;
  // The bytes, decrypted once on first use when the document is encrypted.
  const std::string& ReadBytes();

  std::string Bytes;
  bool Decrypted = false;
  bool FromObjectStream = false;
};

class TPDFNumberObject : public TPDFObject {
 public:
  TPDFNumberObject(TPDFDocument* D, double V = 0) : TPDFObject(D), Value(V) {}
  double GetNumber() const override { return Value; }
  void SetNumber(double V) override { Value = V; }
  std::string GetText() override;
  void WriteTo(THtPDFWriter& W) override;

  double Value;
};

class TPDFNameObject : public TPDFObject {
 public:
  TPDFNameObject(TPDFDocument* D, std::string_view V = {}) : TPDFObject(D), Value(V) {}
  std::string GetText() override { return Value; }
  void SetText(std::string_view V) override { Value.assign(V); }
  void WriteTo(THtPDFWriter& W) override;

  std::string Value;
};

class TPDFBooleanObject : public TPDFNameObject {
 public:
  using TPDFNameObject::TPDFNameObject;
  void WriteTo(THtPDFWriter& W) override;
};

class TPDFObjectRef : public TPDFObject {
 public:
  TPDFObjectRef(TPDFDocument* D, int32_t Number, int32_t Gen) : TPDFObject(D) {
    ObjectNumber = Number;
    Generation = Gen;
  }
  void WriteTo(THtPDFWriter& W) override;
};

class TPDFIndirectObject : public TPDFObject {
 public:
  using TPDFObject::TPDFObject;
  void WriteTo(THtPDFWriter& W) override;

  std::unique_ptr<TPDFObject> Value;
};

// A reference is followed to the document's object, an indirect object to its value.
TPDFObject* ResolvePDFObject(TPDFObject* Object);

class TPDFArray;
class TPDFCMap;

struct TPDFDictionaryRec {
  std::string Key;
  std::unique_ptr<TPDFObject> Value;  // nullptr: null
};

class TPDFDictionary : public TPDFObject {
 public:
  using TPDFObject::TPDFObject;
  std::string GetText() override;
  void WriteTo(THtPDFWriter& W) override;
  void Parse(TPDFTokenizer& Tokenizer) override;

  int Count() const { return int(Entries.size()); }
  bool HasKey(std::string_view Key) const;
  TPDFDictionaryRec& Entry(int Index) { return Entries.at(Index); }
  TPDFObject* GetValue(std::string_view Key) const;
  std::string GetString(std::string_view Key) const;
  int32_t GetInt(std::string_view Key, int32_t Default) const;
  double GetFloat(std::string_view Key, double Default) const;
  bool GetBool(std::string_view Key, bool Default) const;
  std::string GetKeyBytes(std::string_view Key) const;

  void Add(std::string_view Key, std::unique_ptr<TPDFObject> Value);
  using TPDFArrayConstant = std::variant<int32_t, int64_t, double, bool, std::string>;
  void AddArray(std::string_view Key, const std::vector<TPDFArrayConstant>& Values);
  void SetInt(std::string_view Key, int64_t Value);
  void SetFloat(std::string_view Key, double Value);
  void SetName(std::string_view Key, std::string_view Value);
  void SetString(std::string_view Key, std::string_view Value);
  void SetValue(std::string_view Key, std::unique_ptr<TPDFObject> Value);
  void SetRef(std::string_view Key, const TPDFObject& Target);
  void SetRect(std::string_view Key, double Left, double Top, double Right, double Bottom);

  std::vector<TPDFDictionaryRec> Entries;

 private:
  const TPDFDictionaryRec* Find(std::string_view Key) const;
  template <typename T>
  TPDFObject* ValueOrAdd(std::string_view Key);
};

class TPDFArray : public TPDFObject {
 public:
  using TPDFObject::TPDFObject;
  std::string GetText() override;
  void WriteTo(THtPDFWriter& W) override;
  void Parse(TPDFTokenizer& Tokenizer) override;

  int Count() const { return int(Items.size()); }
  // The item, resolved; nullptr for null, unresolvable or out of range.
  TPDFObject* Item(int Index) const;
  void Add(std::unique_ptr<TPDFObject> Object) { Items.push_back(std::move(Object)); }
  void AddNumber(double Value);
  void AddName(std::string_view Text);
  void AddRef(const TPDFObject& Target);
  void SetNumberAt(int Index, double Value);
  void SetNameAt(int Index, std::string_view Text);
  THtMatrixData GetMatrix() const;

  std::vector<std::unique_ptr<TPDFObject>> Items;
};

class TPDFStreamObject : public TPDFObject {
 public:
  using TPDFObject::TPDFObject;
  std::string GetText() override;
  std::string GetBytes() override { return GetData(); }
  void WriteTo(THtPDFWriter& W) override;
  void Parse(TPDFTokenizer& Tokenizer) override;

  // The decoded bytes (decrypted, filtered and predicted once, on first use).
  const std::string& GetData();
  void EnsureDecoded() {
    if (!Decoded) Decode(nullptr);
  }
  // Decodes Data in place; an object stream is unpacked into the document
  // through Tokenizer (or a private one when it is nullptr).
  void Decode(TPDFTokenizer* Tokenizer);
  void ApplyPredictor();

  std::unique_ptr<TPDFDictionary> Dictionary;
  std::string Data;
  bool Decoded = false;
  // The parsed CMap of a ToUnicode or encoding stream (StreamCMap), made once.
  std::shared_ptr<TPDFCMap> CMap;
  // The image of an image XObject, made on its first use and kept for later ones.
  std::shared_ptr<TPDFImage> Image;

 private:
  void UnpackObjectStream(TPDFTokenizer* Tokenizer);
};

// Round to the nearest integer, halves to even, clamped to 32 bits.
int32_t PDFRoundInt(double Value);

}  // namespace ht
