// PowerPoint presentations (Office Open XML, .pptx): the text of every slide in
// presentation order, each slide a part written as a div of the classes "slide
// part" holding one paragraph per text paragraph of its shapes (line breaks as
// <br>). Text only: no pictures, shapes or layout.
#pragma once

#include <memory>
#include <vector>

#include "office/ooxml/ooxml_package.h"

namespace ht {

class TPPTXDocument;

class TPPTXSlide : public TOfficeObject {
 public:
  explicit TPPTXSlide(TPPTXDocument* ADocument) : document_(ADocument) {}
  // The paragraphs' text, one entry a paragraph ("\n" for a line break).
  std::vector<String> Paragraphs;
  String AsHTML() override;
  THtOfficeDocument* Document() override;

 private:
  TPPTXDocument* document_;
};

class TPPTXDocument : public TOODocument {
 public:
  static const TOfficeDocumentClass& Class();
  const TOfficeDocumentClass& ClassInfo() const override { return Class(); }

  void Parse() override;
  String AsHTML() override;
  int32_t PartCount() override { return int32_t(slides_.size()); }
  TOfficeObject* Parts(int32_t Index) override;
  TPPTXSlide* Slide(int32_t Index) { return slides_.at(size_t(Index)).get(); }

 private:
  std::vector<std::unique_ptr<TPPTXSlide>> slides_;
};

}  // namespace ht
