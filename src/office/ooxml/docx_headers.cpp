// Header and footer references and comment ranges.
#include "core/base/str_utils.h"
#include "core/html/html_encode.h"
#include "core/base/math.h"
#include "core/values/number_text.h"
#include "office/ooxml/docx_parts.h"

namespace ht {

// Renders header and footer parts as page-bound div blocks and turns comment ranges into hover
// titles. A reference node finds its part through the document's CurrentRelations, loads it once,
// then renders it with the part's own relations in place. While this runs, it borrows shared
// document state (CurrentRelations, ListFloor, RunningBlockDepth) and puts it back afterwards.
// Comment nodes write no output themselves: they set or clear the document's CommentTitle, which
// TDOCXRNode::AsHTML reads for the runs in between.
HT_NODE_CLASS_IMPL(TDOCXHeaderFooterNode, TDOCXNode)
HT_NODE_CLASS_IMPL(TDOCXCommentNode, TDOCXNode)

TDOCXHeaderFooterNode::~TDOCXHeaderFooterNode() = default;

THtHeaderFooterPageType TDOCXHeaderFooterNode::PageType() const {
  const String t = GetAttribute(u"w:type");
  if (t == u"default") return THtHeaderFooterPageType::hfpDefault;
  if (t == u"first") return THtHeaderFooterPageType::hfpFirst;
  if (t == u"even") return THtHeaderFooterPageType::hfpEven;
  if (t == u"odd") return THtHeaderFooterPageType::hfpOdd;
  return THtHeaderFooterPageType::hfpNone;
}

// Empty means "no part": no document, no current relations, or an r:id without a target. The
// result depends on CurrentRelations at the time of the call, so it must be asked for while the
// referring part's relations are active.
String TDOCXHeaderFooterNode::FileName() const {
  const TDOCXDocument* doc = Document();
  if (!doc || !doc->CurrentRelations) return {};
  const String target = doc->CurrentRelations->Target(GetAttribute(u"r:id"));
  if (target.empty()) return {};
  return doc->CurrentRelations->RelativetoAbsolute(target);
}

String TDOCXHeaderFooterNode::RelsFileName() const {
  const String file = FileName();
  if (file.empty()) return {};
  // The relations file sits in a _rels folder beside its part: word/header1.xml gives
  // word/_rels/header1.xml.rels.
  const size_t slash = file.rfind(u'/');
  if (slash == String::npos) return u"_rels/" + file + u".rels";
  return file.substr(0, slash + 1) + u"_rels/" + file.substr(slash + 1) + u".rels";
}

void TDOCXHeaderFooterNode::LoadContent() {
  if (content_) return;
  TDOCXDocument* doc = Document();
  if (!doc) return;
  const String file = FileName();
  content_ = doc->LoadPart(file, &TDOCXNode::StaticClass(), doc);
  // Nodes find their document through the TagObject of their root, so a separately loaded part
  // needs it set here before it can render.
  content_->TagObject = doc;
  const String rels = RelsFileName();
  if (!relations_ && !rels.empty() && doc->HasPart(rels)) {
    const size_t slash = file.rfind(u'/');
    relations_ = doc->LoadRelations(rels, slash == String::npos ? String() : file.substr(0, slash + 1));
  }
}

void TDOCXHeaderFooterNode::AsHTML(TFastString& AOut) {
  TDOCXDocument* doc = Document();
  // A header or footer never holds another: a part naming itself would recurse.
  if (doc && doc->RunningBlockDepth > 0) return;
  const THtHeaderFooterPageType type = PageType();
  if (type == THtHeaderFooterPageType::hfpFirst) {
    // A first-page block is written only if the section has w:titlePg and it isn't switched off;
    // w:titlePg without a value counts as on.
    const THtXMLNode* parent = THtXMLNode::Cast(THtNode::Parent());
    const THtXMLNode* title = parent ? parent->NodebyName(u"w:titlePg") : nullptr;
    if (!title) return;
    const String v = title->GetAttribute(u"w:val");
    if (v == u"0" || v == u"false") return;
  }
  AOut.Add(IsHeader() ? u"<div class=\"pageheader\" id=\"" : u"<div class=\"pagefooter\" id=\"");
  AOut.Add(HTMLEncodeAttr(GetAttribute(u"r:id"))).Add(u"\" style=\"");
  if (doc && doc->CurrentSection && !doc->Sections.empty() && doc->CurrentSection != doc->Sections.front()) {
    AOut.Add(u"page:9922;");
  } else {
    switch (type) {
      case THtHeaderFooterPageType::hfpFirst: AOut.Add(u"page:1;"); break;
      case THtHeaderFooterPageType::hfpEven: AOut.Add(u"page:even;"); break;
      case THtHeaderFooterPageType::hfpOdd: AOut.Add(u"page:odd;"); break;
      default: AOut.Add(u"page:0;"); break;
    }
  }
  const TRectF m = doc ? doc->PageMargins : TRectF{};
  AOut.Add(u"padding-left:").Add(int32_t(RoundHalfEven(m.Left))).Add(u"px;padding-right:");
  AOut.Add(int32_t(RoundHalfEven(m.Right))).Add(u"px;box-sizing:border-box;");
  if (IsHeader())
    AOut.Add(u"padding-top:").Add(FloatToStrDigits(doc ? doc->HeaderDistance : 0, 2)).Add(u"px;");
  else
    AOut.Add(u"padding-bottom:").Add(FloatToStrDigits(doc ? doc->FooterDistance : 0, 2)).Add(u"px;");
  AOut.Add(u"\">");
  if (doc) {
    // Loading must come before CurrentRelations is swapped below, because FileName() resolves the
    // r:id through the relations of the referring part.
    LoadContent();
    TOORelations* saved = doc->CurrentRelations;
    // Lists opened in the header end with it: the body's open lists stay below.
    const size_t savedFloor = doc->ListFloor;
    doc->ListFloor = doc->ListStack.size();
    struct Restore {
      TDOCXDocument* D;
      TOORelations* R;
      size_t F;
      // Runs at the end of this block, after CloseLists() has worked with the raised floor, and
      // also when rendering throws.
      ~Restore() {
        D->CurrentRelations = R;
        D->ListFloor = F;
        --D->RunningBlockDepth;
      }
    } restore{doc, saved, savedFloor};
    ++doc->RunningBlockDepth;
    doc->CurrentRelations = relations_.get();
    if (auto* c = dynamic_cast<TDOCXNode*>(content_.get())) c->AsHTML(AOut);
    doc->CloseLists(AOut);
  }
  AOut.Add(u"</div>");
  ChildrenHTML(AOut);
}

void TDOCXHeaderFooterNode::Delete() {
  TDOCXDocument* doc = Document();
  if (doc) {
    // Both names are worked out before anything is removed, since they depend on the relation
    // deleted below.
    const String file = FileName(), rels = RelsFileName();
    if (!file.empty()) doc->DeletePackageFile(file);
    if (!rels.empty()) doc->DeletePackageFile(rels);
    if (TOORelations* r = doc->CurrentRelations)
      if (THtNode* rel = r->NodebyAttr(u"Id", GetAttribute(u"r:id"))) r->DeleteChild(rel);
  }
  // Comes last because it removes this node from its parent, after which no member may be used.
  TDOCXNode::Delete();
}

String TDOCXCommentNode::Text() const {
  const TDOCXDocument* doc = Document();
  const THtXMLNode* comments = doc ? doc->Comments() : nullptr;
  if (!comments) return {};
  const String id = CommentId();
  for (int32_t i = 0, n = comments->Count(); i < n; ++i) {
    const THtNode* c = comments->THtNode::GetNode(i);
    if (c->Tag() == u"w:comment" && c->GetAttribute(u"w:id") == id) return c->TextContent();
  }
  return {};
}

void TDOCXCommentNode::AsHTML(TFastString&) {
  TDOCXDocument* doc = Document();
  if (!doc) return;
  // A range start whose comment isn't found leaves the title empty, so its runs render as ordinary
  // text.
  if (Tag() == u"w:commentRangeStart")
    doc->CommentTitle = Text();
  else
    doc->CommentTitle.clear();
}

}  // namespace ht
