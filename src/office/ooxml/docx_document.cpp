// The DOCX document: the package's parts, style classes, numbering, sections and
// table of contents, and the body rendered in document order.
#include "office/ooxml/docx_document.h"

#include "core/base/str_utils.h"
#include "core/encoding/base64.h"
#include "core/html/html_encode.h"
#include "core/values/number_text.h"

namespace ht {

namespace {

int32_t IntOr(StringView s, int32_t def) {
  int32_t v = 0;
  return TryStrToInt(s, v) ? v : def;
}

TListStyleType FormatOf(StringView f) {
  if (f.empty()) return TListStyleType::lstCircle;
  if (f == u"bullet") return TListStyleType::lstDisk;
  if (f == u"none") return TListStyleType::lstNone;
  if (f == u"lowerLetter") return TListStyleType::lstLowerAlpha;
  if (f == u"upperLetter") return TListStyleType::lstUpperAlpha;
  if (f == u"lowerRoman") return TListStyleType::lstLowerRoman;
  if (f == u"upperRoman") return TListStyleType::lstUpperRoman;
  // decimal and the other numeric formats.
  return TListStyleType::lstDecimal;
}

bool NumberedFormat(TListStyleType f) {
  return f > TListStyleType::lstSquare;
}

String Letters(int32_t n, bool upper) {
  if (n < 1) n = 1;
  const Char c = Char((upper ? u'A' : u'a') + (n - 1) % 26);
  return String(size_t((n - 1) / 26 % 1000 + 1), c);
}

String CounterText(TListStyleType f, int32_t n) {
  if (n < 1) n = 1;
  switch (f) {
    case TListStyleType::lstNone:
      return {};
    case TListStyleType::lstLowerAlpha:
    case TListStyleType::lstLowerLatin:
      return Letters(n, false);
    case TListStyleType::lstUpperAlpha:
    case TListStyleType::lstUpperLatin:
      return Letters(n, true);
    default:
      return IntToStr(n);
  }
}

// Guards against XML that names its own base style, directly or around a ring.
constexpr int32_t kMaxStyleDepth = 64;

}  // namespace

// --- numbering

void TDOCXNumbering::Advance(int32_t Level) {
  if (Level < 0 || Level >= LevelCount) return;
  ++Counters[size_t(Level)];
  if (!NumberedFormat(Formats[size_t(Level)]) || !Owner) return;
  const int32_t value = Counters[size_t(Level)];
  for (TDOCXNumbering* n : Owner->NumberingsOf(Abstract)) {
    n->Counters[size_t(Level)] = value;
    for (int32_t l = Level + 1; l < LevelCount; ++l) n->Counters[size_t(l)] = 0;
  }
}

String TDOCXNumbering::MarkerText(int32_t Level) const {
  if (Level < 0 || Level >= LevelCount) return {};
  const TListStyleType f = Formats[size_t(Level)];
  const String& text = LevelText[size_t(Level)];
  String r;
  if (text.empty()) {
    if (f == TListStyleType::lstCircle || f == TListStyleType::lstDisk)
      r = u"&#9679;";
    else if (NumberedFormat(f))
      r = CounterText(f, Counters[size_t(Level)]);
  } else {
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == u'%' && i + 1 < text.size() && text[i + 1] >= u'1' && text[i + 1] <= u'9') {
        const int32_t l = text[i + 1] - u'1';
        if (l <= Level) {
          r += CounterText(Formats[size_t(l)], Counters[size_t(l)]);
          ++i;
          continue;
        }
      }
      r += HTMLEncode(StringView(&text[i], 1));
    }
  }
  return r + u" ";
}

// --- the document

TDOCXDocument::TDOCXDocument() {
  RegisterDOCXElementClasses();
}

TDOCXDocument::~TDOCXDocument() {
  // The trees' nodes point at each other only downwards; the document's state
  // points into them, so it goes first.
  Sections.clear();
  CurrentField = nullptr;
  CurrentSection = nullptr;
}

const TOfficeDocumentClass& TDOCXDocument::Class() {
  static const TOfficeDocumentClass c{"TDOCXDocument",
                                      [] { return std::make_unique<TDOCXDocument>(); },
                                      /*SupportsTextOnly=*/true, /*PagedMedia=*/false,
                                      /*HTMLBased=*/false};
  return c;
}

std::vector<TDOCXNumbering*> TDOCXDocument::NumberingsOf(const THtXMLNode* Abstract) const {
  std::vector<TDOCXNumbering*> r;
  for (TDOCXNumbering* n : numberingOrder_)
    if (n->Abstract == Abstract) r.push_back(n);
  return r;
}

TDOCXNumbering* TDOCXDocument::FindNumbering(StringView NumId) {
  const String key(NumId);
  if (auto it = numberings_.find(key); it != numberings_.end()) return it->second.get();
  auto n = std::make_unique<TDOCXNumbering>();
  n->Owner = this;
  THtXMLNode* root = numberingPart_.get();
  if (root && !key.empty()) n->Num = root->NodebyAttr(u"w:numId", key);
  if (n->Num) {
    const String abs = n->Num->GetNode1(u"w:abstractNumId/@w:val");
    n->Abstract = abs.empty() ? nullptr : root->NodebyAttr(u"w:abstractNumId", abs);
  }
  std::array<bool, TDOCXNumbering::LevelCount> overridden{};
  if (n->Abstract) {
    for (int32_t i = 0, c = n->Abstract->Count(); i < c; ++i) {
      auto* lvl = THtXMLNode::Cast(n->Abstract->THtNode::GetNode(i));
      if (!lvl || lvl->Tag() != u"w:lvl") continue;
      const int32_t L = IntOr(lvl->GetAttribute(u"w:ilvl"), -1);
      if (L < 0 || L >= TDOCXNumbering::LevelCount) continue;
      n->Starts[size_t(L)] = IntOr(lvl->GetNode1(u"w:start/@w:val"), 1);
      n->Formats[size_t(L)] = FormatOf(lvl->GetNode1(u"w:numFmt/@w:val"));
      n->LevelText[size_t(L)] = lvl->GetNode1(u"w:lvlText/@w:val");
      n->LevelProps[size_t(L)] = lvl->NodebyName(u"w:pPr");
    }
    for (int32_t i = 0, c = n->Num->Count(); i < c; ++i) {
      const THtNode* o = n->Num->THtNode::GetNode(i);
      if (o->Tag() != u"w:lvlOverride") continue;
      const int32_t L = IntOr(o->GetAttribute(u"w:ilvl"), -1);
      if (L < 0 || L >= TDOCXNumbering::LevelCount) continue;
      const String s = o->XPathValue(u"w:startOverride/@w:val");
      if (s.empty()) continue;
      n->Starts[size_t(L)] = IntOr(s, 1);
      overridden[size_t(L)] = true;
    }
  }
  for (int32_t L = 0; L < TDOCXNumbering::LevelCount; ++L) n->Counters[size_t(L)] = n->Starts[size_t(L)] - 1;
  if (n->Abstract)
    for (TDOCXNumbering* e : NumberingsOf(n->Abstract)) {
      for (int32_t L = 0; L < TDOCXNumbering::LevelCount; ++L)
        if (!overridden[size_t(L)]) n->Counters[size_t(L)] = e->Counters[size_t(L)];
      break;
    }
  TDOCXNumbering* r = n.get();
  numberingOrder_.push_back(r);
  numberings_.emplace(key, std::move(n));
  return r;
}

void TDOCXDocument::PushList(TDOCXNumbering* Numbering, int32_t Level) {
  ListStack.push_back({Numbering, Level});
}

TDOCXListStackItem TDOCXDocument::PopList() {
  if (ListStack.empty()) throw EListError(u"Pop from empty DOCX list stack");
  TDOCXListStackItem it = ListStack.back();
  ListStack.pop_back();
  return it;
}

void TDOCXDocument::CloseLists(TFastString& AOut) {
  while (ListStack.size() > ListFloor) {
    const TDOCXListStackItem it = PopList();
    AOut.Add(NumberedFormat(it.Numbering->Formats[size_t(it.Level)]) ? u"</ol>" : u"</ul>");
  }
}

THtXMLNode* TDOCXDocument::StyleById(StringView Id) {
  if (!styles_) return nullptr;
  const String key(Id);
  if (auto it = styleCache_.find(key); it != styleCache_.end()) return it->second;
  THtXMLNode* s = styles_->NodebyAttr(u"w:styleId", key);
  if (s && s->Tag() != u"w:style") s = nullptr;
  styleCache_.emplace(key, s);
  return s;
}

String TDOCXDocument::ThemeFontName(StringView Name) const {
  const THtXMLNode* theme = Theme();
  const char16_t* which = nullptr;
  if (Name == u"+mn-lt" || Name == u"minorHAnsi")
    which = u"a:minorFont";
  else if (Name == u"+mj-lt" || Name == u"majorHAnsi")
    which = u"a:majorFont";
  if (!which || !theme) return String(Name);
  const THtXMLNode* fs = theme->NodebyName(u"a:themeElements/a:fontScheme");
  const THtXMLNode* font = fs ? fs->NodebyName(which) : nullptr;
  if (!font || font->Count() == 0) return String(Name);
  const THtXMLNode* latin = font->NodebyName(u"a:latin");
  if (!latin) latin = THtXMLNode::Cast(font->FirstChildTag());
  if (!latin) return String(Name);
  const String face = latin->GetAttribute(u"typeface");
  return face.empty() ? String(Name) : face;
}

String TDOCXDocument::TableWidthCSS(const THtXMLNode* Node) {
  const String w = Node->GetAttribute(u"w:w");
  if (StrEndsWith(w, u"pt")) return w;
  const String type = Node->GetAttribute(u"w:type");
  const double v = IntOr(w, 0);
  if (type == u"pct") return FloatToStrDigits(v / 50, 1) + u"%";
  if (type == u"dxa") return FloatToStrDigits(v / 20, 1) + u"pt";
  if (type == u"nil") return u"0";
  return {};
}

int32_t TDOCXDocument::PageWidthPx() const {
  const THtXMLNode* s = CurrentSection;
  if (!s && Body()) s = Body()->NodebyName(u"w:sectPr");
  return s ? IntOr(s->GetNode1(u"w:pgSz/@w:w"), 0) / 15 : 0;
}

int32_t TDOCXDocument::PageHeightPx() const {
  const THtXMLNode* s = CurrentSection;
  if (!s && Body()) s = Body()->NodebyName(u"w:sectPr");
  return s ? IntOr(s->GetNode1(u"w:pgSz/@w:h"), 0) / 15 : 0;
}

void TDOCXDocument::AddTOCEntry(TDOCXPNode* Para) {
  THtTOCRec rec;
  const String sn = Para->StyleName();
  if (sn.size() >= 4 && sn[3] >= u'0' && sn[3] <= u'9') rec.Level = sn[3] - u'0';
  if (auto* h = dynamic_cast<THtXMLNode*>(Para->FindNode(u"w:hyperlink"))) {
    rec.Link = h->GetAttribute(u"w:anchor");
    String title;
    ForEachDescendant(h, u"w:r", [&](THtNode* n) {
      auto* r = dynamic_cast<TDOCXRNode*>(n);
      if (r && !r->WebHidden()) title += Trim(r->Text());
    });
    rec.Title = HTMLEncode(title);
  } else {
    rec.Title = HTMLEncode(Para->Text());
  }
  TOC.push_back(std::move(rec));
}

THtXMLNode* TDOCXDocument::Body() const {
  if (!main_) return nullptr;
  if (main_->Tag() == u"w:body") return main_.get();
  return main_->NodebyName(u"w:body");
}

void TDOCXDocument::ParseStyleChain(THtXMLNode* Style, TCSSStyleSet& Set, int32_t Depth,
                                    std::vector<THtXMLNode*>& Seen) {
  if (!Style || Depth > kMaxStyleDepth) return;
  for (THtXMLNode* s : Seen)
    if (s == Style) return;
  Seen.push_back(Style);
  const String based = Style->GetNode1(u"w:basedOn/@w:val");
  if (!based.empty()) ParseStyleChain(StyleById(based), Set, Depth + 1, Seen);
  for (const char16_t* part : {u"w:pPr", u"w:rPr", u"w:tblPr", u"w:tcPr", u"w:trPr"})
    TDOCXNode::ParseStyle(Style->NodebyName(part), Set, this, false);
}

void TDOCXDocument::BuildStyleClasses() {
  if (!styles_) return;
  TCSSStyleSet para;
  TDOCXNode::ParseStyle(styles_->NodebyName(u"w:docDefaults/w:pPrDefault/w:pPr"), para, this, false);
  TDOCXNode::ParseStyle(styles_->NodebyName(u"w:docDefaults/w:rPrDefault/w:rPr"), para, this, false);
  for (int32_t i = 0, n = styles_->Count(); i < n; ++i) {
    auto* st = THtXMLNode::Cast(styles_->THtNode::GetNode(i));
    if (!st || st->Tag() != u"w:style") continue;
    const String id = st->GetAttribute(u"w:styleId");
    if (id.empty()) continue;
    TCSSStyleSet set;
    std::vector<THtXMLNode*> seen;
    ParseStyleChain(st, set, 0, seen);
    if (st->GetAttribute(u"w:type") == u"paragraph" && st->GetAttribute(u"w:default") == u"1")
      para.Merge(set);
    const String css = set.AsString();
    if (!css.empty()) StyleIndexer.IndexStyle(css, u"s_" + id);
  }
  docParaCSS_ = para.AsString();
}

void TDOCXDocument::SetStylesXML(String XML) {
  styles_ = std::make_unique<THtXMLNode>();
  styles_->LoadFromString(std::move(XML));
  styleCache_.clear();
  BuildStyleClasses();
}

void TDOCXDocument::SetNumberingXML(String XML) {
  numberingPart_ = std::make_unique<THtXMLNode>();
  numberingPart_->LoadFromString(std::move(XML));
}

void TDOCXDocument::SetCommentsXML(String XML) {
  comments_ = std::make_unique<THtXMLNode>();
  comments_->LoadFromString(std::move(XML));
}

void TDOCXDocument::DeletePackageFile(StringView FileName) {
  if (!IsPackageFileDeleted(FileName)) deletedFiles_.emplace_back(FileName);
}

bool TDOCXDocument::IsPackageFileDeleted(StringView FileName) const {
  for (const String& f : deletedFiles_)
    if (f == FileName) return true;
  return false;
}

void TDOCXDocument::AddPackageFile(StringView Path, const TBytes& Data) {
  for (auto& [p, d] : addedFiles_)
    if (p == Path) {
      d = Data;
      return;
    }
  addedFiles_.emplace_back(String(Path), Data);
}

const TBytes* TDOCXDocument::AddedPackageFile(StringView Path) const {
  for (const auto& [p, d] : addedFiles_)
    if (p == Path) return &d;
  return nullptr;
}

THtXMLNode* TDOCXDocument::ContentTypes() {
  if (!contentTypes_) {
    contentTypes_ = std::make_unique<THtXMLNode>();
    contentTypes_->SetTag(u"Types");
    contentTypes_->SetAttr(u"xmlns", u"http://schemas.openxmlformats.org/package/2006/content-types");
  }
  return contentTypes_.get();
}

void TDOCXDocument::AddContentType(StringView FileName) {
  static const std::pair<const char16_t*, const char16_t*> types[] = {
      {u"bin", u"application/vnd.openxmlformats-officedocument.oleObject"},
      {u"emf", u"image/x-emf"},
      {u"jpeg", u"image/jpeg"},
      {u"jpg", u"image/jpeg"},
      {u"png", u"image/png"},
      {u"rels", u"application/vnd.openxmlformats-package.relationships+xml"},
      {u"tiff", u"image/tiff"},
      {u"wmf", u"image/x-wmf"},
      {u"xml", u"application/xml"},
      {u"gif", u"image/gif"}};
  for (const auto& [ext, type] : types) {
    if (!StrEndsWith(FileName, u"." + String(ext))) continue;
    THtXMLNode* t = ContentTypes();
    for (int32_t i = 0, n = t->Count(); i < n; ++i) {
      const THtNode* d = t->THtNode::GetNode(i);
      if (d->Tag() == u"Default" && d->GetAttribute(u"Extension") == ext) return;
    }
    THtXMLNode* d = t->Add(u"Default");
    d->SetAttr(u"Extension", ext);
    d->SetAttr(u"ContentType", type);
    return;
  }
}

void TDOCXDocument::LoadMainPartXML(String XML) {
  Sections.clear();
  CurrentField = nullptr;
  ParsedSections = 0;
  auto root = std::make_unique<TDOCXRootNode>();
  root->TagObject = this;
  root->LoadFromString(std::move(XML));
  main_ = std::move(root);
}

void TDOCXDocument::Parse() {
  OpenPackage();
  String mainPath = u"word/document.xml";
  {
    std::unique_ptr<TOORelations> pkg = LoadRelations(u"_rels/.rels", u"");
    for (int32_t i = 0, n = pkg->Count(); i < n; ++i) {
      const THtNode* r = pkg->THtNode::GetNode(i);
      if (StrEndsWith(r->GetAttribute(u"Type"), u"/officeDocument")) {
        const String t = pkg->RelativetoAbsolute(r->GetAttribute(u"Target"));
        if (!t.empty() && HasPart(t)) mainPath = t;
        break;
      }
    }
  }
  if (!HasPart(mainPath)) throw EHtOfficeException(u"The package has no main document part");
  const size_t slash = mainPath.rfind(u'/');
  const String folder = slash == String::npos ? String() : mainPath.substr(0, slash + 1);
  const String name = slash == String::npos ? mainPath : mainPath.substr(slash + 1);
  relations_ = LoadRelations(folder + u"_rels/" + name + u".rels", folder);
  CurrentRelations = relations_.get();
  const auto partOf = [&](StringView type, StringView fallback) {
    for (int32_t i = 0, n = relations_->Count(); i < n; ++i) {
      const THtNode* r = relations_->THtNode::GetNode(i);
      if (StrEndsWith(r->GetAttribute(u"Type"), type) && r->GetAttribute(u"TargetMode") != u"External")
        return relations_->RelativetoAbsolute(r->GetAttribute(u"Target"));
    }
    return String(fallback);
  };
  styles_ = LoadPart(partOf(u"/styles", u"word/styles.xml"), nullptr, nullptr);
  styleCache_.clear();
  numberingPart_ = LoadPart(partOf(u"/numbering", u"word/numbering.xml"), nullptr, nullptr);
  SetTheme(LoadPart(partOf(u"/theme", u"word/theme/theme1.xml"), nullptr, nullptr));
  comments_ = LoadPart(partOf(u"/comments", u"word/comments.xml"), nullptr, nullptr);
  BuildStyleClasses();
  Sections.clear();
  ParsedSections = 0;
  CurrentField = nullptr;
  main_ = LoadPart(mainPath, &TDOCXRootNode::StaticClass(), this);
  CountPictureUses();
  RenderBody();
}

void TDOCXDocument::CountPictureUses() {
  pictureUses_.clear();
  sharedPictures_.clear();
  sharedPictureRules_.clear();
  if (!main_) return;
  const auto count = [&](StringView Tag, StringView Attribute) {
    ForEachDescendant(main_.get(), Tag, [&](THtNode* n) {
      const String target = RelationTarget(n->GetAttribute(Attribute));
      if (!target.empty()) ++pictureUses_[target];
    });
  };
  count(u"a:blip", u"r:embed");
  count(u"v:imagedata", u"r:id");
}

String TDOCXDocument::SharedPictureClass(StringView Target, StringView MediaType) {
  if (!LoadImages || !EmbedImages) return {};
  const String target(Target);
  if (auto it = sharedPictures_.find(target); it != sharedPictures_.end()) return it->second;
  const auto uses = pictureUses_.find(target);
  if (uses == pictureUses_.end() || uses->second < 2 || !HasPart(target)) return {};
  const std::string data = PartBytes(target);
  if (data.empty()) return {};
  const String name = u"docpic" + IntToStr(int64_t(sharedPictures_.size()) + 1);
  sharedPictureRules_.push_back(u"." + name + u" {background-image:url(\"data:" +
                                String(MediaType) + u";base64," +
                                BytesToBase64NoWrap(std::string_view(data)) +
                                u"\");background-size:100% 100%;background-repeat:no-repeat}");
  sharedPictures_.emplace(target, name);
  return name;
}

void TDOCXDocument::RenderBody() {
  TFastString& B = Builder();
  Sections.clear();
  CurrentField = nullptr;
  CurrentSection = nullptr;
  ListStack.clear();
  ListFloor = 0;
  SectionCounter = 1;
  THtXMLNode* body = Body();
  if (!body) return;
  ForEachDescendant(main_.get(), u"w:sectPr", [&](THtNode* n) {
    if (auto* s = dynamic_cast<TDOCXSectionNode*>(n)) Sections.push_back(s);
  });
  B.Add(u"<div class=\"docbody\">");
  if (!Sections.empty()) {
    Sections.front()->IsStart = true;
    Sections.front()->AsHTML(B);
    Sections.front()->IsStart = false;
  }
  if (auto* b = dynamic_cast<TDOCXNode*>(body)) b->AsHTML(B);
  CloseLists(B);
  // A field still open at the end of the body ends with it.
  if (CurrentField && StrStartsWith(CurrentField->Instruction, u"HYPERLINK")) B.Add(u"</a>");
  CurrentField = nullptr;
  B.Add(u"</div>");
}

String TDOCXDocument::BodyText() {
  TFastString out;
  if (auto* b = dynamic_cast<TDOCXNode*>(Body())) b->AsText(out);
  return out.AsString();
}

String TDOCXDocument::CSS() {
  TFastString css;
  if (!docParaCSS_.empty()) css.Add(u".docpara {").Add(docParaCSS_).Add(u"}\r\n");
  StyleIndexer.WriteCSS(css);
  for (TDOCXNumbering* n : numberingOrder_) {
    if (!n->Num) continue;
    for (int32_t L = 0; L < TDOCXNumbering::LevelCount; ++L) {
      if (!n->LevelProps[size_t(L)]) continue;
      const THtXMLNode* lvl = n->LevelProps[size_t(L)]->Parent();
      TCSSStyleSet set;
      if (lvl) TDOCXNode::ParseStyle(lvl->NodebyName(u"w:rPr"), set, this, false);
      const String s = set.AsString();
      if (!s.empty())
        css.Add(u".lfm").Add(HTMLEncode(n->NumIdText())).Add(u"_").Add(L).Add(u" > li::marker {").Add(s).Add(u"}\r\n");
    }
  }
  for (const String& rule : sharedPictureRules_) css.Add(rule).Add(u"\r\n");
  css.Add(u".shape {box-sizing:border-box}\r\n");
  css.Add(u".pagenum:before {content:counter(page)}\r\n");
  css.Add(u"@media print {.docheader, .docfooter {display: none} .bottomanchor {position:fixed!important;bottom:0px;}}\r\n");
  css.Add(u"@media screen {.pageheader, .pagefooter {display: none} .bottomanchor {position:relative;} .docbody {background:white;padding:10pt 10pt}}\r\n");
  return css.AsString();
}

}  // namespace ht
