/*
 * Turns the package's main part into an ordered list of slide paths, reads the slide at each path
 * into paragraphs and writes those as HTML. Parse has to run first: it fills slides_, which Parts,
 * PartCount and AsHTML then read, and it hands the HTML of each slide to Builder(). The document's
 * own AsHTML writes the slides afresh from slides_ and does not go through Builder().
 */
#include "office/ooxml/pptx_document.h"

#include "core/base/str_utils.h"
#include "core/html/html_encode.h"
#include "office/ooxml/oo_xml_reader.h"
#include "office/ooxml/xlsx_document.h"

namespace ht {

namespace {

// The paragraphs of a slide part: the a:t texts of each a:p, a:br as a line break.
std::vector<String> SlideParagraphs(std::string Bytes, int32_t MaxItems) {
  std::vector<String> out;
  TOOXMLReader p(std::move(Bytes));
  String para;
  // Depth of open paragraphs: the text of an inner p joins the outer one, and only the outermost
  // end stores it.
  int32_t inPara = 0;
  bool inText = false;
  while (p.Next()) {
    switch (p.Event()) {
      case TOOXMLReader::evStart:
        if (p.Tag() == u"p" && p.Level() > 0) {
          if (inPara++ == 0) para.clear();
        } else if (p.Tag() == u"t" && inPara > 0) {
          inText = true;
        } else if (p.Tag() == u"br" && inPara > 0) {
          para += u'\n';
        }
        break;
      case TOOXMLReader::evText:
        if (inText) para += p.Text();
        break;
      case TOOXMLReader::evEnd:
        if (p.Tag() == u"t") {
          inText = false;
        } else if (p.Tag() == u"p" && inPara > 0 && --inPara == 0) {
          if (!para.empty()) {
            // Tested only when another non-empty paragraph is ready, so empty ones neither appear
            // nor use up MaxItems.
            if (int32_t(out.size()) >= MaxItems) return out;
            out.push_back(std::move(para));
          }
          para.clear();
        }
        break;
    }
  }
  return out;
}

}  // namespace

String TPPTXSlide::AsHTML() {
  String h = u"<div class=\"slide part\">";
  for (const String& para : Paragraphs) {
    h += u"<p>";
    size_t from = 0;
    // Each piece is encoded by itself so that the br stays markup: "a\nb" gives "a" and a br here,
    // then "b" from the tail below.
    for (size_t nl; (nl = para.find(u'\n', from)) != String::npos; from = nl + 1)
      h += HTMLEncode(para.substr(from, nl - from)) + u"<br>";
    h += HTMLEncode(para.substr(from)) + u"</p>";
  }
  return h + u"</div>";
}

THtOfficeDocument* TPPTXSlide::Document() {
  return document_;
}

const TOfficeDocumentClass& TPPTXDocument::Class() {
  static const TOfficeDocumentClass c{"TPPTXDocument",
                                      [] { return std::make_unique<TPPTXDocument>(); }, true};
  return c;
}

TOfficeObject* TPPTXDocument::Parts(int32_t Index) {
  if (Index < 0 || size_t(Index) >= slides_.size())
    throw EHtOfficeException(u"Part index out of range");
  return slides_[size_t(Index)].get();
}

String TPPTXDocument::AsHTML() {
  String h;
  for (auto& s : slides_) h += s->AsHTML();
  return h;
}

void TPPTXDocument::Parse() {
  OpenPackage();
  const String main = OOMainPart(*this, u"ppt/presentation.xml");
  if (!HasPart(main)) return;  // no presentation part: no slides
  const std::vector<TOORelationTarget> rels = OOPartRelations(*this, main);
  std::vector<String> paths;
  {
    TOOXMLReader p(PartBytes(main));
    while (p.Next()) {
      if (p.Event() != TOOXMLReader::evStart || p.Tag() != u"sldId") continue;
      const String id = p.AttrLocal(u"id");
      // The type must end in "/slide" as well, so a "/slideLayout" relationship is never taken for
      // a slide.
      for (const TOORelationTarget& r : rels)
        if (r.Id == id && StrEndsWith(r.Type, u"/slide")) {
          paths.push_back(r.Path);
          break;
        }
    }
  }
  for (const String& path : paths) {
    if (int32_t(slides_.size()) >= MaxParts) break;
    auto slide = std::make_unique<TPPTXSlide>(this);
    // A listed slide whose part is absent stays as an empty slide, so the slides after it keep
    // their index.
    if (HasPart(path)) slide->Paragraphs = SlideParagraphs(PartBytes(path), MaxItems);
    slides_.push_back(std::move(slide));
  }
  for (auto& s : slides_) Builder().Add(s->AsHTML());
}

}  // namespace ht
