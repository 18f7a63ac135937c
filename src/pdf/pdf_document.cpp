/*
 * Keeps loaded objects alive in Objects, while ObjectCache holds plain pointers into them for
 * lookup by number.
 */
#include "pdf/pdf_document.h"

#include "pdf/pdf_objects.h"

namespace ht {

TPDFDocument::TPDFDocument() = default;
TPDFDocument::~TPDFDocument() = default;

TPDFObject* TPDFDocument::GetObject(int32_t Number) {
  auto it = ObjectCache.find(Number);
  return it == ObjectCache.end() ? nullptr : it->second;
}

TPDFObject* TPDFDocument::AddObject(std::unique_ptr<TPDFObject> Object) {
  // Taken before the move, which leaves Object null.
  TPDFObject* o = Object.get();
  Objects.push_back(std::move(Object));
  ObjectCache.emplace(o->ObjectNumber, o);
  return o;
}

}  // namespace ht
