// Document fonts on the Cairo canvas: the fonts a document carries (@font-face data)
// become fontconfig application fonts, which Pango then finds by family like the
// installed ones.
//
// Their bytes are written to files in a folder of the process's own (made on the
// first font, readable by its owner only, removed with its files when the process
// exits); identical bytes are registered once.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "canvas/caches.h"

namespace ht {

// The private fonts of a collection, registered with fontconfig as they are added.
class THtCairoFontCollection : public THtFontCollection {
 public:
  using THtFontCollection::THtFontCollection;
  void AddFontStream(StringView AFontName, const std::string& AStream) override;
  bool HasCustomFont(StringView AFontName) override;
  // The family fontconfig knows the last font added under the name by (ignoring
  // case); false when there is none, or fontconfig could not read its bytes.
  bool PrivateFamily(StringView AFontName, String& AFamily) const;

 private:
  struct TPrivateFont {
    String Name;
    String Family;
  };
  mutable std::mutex FLock;
  std::vector<TPrivateFont> FFonts;
};

// Registers the bytes of a font file with fontconfig as an application font and
// answers the family of its first face; empty when fontconfig cannot read them.
String RegisterApplicationFont(const std::string& Bytes);

// Application fonts registered so far: a Pango font map that saw fewer is told that
// fontconfig's fonts changed before it is used again.
uint64_t ApplicationFontCount();

}  // namespace ht
