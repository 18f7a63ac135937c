// PDF colour spaces: packed components (first component in bits 0-7, each
// 0..255) to 32-bit ARGB. Device, calibrated, ICC-based (by component count),
// indexed, pattern, Separation and DeviceN spaces; tint transforms of types 0
// (sampled, 8-bit), 2 (exponential) and 4 (PostScript calculator).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "canvas/pixel_buffer.h"

namespace ht {

class TPDFDocument;
class TPDFObject;

class TPDFColorSpace : public THtColorSpace {
 public:
  explicit TPDFColorSpace(TPDFDocument* ADocument) : Document(ADocument) {}
  // Four values 0..255, rounded and packed first-lowest, then ConvertColor.
  virtual uint32_t ColorFromFloats(const std::array<double, 4>& Values) const;
  // The device space with this space's input component count (1 gray, 4 CMYK, else RGB).
  const TPDFColorSpace& AlternateSpace() const;

  TPDFDocument* Document;

 private:
  mutable std::unique_ptr<TPDFColorSpace> alternate_;
};

// The colour space of a name or array; Object nullptr picks by DefaultKind
// (1 DeviceRGB, 2 DeviceGray, 3 DeviceCMYK, 4 Pattern). Unknown families are DeviceRGB.
std::unique_ptr<TPDFColorSpace> CreatePDFColorSpace(TPDFDocument* Document, TPDFObject* Object, int DefaultKind);

// A program of the PostScript calculator (function type 4).
class TPDFPostScriptFunction {
 public:
  // Parses "{ ... }"; raises EHtOfficeException "Incorrect PostScript function" on bad text.
  explicit TPDFPostScriptFunction(const std::string& Text);
  ~TPDFPostScriptFunction();
  // Runs the program over the inputs; the stack it leaves, deepest first.
  std::vector<double> Run(const std::vector<double>& Inputs) const;

 private:
  struct Proc;
  std::unique_ptr<Proc> program_;
};

}  // namespace ht
