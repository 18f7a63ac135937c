// THtPDFExport: the paged exporter registered as "PDF". Every recorded page is played
// into a page canvas of its own; saving writes a PDF 1.4 file with a classic
// cross-reference table: the pages, the images as XObjects, the fonts as Type0 fonts
// over CIDFontType2 descendants (Identity-H, glyph indexes as codes) with ToUnicode
// maps and the TrueType programs cut to the glyphs the pages drew, the axial
// shadings of gradient fills and the link annotations.
//
// The writing side of the PDF document lives here (TPDFWriteDocument): objects are
// numbered from 1 in one sequence, the catalog is 1 and the page tree 2; objects are
// written in ascending number after the CIDSystemInfo object. One export, one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "canvas/paged_exporter.h"
#include "pdf/syntax/pdf_document.h"
#include "pdf/syntax/pdf_objects.h"
#include "pdf/writer/pdf_canvas.h"

namespace ht {

// A page of the document being written: its dictionary (in the object table) and
// its canvas.
struct TPDFWritePage {
  TPDFDictionary* Dictionary = nullptr;
  std::unique_ptr<THtPDFCanvas> Canvas;
};

// The PDF document in writing mode.
class TPDFWriteDocument : public TPDFDocument {
 public:
  // Reserves object 0 and registers the catalog (1) and the page tree (2).
  TPDFWriteDocument();
  ~TPDFWriteDocument() override;

  // Gives the object the next number and keeps it in the object table; returns it.
  template <class T>
  T* Register(std::unique_ptr<T> Object) {
    T* p = Object.get();
    AddWriteObject(std::move(Object));
    return p;
  }
  // A new page of the size in millimetres, with its canvas.
  TPDFWritePage* NewPage(float WidthMM, float HeightMM);
  // Writes the whole file.
  void SaveToStream(std::string& Stream);

  int32_t PageCount() const { return int32_t(FPages.size()); }
  TPDFWritePage* Page(int32_t Index) const { return FPages[size_t(Index)].get(); }
  THtPDFFontCollection& Fonts() { return FFonts; }
  THtPDFImageList& Images() { return FImages; }

  // MediaBox sides in points for a page side in millimetres: the millimetres times 72
  // in single precision, divided by 25.4, rounded half to even.
  static int32_t PointsOfMM(float MM);

 private:
  void AddWriteObject(std::unique_ptr<TPDFObject> Object);
  void AddImages();
  void AddFonts(int32_t CIDSystemInfo, TPDFDictionary& FontResources);
  void AddShadings(TPDFWritePage& Page, TPDFDictionary& Resources);
  void AddAnnotations(TPDFWritePage& Page);

  int32_t FNextNumber = 1;
  std::vector<std::unique_ptr<TPDFObject>> FTable;  // object n in slot n
  TPDFDictionary* FCatalog = nullptr;
  TPDFDictionary* FPageTree = nullptr;
  TPDFDictionary* FXObjects = nullptr;
  std::vector<std::unique_ptr<TPDFWritePage>> FPages;
  THtPDFFontCollection FFonts;
  THtPDFImageList FImages;
  bool FSaved = false;
};

class THtPDFExport : public THtPagedExporter {
 public:
  THtPDFExport();
  ~THtPDFExport() override;

  String FileFormat() const override { return u"PDF"; }
  void BeginDocument() override {}
  void EndDocument() override {}
  bool RenderPage(const THtMetaList& AMeta, int32_t APageWidthPixels,
                  int32_t APageHeightPixels) override;
  void SavetoStream(std::string& AStream) override;

  TPDFWriteDocument& Document() { return *FDocument; }

 private:
  std::unique_ptr<TPDFWriteDocument> FDocument;
  TPDFWritePage* FPage = nullptr;
};

// Registers THtPDFExport as the "PDF" exporter (the office start-up calls it).
void RegisterPDFExporter();

}  // namespace ht
