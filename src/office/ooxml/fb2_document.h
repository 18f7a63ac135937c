// FictionBook 2 books: one XML file whose pictures are Base64 text in binary
// elements. TFB2Document writes the first body as HTML, FictionBook elements mapped
// to HTML ones, and its pictures embedded or linked through ImagePrefix; the book's
// stylesheet elements follow the default sheet in CSS. Paragraph-like elements keep
// the white space between their inline elements. In text mode the text is streamed
// out without building a tree.
//
// Outside data: the book is decoded by the encoding its declaration names in the
// first 100 bytes (else UTF-8); element names outside the FictionBook schema become
// div (in block context) or span (in text), so no script, iframe, object or style
// element reaches the output; attribute values written are HTML-escaped; a "</" in a
// stylesheet cannot end the style element; a binary larger than 64 MiB is not
// embedded nor served, and a comment inside a binary is no part of its picture. XML errors (nesting deeper than the XML reader allows among them) pass
// on.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "core/base/string.h"
#include "office/ooxml/ooxml_package.h"

namespace ht {

class THtXMLNode;

class TFB2Document : public TOODocument {
 public:
  // The largest binary element embedded or served, in characters of Base64 text.
  static constexpr int64_t kMaxBinarySize = int64_t(64) << 20;
  // The limit this document keeps to (kMaxBinarySize unless a caller sets less).
  int64_t MaxBinarySize = kMaxBinarySize;

  TFB2Document();
  ~TFB2Document() override;

  static const TOfficeDocumentClass& Class();
  const TOfficeDocumentClass& ClassInfo() const override { return Class(); }

  void Parse() override;
  // The builder's text unchanged.
  String AsText(const THtTextCallback& OnText) override;
  // The bytes of the binary element whose id is URL; empty when none.
  TBytes GetImageData(StringView URL) override;
  String CSS() override { return FCSS; }

  static StringView DefaultCSS();

 private:
  void WriteNode(const THtXMLNode* N, bool InText);
  void ParseTextOnly();
  // The binary element of that id, nullptr when none or too large.
  const THtXMLNode* FindBinary(StringView Id);

  String FCSS;
  // The binary elements by id (the first of an id), made on first use.
  std::unordered_map<String, const THtXMLNode*> FBinaries;
  bool FBinariesIndexed = false;
};

}  // namespace ht
