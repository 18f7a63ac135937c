// PowerPoint 97-2003 presentations: the text atoms of each slide, a part per slide.
#pragma once

#include <memory>
#include <vector>

#include "office/base/office_document.h"

namespace ht {

class TPowerPointDocument;

class TPowerPointSlide : public TOfficeObject {
 public:
  explicit TPowerPointSlide(TPowerPointDocument* ADocument) : document_(ADocument) {}
  // The slide's texts in file order; a carriage return inside one ends a paragraph.
  std::vector<String> Texts;
  String AsHTML() override;
  THtOfficeDocument* Document() override;

 private:
  TPowerPointDocument* document_;
};

class TPowerPointDocument : public THtOfficeBinaryDocument {
 public:
  static const TOfficeDocumentClass& Class();
  const TOfficeDocumentClass& ClassInfo() const override { return Class(); }
  void Parse() override;
  String AsHTML() override;
  int32_t PartCount() override { return int32_t(slides_.size()); }
  TOfficeObject* Parts(int32_t Index) override;
  TPowerPointSlide* Slide(int32_t Index) { return slides_.at(size_t(Index)).get(); }

 private:
  std::vector<std::unique_ptr<TPowerPointSlide>> slides_;
};

}  // namespace ht
