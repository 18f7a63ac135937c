// The HTML side of TPDFDocument (pages, style sheet, outline, embedded data)
// and the converter object of the framework.
#include "pdf/pdf_converter.h"

#include <iterator>
#include <unordered_set>

#include "core/base/fast_string.h"
#include "core/html/html_colors.h"
#include "core/html/html_encode.h"
#include "core/html/html_node.h"
#include "office/base/office_document.h"
#include "office/office_converters.h"
#include "pdf/content/pdf_images.h"
#include "pdf/syntax/pdf_document.h"
#include "pdf/syntax/pdf_objects.h"
#include "pdf/syntax/pdf_page.h"
#include "pdf/writer/pdf_export.h"

namespace ht {

namespace {

// Deepest outline and name tree walked; deeper levels are left out.
constexpr int32_t kMaxOutlineDepth = 256;
constexpr int32_t kMaxNameTreeDepth = 64;

bool IsStringObject(TPDFObject* O) {
  return dynamic_cast<TPDFStringObject*>(O) || dynamic_cast<TPDFHexString*>(O);
}

bool IsNameObject(TPDFObject* O) {
  return dynamic_cast<TPDFNameObject*>(O) && !dynamic_cast<TPDFBooleanObject*>(O);
}

// The value of Key in a name-tree leaf's Names array (key, value pairs).
TPDFObject* LookupNameArray(const std::string& Key, TPDFObject* Names) {
  auto* a = dynamic_cast<TPDFArray*>(Names);
  if (a == nullptr) return nullptr;
  for (int i = 0; i + 1 < a->Count(); i += 2) {
    TPDFObject* k = a->Item(i);
    if (k && k->GetBytes() == Key) return a->Item(i + 1);
    if (k && !IsStringObject(k) && k->GetText() == Key) return a->Item(i + 1);
  }
  return nullptr;
}

// The whole name tree below Node, each node once.
TPDFObject* LookupNameTree(const std::string& Key, TPDFDictionary* Node, int Depth,
                           std::unordered_set<TPDFDictionary*>& Visited) {
  if (Node == nullptr || Depth > kMaxNameTreeDepth || !Visited.insert(Node).second) return nullptr;
  if (TPDFObject* v = LookupNameArray(Key, Node->GetValue("Names"))) return v;
  auto* kids = dynamic_cast<TPDFArray*>(Node->GetValue("Kids"));
  if (kids == nullptr) return nullptr;
  for (int i = 0; i < kids->Count(); ++i) {
    if (TPDFObject* v =
            LookupNameTree(Key, dynamic_cast<TPDFDictionary*>(kids->Item(i)), Depth + 1, Visited))
      return v;
  }
  return nullptr;
}

}  // namespace

// Destinations

int32_t TPDFDocument::DestPageIndex(TPDFObject* D) {
  if (auto* d = dynamic_cast<TPDFDictionary*>(D)) D = d->GetValue("D");
  auto* a = dynamic_cast<TPDFArray*>(D);
  if (a == nullptr || a->Count() < 1) return -1;
  auto* page = dynamic_cast<TPDFDictionary*>(a->Item(0));
  if (page == nullptr) return -1;
  for (const auto& p : Pages)
    if (p->Dictionary == page) return p->Index;
  return -1;
}

TPDFObject* TPDFDocument::ResolveNamedDest(TPDFObject* D, int32_t ObjNum, int32_t Gen) {
  (void)ObjNum;
  (void)Gen;
  if (!IsStringObject(D) && !IsNameObject(D)) return D;
  if (Dests == nullptr) return nullptr;
  const std::string key = IsStringObject(D) ? D->GetBytes() : D->GetText();
  if (TPDFObject* v = Dests->GetValue(key)) return v;
  std::unordered_set<TPDFDictionary*> visited;
  return LookupNameTree(key, Dests, 0, visited);
}

String TPDFDocument::DestinationLink(TPDFObject* D, int32_t ObjNum, int32_t Gen) {
  TPDFObject* dest = ResolveNamedDest(D, ObjNum, Gen);
  if (dest == nullptr) return {};
  return u"pdfpage" + IntToStr(DestPageIndex(dest));
}

// Outline: depth first along First and Next, each item once.
void TPDFDocument::ReadOutline(TPDFDictionary* Item, int32_t Level) {
  std::unordered_set<TPDFDictionary*> visited;
  struct Frame {
    TPDFDictionary* Item;
    int32_t Level;
  };
  std::vector<Frame> stack{{Item, Level}};
  while (!stack.empty()) {
    const Frame f = stack.back();
    stack.pop_back();
    if (f.Item == nullptr || f.Level > kMaxOutlineDepth || !visited.insert(f.Item).second) continue;
    TPDFDictionary& item = *f.Item;
    if (f.Level > 0) {
      THtTOCRec rec;
      rec.Title =
          HTMLEncode(DecodeTextString(item.GetValue("Title"), item.ObjectNumber, item.Generation));
      rec.Level = f.Level;
      if (TPDFObject* dest = item.GetValue("Dest")) {
        rec.Link = DestinationLink(dest);
      } else if (auto* action = dynamic_cast<TPDFDictionary*>(item.GetValue("A"))) {
        if (TPDFObject* d = action->GetValue("D")) rec.Link = DestinationLink(d);
      }
      TOC.push_back(std::move(rec));
    }
    // The children, pushed in reverse so the first is read first; then this item's siblings
    // come after its subtree because they were pushed earlier by the parent.
    std::vector<TPDFDictionary*> children;
    std::unordered_set<TPDFDictionary*> chain;
    for (auto* c = dynamic_cast<TPDFDictionary*>(item.GetValue("First"));
         c && !visited.count(c) && chain.insert(c).second && chain.size() < 1000000;
         c = dynamic_cast<TPDFDictionary*>(c->GetValue("Next")))
      children.push_back(c);
    for (auto it = children.rbegin(); it != children.rend(); ++it)
      stack.push_back({*it, f.Level + 1});
  }
}

// HTML

void TPDFDocument::BuildCSS() {
  TFastString b(512000);
  if (!Pages.empty()) {
    // The rule takes page 0's block size, rotation included.
    const TPDFPage& p = *Pages.front();
    b.Add(u"@page {size:")
        .Add(TOfficeObject::PageSizetoCSS(p.Width, p.Height))
        .Add(u"; margin:0}\r\n");
  }
  b.Add(u"@media screen {.pdfpage{margin:10px;}}");
  b.Add(
      u".pdfpage{position:relative;background:white;overflow:hidden;transform-origin:50% 50%;} "
      u".pdfpage p "
      u"{position:absolute;white-space:pre;transform-origin:0 0;margin:0 0;}\r\n");
  b.Add(
      u".pdfpage .ce {shape-rendering: crispEdges;} .pdfpage .ann p {margin:0} .pdfpage a "
      u"{color:inherit; "
      u"text-decoration:inherit;} .pdfpage .pdfformfield {white-space: pre-wrap}");
  b.Add(
      u".pdfpage image {position:absolute;left:0px;top:0px;width:1px;height:1px;transform-origin:0 "
      u"0} .pdfpage "
      u"svg {position:absolute;stroke:none;fill:none;white-space:pre}");
  // Browsers give SVG text elements white-space of their own, so the svg's does not
  // reach them: without this rule a run's leading and trailing spaces collapsed (a
  // word after a change of font stood against the one before it).
  b.Add(u" .pdfpage svg text {white-space:pre}");
  // The PDF placed every glyph: letters it drew one by one stay apart (a web font's
  // ligatures join only the letters of a ligature the page drew, in spans of class lg).
  b.Add(u" .pdfpage svg text {font-variant-ligatures:none} .pdfpage svg tspan.lg "
        u"{font-variant-ligatures:common-ligatures}");
  b.Add(u"clipPath path {clip-rule: evenodd}");
  if (EmbedFonts) BuildFontFaces(b);
  StyleIndexer.WriteCSS(b);
  StyleSheet = b.AsString();
}

void TPDFDocument::WriteHTML(TFastString& B) {
  CSSPageLimit = PageCount() - 1;
  if (EmbedFonts) PreloadFontPrograms();
  for (const auto& p : Pages) p->WriteHTML(B);
  BuildCSS();
}

String TPDFDocument::AsHTML() {
  TFastString b(1048576);
  WriteHTML(b);
  return b.AsString();
}

String TPDFDocument::AsStyledHTML() {
  const String body = AsHTML();
  return u"<style>" + StyleSheet + u"</style>" + body;
}

String TPDFDocument::AsText(
    const std::function<bool(TPDFDocument* Sender, const TFastString& Text)>& OnText) {
  if (TextMode()) {
    CSSPageLimit = PageCount() - 1;
    TFastString b(256000);
    for (const auto& p : Pages) {
      // A page's last word and the next page's first word stay apart.
      const Char last = b.LastChar();
      if (last != 0 && last != u'\r' && last != u'\n') b.AddChar(u'\r');
      b.Add(p->AsText());
      if (OnText && !OnText(this, b)) break;
    }
    return b.AsString();
  }
  const bool images = LoadImages, embed = EmbedImages, fonts = EmbedFonts;
  LoadImages = EmbedImages = EmbedFonts = false;
  String html;
  try {
    html = AsHTML();
  } catch (...) {
    LoadImages = images;
    EmbedImages = embed;
    EmbedFonts = fonts;
    throw;
  }
  LoadImages = images;
  EmbedImages = embed;
  EmbedFonts = fonts;
  THtmlNode root;
  root.Parse(html);
  if (EmbedFonts) BuildCSS();
  return root.TextContent();
}

std::string TPDFDocument::GetEmbeddedData(StringView Name) {
  if (Name.substr(0, 4) == u"page") {
    const size_t dot = Name.find(u'.');
    int32_t index = -1;
    if (dot == StringView::npos || !TryStrToInt(Name.substr(4, dot - 4), index)) return {};
    if (index < 0 || index >= PageCount()) return {};
    return StringToUtf8(Pages[size_t(index)]->ResourceText);
  }
  // An image: "<object number>.<fill colour>", the colour painting a stencil mask.
  const size_t dot = Name.find(u'.');
  int32_t number = 0;
  if (!TryStrToInt(Name.substr(0, dot), number)) number = 0;
  const uint32_t color =
      dot == StringView::npos ? 0xFF000000u : HTMLColorToAlphaColor(Name.substr(dot + 1));
  TPDFObject* o = number > 0 ? GetObject(number) : nullptr;
  auto* ind = dynamic_cast<TPDFIndirectObject*>(o);
  auto* s = dynamic_cast<TPDFStreamObject*>(ind ? ind->Value.get() : o);
  if (s == nullptr) return {};
  s->EnsureDecoded();
  if (!s->Image) return {};
  std::shared_ptr<TPDFImage> image = s->Image;
  return image->DataFor(color);
}

// The converter

namespace {

void LoadStream(TPDFDocument& Doc, std::istream& Stream) {
  std::string bytes{std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>()};
  Doc.LoadFromBytes(std::move(bytes));
}

void SetPasswordEvent(TPDFDocument& Doc, const THtPasswordRequestEvent& Event) {
  if (Event)
    Doc.OnPasswordRequest = [Event](TPDFDocument* Sender, String& Password) {
      return Event(Sender, Password);
    };
}

}  // namespace

String TPDFConverterInt::ConvertFile(StringView FileName,
                                     const THtPasswordRequestEvent& OnPasswordRequest) {
  TPDFDocument doc;
  SetPasswordEvent(doc, OnPasswordRequest);
  doc.LoadFromFile(StringToUtf8(FileName));
  return doc.AsStyledHTML();
}

String TPDFConverterInt::ConvertStream(std::istream& Stream,
                                       const THtPasswordRequestEvent& OnPasswordRequest) {
  TPDFDocument doc;
  SetPasswordEvent(doc, OnPasswordRequest);
  LoadStream(doc, Stream);
  return doc.AsStyledHTML();
}

String TPDFConverterInt::ConvertStreamtoText(std::istream& Stream,
                                             const THtPasswordRequestEvent& OnPasswordRequest,
                                             const THtTextCallback& AOnText) {
  TPDFDocument doc;
  SetPasswordEvent(doc, OnPasswordRequest);
  doc.SetTextMode(true);
  doc.LoadImages = false;
  doc.ReadFontPrograms = false;
  LoadStream(doc, Stream);
  std::function<bool(TPDFDocument*, const TFastString&)> onText;
  if (AOnText) {
    onText = [AOnText](TPDFDocument* Sender, const TFastString& Text) {
      const String s = Text.AsString();
      return AOnText(Sender, s);
    };
  }
  return doc.AsText(onText);
}

void InitPDFConverters() {
  InitOfficeConverters();
  THtDocumentConverter::RegisterConverter(u"PDF", u"*.pdf", u"PDF",
                                          std::make_shared<TPDFConverterInt>());
  // HTMLtoPDF, SavetoPDF and the preview's PDF export write our files.
  RegisterPDFExporter();
}

void FinalizePDFConverters() {
  FinalizeOfficeConverters();
}

}  // namespace ht
