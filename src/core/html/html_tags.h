// The fixed tag sets of the HTML tree builder, looked up by interned name.
//
// Names compare exactly (as the parser delivers them): "TABLE" from a
// case-sensitive parse is not "table".
#pragma once

#include <cstdint>

#include "core/nodes/node.h"

namespace ht::htmltags {

// Tags the tree builder tests by identity.
enum class TTagId : uint8_t {
  None,
  Comment,    // "!"
  Directive,  // "?"
  A,
  Body,
  Caption,
  Colgroup,
  Dd,
  Div,
  Dl,
  Dt,
  Head,
  Html,
  Li,
  Meta,
  Ol,
  P,
  Script,
  Span,
  Style,
  Table,
  Tbody,
  Td,
  Tfoot,
  Th,
  Thead,
  Tr,
  Ul,
};

enum TTagFlag : uint8_t {
  tfVoid = 1,          // never gets children
  tfFormatting = 2,    // reopened after a misnested end tag
  tfTableBarrier = 4,  // ends the implied-close search (td th tr table tbody thead)
  tfInHead = 8,        // allowed in head
  tfClosesP = 16,      // a start tag of it closes an open p
  tfInTr = 32,         // allowed directly in tr
  // A browser's parser closes an open p at a start tag of it (the HTML standard's
  // list; this builder closes one only at tfClosesP and keeps the others inside).
  tfClosesPInBrowsers = 64,
};

struct TTagInfo {
  TTagId Id = TTagId::None;
  uint8_t Flags = 0;
};

// What the builder knows about a tag name; Id None and no flags for other names.
TTagInfo Info(const THtName& Name) noexcept;
inline TTagId Id(const THtName& Name) noexcept {
  return Info(Name).Id;
}
inline bool Has(const THtName& Name, uint8_t Flag) noexcept {
  return (Info(Name).Flags & Flag) != 0;
}

// The interned name of a known tag whose text is exactly Text (no folding), or
// nullptr. Lets a parse intern common names without the process-wide lock.
const THtName* KnownName(const Char* Text, int32_t Len) noexcept;

// The interned names of the tags above, for creating nodes.
const THtName& Name(TTagId Id) noexcept;

}  // namespace ht::htmltags
