/*
 * Decodes the bytes left in the source in one piece, letting a meta charset choose the encoding,
 * and adds the markup to the builder with no wrapper around it.
 */
#include "office/text/html_container.h"

#include <string>

#include "office/text/text_document.h"

namespace ht {

const TOfficeDocumentClass& THTMLContainer::Class() {
  static const TOfficeDocumentClass c{"THTMLContainer",
                                      [] { return std::make_unique<THTMLContainer>(); },
                                      /*SupportsTextOnly=*/false, /*PagedMedia=*/false,
                                      /*HTMLBased=*/true};
  return c;
}

void THTMLContainer::Parse() {
  const std::string bytes = RemainingSourceBytes();
  Builder().Add(DecodeDocumentText(bytes, /*HtmlMeta=*/true));
}

}  // namespace ht
