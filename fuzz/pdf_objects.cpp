// Reads arbitrary bytes as PDF objects, writes them, reads the text back and
// checks that the second reading has the same shape as the first.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/base/exception.h"
#include "pdf/syntax/pdf_document.h"
#include "pdf/syntax/pdf_objects.h"
#include "pdf/syntax/pdf_writer.h"

namespace {

using namespace ht;

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (unsigned char b : bytes) {
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}

// Set when a stream stands inside an array or dictionary: the reader then takes
// the word after the stream's data as the container's next token, which a
// written copy does not repeat, so such input is only read, not compared.
bool nestedStream = false;

// The classes of an object and its parts (numbers are not compared: writing keeps
// five decimals).
std::string Shape(TPDFObject* o, int depth = 0) {
  if (o == nullptr) return "z";
  // A nested indirect object writes only its value.
  if (auto* io = dynamic_cast<TPDFIndirectObject*>(o)) return Shape(io->Value.get(), depth);
  if (auto* a = dynamic_cast<TPDFArray*>(o)) {
    std::string s = "[";
    for (auto& item : a->Items) {
      s += Shape(item.get(), depth + 1);
    }
    return s + "]";
  }
  if (auto* d = dynamic_cast<TPDFDictionary*>(o)) {
    std::string s = "<";
    for (auto& e : d->Entries) {
      s += Hex(e.Key) + ":" + Shape(e.Value.get(), depth + 1);
    }
    return s + ">";
  }
  if (auto* s = dynamic_cast<TPDFStreamObject*>(o)) {
    if (depth > 0) nestedStream = true;
    return "s" + Shape(s->Dictionary.get(), depth);
  }
  if (dynamic_cast<TPDFNumberObject*>(o)) return "n";
  if (dynamic_cast<TPDFObjectRef*>(o)) return "r" + std::to_string(o->ObjectNumber);
  if (auto* s = dynamic_cast<TPDFStringObject*>(o)) return "(" + Hex(s->Bytes) + ")";
  if (auto* s = dynamic_cast<TPDFHexString*>(o)) return "<" + Hex(s->Bytes) + ">";
  if (dynamic_cast<TPDFBooleanObject*>(o)) return "b" + o->GetText();
  return "/" + Hex(o->GetText());
}

// Reads every object of Data; returns their shapes and writes them to Written.
std::string ReadAll(const std::string& Data, std::string& Written) {
  TPDFDocument doc;
  TPDFTokenizer t{Data};
  THtPDFWriter w(Written);
  std::string shapes;
  t.Next();
  for (int n = 0; !t.Eof && n < 1000; ++n) {
    const size_t before = t.Position;
    t.TokenCount = 0;
    auto o = TPDFObject::ReadObject(t, &doc);
    if (o) {
      // Streams are written raw: compressing them would change their shape.
      if (auto* s = dynamic_cast<TPDFStreamObject*>(o.get())) s->Dictionary->SetName("Filter", "X");
      if (auto* io = dynamic_cast<TPDFIndirectObject*>(o.get())) {
        w.Int(io->ObjectNumber).Int(io->Generation).Name("obj\n");
        io->WriteTo(w);
        w.Name("\nendobj\n");
      } else {
        o->WriteTo(w);
        w.Name("\n");
      }
      // Taken after writing, which sets a stream's Length.
      shapes += Shape(o.get());
    }
    if (t.Position == before && !t.Next()) break;
  }
  return shapes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::string first, second;
  std::string shapes;
  nestedStream = false;
  try {
    shapes = ReadAll(input, first);
  } catch (const ht::Exception&) {
    return 0;
  }
  try {
    const std::string again = ReadAll(first, second);
    if (again != shapes && !nestedStream) {
      if (std::getenv("PDF_FUZZ_DEBUG")) std::fprintf(stderr, "%s\n---\n%s\n---\n%s\n", shapes.c_str(), again.c_str(), first.c_str());
      std::abort();  // the written text reads back the same
    }
  } catch (const ht::Exception& e) {
    if (nestedStream) return 0;
    if (std::getenv("PDF_FUZZ_DEBUG")) std::fprintf(stderr, "%s\n---\n%s\n", e.what(), first.c_str());
    std::abort();  // what we wrote must read back
  }
  return 0;
}
