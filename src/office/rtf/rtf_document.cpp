/*
 * Runs the RTF processor over the source and turns its destinations into HTML or plain text in the
 * builder, plus a style sheet and a list of pictures. Parse does the work and must come first:
 * AsHTML, CSS and GetImageData only hand out what it left behind. The processor dies with Parse,
 * so whatever is needed later is copied or moved out of it at the end.
 */
#include "office/rtf/rtf_document.h"

#include <algorithm>
#include <istream>
#include <memory>

#include "office/rtf/rtf_paragraphs.h"
#include "office/rtf/rtf_pictures.h"
#include "office/rtf/rtf_processor.h"
#include "office/rtf/rtf_tables.h"

namespace ht {

// The table, picture, shape and field words add themselves to the control-word table;
// referring to them keeps their units in every program that reads RTF documents.
[[gnu::used]] const bool* const kLinkRTFWords[] = {&kRTFTableWordsAdded, &kRTFPictureWordsAdded};

const TOfficeDocumentClass& TRTFDocument::Class() {
  static const TOfficeDocumentClass c{"TRTFDocument", [] { return std::make_unique<TRTFDocument>(); },
                                      /*SupportsTextOnly=*/true, /*PagedMedia=*/false,
                                      /*HTMLBased=*/false};
  return c;
}

String TRTFDocument::AsHTML() {
  return Builder().AsString();
}

String TRTFDocument::AsText(const THtTextCallback& OnText) {
  // With TextOnly the builder already holds plain text; otherwise it holds HTML and the base class
  // has to produce the text.
  if (TextOnly()) return Builder().AsString();
  return THtOfficeDocument::AsText(OnText);
}

TBytes TRTFDocument::GetImageData(StringView URL) {
  // At most nine digits keep n at 999999999 or less, so the sum below cannot overflow even a
  // 32-bit size_t.
  if (URL.empty() || URL.size() > 9) return {};
  size_t n = 0;
  for (char16_t c : URL) {
    if (c < u'0' || c > u'9') return {};
    n = n * 10 + size_t(c - u'0');
  }
  return n < FPictures.size() ? FPictures[n] : TBytes();
}

void TRTFDocument::Parse() {
  // Results of an earlier parse are dropped first, so they cannot mix with the new ones.
  MarginTop = MarginRight = MarginBottom = MarginLeft = 48;
  FCSS.clear();
  FPictures.clear();
  Builder().Clear();
  // The source from its read position to its end.
  TBytes bytes;
  if (std::istream* in = Source()) {
    // A stream left at its end or in failure would make tellg return -1, so the flags are reset
    // first.
    in->clear();
    const int64_t pos = int64_t(in->tellg());
    // A size of 1000 read from position 200 leaves 800 bytes; an unknown position leaves none, and
    // the processor then runs on empty input.
    const int64_t left = pos < 0 ? 0 : std::max<int64_t>(SourceSize() - pos, 0);
    bytes.resize(size_t(left));
    if (left > 0) {
      in->read(reinterpret_cast<char*>(bytes.data()), std::streamsize(left));
      // A short read shrinks the buffer to what arrived, so no zero padding is parsed as text.
      bytes.resize(size_t(std::max<std::streamsize>(in->gcount(), 0)));
    }
  }
  auto p = std::make_unique<TRTFProcessor>(std::move(bytes), this);
  p->Run();
  // The last paragraph may have no \par after it and would otherwise stay open.
  p->FinishPara();
  if (TextOnly()) {
    WriteText(*p);
  } else {
    AssignLists(*p->MainDestination);
    RenderBody(*p);
  }
  MarginTop = p->MarginTop;
  MarginRight = p->MarginRight;
  MarginBottom = p->MarginBottom;
  MarginLeft = p->MarginLeft;
  FCSS = BuildCSS(*p);
  FPictures = std::move(p->Pictures);
}

void TRTFDocument::WriteText(TRTFProcessor& P) {
  TFastString& b = Builder();
  // Text comes from the main destination alone; running headers and footers are left out.
  for (const auto& para : P.MainDestination->Paras) {
    b.Add(para->Text);
    b.Add(u"\r\n");
  }
}

void TRTFDocument::RenderBody(TRTFProcessor& P) {
  TFastString& b = Builder();
  if (P.FooterDestination && !P.FooterDestination->Paras.empty()) {
    b.Add(u"<div class=\"pagefooter\" style=\"page:0;position:running(footer);left: 0%; width: "
          u"100%;\">");
    RenderParas(P, *P.FooterDestination, b);
    b.Add(u"</div>");
  }
  if (P.HeaderDestination && !P.HeaderDestination->Paras.empty()) {
    b.Add(u"<div class=\"pageheader\" style=\"page:0;position:running(heading);left: 0%; width: "
          u"100%;\">");
    RenderParas(P, *P.HeaderDestination, b);
    b.Add(u"</div>");
  }
  for (const auto& s : P.Sections) {
    if (s->Paras.empty()) continue;
    b.Add(u"<div id=\"");
    b.Add(s->Name);
    b.Add(u"\" class=\"");
    // StartSection names its blocks header0, footer1 and so on, so the prefix tells the kind and
    // the id is what the section paragraph refers to.
    if (s->Name.compare(0, 6, u"header") == 0)
      b.Add(u"pageheader\" style=\"position:running(heading);left: 0%; width: 100%;\">");
    else
      b.Add(u"pagefooter\" style=\"position:running(footer);left: 0%; width: 100%;\">");
    RenderParas(P, *s, b);
    b.Add(u"</div>");
  }
  RenderParas(P, *P.MainDestination, b);
}

String TRTFDocument::BuildCSS(const TRTFProcessor& P) const {
  String css = u"@page {margin: " + IntToStr(P.MarginTop) + u"px " + IntToStr(P.MarginRight) +
               u"px " + IntToStr(P.MarginBottom) + u"px " + IntToStr(P.MarginLeft) + u"px;}";
  // The padding repeats the page's side margins, and border-box counts it within the blocks' 100%
  // width, so they do not grow wider than that.
  css += u".pageheader, .pagefooter {padding-left:" + IntToStr(P.MarginLeft) +
         u"px;padding-right:" + IntToStr(P.MarginRight) + u"px;box-sizing:border-box}";
  css += u".docbody {";
  if (P.DefaultFont >= 0 && P.DefaultFont < int64_t(P.Fonts.size())) {
    auto it = P.Fonts.find(P.DefaultFont);
    if (it != P.Fonts.end()) css += u"font-family: '" + it->second->Name + u"'";
  }
  // The leading semicolon ends the font declaration; with no font it leaves an empty declaration,
  // which CSS permits.
  if (!P.BackgroundColor.empty()) css += u";background: " + P.BackgroundColor;
  css += u"}";
  css += u".pagenum:before {content:counter(page)} .pagecount:before {content:counter(pagecount)}";
  css += u".textbox {padding: 5px 9px 5px 9px;box-sizing:border-box;}";
  // pre-wrap keeps repeated spaces and the tab characters DoTab writes, which HTML would otherwise
  // fold.
  css += u"p.MsoNormal, li.MsoNormal, ul.MsoNormal, div.MsoNormal{\tmargin-top:0px;\tmargin-right:"
         u"0px;\tmargin-bottom: 1.0pt; margin-left:0cm;line-height:1.07;\tfont-size:11.0pt; "
         u"white-space: pre-wrap; tab-interval:48px}";
  return css;
}

}  // namespace ht
