// The XObject operator (forms and images) and inline images of the interpreter.
//
// Outside data: a name missing from the XObject resources or naming anything
// but a stream is ignored; forms nest at most MaxNesting deep and a form is not
// entered while it is being drawn (a form that draws itself draws once); an
// inline image without ID draws nothing, and without an EI between line breaks
// the rest of the content becomes its data.
#include <array>
#include <typeinfo>

#include "pdf/content/pdf_images.h"
#include "pdf/content/pdf_interpreter.h"
#include "pdf/content/pdf_output.h"
#include "pdf/syntax/pdf_document.h"
#include "pdf/syntax/pdf_objects.h"
#include "pdf/syntax/pdf_page.h"

namespace ht {

namespace {

struct TAbbreviation {
  const char* Short;
  const char* Full;
};

constexpr std::array<TAbbreviation, 9> kInlineKeys{{{"BPC", "BitsPerComponent"},
                                                    {"CS", "ColorSpace"},
                                                    {"D", "Decode"},
                                                    {"DP", "DecodeParms"},
                                                    {"F", "Filter"},
                                                    {"H", "Height"},
                                                    {"IM", "ImageMask"},
                                                    {"I", "Interpolate"},
                                                    {"W", "Width"}}};

constexpr std::array<TAbbreviation, 9> kInlineNames{{{"CMYK", "DeviceCMYK"},
                                                     {"I", "Indexed"},
                                                     {"AHx", "ASCIIHexDecode"},
                                                     {"A85", "ASCII85Decode"},
                                                     {"LZW", "LZWDecode"},
                                                     {"Fl", "FlateDecode"},
                                                     {"RL", "RunLengthDecode"},
                                                     {"CCF", "CCITTFaxDecode"},
                                                     {"DCT", "DCTDecode"}}};

template <size_t N>
std::string Expand(const std::array<TAbbreviation, N>& Table, const std::string& S) {
  for (const TAbbreviation& a : Table)
    if (S == a.Short) return a.Full;
  return S;
}

bool IsWord(TPDFTokenizer& T, std::string_view W) {
  const TPDFToken& t = T.Current();
  return t.Kind == tkWord && T.RawText(t) == W;
}

}  // namespace

void TPDFProcessor::DoXObject() {
  if (!HasOperands(1) || Resources == nullptr) return;
  auto* x = dynamic_cast<TPDFDictionary*>(Resources->GetValue("XObject"));
  if (x == nullptr) return;
  TPDFObject* entry = x->GetValue(Name(1));
  if (entry == nullptr || typeid(*entry) != typeid(TPDFStreamObject)) return;
  auto& s = static_cast<TPDFStreamObject&>(*entry);
  if (!s.Dictionary) return;
  if (s.Dictionary->GetString("Subtype") == "Form") {
    RunForm(s);
    return;
  }
  if (Document == nullptr || !Document->LoadImages || Output == nullptr) return;
  if (!s.Image) {
    s.Image = std::make_shared<TPDFImage>(&s, Resources);
    // A stencil mask takes the fill colour of each use; it is prepared per colour.
    if (Document->EmbedImages || s.ObjectNumber == 0) s.Image->DataFor(State->FillColor);
  }
  // The image stays with the stream while it draws (a later Do reuses it).
  std::shared_ptr<TPDFImage> image = s.Image;
  image->WriteSVG(*Output, *this, TPointF{State->CTM.dx(), State->CTM.dy()});
}

void TPDFProcessor::RunForm(TPDFStreamObject& Stream) {
  if (Depth + 1 >= MaxNesting || !Stream.Dictionary) return;
  // A form that draws itself (directly or through others) is not entered again.
  for (const TPDFProcessor* p = this; p; p = p->Parent)
    if (p->FormStream == &Stream) return;
  THtMatrixData m = State->CTM;
  // A Matrix of fewer than six numbers is the identity.
  if (auto* a = dynamic_cast<TPDFArray*>(Stream.Dictionary->GetValue("Matrix"));
      a && a->Count() >= 6) {
    float v[6];
    for (int i = 0; i < 6; ++i) {
      TPDFObject* o = a->Item(i);
      v[i] = o ? float(o->GetNumber()) : 0.0f;
    }
    THtMatrixData f = THtMatrixData::Make(v[0], v[1], v[2], v[3], v[4], v[5]);
    f.UpdateFlags();
    m.Multiply(f);
    m.UpdateFlags();
  }
  CountOperator(TPDFOutput::NestedRunCost);
  auto* r = dynamic_cast<TPDFDictionary*>(Stream.Dictionary->GetValue("Resources"));
  if (r == nullptr) r = Resources;
  TPDFProcessor child(Stream.GetData(), Page, r, Output);
  child.Depth = Depth + 1;
  child.Parent = this;
  child.FormStream = &Stream;
  child.State->Assign(*State);
  child.InPattern = InPattern;
  if (State->BlendMode != "Darken") child.Run(m);
}

void TPDFProcessor::DoInlineImage() {
  Tokenizer.Next();
  auto stream = std::make_unique<TPDFStreamObject>(Document);
  stream->Dictionary = std::make_unique<TPDFDictionary>(Document);
  TPDFDictionary& dict = *stream->Dictionary;
  while (!Tokenizer.Eof && !IsWord(Tokenizer, "ID")) {
    const std::string key = Expand(kInlineKeys, TokenText(Tokenizer, Tokenizer.Current()));
    if (!Tokenizer.Next()) return;
    const int at = Tokenizer.CurrentIndex();
    const size_t pos = Tokenizer.Position;
    std::unique_ptr<TPDFObject> value = TPDFObject::ReadObject(Tokenizer, Document);
    // A token that starts no value is passed over.
    if (!Tokenizer.Eof && Tokenizer.CurrentIndex() == at && Tokenizer.Position == pos)
      Tokenizer.Next();
    if (value && typeid(*value) == typeid(TPDFNameObject)) {
      auto& n = static_cast<TPDFNameObject&>(*value);
      n.Value = Expand(kInlineNames, n.Value);
    }
    dict.Add(key, std::move(value));
  }
  if (Tokenizer.Eof || !IsWord(Tokenizer, "ID")) return;
  const std::string& d = Tokenizer.Data();
  const size_t end = std::min(Tokenizer.DataEnd, d.size());
  size_t p = Tokenizer.Position;
  while (p < end && d[p] == ' ') ++p;
  if (p < end && d[p] == '\r') ++p;
  if (p < end && d[p] == '\n') ++p;
  const size_t start = p;
  size_t stop = end;
  bool found = false;
  for (size_t q = start; q + 2 <= end; ++q) {
    if (q == 0 || d[q] != 'E' || d[q + 1] != 'I') continue;
    const char before = d[q - 1];
    // "EI" that ends the content counts as well.
    const bool after = q + 2 == end || d[q + 2] == '\n' || d[q + 2] == '\r' || d[q + 2] == ' ';
    if ((before == '\n' || before == '\r') && after) {
      stop = before == '\n' ? q - 1 : q;
      Tokenizer.Position = q;
      found = true;
      break;
    }
  }
  if (!found) {
    if (stop > start && d[stop - 1] == '\n') --stop;
    Tokenizer.Position = end;
  }
  if (stop > start) stream->Data.assign(d, start, stop - start);
  Tokenizer.Next();
  stream->Decode(nullptr);
  if (Document == nullptr || !Document->LoadImages || Output == nullptr) return;
  const TPointF origin{State->CTM.dx(), State->CTM.dy()};
  // Decoded pixels of an inline image are always written as PNG; a plain gray
  // or RGB JPEG passes through as stored.
  TPDFImage image(stream.get(), Resources);
  image.ForcePNG = true;
  image.WriteSVG(*Output, *this, origin);
}

}  // namespace ht
