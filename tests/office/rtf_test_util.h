// Shared by the RTF reader's tests: a processor run over RTF text, and a document
// that only carries the text-only switch and the properties the reader sets.
#pragma once

#include <memory>
#include <string>

#include "../test_util.h"
#include "office/base/office_document.h"
#include "office/rtf/rtf_control_words.h"
#include "office/rtf/rtf_paragraphs.h"
#include "office/rtf/rtf_processor.h"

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

}  // namespace rtftest
