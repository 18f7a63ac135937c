#include "pdf/syntax/pdf_page.h"

#include <cmath>
#include <unordered_set>

#include "pdf/syntax/pdf_document.h"
#include "pdf/syntax/pdf_objects.h"

namespace ht {

namespace {

constexpr float kPointToPixel = 1.333333f;
// Deepest Parent chain followed for inherited values.
constexpr int kMaxParentChain = 64;

double ArrayNumber(TPDFArray& A, int I) {
  TPDFObject* o = A.Item(I);
  return o ? o->GetNumber() : 0;
}

}  // namespace

TPDFObject* TPDFPage::Inherited(std::string_view Key) const {
  std::unordered_set<const TPDFDictionary*> visited;
  const TPDFDictionary* node = Dictionary;
  for (int depth = 0; node && depth < kMaxParentChain && visited.insert(node).second; ++depth) {
    if (TPDFObject* v = node->GetValue(Key)) return v;
    node = dynamic_cast<TPDFDictionary*>(node->GetValue("Parent"));
  }
  return nullptr;
}

TPDFPage::TPDFPage(TPDFDocument* ADocument, TPDFDictionary* ADictionary)
    : Document(ADocument), Dictionary(ADictionary) {
  if (Dictionary == nullptr) return;
  Contents = Dictionary->GetValue("Contents");
  auto* box = dynamic_cast<TPDFArray*>(Inherited("MediaBox"));
  if (box && box->Count() >= 4) MediaBox = box;
  double b[4] = {0, 0, 0, 0};
  if (MediaBox) {
    for (int i = 0; i < 4; ++i) b[i] = ArrayNumber(*MediaBox, i);
    const double w = std::abs((b[2] - b[0]) * 96 / 72), h = std::abs((b[1] - b[3]) * 96 / 72);
    // A box too large for the page's float sizes keeps the default size.
    if (std::isfinite(w) && std::isfinite(h) && w < 1e7 && h < 1e7) {
      Width = float(w);
      Height = float(h);
    } else {
      MediaBox = nullptr;
    }
  }
  if (TPDFObject* r = Inherited("Rotate")) {
    Rotate = PDFRoundInt(r->GetNumber()) % 360;
    if (Rotate < 0) Rotate += 360;
  }
  Matrix.Init(kPointToPixel, 0, 0, -kPointToPixel, 0, Height);
  if (MediaBox) {
    Matrix.dx() = float(-b[0] * kPointToPixel);
    Matrix.dy() = b[3] > b[1] ? float(b[1] * kPointToPixel + Height) : float(b[1] * kPointToPixel);
  }
  Matrix.UpdateFlags();
  if (Rotate != 0) {
    const float w = Width, h = Height;
    if (Rotate == 90 || Rotate == 270) std::swap(Width, Height);
    Matrix.Translate(-w / 2, -h / 2);
    Matrix.Rotate(float(Rotate));
    Matrix.Translate(Width / 2, Height / 2);
  }
}

TPDFDictionary* TPDFPage::Resources() const {
  return dynamic_cast<TPDFDictionary*>(Inherited("Resources"));
}

void TPDFPage::LoadContents() {
  ContentData.clear();
  if (auto* s = dynamic_cast<TPDFStreamObject*>(Contents)) {
    ContentData = s->GetData();
  } else if (auto* a = dynamic_cast<TPDFArray*>(Contents)) {
    for (int i = 0; i < a->Count(); ++i) {
      auto* part = dynamic_cast<TPDFStreamObject*>(a->Item(i));
      if (part == nullptr) continue;
      const std::string& data = part->GetData();
      if (data.empty()) continue;
      ContentData += ' ';
      ContentData += data;
    }
  }
}

// Content streams decode in place, so their decoded data is the only copy and stays.
void TPDFPage::ReleaseContents() {}

}  // namespace ht
