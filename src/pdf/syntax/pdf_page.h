// One page of a PDF document on its reading side: its size in CSS pixels after
// rotation, the matrix from PDF user space to those pixels, its content streams
// joined into one, and its rendering as an HTML block holding inline SVG or as
// plain text.
//
// MediaBox, Resources and Rotate are inherited along the whole Parent chain
// (each node visited once); Rotate is brought into 0-359. A page past its budget of
// operators or output (EPDFPageBudget) goes to OnObjectError; dropped there, the page
// keeps what it drew before.
#pragma once

#include <cstdint>
#include <string>

#include "canvas/matrix.h"
#include "core/base/fast_string.h"
#include "core/base/string.h"

namespace ht {

class TPDFDocument;
class TPDFDictionary;
class TPDFArray;
class TPDFObject;
class TPDFOutput;

class TPDFPage {
 public:
  // Reads Contents, MediaBox and Rotate and computes the size and the matrix.
  TPDFPage(TPDFDocument* ADocument, TPDFDictionary* ADictionary);
  TPDFPage(const TPDFPage&) = delete;
  TPDFPage& operator=(const TPDFPage&) = delete;
  virtual ~TPDFPage() = default;

  // The page's HTML block.
  String AsHTML();
  void WriteHTML(TFastString& Builder);
  // The page's svg element.
  void WriteSVG(TFastString& Builder);
  // The page's plain text (only in the document's text mode).
  String AsText();
  // The page's resource dictionary (inherited), or nullptr.
  TPDFDictionary* Resources() const;
  void LoadContents();
  // Runs the content streams into Output with the matrix M.
  void RunContents(TPDFOutput& Output, const THtMatrixData& M);
  void ReleaseContents();

  // A value of the page or, when absent, of the nearest Pages node above it.
  TPDFObject* Inherited(std::string_view Key) const;

  float Width = 793.7f;
  float Height = 1122.5f;
  TPDFDocument* Document;
  TPDFDictionary* Dictionary;
  TPDFArray* MediaBox = nullptr;
  TPDFObject* Contents = nullptr;
  int32_t Index = 0;
  std::string ContentData;
  int32_t Rotate = 0;
  THtMatrixData Matrix;
  String ResourceText;
  String TrailingHTML;
};

}  // namespace ht
