// The document: its elements made through the configuration's tag registry, HTML
// parsed into its tree and the top-level structure normalised (one declaration list,
// quirks mode, html, head and body), the canvas class, DPI and fonts it measures
// with (custom fonts included), its style sheets and the style pass over its tree.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <random>

#include "canvas/caches.h"
#include "canvas/canvas.h"
#include "canvas/meta_canvas.h"
#include "core/base/exception.h"
#include "core/encoding/base64.h"
#include "core/html/html_tree_builder.h"
#include "core/io/files.h"
#include "core/nodes/node_list.h"
#include "css/css_extension.h"
#include "css/css_selector.h"
#include "css/element_style.h"
#include "css/style_sheet.h"
#include "layout/document/animation_thread.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/document/text_element.h"

namespace ht {

HT_NODE_CLASS_IMPL(THtDocument, TElement)

namespace {

bool SameTag(const THtNode* N, StringView Tag) {
  return SameTextAscii(N->Tag(), Tag);
}

bool OneOfTags(const THtNode* N, std::initializer_list<StringView> Tags) {
  for (StringView t : Tags)
    if (SameTag(N, t)) return true;
  return false;
}

bool IsBlankText(const THtNode* N) {
  if (!N->Tag().empty()) return false;
  for (Char c : N->Content())
    if (c > u' ') return false;
  return N->Count() == 0;
}

}  // namespace

THtDocument::THtDocument() : THtDocument(nullptr, false, nullptr) {}

void THtDocument::UseFontCollection(THtFontCollection* Fonts) {
  if (!Fonts || Fonts == FFontCollection) return;
  FFontCollection = Fonts;
  FSurface->FontCollection = Fonts;
  FOwnFontCollection.reset();
  FontsChanged();
}

THtDocument::THtDocument(const THtCanvasClass* ACanvasClass, bool AThreaded,
                         THtEngineConfig* Config)
    : FConfig(Config ? Config : &MainEngineConfig()) {
  if (!FConfig->Started()) FConfig->Start();
  FDocument = this;
  FCanvasClass = ACanvasClass ? ACanvasClass : FConfig->DefaultCanvasClass();
  if (!FCanvasClass) throw Exception(u"No canvas class provided to HTML document");
  if (AThreaded) {
    FOwnFontCollection = FCanvasClass->CreateFontCollection();
    FFontCollection = FOwnFontCollection.get();
  } else {
    FFontCollection = FCanvasClass->SharedFontCollection();
  }
  // An output without a shared collection gets one of the document's own.
  if (!FFontCollection) {
    FOwnFontCollection = FCanvasClass->CreateFontCollection();
    FFontCollection = FOwnFontCollection.get();
  }
  FStyles = std::make_unique<TCSSStyleSheet>();
  if (!FConfig->Global().Styles().empty()) FStyles->Assign(FConfig->Global().StyleSheet());
  FSurface = FCanvasClass->CreateCanvas();
  FActiveSurface = FSurface.get();
  FSurface->FontCollection = FFontCollection;
  DoubleBuffered = FCanvasClass->GetFlags().contains(THtCanvasFlag::hcfNeedBuffer);
  BodyElement = this;
  FAlive = std::make_shared<THtDocument*>(this);
}

THtDocument::~THtDocument() {
  Destroying = true;
  // The document leaves the clock and the loader first: neither touches it again,
  // and repaints already posted for it are dropped.
  if (TAnimationThread* clock = FConfig->AnimationThreadIfAny()) clock->UnregisterDoc(this);
  if (FConfig->Started()) FConfig->Global().UnsubscribeLoads(this);
  FAlive.reset();
  DeleteAllAnimations();
  // The tree goes next: elements reach their document while they are freed.
  DeleteAllChildren();
  // An owned script adapter goes once no element can reach it any more.
  FScriptAdapter = nullptr;
  FOwnedScriptAdapter.reset();
  ClearSharedImages();
  B.reset();
  FSurface.reset();
  FStyles.reset();
}

THtNodeClass THtDocument::GetElementClass(StringView Tag, THtNode*) {
  return FConfig->GetElementClass(Tag);
}

std::unique_ptr<TElement> THtDocument::CreateElement(StringView ATag) {
  THtNodeClass cls = GetElementClass(ATag, nullptr);
  if (!cls || !cls->InheritsFrom(&TElement::StaticClass())) cls = &TElement::StaticClass();
  std::unique_ptr<TElement> e(static_cast<TElement*>(cls->Create().release()));
  e->SetTag(ATag);
  if (!ATag.empty()) e->TagType = THTMLTokenType::htIdent;
  return e;
}

std::unique_ptr<TElement> THtDocument::CreateTextNode(StringView AContent) {
  std::unique_ptr<TElement> e = std::make_unique<TTextElement>();
  e->SetContent(String(AContent));
  return e;
}

void THtDocument::SetQuirksModeSelector(THtQuirksMode Value) {
  FQuirksModeSelector = Value;
  if (Value == THtQuirksMode::qmQuirks)
    FQuirksMode = true;
  else if (Value == THtQuirksMode::qmDocType)
    FQuirksMode = false;
}

void THtDocument::SetCanvasClass(const THtCanvasClass* Value) {
  if (!Value || Value == FCanvasClass) return;
  if (BackgroundImageLoading && !AllImagesLoaded())
    throw EHtmlParserException(u"Cannot change canvas class while loading images");
  // A switch between a canvas and a recording of that same canvas keeps fonts.
  const bool keep = Value->RefCanvas() == FCanvasClass || FCanvasClass->RefCanvas() == Value;
  const int32_t dpi = FSurface->DPI;
  FCanvasClass = Value;
  FontsChanged();
  const float scale = FSurface->ScaleFactor();
  FSurface = FCanvasClass->CreateCanvas();
  FActiveSurface = FSurface.get();
  FSurface->DPI = dpi;
  FSurface->SetScaleFactor(scale);
  if (!keep) {
    // Images and the back buffer belong to the old output.
    ClearSharedImages();
    B.reset();
    FOwnFontCollection.reset();
    FFontCollection = FCanvasClass->SharedFontCollection();
    if (!FFontCollection) {
      FOwnFontCollection = FCanvasClass->CreateFontCollection();
      FFontCollection = FOwnFontCollection.get();
    }
    DoubleBuffered = FCanvasClass->GetFlags().contains(THtCanvasFlag::hcfNeedBuffer);
  }
  FSurface->FontCollection = FFontCollection;
}

void THtDocument::SetDPI(int32_t Value) {
  FDPI = Value;
  FSurface->DPI = Value;
}

void THtDocument::AddDocumentClass(StringView Name) {
  for (const String& c : FDocumentClasses)
    if (c == Name) return;
  FDocumentClasses.emplace_back(Name);
}

String THtDocument::GetURL(StringView Url, TElement* Element) {
  return OnGetUrl ? OnGetUrl(this, Url, Element) : FConfig->Global().GetURL(this, Url, Element);
}

bool THtDocument::MediaMatches(StringView MediaList) const {
  const String list = Trim(MediaList);
  if (list.empty()) return true;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(u',', start);
    if (end == String::npos) end = list.size();
    const String m = AsciiLower(Trim(StringView(list).substr(start, end - start)));
    if (m == u"all") return true;
    const String mine = AsciiLower(EnumName(Media).substr(2));
    if (m == mine) return true;
    start = end + 1;
  }
  return false;
}

// ---------------------------------------------------------------------------------
// Parsing

void THtDocument::Parse(String HTML, THtmlEncoding AEncoding, uint32_t ACodePage) {
  if (FParsed || Count() > 0)
    throw EHtmlParserException(u"THtDOcument.Parse should be called only once");
  FParsed = true;
  NextTagIndex = 1;
  Index = 0;
  NeedRecalc = true;
  {
    THtmlParser parser{std::move(HTML), false};
    struct TPaintingGuard {
      bool& Flag;
      ~TPaintingGuard() { Flag = false; }
    } guard{Painting};
    Painting = true;
    FQuirksMode = FQuirksModeSelector != THtQuirksMode::qmDocType;
    parser.Encoding = AEncoding;
    parser.Codepage = ACodePage;
    parser.Root = this;
    parser.GlobalRoot = this;
    parser.SetCaseSensitive(false);
    // Leading comments are dropped, and the blanks between them (an indented page
    // keeps its declaration).
    const auto blank = [&parser] {
      return parser.TagType == THTMLTokenType::htSpace ||
             (parser.TagType == THTMLTokenType::htString && Trim(parser.Value).empty());
    };
    bool have = parser.NextItem();
    while (have && (parser.TagType == THTMLTokenType::htComment || blank()))
      have = parser.NextItem();
    while (have && parser.TagType == THTMLTokenType::htCustom) {
      FProcessingInstructions.push_back(u"<!" + parser.Value + u">");
      if (parser.Value.starts_with(u"DOCTYPE")) {
        FQuirksMode = false;
        parser.SetCaseSensitive(UnicodeUpper(parser.Value).starts_with(u"DOCTYPE X"));
      }
      have = parser.NextItem();
      if (have && blank()) have = parser.NextItem();
    }
    if (have) {
      parser.RepeatCurrent = true;
      THtmlTreeBuilder builder(parser);
      builder.BuildContent(this);
    }
    Encoding = parser.Encoding;
    Codepage = parser.Codepage;
  }
  NormalizeStructure();
  // Elements are numbered in document order (the selection compares them so).
  RecalcIndexes();
  if (FQuirksMode)
    if (const TCSSStyleSheet* q = QuirksStyleSheet()) FStyles->Assign(*q);
  // Imported sheets, in order; each URL once (an import cycle ends), at most
  // kMaxImports of them.
  constexpr size_t kMaxImports = 64;
  std::vector<String> fetched;
  const auto nextImport = [&]() -> std::optional<String> {
    // Those of shared sheets first (style elements), then those parsed into Styles.
    const std::vector<String>* lists[] = {&FImportUrls, &FStyles->Imports()};
    for (const std::vector<String>* list : lists)
      for (const String& u : *list)
        if (std::find(fetched.begin(), fetched.end(), u) == fetched.end()) return u;
    return std::nullopt;
  };
  while (fetched.size() < kMaxImports) {
    const std::optional<String> url = nextImport();
    if (!url) break;
    fetched.push_back(*url);
    const String text = GetURL(*url, this);
    if (!text.empty()) FStyles->Parse(text);
  }
  if (!FStyles->CustomFonts.empty()) LoadCustomFonts();
  // Sheets registered for class names (icon fonts, report styles) join when the
  // page uses one of their classes.
  TCSSExtension::AddExtensions(FDocumentClasses, *FStyles);
  CalcStyle();
  if (FScriptAdapter) FScriptAdapter->Compile();
}

namespace {

// "F" and 20 random hexadecimal digits: the private name of a loaded font.
String PrivateFontName() {
  static std::mutex lock;
  static std::mt19937_64 gen{std::random_device{}()};
  std::lock_guard<std::mutex> g(lock);
  static const char16_t* const kHex = u"0123456789ABCDEF";
  String s = u"F";
  for (int i = 0; i < 20; ++i) s += kHex[gen() & 15];
  return s;
}

}  // namespace

void THtDocument::LoadCustomFonts() {
  constexpr uintmax_t kMaxFontFileBytes = uintmax_t(64) << 20;
  const bool service = THtCanvas::FontService() != nullptr;
  THtGlobal& global = FConfig->Global();
  FontsChanged();
  try {
    for (auto& [key, font] : FStyles->CustomFonts) {
      if (font.FontName.empty()) font.FontName = service ? PrivateFontName() : font.Name;
      TBytes bytes;
      if (global.IsVirtualImage(font.URL) && global.GetImage(this, font.URL, bytes)) {
        FFontCollection->AddFontStream(font.FontName, std::string(bytes.begin(), bytes.end()));
        continue;
      }
      if (font.URL.starts_with(u"data:")) {
        if (!service) continue;
        try {
          const size_t comma = font.URL.find(u',');
          TBytes data = Base64DecodetoBytes(
              comma == String::npos ? StringView() : StringView(font.URL).substr(comma + 1));
          // A web font becomes an sfnt under the private name.
          if (data.size() >= 4 && data[0] == 'w' && data[1] == 'O' && data[2] == 'F' &&
              data[3] == 'F')
            data = THtCanvas::FontService()->WOFFToFont(data, font.FontName);
          if (!data.empty())
            FFontCollection->AddFontStream(font.FontName, std::string(data.begin(), data.end()));
        } catch (...) {
        }
        continue;
      }
      font.FontName = font.Name;
      // Only a regular file of a font's size (a document naming a device or a
      // huge file must not hang or exhaust the reader).
      const String path = DocumentFolder(this) + String(LocalFileReference(font.URL));
      std::error_code ec;
      const std::filesystem::path p = FileNameToPath(path);
      if (std::filesystem::is_regular_file(p, ec) &&
          std::filesystem::file_size(p, ec) <= kMaxFontFileBytes && !ec)
        FFontCollection->AddFontFile(font.FontName, path);
    }
  } catch (...) {
    // The fonts loaded so far stay.
  }
}

namespace {

// Attributes the engine reads itself where they give no CSS: they stay, or the
// conversion would lose them (a centred table, a list box's rows, a section's
// page size, a column's share).
bool ReadsAttributeItself(const TElement& E, StringView Name) {
  const String& tag = E.Tag();
  if (Name == u"align") return tag == u"table";
  if (Name == u"size") return tag == u"select" || tag == u"doc-section";
  if (Name == u"width") return tag == u"col" || tag == u"colgroup";
  return false;
}

}  // namespace

void THtDocument::ConvertAttributesToStyle() {
  // The presentational attributes, whose CSS the style attribute now carries.
  static constexpr const char16_t* kPresentational[] = {
      u"bgcolor", u"leftmargin",  u"rightmargin",  u"bottommargin", u"topmargin", u"align",
      u"color",   u"size",        u"background",   u"dir",          u"face",      u"family",
      u"height",  u"marginwidth", u"marginheight", u"nowrap",       u"text",      u"valign",
      u"width",   u"wrap",        u"hspace",       u"vspace"};
  std::vector<TElement*> elements;
  XPath(u"//*", [&elements](THtNode* N, bool&) {
    if (auto* e = dynamic_cast<TElement*>(N)) elements.push_back(e);
  });
  for (TElement* e : elements) {
    THtAttributes* attrs = e->Attributes();
    if (!attrs || attrs->Count() == 0) continue;
    // A copy: writing the style attribute may touch the element's own styles.
    const String css = e->VirtualSelfStyle();
    if (css.empty()) continue;
    const THtText* style = attrs->FindValue(u"style");
    e->SetAttribute(u"style", style ? style->ToString() + u";" + css : css);
    for (const char16_t* name : kPresentational)
      if (!ReadsAttributeItself(*e, name)) attrs->ClearAttr(name);
  }
}

TElement* THtDocument::ChildByTag(StringView Tag) const {
  const THtNodeList* l = ChildNodeList();
  if (!l) return nullptr;
  for (THtNode* n : *l)
    if (SameTag(n, Tag)) return static_cast<TElement*>(n);
  return nullptr;
}

void THtDocument::NormalizeStructure() {
  // 1. The title.
  for (THtNode* n = NextNode(); n; n = n->NextNode())
    if (SameTag(n, u"title")) {
      Title = n->TextContent();
      break;
    }
  // 2. One "html" root: the document plays it.
  const THtNodeList* l = ChildNodeList();
  int32_t tagged = 0;
  TElement* html = nullptr;
  if (l)
    for (THtNode* n : *l)
      if (!n->Tag().empty()) {
        ++tagged;
        if (SameTag(n, u"html")) html = static_cast<TElement*>(n);
      }
  if (tagged == 1 && html) {
    CopyAttributesFrom(html);
    SetTag(u"html");
    TagType = THTMLTokenType::htIdent;
    // The copied attributes take effect as the element's own did ("dir",
    // "bgcolor" and the other presentational ones).
    ApplyAttributesAsCSS();
    const int32_t at = ChildNodeList()->IndexOf(html);
    int32_t i = at;
    while (html->Count() > 0) InsertAt(++i, html->Element(0));
    DeleteChild(html);
  }
  // 3. The body element.
  if (SameTag(this, u"body"))
    BodyElement = this;
  else {
    BodyElement = ChildByTag(u"body");
    if (!BodyElement) BodyElement = static_cast<TElement*>(NodebyName(u"html/body"));
  }
  // 4. Content beside the body: the body is no body. Blank text is no content.
  if (BodyElement && BodyElement != this && (l = ChildNodeList())) {
    int32_t content = 0;
    for (THtNode* n : *l)
      if (!IsBlankText(n) &&
          !OneOfTags(n, {u"!", u"head", u"style", u"meta", u"report-objects", u"script"}))
        ++content;
    if (content > 1) BodyElement = nullptr;
  }
  // 5. No body: make one.
  if (!BodyElement) {
    if (!Tag().empty()) {
      std::unique_ptr<TElement> b = CreateElement(u"body");
      TElement* body = b.get();
      AddNode(std::move(b));
      body->SetParent(this);
      for (int32_t i = Count() - 2; i >= 0; --i) {
        TElement* n = Element(i);
        if (!OneOfTags(n, {u"head", u"style", u"script", u"meta", u"link"})) body->InsertAt(0, n);
      }
      BodyElement = body;
      RecalcIndexes();
    } else {
      SetTag(u"body");
      TagType = THTMLTokenType::htIdent;
      BodyElement = this;
    }
  } else if (Tag().empty() && !ChildByTag(u"html")) {
    SetTag(u"html");
    TagType = THTMLTokenType::htIdent;
  }
  if (Tag().empty()) {
    SetTag(u"html");
    TagType = THTMLTokenType::htIdent;
  }
}

void THtDocument::RecalcIndexes() {
  NextTagIndex = 1;
  Index = 0;
  for (THtNode* n = NextNode(); n; n = n->NextNode())
    if (auto* e = dynamic_cast<TElement*>(n)) e->Index = int64_t(NextTagIndex++) * 10000;
  IndexesStale = false;
  // The box that attained the extent went by its old key.
  ExtentBox = -1;
}

// ---------------------------------------------------------------------------------
// Styles

void THtDocument::ParseStyles(StringView StyleText) {
  if (!SharedStyles) {
    FStyles->Parse(StyleText);
    return;
  }
  TSelfStyles& cache = FConfig->StyleSheetTexts();
  std::shared_ptr<TCSSStyleSheet> sheet;
  if (!cache.FindSS(StyleText, sheet)) {
    auto parsed = std::make_shared<TCSSStyleSheet>();
    parsed->Parse(StyleText);
    sheet = cache.AddSS(StyleText, std::move(parsed));
  }
  FStyles->Assign(*sheet);
  FImportUrls.insert(FImportUrls.end(), sheet->Imports().begin(), sheet->Imports().end());
}

bool THtDocument::CalcStyle() {
  if (Painting) return false;
  ApplyClockResults();
  {
    std::lock_guard<std::recursive_mutex> g(LayoutLock);
    struct TInLayout {
      bool& Flag;
      ~TInLayout() { Flag = false; }
    } guard{InLayout};
    InLayout = true;
    TSiblingPositionScope positions;  // :nth-child and kin stay linear over long lists
    // A changed medium or width re-matches every element.
    if (FStyles->TestMediaSets(Media, ClientWidth, DeviceWidth))
      Flags.exclude(TElementFlag::efStyleCalculated);
    TElement::CalcStyle(*FStyles);
    // What the pass built (a table's missing parts) takes keys in document order.
    if (IndexesStale) RecalcIndexes();
    Changed = false;
    LayoutChanged();
  }
  // Animations the pass started join the clock, now that no lock is held.
  ApplyClockResults();
  return true;
}

void THtDocument::RecalcStyles() {
  if (IndexesStale) RecalcIndexes();
  Flags.exclude(TElementFlag::efStyleCalculated);
  CalcStyle();
}

TElement* THtDocument::Head() {
  if (TElement* h = ChildByTag(u"head")) return h;
  if (BodyElement && BodyElement != this) {
    TElement* p = BodyElement->Parent();
    if (p && p != this)
      for (int32_t i = 0; i < p->Count(); ++i)
        if (SameTag(p->Element(i), u"head")) return p->Element(i);
  }
  if (TElement* html = ChildByTag(u"html"))
    for (int32_t i = 0; i < html->Count(); ++i)
      if (SameTag(html->Element(i), u"head")) return html->Element(i);
  std::unique_ptr<TElement> h = CreateElement(u"head");
  TElement* head = h.release();
  if (TElement* html = ChildByTag(u"html"))
    html->InsertAt(0, head);
  else
    InsertAt(0, head);
  return head;
}

namespace {

TElement* AddTextElement(THtDocument& D, StringView Tag, StringView Content) {
  TElement* parent = nullptr;
  for (int32_t i = 0; i < D.Count(); ++i)
    if (SameTag(D.Element(i), u"head")) parent = D.Element(i);
  if (!parent) parent = &D;
  TElement* e = D.CreateElement(Tag).release();
  parent->Add(e);
  if (!Content.empty()) e->Add(D.CreateTextNode(Content).release());
  return e;
}

}  // namespace

TElement* THtDocument::AddStyleElement(StringView StyleContent) {
  return AddTextElement(*this, u"style", StyleContent);
}

TElement* THtDocument::AddScriptElement(StringView ScriptContent) {
  return AddTextElement(*this, u"script", ScriptContent);
}

String THtDocument::CustomFontName(StringView Family) const {
  const auto& fonts = FStyles->CustomFonts;
  if (fonts.empty()) return String(Family);
  auto it = fonts.find(UnicodeLower(Family));
  if (it == fonts.end() || it->second.FontName.empty()) return String(Family);
  return it->second.FontName;
}

}  // namespace ht
