// Helpers of the tests of the DOCX parts (headers, comments, drawings, charts): a
// package with extra members and the main part's relationships, rendered to HTML.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/base/string.h"
#include "docx_test_util.h"
#include "office/ooxml/docx_parts.h"

namespace docx_parts_test {

struct Member {
  std::string Name, Data;
};

// One Relationship element.
inline std::string Rel(const std::string& Id, const std::string& Type, const std::string& Target) {
  return "<Relationship Id=\"" + Id + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" +
         Type + "\" Target=\"" + Target + "\"/>";
}

inline std::string Rels(const std::string& Inner) {
  return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + Inner +
         "</Relationships>";
}

// The namespaces of the drawing elements, for parts other than document.xml.
inline const char* kDrawNS =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\" "
    "xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\" "
    "xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\"";

// A package of document.xml around Body, its relationships (DocRels: inner XML)
// and the extra members.
inline std::string Package(const std::string& Body, const std::string& DocRels,
                           const std::vector<Member>& Extra) {
  std::vector<std::pair<std::string, std::string>> m;
  m.push_back({"[Content_Types].xml",
               "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"});
  m.push_back({"_rels/.rels", Rels(Rel("rId1", "officeDocument", "word/document.xml"))});
  m.push_back({"word/document.xml", std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document ") +
                                        kDrawNS + "><w:body>" + Body + "</w:body></w:document>"});
  m.push_back({"word/_rels/document.xml.rels", Rels(DocRels)});
  for (const Member& e : Extra) m.push_back({e.Name, e.Data});
  return docx_test::StoredZip(m);
}

struct Rendered {
  std::unique_ptr<ht::TDOCXDocument> Doc;
  std::string HTML;
};

inline Rendered Render(const std::string& Zip, bool EmbedImages = true, bool LoadImages = true) {
  Rendered r;
  r.Doc = std::make_unique<ht::TDOCXDocument>();
  r.Doc->EmbedImages = EmbedImages;
  r.Doc->SetLoadImages(LoadImages);
  r.Doc->LoadfromBytes(ht::TBytes(Zip.begin(), Zip.end()));
  r.HTML = ht::StringToUtf8(r.Doc->AsHTML());
  return r;
}

inline size_t CountOf(const std::string& Text, const std::string& Part) {
  size_t n = 0;
  for (size_t p = Text.find(Part); p != std::string::npos; p = Text.find(Part, p + 1)) ++n;
  return n;
}

}  // namespace docx_parts_test
