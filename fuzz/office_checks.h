// Shared by the Office reader targets: one reader over one input, where the
// only acceptable failure is the library's own clear error.
#pragma once

#include <string>

#include "core/base/exception.h"

namespace htfuzz {

// The bytes loaded into a new TDocument and written out as HTML.
template <class TDocument>
void LoadOfficeDocument(const std::string& Bytes) {
  TDocument doc;
  try {
    doc.LoadfromBytes(ht::TBytes(Bytes.begin(), Bytes.end()));
    doc.AsHTML();
  } catch (const ht::Exception&) {
  }
}

}  // namespace htfuzz
