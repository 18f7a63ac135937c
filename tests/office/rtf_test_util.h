// Shared by the RTF readers' tests: a processor run over RTF text, a document that
// only carries the text-only switch and the properties the reader sets, the tokens
// of a tokenizer as one line, and texts with their whitespace normalised.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "../test_util.h"
#include "office/base/office_document.h"
#include "office/rtf/rtf_control_words.h"
#include "office/rtf/rtf_paragraphs.h"
#include "office/rtf/rtf_processor.h"
#include "office/rtf/rtf_tokenizer.h"

namespace rtftest {

class TPlainDocument : public ht::THtOfficeDocument {
 public:
  static const ht::TOfficeDocumentClass& Class() {
    static const ht::TOfficeDocumentClass c{"TPlainDocument", nullptr};
    return c;
  }
  const ht::TOfficeDocumentClass& ClassInfo() const override { return Class(); }
  void Parse() override {}
};

// The control-word table for the suites of one test program.
class ControlWords : public ::testing::Environment {
 public:
  void SetUp() override { ht::InitRTFControlWords(); }
  void TearDown() override { ht::FinalizeRTFControlWords(); }
};

inline std::unique_ptr<ht::TRTFProcessor> Process(const std::string& Rtf,
                                                  ht::THtOfficeDocument* Doc = nullptr) {
  auto p = std::make_unique<ht::TRTFProcessor>(ht::TBytes(Rtf.begin(), Rtf.end()), Doc);
  p->Run();
  p->FinishPara();
  return p;
}

// The texts of a destination's paragraphs as UTF-8, joined with "|".
inline std::string Texts(const ht::TRTFDestination& D) {
  std::string out;
  for (size_t i = 0; i < D.Paras.size(); ++i) {
    if (i) out += '|';
    out += httest::U8(D.Paras[i]->Text);
  }
  return out;
}

inline std::string MainTexts(const std::string& Rtf, ht::THtOfficeDocument* Doc = nullptr) {
  return Texts(*Process(Rtf, Doc)->MainDestination);
}

// The HTML of the main destination, its lists assigned, as UTF-8.
inline std::string RenderMain(const std::string& Rtf, ht::THtOfficeDocument* Doc = nullptr) {
  auto p = Process(Rtf, Doc);
  ht::AssignLists(*p->MainDestination);
  ht::TFastString out;
  ht::RenderParas(*p, *p->MainDestination, out);
  return httest::U8(out.AsString());
}

// How often Needle occurs in Text.
inline int Count(const std::string& Text, const std::string& Needle) {
  int n = 0;
  for (size_t at = Text.find(Needle); at != std::string::npos; at = Text.find(Needle, at + 1)) ++n;
  return n;
}

// Every token as "kind:text" (a word with its parameter as "4:b=-1"), joined with "|";
// characters outside printable ASCII are written as U+XXXX.
inline std::string Tokens(ht::TRTFTokenizer& t) {
  std::string out;
  while (t.NextToken()) {
    if (!out.empty()) out += '|';
    out += std::to_string(int(t.Kind)) + ':';
    for (ht::Char c : t.Text) {
      if (c >= 0x20 && c < 0x7F) {
        out += char(c);
      } else {
        char buf[16];
        std::snprintf(buf, sizeof buf, "U+%04X", unsigned(c));
        out += buf;
      }
    }
    if (t.Kind == ht::TRTFTokenKind::Word) out += '=' + std::to_string(t.Param);
  }
  return out;
}

// UTF-8 text with every run of whitespace (no-break spaces among it) as one blank and
// none at the ends.
inline std::string NormaliseSpaces(const std::string& s) {
  std::string out;
  bool space = false;
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = s[i];
    const bool nbsp = c == 0xC2 && i + 1 < s.size() && (unsigned char)s[i + 1] == 0xA0;
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || nbsp) {
      if (nbsp) ++i;
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    out += char(c);
  }
  return out;
}

// A flat OpenDocument text (.fodt) with the font faces, automatic styles and body
// (text:p elements) given.
inline std::string FlatOdt(const std::string& FontFaces, const std::string& Styles,
                           const std::string& Body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
         "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
         "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
         "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
         "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
         "xmlns:xlink=\"http://www.w3.org/1999/xlink\" office:version=\"1.2\" "
         "office:mimetype=\"application/vnd.oasis.opendocument.text\">"
         "<office:font-face-decls>" +
         FontFaces +
         "</office:font-face-decls>"
         "<office:automatic-styles>" +
         Styles +
         "</office:automatic-styles>"
         "<office:body><office:text>" +
         Body + "</office:text></office:body></office:document>";
}

// The start of a LibreOffice command line with a profile of its own below Dir.
inline std::string Soffice(const std::string& Dir) {
  return "HOME=" + Dir + " soffice --headless --norestore -env:UserInstallation=file://" + Dir +
         "profile ";
}

// A text file LibreOffice wrote, without its byte-order mark.
inline std::string ReadText(const std::string& Path) {
  std::string text = httest::ReadFile(Path);
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  return text;
}

}  // namespace rtftest
