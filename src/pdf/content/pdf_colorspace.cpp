/*
 * Builds colour space objects from PDF objects and converts colours with them to 32-bit values
 * with alpha in the top byte, then red, green and blue. Input colours are packed the other way
 * round, with the first component in the lowest byte; colours given as doubles use a 0..255 scale
 * and are mostly packed before the same conversion. The factory chooses a class by family name,
 * and an indexed space calls it again for its base. Separation and DeviceN colours run through a
 * tint function, which may be a PostScript calculator program, parsed once and run on a stack.
 * Some spaces remember their last result in mutable members, so even const conversions write to
 * the object and need a lock when threads share it.
 */
#include "pdf/content/pdf_colorspace.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "canvas/document_converter.h"
#include "pdf/syntax/pdf_document.h"
#include "pdf/syntax/pdf_objects.h"

namespace ht {

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

// NaN (a bad gamma or matrix in the file) counts as 0.
uint32_t Clamp255(double v) { return std::isnan(v) ? 0 : uint32_t(std::clamp<long>(std::lround(std::clamp(v, -1.0, 256.0)), 0, 255)); }

// The argument has to be within 0..255, since a larger one would spill into the neighbouring
// channels; the same holds for RGB.
uint32_t Gray(uint32_t v) { return kOpaque | v << 16 | v << 8 | v; }

uint32_t RGB(uint32_t r, uint32_t g, uint32_t b) { return kOpaque | r << 16 | g << 8 | b; }

std::vector<double> Numbers(TPDFObject* O) {
  std::vector<double> out;
  if (auto* a = dynamic_cast<TPDFArray*>(ResolvePDFObject(O))) {
    for (int i = 0; i < a->Count(); ++i) {
      TPDFObject* item = a->Item(i);
      // A missing item counts as 0 to keep the later numbers in their places. A lone number gives
      // a list of one, and anything else an empty list.
      out.push_back(item ? item->GetNumber() : 0);
    }
  } else if (auto* n = dynamic_cast<TPDFNumberObject*>(ResolvePDFObject(O))) {
    out.push_back(n->Value);
  }
  return out;
}

std::string NameOf(TPDFObject* O) {
  auto* n = dynamic_cast<TPDFNameObject*>(ResolvePDFObject(O));
  // A boolean object can pass the cast to a name as well and is ruled out here; like anything that
  // is not a name it gives an empty string.
  return n && !dynamic_cast<TPDFBooleanObject*>(n) ? n->Value : std::string();
}

class GraySpace : public TPDFColorSpace {
 public:
  using TPDFColorSpace::TPDFColorSpace;
  uint32_t ConvertColor(uint32_t c) const override { return Gray(c & 0xFF); }
  int32_t InComponentCount() const override { return 1; }
  int32_t OutComponentCount() const override { return 1; }
};

class RGBSpace : public TPDFColorSpace {
 public:
  using TPDFColorSpace::TPDFColorSpace;
  uint32_t ConvertColor(uint32_t c) const override {
    // Swaps the lowest byte with the third one and keeps green and the top byte: 0xFF0000C8, red
    // 200, becomes 0xFFC80000.
    return (c & 0xFF00FF00u) | (c & 0xFF) << 16 | (c >> 16 & 0xFF);
  }
  uint32_t ColorFromFloats(const std::array<double, 4>& v) const override {
    std::array<double, 4> w = v;
    // The fourth value ends up as alpha, so the 0 of a colour with three components would make it
    // fully transparent.
    if (w[3] == 0) w[3] = 255;
    return TPDFColorSpace::ColorFromFloats(w);
  }
};

class CMYKSpace : public TPDFColorSpace {
 public:
  using TPDFColorSpace::TPDFColorSpace;
  uint32_t ConvertColor(uint32_t c) const override {
    // Neighbouring pixels often repeat a colour. A stored result of 0 means that nothing is
    // remembered yet.
    if (c == lastIn_ && lastOut_ != 0) return lastOut_;
    lastIn_ = c;
    lastOut_ = CMYKtoRGBColor(c);
    return lastOut_;
  }
  int32_t InComponentCount() const override { return 4; }
  bool IsIdentity() const override { return false; }

 private:
  mutable uint32_t lastIn_ = 0, lastOut_ = 0;
};

// Calibrated RGB: components are raised to their gamma, taken to XYZ, then to linear RGB, and
// finally given the sRGB curve.
class CalRGBSpace : public TPDFColorSpace {
 public:
  CalRGBSpace(TPDFDocument* D, TPDFObject* Params) : TPDFColorSpace(D) {
    auto* d = dynamic_cast<TPDFDictionary*>(ResolvePDFObject(Params));
    if (d == nullptr) return;
    auto take = [&](const char* key, double* out, size_t n) {
      const std::vector<double> v = Numbers(d->GetValue(key));
      // A short array replaces just its leading entries, and a missing key leaves the defaults of
      // the fields in place.
      for (size_t i = 0; i < n && i < v.size(); ++i) out[i] = v[i];
    };
    take("WhitePoint", White, 3);
    take("BlackPoint", Black, 3);
    take("Gamma", Gamma, 3);
    take("Matrix", Matrix, 9);
  }
  uint32_t ConvertColor(uint32_t c) const override {
    double a = std::pow((c & 0xFF) / 255.0, Gamma[0]), b = std::pow((c >> 8 & 0xFF) / 255.0, Gamma[1]),
           cc = std::pow((c >> 16 & 0xFF) / 255.0, Gamma[2]);
    double X, Y, Z;
    static const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // The identity is also what a dictionary without Matrix leaves. The components are then read
    // as sRGB: linearised, taken to XYZ with the sRGB primaries and scaled between black and white
    // point.
    if (std::equal(Matrix, Matrix + 9, identity)) {
      auto lin = [](double v) { return v > 0.04045 ? std::pow((v + 0.055) / 1.055, 2.4) : v / 12.92; };
      a = lin(a), b = lin(b), cc = lin(cc);
      // A white value equal to the black one gives 0 instead of a division by zero.
      auto norm = [](double v, double lo, double hi) { return std::clamp(hi != lo ? (v - lo) / (hi - lo) : 0.0, 0.0, 1.0); };
      X = norm(0.4124 * a + 0.3576 * b + 0.1805 * cc, Black[0], White[0]);
      Y = norm(0.2126 * a + 0.7152 * b + 0.0722 * cc, Black[1], White[1]);
      Z = norm(0.0193 * a + 0.1192 * b + 0.9505 * cc, Black[2], White[2]);
    } else {
      // The matrix is stored by component: its first three entries are the X, Y and Z of the first
      // one.
      X = Matrix[0] * a + Matrix[3] * b + Matrix[6] * cc;
      Y = Matrix[1] * a + Matrix[4] * b + Matrix[7] * cc;
      Z = Matrix[2] * a + Matrix[5] * b + Matrix[8] * cc;
    }
    double R, G, B;
    // The Z of the white point chooses the matrix back to RGB: a D65 white has a Z of about 1.09,
    // a D50 white about 0.82.
    if (White[2] >= 1) {
      R = 3.2406 * X - 1.5372 * Y - 0.4986 * Z, G = -0.9689 * X + 1.8758 * Y + 0.0415 * Z,
      B = 0.0557 * X - 0.2040 * Y + 1.0570 * Z;
    } else {
      R = 3.1339 * X - 1.6170 * Y - 0.4906 * Z, G = -0.9785 * X + 1.9160 * Y + 0.0333 * Z,
      B = 0.0720 * X - 0.2290 * Y + 1.4057 * Z;
    }
    auto srgb = [](double v) {
      v = std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);  // NaN from a bad gamma or matrix
      v = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
      // Adding 0.5 before cutting rounds to the nearest step: a linear 0.5 becomes about 0.735 on
      // the curve, then 187.5, then 188.
      return uint32_t(std::trunc(std::clamp(v, 0.0, 1.0) * 255 + 0.5));
    };
    return RGB(srgb(R), srgb(G), srgb(B));
  }
  bool IsIdentity() const override { return false; }

  // These initial values are set before the constructor's body runs, which overwrites what the
  // dictionary supplies.
  double White[3] = {0, 0, 0}, Black[3] = {0, 0, 0}, Gamma[3] = {1, 1, 1};
  double Matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};

// Calibrated gray reads its dictionary through the inherited constructor but uses just the first
// gamma and the Y of the white and black points. A gamma written as a lone number works because
// Numbers returns it as a list of one.
class CalGraySpace : public CalRGBSpace {
 public:
  using CalRGBSpace::CalRGBSpace;
  uint32_t ConvertColor(uint32_t c) const override {
    const double a = std::pow((c & 0xFF) / 255.0, Gamma[0]);
    const double Y = Black[1] + (White[1] - Black[1]) * a;
    // L* (0..100) scaled to 0..255, so that white is 255.
    const double L = (116 * std::cbrt(std::max(Y, 0.0)) - 16) * 2.55;
    // With black 0 and white 1, an a of 0.18 gives a lightness of about 49.5 and a gray of 126.
    // Close to black the formula falls below zero, which the clamp turns into 0.
    return Gray(Clamp255(L));
  }
  int32_t InComponentCount() const override { return 1; }
};

// The profile's data is not read: its component count N picks a plain gray, CMYK or RGB space that
// does the conversion. N is held within 1..4, is 3 without a profile stream, and a count of 2 is
// converted as RGB.
class ICCSpace : public TPDFColorSpace {
 public:
  ICCSpace(TPDFDocument* D, TPDFObject* Profile) : TPDFColorSpace(D) {
    if (auto* s = dynamic_cast<TPDFStreamObject*>(ResolvePDFObject(Profile)); s && s->Dictionary)
      N = std::clamp(s->Dictionary->GetInt("N", 3), 1, 4);
  }
  uint32_t ConvertColor(uint32_t c) const override { return AlternateSpace().ConvertColor(c); }
  int32_t InComponentCount() const override { return N; }
  int32_t OutComponentCount() const override { return N; }
  bool IsIdentity() const override { return AlternateSpace().IsIdentity(); }
  int32_t N = 3;
};

class PatternSpace : public TPDFColorSpace {
 public:
  using TPDFColorSpace::TPDFColorSpace;
  // Zero has an alpha of 0 too, so a pattern space yields no visible flat colour.
  uint32_t ConvertColor(uint32_t) const override { return 0; }
  int32_t InComponentCount() const override { return 1; }
};

class IndexedSpace : public TPDFColorSpace {
 public:
  // The array holds the base space at 1, the highest index at 2 and the colour table at 3. The
  // table is converted here once, so a later conversion is a plain lookup.
  IndexedSpace(TPDFDocument* D, TPDFArray& A) : TPDFColorSpace(D) {
    BaseName = NameOf(A.Item(1));
    Base = CreatePDFColorSpace(D, A.Item(1), 0);
    TPDFObject* hival = A.Item(2);
    HiVal = hival ? PDFRoundInt(hival->GetNumber()) : 0;
    std::string lookup;
    TPDFObject* l = A.Item(3);
    if (auto* s = dynamic_cast<TPDFStreamObject*>(l)) lookup = s->GetData();
    else if (dynamic_cast<TPDFStringObject*>(l) || dynamic_cast<TPDFHexString*>(l)) lookup = l->GetBytes();
    const int n = Base->InComponentCount();
    // Counts whole colours and at most 256: 20 bytes with three components are 6 colours, and the
    // last two bytes are ignored. The maximum with 1 keeps a component count of 0 from dividing.
    const size_t colours = std::min<size_t>(lookup.size() / size_t(std::max(n, 1)), 256);
    auto byte = [&](size_t i) { return uint32_t(uint8_t(lookup[i])); };
    for (size_t i = 0; i < colours; ++i) {
      const size_t at = i * size_t(n);
      // Three bytes are stored as red, green and blue directly. A single byte is repeated in the
      // lower three bytes before the base converts it, and four are packed with the first one
      // lowest.
      if (n == 3) Palette[i] = RGB(byte(at), byte(at + 1), byte(at + 2));
      else if (n == 1) Palette[i] = Base->ConvertColor(byte(at) * 0x010101u | kOpaque);
      else if (n == 4) Palette[i] = Base->ConvertColor(byte(at) | byte(at + 1) << 8 | byte(at + 2) << 16 | byte(at + 3) << 24);
    }
    // Indexes past the table show its first colour, so a lookup of the low byte finds an entry
    // whatever its value.
    for (size_t i = colours; i < 256; ++i) Palette[i] = Palette[0];
  }
  uint32_t ConvertColor(uint32_t c) const override { return Palette[c & 0xFF]; }
  int32_t InComponentCount() const override { return 1; }
  int32_t OutComponentCount() const override { return Base->OutComponentCount(); }
  bool IsIdentity() const override { return false; }
  bool Convert8to32(const uint8_t* Source, uint32_t* Dest, int32_t Width, int32_t Height, int32_t Stride) const override {
    // Stride is the distance between source rows in bytes, one byte a pixel, while Dest is written
    // without gaps between rows.
    for (int32_t y = 0; y < Height; ++y, Source += Stride) {
      for (int32_t x = 0; x < Width; ++x) *Dest++ = Palette[Source[x]];
    }
    return true;
  }

  std::string BaseName;
  std::unique_ptr<TPDFColorSpace> Base;
  int32_t HiVal = 0;
  std::array<uint32_t, 256> Palette{};
};

// A tint transform and its evaluation, with the last inputs and result remembered.
class TintSpace : public TPDFColorSpace {
 public:
  TintSpace(TPDFDocument* D, TPDFObject* Function) : TPDFColorSpace(D) {
    TPDFObject* f = ResolvePDFObject(Function);
    // Sampled and calculator functions carry their data in a stream; from a plain dictionary type
    // 2 alone is accepted. A malformed calculator program throws out of this constructor.
    if (auto* s = dynamic_cast<TPDFStreamObject*>(f); s && s->Dictionary) {
      Type = s->Dictionary->GetInt("FunctionType", -1);
      // Points into the function object without owning it.
      Dict = s->Dictionary.get();
      if (Type == 4) PS = std::make_unique<TPDFPostScriptFunction>(s->GetData());
      if (Type == 0) Samples = s->GetData();
    } else if (auto* d = dynamic_cast<TPDFDictionary*>(f)) {
      Type = d->GetInt("FunctionType", -1) == 2 ? 2 : -1;
      Dict = d;
    }
    if (Dict) {
      // Domain and Range list a lower and an upper bound for each value, so [0 1 0 1] means two.
      InputCount = int(Numbers(Dict->GetValue("Domain")).size() / 2);
      OutputCount = int(Numbers(Dict->GetValue("Range")).size() / 2);
      Size = Numbers(Dict->GetValue("Size"));
      C1 = Numbers(Dict->GetValue("C1"));
    }
  }
  bool HasTint() const { return Type >= 0 && Dict != nullptr; }

  uint32_t EvalTint(const std::array<double, 4>& In) const {
    // A result of 0 is not treated as remembered and is worked out again. When the calculator
    // throws, the stored pair stays as it was.
    if (lastOut_ != 0 && In == lastIn_) return lastOut_;
    uint32_t out = 0;
    if (PS) {
      std::vector<double> args;
      // Inputs arrive on the 0..255 scale and the calculator takes 0..1; at most four are passed.
      for (int i = 0; i < std::min(InputCount, 4); ++i) args.push_back(In[size_t(i)] / 255);
      const std::vector<double> s = PS->Run(args);
      // The number of values left on the stack decides their meaning: one is gray, three are RGB,
      // four or more are CMYK. Two or none leave the result at 0.
      if (s.size() == 1) {
        out = Gray(Clamp255(s[0] * 255));
      } else if (s.size() == 3) {
        out = RGB(Clamp255(s[0] * 255), Clamp255(s[1] * 255), Clamp255(s[2] * 255));
      } else if (s.size() >= 4) {
        // With more than four values left, the top four are the colour.
        const size_t b = s.size() - 4;
        out = CMYKtoRGBColor(Clamp255(s[b] * 255) | Clamp255(s[b + 1] * 255) << 8 | Clamp255(s[b + 2] * 255) << 16 |
                             Clamp255(s[b + 3] * 255) << 24);
      }
    } else if (Type == 0) {
      out = Sampled(In);
    } else if (Type == 2) {
      if (C1.size() == 4) {
        uint32_t cmyk = 0;
        // The tint scales the end colour C1: with C1 [0 1 1 0] and an input of 128, magenta and
        // yellow become 128 and the packed value is 0x00808000.
        for (int i = 0; i < 4; ++i) cmyk |= Clamp255(C1[size_t(i)] * In[0]) << (8 * i);
        out = CMYKtoRGBColor(cmyk);
      } else if (C1.size() == 3) {
        out = RGB(Clamp255(C1[0] * In[0]), Clamp255(C1[1] * In[0]), Clamp255(C1[2] * In[0]));
      }
    }
    lastIn_ = In;
    lastOut_ = out;
    return out;
  }

  // Multilinear interpolation of 8-bit samples, the first input varying fastest.
  uint32_t Sampled(const std::array<double, 4>& In) const {
    const int k = std::min<int>(int(Size.size()), 4);
    const int n = std::max(OutputCount, 1);
    // The fixed arrays below hold four inputs and sixteen outputs; a missing Size or more outputs
    // than that gives 0.
    if (k == 0 || n > 16) return 0;
    size_t total = size_t(n);
    std::array<int, 4> lo{}, size{};
    std::array<double, 4> frac{};
    for (int j = 0; j < k; ++j) {
      // The cap is applied before the cast, since a double beyond the range of int has no defined
      // conversion.
      size[size_t(j)] = std::max(1, int(std::min(Size[size_t(j)], 65536.0)));
      total *= size_t(size[size_t(j)]);
      // Maps the input to a place on the grid: 102 with 4 samples gives 0.4 * 3 = 1.2, so lo is 1
      // and frac 0.2.
      const double x = std::clamp(In[size_t(j)] / 255 * (size[size_t(j)] - 1), 0.0, double(size[size_t(j)] - 1));
      lo[size_t(j)] = std::min(int(std::floor(x)), size[size_t(j)] - 1);
      frac[size_t(j)] = x - lo[size_t(j)];
    }
    // Compares the size of the whole grid with the data before a sample is read, so a table that
    // is too short gives 0.
    if (total > Samples.size()) return 0;
    std::array<double, 16> o{};
    // Bit j of corner says whether input j takes the sample below or above its place; two inputs
    // have four corners, whose weights add up to 1.
    for (int corner = 0; corner < (1 << k); ++corner) {
      double w = 1;
      size_t index = 0, stride = 1;
      for (int j = 0; j < k; ++j) {
        const bool up = corner >> j & 1;
        w *= up ? frac[size_t(j)] : 1 - frac[size_t(j)];
        // At the last sample there is no upper neighbour, so the index stays on the edge. The
        // stride grows by the size of each input passed, which makes the first one vary fastest.
        index += size_t(std::min(lo[size_t(j)] + (up ? 1 : 0), size[size_t(j)] - 1)) * stride;
        stride *= size_t(size[size_t(j)]);
      }
      if (w == 0) continue;
      for (int i = 0; i < n; ++i) o[size_t(i)] += w * uint8_t(Samples[index * size_t(n) + size_t(i)]);
    }
    return RGB(Clamp255(o[0]), Clamp255(o[1]), Clamp255(o[2]));
  }

  // Undoes the packing into bytes, leaving the values on the 0..255 scale that EvalTint expects.
  static std::array<double, 4> Unpack(uint32_t c) {
    return {double(c & 0xFF), double(c >> 8 & 0xFF), double(c >> 16 & 0xFF), double(c >> 24)};
  }

  int Type = -1;
  TPDFDictionary* Dict = nullptr;
  std::unique_ptr<TPDFPostScriptFunction> PS;
  std::string Samples;
  std::vector<double> Size, C1;
  int InputCount = 0, OutputCount = 0;

 private:
  mutable std::array<double, 4> lastIn_{-1, -1, -1, -1};
  mutable uint32_t lastOut_ = 0;
};

class SeparationSpace : public TintSpace {
 public:
  SeparationSpace(TPDFDocument* D, TPDFArray& A) : TintSpace(D, A.Item(3)), ColorantName(NameOf(A.Item(1))) {}
  // Without a usable function the packed value comes back as it was given.
  uint32_t ConvertColor(uint32_t c) const override { return HasTint() ? EvalTint(Unpack(c)) : c; }
  int32_t InComponentCount() const override { return 1; }
  bool IsIdentity() const override { return false; }
  std::string ColorantName;
};

class DeviceNSpace : public TintSpace {
 public:
  // The function is entry 3 and may be absent; the names then say which ink each component is.
  DeviceNSpace(TPDFDocument* D, TPDFArray& A) : TintSpace(D, A.Count() > 3 ? A.Item(3) : nullptr) {
    if (auto* names = dynamic_cast<TPDFArray*>(A.Item(1))) {
      for (int i = 0; i < names->Count(); ++i) {
        std::string n = NameOf(names->Item(i));
        // The cast to unsigned char matters: tolower is undefined for negative values, which plain
        // char may give for bytes above 127.
        std::transform(n.begin(), n.end(), n.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
        // The place of the ink in a packed CMYK colour. Cyan is at 0, and so is a name that is not
        // recognised.
        Shifts.push_back(n == "magenta" ? 8 : n == "yellow" ? 16 : n == "black" ? 24 : 0);
        Names.push_back(std::move(n));
      }
    }
  }
  uint32_t ConvertColor(uint32_t c) const override {
    if (HasTint()) return EvalTint(Unpack(c));
    uint32_t cmyk = 0;
    // Moves each component to the byte of its ink: for the names black and magenta, 0xFF40 becomes
    // 0x4000FF00.
    for (size_t i = 0; i < Shifts.size() && i < 4; ++i) cmyk |= (c >> (8 * i) & 0xFF) << Shifts[i];
    return CMYKtoRGBColor(cmyk);
  }
  uint32_t ColorFromFloats(const std::array<double, 4>& v) const override {
    // The doubles go to the function directly, so fractions survive that packing into bytes would
    // round away.
    if (HasTint()) return EvalTint(v);
    uint32_t cmyk = 0;
    for (size_t i = 0; i < Shifts.size() && i < 4; ++i) cmyk |= Clamp255(v[i]) << Shifts[i];
    return CMYKtoRGBColor(cmyk);
  }
  int32_t InComponentCount() const override { return int32_t(std::max<size_t>(Names.size(), 1)); }
  bool IsIdentity() const override { return false; }
  std::vector<std::string> Names;
  std::vector<int> Shifts;
};

}  // namespace

uint32_t TPDFColorSpace::ColorFromFloats(const std::array<double, 4>& Values) const {
  uint32_t c = 0;
  // Values are on the 0..255 scale; rounding and clamping to a byte keeps one component from
  // reaching into the next.
  for (int i = 0; i < 4; ++i) c |= Clamp255(Values[size_t(i)]) << (8 * i);
  return ConvertColor(c);
}

const TPDFColorSpace& TPDFColorSpace::AlternateSpace() const {
  // Built on first use, because the kind depends on the virtual InComponentCount, which a base
  // constructor could not ask of the derived class.
  if (!alternate_) {
    const int n = InComponentCount();
    alternate_ = CreatePDFColorSpace(Document, nullptr, n == 1 ? 2 : n == 4 ? 3 : 1);
  }
  return *alternate_;
}

std::unique_ptr<TPDFColorSpace> TPDFDocument::CreateColorSpace(TPDFObject* Object, int DefaultKind) {
  return CreatePDFColorSpace(this, Object, DefaultKind);
}

std::unique_ptr<TPDFColorSpace> CreatePDFColorSpace(TPDFDocument* D, TPDFObject* Object, int DefaultKind) {
  // A reference that resolves to nothing is treated like a missing object and takes the default
  // kind.
  Object = ResolvePDFObject(Object);
  if (Object == nullptr) {
    switch (DefaultKind) {
      case 2: return std::make_unique<GraySpace>(D);
      case 3: return std::make_unique<CMYKSpace>(D);
      case 4: return std::make_unique<PatternSpace>(D);
      default: return std::make_unique<RGBSpace>(D);
    }
  }
  if (auto* a = dynamic_cast<TPDFArray*>(Object)) {
    // An empty array has no family name and ends as RGB, as do unknown families and a DeviceN
    // without an array of names.
    const std::string family = a->Count() > 0 ? NameOf(a->Item(0)) : std::string();
    if (family == "ICCBased") return std::make_unique<ICCSpace>(D, a->Count() > 1 ? a->Item(1) : nullptr);
    if (family == "Separation") return std::make_unique<SeparationSpace>(D, *a);
    if (family == "Indexed") return std::make_unique<IndexedSpace>(D, *a);
    if (family == "Pattern") return std::make_unique<PatternSpace>(D);
    if (family == "CalRGB") return std::make_unique<CalRGBSpace>(D, a->Count() > 1 ? a->Item(1) : nullptr);
    if (family == "CalGray") return std::make_unique<CalGraySpace>(D, a->Count() > 1 ? a->Item(1) : nullptr);
    if (family == "DeviceN" && dynamic_cast<TPDFArray*>(a->Item(1))) return std::make_unique<DeviceNSpace>(D, *a);
    return std::make_unique<RGBSpace>(D);
  }
  // An object that is neither array nor name gives an empty string here and falls through to RGB.
  const std::string name = NameOf(Object);
  if (name == "ICCBased") return std::make_unique<ICCSpace>(D, nullptr);
  if (name == "DeviceGray") return std::make_unique<GraySpace>(D);
  if (name == "DeviceCMYK") return std::make_unique<CMYKSpace>(D);
  if (name == "Pattern") return std::make_unique<PatternSpace>(D);
  return std::make_unique<RGBSpace>(D);
}

// The PostScript calculator

struct TPDFPostScriptFunction::Proc {
  // One step of a program. The kind says which field counts: value for a number, op for an
  // operator, proc for a nested block, which the item owns.
  struct Item {
    enum Kind : uint8_t { Number, Operator, Block } kind = Number;
    double value = 0;
    std::string op;
    std::unique_ptr<Proc> proc;
  };
  std::vector<Item> items;
};

namespace {

// The depth limit bounds the recursion of the parser and so also that of Run, which follows the
// same nesting. The other two bound the stack and the work of one run.
constexpr int kMaxPSDepth = 64;
constexpr size_t kMaxPSStack = 1000;
constexpr long kMaxPSSteps = 100000;

[[noreturn]] void BadPS() { throw EHtOfficeException("Incorrect PostScript function"); }

// An operand as an integer, clamped so that no conversion or operation overflows.
int64_t Int(double v) { return std::isnan(v) ? 0 : int64_t(std::clamp(v, -9007199254740992.0, 9007199254740992.0)); }

}  // namespace

TPDFPostScriptFunction::TPDFPostScriptFunction(const std::string& Text) {
  // Text before the first brace is ignored, as is whatever follows its closing partner.
  size_t pos = Text.find('{');
  if (pos == std::string::npos) BadPS();
  ++pos;
  // A std::function so that the lambda can call itself. The nested calls share pos, so each
  // returns with it just past its own closing brace.
  std::function<std::unique_ptr<Proc>(int)> parse = [&](int depth) {
    if (depth > kMaxPSDepth) BadPS();
    auto p = std::make_unique<Proc>();
    while (pos < Text.size()) {
      const char c = Text[pos];
      if (std::isspace(uint8_t(c))) {
        ++pos;
      } else if (c == '{') {
        ++pos;
        Proc::Item item;
        item.kind = Proc::Item::Block;
        item.proc = parse(depth + 1);
        p->items.push_back(std::move(item));
      } else if (c == '}') {
        ++pos;
        return p;
      } else {
        const size_t start = pos;
        while (pos < Text.size() && !std::isspace(uint8_t(Text[pos])) && Text[pos] != '{' && Text[pos] != '}') ++pos;
        const std::string word = Text.substr(start, pos - start);
        char* end = nullptr;
        const double v = std::strtod(word.c_str(), &end);
        Proc::Item item;
        // A word is a number when strtod consumes it to the end: "1.5" is one, "1x" is not.
        // Unknown operators are accepted here and raise an error when Run reaches them.
        item.kind = end && *end == 0 ? Proc::Item::Number : Proc::Item::Operator;
        item.value = v;
        if (item.kind == Proc::Item::Operator) item.op = word;
        p->items.push_back(std::move(item));
      }
    }
    BadPS();  // no closing brace
  };
  program_ = parse(0);
}

// Stands below the definition of Proc, which destroying the program needs.
TPDFPostScriptFunction::~TPDFPostScriptFunction() = default;

std::vector<double> TPDFPostScriptFunction::Run(const std::vector<double>& Inputs) const {
  // The inputs are the initial stack, the last one on top, and whatever remains at the end is the
  // result from the bottom up. The stack is local, so a run leaves nothing behind in the object.
  std::vector<double> s(Inputs);
  long steps = 0;
  auto pop = [&] {
    if (s.empty()) BadPS();
    const double v = s.back();
    s.pop_back();
    return v;
  };
  auto push = [&](double v) {
    // Checked on each push because operators such as dup and copy make the stack grow beyond the
    // numbers written in the program.
    if (s.size() >= kMaxPSStack) BadPS();
    s.push_back(v);
  };
  std::function<void(const Proc&)> run = [&](const Proc& p) {
    for (size_t i = 0; i < p.items.size(); ++i) {
      if (++steps > kMaxPSSteps) BadPS();
      const Proc::Item& it = p.items[i];
      if (it.kind == Proc::Item::Number) {
        push(it.value);
        continue;
      }
      if (it.kind == Proc::Item::Block) {
        // "bool {proc} if" and "bool {a} {b} ifelse"
        const bool pair = i + 2 < p.items.size() && p.items[i + 1].kind == Proc::Item::Block &&
                          p.items[i + 2].kind == Proc::Item::Operator && p.items[i + 2].op == "ifelse";
        if (pair) {
          // Blocks stand before their operator, so they are recognised by looking ahead, and the
          // condition is already on the stack. It has to be popped before the chosen block runs.
          const bool cond = pop() != 0;
          run(cond ? *it.proc : *p.items[i + 1].proc);
          // Skips the second block and the operator; the loop's own step then moves to the next
          // item.
          i += 2;
        } else if (i + 1 < p.items.size() && p.items[i + 1].kind == Proc::Item::Operator && p.items[i + 1].op == "if") {
          if (pop() != 0) run(*it.proc);
          i += 1;
        } else {
          // A block is valid just as an operand of if or ifelse.
          BadPS();
        }
        continue;
      }
      const std::string& op = it.op;
      // Initialisers run from left to right, so b is the top of the stack and a the value below
      // it: 7 2 sub gives 5. The two-operand operators below rely on this order.
      if (op == "add") { const double b = pop(), a = pop(); push(a + b); }
      else if (op == "sub") { const double b = pop(), a = pop(); push(a - b); }
      else if (op == "mul") { const double b = pop(), a = pop(); push(a * b); }
      else if (op == "div") { const double b = pop(), a = pop(); push(b == 0 ? 0 : a / b); }
      else if (op == "idiv") { const int64_t b = Int(pop()), a = Int(pop()); push(b == 0 ? 0 : double(a / b)); }
      else if (op == "mod") { const int64_t b = Int(pop()), a = Int(pop()); push(b == 0 ? 0 : double(a % b)); }
      else if (op == "neg") push(-pop());
      else if (op == "abs") push(std::fabs(pop()));
      else if (op == "ceiling") push(std::ceil(pop()));
      else if (op == "floor") push(std::floor(pop()));
      else if (op == "round") push(std::floor(pop() + 0.5));
      else if (op == "truncate" || op == "cvi") push(std::trunc(pop()));
      else if (op == "cvr") push(pop());
      else if (op == "sqrt") push(std::sqrt(std::max(0.0, pop())));
      else if (op == "sin") push(std::sin(pop() * M_PI / 180));
      else if (op == "cos") push(std::cos(pop() * M_PI / 180));
      else if (op == "atan") { const double b = pop(), a = pop(); double d = std::atan2(a, b) * 180 / M_PI; push(d < 0 ? d + 360 : d); }
      else if (op == "exp") { const double b = pop(), a = pop(); push(std::pow(a, b)); }
      else if (op == "ln") push(std::log(std::max(1e-300, pop())));
      else if (op == "log") push(std::log10(std::max(1e-300, pop())));
      else if (op == "dup") { const double a = pop(); push(a); push(a); }
      else if (op == "exch") { const double b = pop(), a = pop(); push(b); push(a); }
      else if (op == "pop") pop();
      else if (op == "copy") {
        const int64_t n = Int(pop());
        if (n < 0 || size_t(n) > s.size()) BadPS();
        // Fixed before the pushes move the top: 1 2 with a count of 2 becomes 1 2 1 2.
        const size_t from = s.size() - size_t(n);
        for (size_t k = 0; k < size_t(n); ++k) push(s[from + k]);
      } else if (op == "index") {
        const int64_t n = Int(pop());
        // Index 0 is the top value, so n has to stay below the stack size, while copy may take the
        // full size.
        if (n < 0 || size_t(n) >= s.size()) BadPS();
        push(s[s.size() - 1 - size_t(n)]);
      } else if (op == "roll") {
        const int64_t j = Int(pop()), n = Int(pop());
        if (n < 0 || size_t(n) > s.size()) BadPS();
        if (n > 0) {
          // Brings j into 0..n-1, also when it is negative. For 1 2 3 with n 3 and j -1 the shift
          // is 2, and the rotation leaves 2 3 1.
          const int64_t shift = ((j % n) + n) % n;
          std::rotate(s.end() - n, s.end() - shift, s.end());
        }
      } else if (op == "eq") { const double b = pop(), a = pop(); push(a == b); }
      else if (op == "ne") { const double b = pop(), a = pop(); push(a != b); }
      else if (op == "gt") { const double b = pop(), a = pop(); push(a > b); }
      else if (op == "ge") { const double b = pop(), a = pop(); push(a >= b); }
      else if (op == "lt") { const double b = pop(), a = pop(); push(a < b); }
      else if (op == "le") { const double b = pop(), a = pop(); push(a <= b); }
      else if (op == "and") { const int64_t b = Int(pop()), a = Int(pop()); push(double(a & b)); }
      else if (op == "or") { const int64_t b = Int(pop()), a = Int(pop()); push(double(a | b)); }
      else if (op == "xor") { const int64_t b = Int(pop()), a = Int(pop()); push(double(a ^ b)); }
      else if (op == "not") { const double a = pop(); push(a == 0 || a == 1 ? double(a == 0) : double(~Int(a))); }
      else if (op == "bitshift") { const int64_t b = Int(pop()), a = Int(pop()); push(b >= 0 ? double(int64_t(uint64_t(a) << std::min<int64_t>(b, 62))) : double(a >> std::min<int64_t>(-b, 62))); }
      else if (op == "true") push(1);
      else if (op == "false") push(0);
      else BadPS();
    }
  };
  run(*program_);
  return s;
}

}  // namespace ht
