/*
 * Loads an HTML document by reading the source from its current position to the end, decoding the
 * bytes to text and handing that text to Builder.
 */
#include "office/html_container.h"

#include <string>

#include "office/text_document.h"

namespace ht {

const TOfficeDocumentClass& THTMLContainer::Class() {
  static const TOfficeDocumentClass c{"THTMLContainer",
                                      [] { return std::make_unique<THTMLContainer>(); },
                                      /*SupportsTextOnly=*/false, /*PagedMedia=*/false,
                                      /*HTMLBased=*/true};
  return c;
}

void THTMLContainer::Parse() {
  std::istream& in = *Source();
  in.clear();
  const int64_t pos = int64_t(in.tellg());
  // A failed tellg gives -1 and counts as nothing left, so Builder gets the decoded empty string.
  const int64_t left = pos < 0 ? 0 : SourceSize() - pos;
  std::string bytes;
  if (left > 0) {
    bytes.resize(size_t(left));
    in.read(bytes.data(), std::streamsize(left));
    // Trims the buffer if the stream delivered less than expected.
    bytes.resize(size_t(in.gcount()));
  }
  Builder().Add(DecodeDocumentText(bytes, /*HtmlMeta=*/true));
}

}  // namespace ht
