// Helpers of the DOCX tests: a stored ZIP archive from (name, bytes) pairs, and a
// document rendered from WordprocessingML text without a package.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/base/string.h"
#include "office/ooxml/docx_document.h"

namespace docx_test {

// Builds DOCX packages in memory for tests. Package collects named parts, wrapping the body,
// styles and numbering text in root elements that declare the prefixes of kNS, and StoredZip turns
// that list into one byte string. Numbers go through Put16 and Put32, which append the low byte
// first, as ZIP requires whatever the host's byte order. No state changes between calls, so the
// result depends on the arguments alone.
inline void Put16(std::string& s, uint32_t v) {
  s += char(v & 0xFF);
  s += char((v >> 8) & 0xFF);
}
inline void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

// A ZIP archive whose members are stored (not compressed).
inline std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& Members) {
  // Local headers and data gather in out while the central directory grows in dir, so one pass
  // over the members serves both.
  std::string out, dir;
  for (const auto& [name, data] : Members) {
    const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size())));
    // Taken before the header is written, because the directory entry must point at the local
    // header's first byte. A first member named "a" with 2 bytes of data fills 30 + 1 + 2 bytes,
    // so the second has offset 33.
    const uint32_t offset = uint32_t(out.size());
    Put32(out, 0x04034b50);
    Put16(out, 20);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, 0);
    Put32(out, crc);
    // Both sizes, compressed and uncompressed, are the same because method 0 keeps the bytes as
    // they are.
    Put32(out, uint32_t(data.size()));
    Put32(out, uint32_t(data.size()));
    Put16(out, uint32_t(name.size()));
    Put16(out, 0);
    out += name;
    out += data;
    Put32(dir, 0x02014b50);
    Put16(dir, 20);
    Put16(dir, 20);
    Put16(dir, 0);
    Put16(dir, 0);
    Put16(dir, 0);
    Put16(dir, 0);
    Put32(dir, crc);
    Put32(dir, uint32_t(data.size()));
    Put32(dir, uint32_t(data.size()));
    Put16(dir, uint32_t(name.size()));
    Put16(dir, 0);
    Put16(dir, 0);
    Put16(dir, 0);
    Put16(dir, 0);
    Put32(dir, 0);
    Put32(dir, offset);
    dir += name;
  }
  // Has to be read before dir is appended; afterwards out.size() would be the directory's end.
  const uint32_t dirOffset = uint32_t(out.size());
  out += dir;
  Put32(out, 0x06054b50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, uint32_t(Members.size()));
  Put16(out, uint32_t(Members.size()));
  Put32(out, uint32_t(dir.size()));
  Put32(out, dirOffset);
  Put16(out, 0);
  return out;
}

// Text that uses another prefix, such as v: or wp:, has to declare it itself.
inline const char* kNS =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\"";

// document.xml text around a body's inner XML.
inline std::string DocumentXML(const std::string& Body) {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document ") + kNS + "><w:body>" +
         Body + "</w:body></w:document>";
}

inline std::string StylesXML(const std::string& Inner) {
  return std::string("<w:styles ") + kNS + ">" + Inner + "</w:styles>";
}

inline std::string NumberingXML(const std::string& Inner) {
  return std::string("<w:numbering ") + kNS + ">" + Inner + "</w:numbering>";
}

// A minimal package of the parts given (document.xml always).
inline std::string Package(const std::string& Body, const std::string& Styles = {},
                           const std::string& Numbering = {}) {
  std::vector<std::pair<std::string, std::string>> m;
  m.push_back({"[Content_Types].xml",
               "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"});
  m.push_back({"_rels/.rels",
               "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
               "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
               "2006/relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>"});
  m.push_back({"word/document.xml", DocumentXML(Body)});
  // An empty argument leaves the part out of the archive instead of adding a root without
  // children.
  if (!Styles.empty()) m.push_back({"word/styles.xml", StylesXML(Styles)});
  if (!Numbering.empty()) m.push_back({"word/numbering.xml", NumberingXML(Numbering)});
  return m.size() ? StoredZip(m) : std::string();
}

}  // namespace docx_test
