// The preview's text search: over the recorded text of the printed pages (page
// headers, footers and page numbers included), not over the HTML. Hits are
// listed by page in the search panel, pages without a hit are dimmed, and every
// hit gets a translucent mark under it while its page is drawn as a picture.
//
// Texts are lower-cased one UTF-16 unit at a time, so a position found in the
// lower-cased text is a position in the record's own text. The listed texts are
// HTML-encoded: printed text never becomes markup, a link or a script in the
// search panel.
#include <cmath>

#include "canvas/matrix.h"
#include "canvas/meta_canvas.h"
#include "controls/preview/preview_controller.h"
#include "core/base/str_utils.h"
#include "core/html/html_colors.h"
#include "core/html/html_encode.h"
#include "core/values/number_text.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/text_words.h"

namespace ht {

namespace {

// The hit list writes coordinates with two decimals, so the navigated hit's
// corner is known to half a hundredth: within that (or a relative 0.0001) a
// record's corner is the hit's.
bool SameCoord(float A, float B) {
  const double tol =
      std::max(0.0051, 0.0001 * std::max(std::fabs(double(A)), std::fabs(double(B))));
  return std::fabs(double(A) - double(B)) <= tol;
}

// Two decimals at most; a coordinate that is no number is written as 0.
String Coord(float V) {
  if (!std::isfinite(V) || std::fabs(V) > 1e15f) return u"0";
  return FloatToStrDigits(V, 2);
}

}  // namespace

void THtPreviewController::SetSearchText(StringView Value) {
  FSearchText = Trim(LowerUnits(Value));
  if (!FSearchText.empty()) {
    RunSearch();
    return;
  }
  std::fill(FSearchPagesBlend.begin(), FSearchPagesBlend.end(), false);
  if (THtDocument* d = PreviewPanel ? PreviewPanel->Doc() : nullptr) {
    for (TElement* e = d->NextElement(); e; e = e->NextElement())
      if (e->HasClass(u"blended")) e->RemoveClass(u"blended");
    d->Refresh();
  }
}

void THtPreviewController::RunSearch() {
  TMetaSearch hits;
  const int32_t count = FPrintDoc ? FPrintDoc->Surface().PageCount() : 0;
  if (FSearchPagesBlend.size() < size_t(count)) FSearchPagesBlend.resize(size_t(count), false);
  for (int32_t i = 0; i < count && !FSearchText.empty(); ++i) {
    auto* page = dynamic_cast<THtPageMeta*>(FPrintDoc->Surface().GetPage(i));
    if (!page || !page->Meta) continue;
    bool found = false;
    String last;
    THtCustomMatrixStack stack;
    const THtMetaList& list = *page->Meta;
    for (int32_t k = 0; k < list.Count(); ++k) {
      THtMetaCanvasRec* rec = list.GetRec(k);
      if (auto* t = dynamic_cast<THtMetaTextRec*>(rec)) {
        if (LowerUnits(t->Text()).find(FSearchText) == String::npos) continue;
        if (t->Text() != last) hits.Add(t->Text(), stack.CurrentMatrix()->TransformRect(t->R), i);
        last = t->Text();
        found = true;
      } else if (auto* m = dynamic_cast<THtMetaMatrixRec*>(rec)) {
        stack.Multiply(m->M);
      } else if (auto* st = dynamic_cast<THtMetaStateRec*>(rec)) {
        if (st->Save)
          stack.SaveState();
        else if (stack.Count() > 0)  // a restore without a save changes nothing
          stack.RestoreState();
      }
    }
    FSearchPagesBlend[size_t(i)] = !found;
  }

  String html;
  int32_t lastPage = -1;
  for (size_t k = 0; k < hits.L.size(); ++k) {
    const TMetaSearchRec& h = *hits.L[k];
    if (h.Page != lastPage) {
      if (lastPage >= 0) html += u"</div>";
      html += u"<h3>" + IntToStr(int64_t(h.Page) + 1) + u"</h3><div class=\"page\">";
      lastPage = h.Page;
    }
    const size_t p = LowerUnits(h.Meta).find(FSearchText);
    const size_t n = FSearchText.size();
    const String snippet = HTMLEncode(StringView(h.Meta).substr(0, p)) + u"<span>" +
                           HTMLEncode(StringView(h.Meta).substr(p, n)) + u"</span>" +
                           HTMLEncode(StringView(h.Meta).substr(p + n));
    html += u"<a href=\"" + IntToStr(int64_t(k)) + u"\" page=\"" + IntToStr(h.Page) + u"\" x1=\"" +
            Coord(h.R.Left) + u"\" y1=\"" + Coord(h.R.Top) + u"\" x2=\"" + Coord(h.R.Right) +
            u"\" y2=\"" + Coord(h.R.Bottom) + u"\" >" + snippet + u"</a>";
  }
  if (hits.L.empty()) html = u"<h3>-</h3>";
  html += u"</div>";
  if (SearchPanel) SearchPanel->SetHTML(html);
  BlendPagesforSearch();
}

void THtPreviewController::BlendPagesforSearch() {
  BlendPages(FSearchPagesBlend);
}

void THtPreviewController::NavigateSearch(TElement* E) {
  if (!E) return;
  HighlightRect = TRectF{
      float(iStrToFloat(E->GetAttribute(u"x1"))), float(iStrToFloat(E->GetAttribute(u"y1"))),
      float(iStrToFloat(E->GetAttribute(u"x2"))), float(iStrToFloat(E->GetAttribute(u"y2")))};
  int32_t page = 0;
  HighlightPage = TryStrToInt(E->GetAttribute(u"page"), page) ? page : 0;
  if (THtDocument* d = PreviewPanel ? PreviewPanel->Doc() : nullptr) {
    d->ResetCache();
    d->Repaint();
  }
  SetPage(HighlightPage);
}

void THtPreviewController::DrawSearchHighlight(THtMetaCanvasRec* Sender, THtCanvas& Canvas, float,
                                               int32_t APage) {
  if (FSearchText.empty() || FOutputDepth > 0) return;
  auto* t = dynamic_cast<THtMetaTextRec*>(Sender);
  if (!t) return;
  if (APage == HighlightPage && SameCoord(t->R.Left, HighlightRect.Left) &&
      SameCoord(t->R.Top, HighlightRect.Top)) {
    Canvas.FillRectangle(Canvas.GetBrush(SystemColorByName(u"highlight") & 0x50FFFFFFu), t->R);
  } else if (LowerUnits(t->Text()).find(FSearchText) != String::npos) {
    Canvas.FillRectangle(Canvas.GetBrush(0x80FFC030u), t->R);
  }
}

}  // namespace ht
