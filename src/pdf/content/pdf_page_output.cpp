// The pages' drawing: a page's content streams run through the interpreter into a
// page output, written as the SVG of the page, as its HTML part (the page's section
// of its size and orientation around the SVG) or as its plain text. The page's
// structure (its size, rotation, inherited resources and content streams) is read
// with the document (pdf_page.cpp).
#include "core/values/number_text.h"
#include "pdf/content/pdf_interpreter.h"
#include "pdf/content/pdf_output.h"
#include "pdf/syntax/pdf_document.h"
#include "pdf/syntax/pdf_objects.h"
#include "pdf/syntax/pdf_page.h"

namespace ht {

void TPDFPage::RunContents(TPDFOutput& Output, const THtMatrixData& M) {
  LoadContents();
  try {
    TPDFProcessor processor(std::move(ContentData), this, Resources(), &Output);
    ContentData.clear();
    processor.Run(M);
  } catch (const EPDFPageBudget& e) {
    // A page past its budget keeps what it drew before, when the error is dropped.
    if (!Document->OnObjectError || !Document->OnObjectError(Document, e)) throw;
  }
}

void TPDFPage::WriteSVG(TFastString& Builder) {
  TPDFOutput output(Document, this);
  RunContents(output, Matrix);
  output.Finish(this);
  Builder.Add(
      u"<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
      u"width=\"100%\" height=\"100%\">");
  Builder.Add(
      u"<style>image {position:absolute;left:0px;top:0px;width:1px;height:1px;"
      u"transform-origin:0 0}</style>");
  Builder.Grab(output.Graphics);
  Builder.Grab(output.Text);
  Builder.Add(u"</svg>");
}

void TPDFPage::WriteHTML(TFastString& Builder) {
  const bool landscape = Width > Height;
  Document->PageMatrix = Matrix;
  Builder.Add(u"<doc-section size=\"")
      .Add(FloatToStrDigits(Width, 2))
      .Add(u"px ")
      .Add(FloatToStrDigits(Height, 2))
      .Add(u"px")
      .Add(landscape ? u" landscape\"/>" : u" portrait\"/>");
  const String index = IntToStr(Index);
  Builder.Add(u"<div class=\"part pdfpage\" ")
      .Add(landscape ? u"orientation=\"landscape\"" : u"orientation=\"portrait\"")
      .Add(u" _toc_id=\"pdfpage")
      .Add(index)
      .Add(u"\" index=\"")
      .Add(index)
      .Add(u"\" id=\"pdfpage")
      .Add(index)
      .Add(u"\" style=\"width:")
      .Add(int64_t(RoundToInt(Width)))
      .Add(u"px;height:")
      .Add(int64_t(RoundToInt(Height)))
      .Add(u"px;\">\r\n");
  WriteSVG(Builder);
  Builder.Add(TrailingHTML).Add(u"\r\n</div></doc-section>");
  ResourceText.clear();
  TrailingHTML.clear();
  if (Document->CSSPageLimit < Index) Document->BuildCSS();
}

String TPDFPage::AsHTML() {
  TFastString b(65535);
  WriteHTML(b);
  return b.AsString();
}

String TPDFPage::AsText() {
  TPDFOutput output(Document, this);
  RunContents(output, THtMatrixData::Identity());
  output.FlushPlainText();
  ReleaseContents();
  return output.Text.AsString();
}

}  // namespace ht
