// Cleaning HTML that comes from the clipboard before it is inserted.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <vector>

#include "canvas/document_converter.h"
#include "canvas/svg_canvas.h"
#include "core/base/str_utils.h"
#include "core/encoding/base64.h"
#include "core/html/html_node.h"
#include "core/io/zip.h"
#include "core/nodes/attributes.h"
#include "core/system/clipboard.h"
#include "css/css_media.h"
#include "css/css_section.h"
#include "css/css_selector.h"
#include "css/style_sheet.h"
#include "css/styled_node.h"
#include "editor/model/editor_schema.h"
#include "editor/state/html_editor.h"
#include "layout/document/document.h"
#include "layout/document/element.h"

namespace ht {

namespace {

bool TagIs(const THtNode* N, std::initializer_list<StringView> Tags) {
  for (StringView t : Tags)
    if (SameTag(N->Tag(), t)) return true;
  return false;
}

// The tree serialised back, without the "<body>" wrapper a parser may add.
String Serialised(THtmlNode& Root) {
  String s = Root.GetInnerHTML();
  if (StrStartsWith(s, u"<body>") && s.size() >= 13) s = s.substr(6, s.size() - 13);
  return s;
}

// An address that runs script when followed.
bool ScriptUrl(StringView Value) {
  String v;
  for (Char c : Value)
    if (c > u' ') v += c;  // browsers skip blanks and controls inside the scheme
  v = UnicodeLower(v);
  return StrStartsWith(v, u"javascript:") || StrStartsWith(v, u"vbscript:");
}

// The width and height declarations of a VML shape's style.
String ShapeSize(StringView Style) {
  String out;
  size_t from = 0;
  while (from < Style.size()) {
    size_t end = Style.find(u';', from);
    if (end == StringView::npos) end = Style.size();
    const StringView decl = Style.substr(from, end - from);
    const size_t colon = decl.find(u':');
    if (colon != StringView::npos) {
      const String name = AsciiLower(Trim(decl.substr(0, colon)));
      if (name == u"width" || name == u"height")
        out += name + u": " + Trim(decl.substr(colon + 1)) + u"; ";
    }
    from = end + 1;
  }
  if (!out.empty()) out.resize(out.size() - 1);
  return out;
}

// A pasted picture's bytes as a data URL: under the picture's own type, the
// data on one line.
String PictureDataUrl(const TBytes& Bytes) {
  return u"data:" + String(ImageMediaType(Bytes.data(), Bytes.size())) + u";base64," +
         BytesToBase64NoWrap(Bytes);
}

// Src resolved against the page it was copied from: a path from the root
// ("/a.png") on the page's scheme and host, a scheme-relative address
// ("//host/a.png") on its scheme; another relative one is put after the base
// with a separator of its own.
String ResolvePastedSource(StringView Src, StringView SourceURL, StringView Base) {
  const size_t scheme = SourceURL.find(u"://");
  if (StrStartsWith(Src, u"//") && scheme != StringView::npos)
    return String(SourceURL.substr(0, scheme + 1)) + String(Src);
  if (StrStartsWith(Src, u"/") && scheme != StringView::npos) {
    const size_t path = SourceURL.find_first_of(u"/\\?#", scheme + 3);
    return String(SourceURL.substr(0, path)) + String(Src);
  }
  return String(Base) + (StrStartsWith(Src, u"/") ? String(Src) : u"/" + String(Src));
}

// CSS without its @page rules (nested blocks included).
String WithoutPageRules(StringView CSS) {
  String out;
  size_t from = 0;
  for (size_t at = AsciiLower(CSS).find(u"@page"); at != String::npos;) {
    out += String(CSS.substr(from, at - from));
    size_t open = CSS.find(u'{', at);
    if (open == StringView::npos) return out;
    int32_t depth = 0;
    size_t i = open;
    for (; i < CSS.size(); ++i) {
      if (CSS[i] == u'{') ++depth;
      if (CSS[i] == u'}' && --depth == 0) break;
    }
    from = std::min(CSS.size(), i + 1);
    at = AsciiLower(CSS.substr(from)).find(u"@page");
    if (at != String::npos) at += from;
  }
  out += String(CSS.substr(from));
  return out;
}

// A rule that may style an element of the text on screen: not a font rule,
// nor one of a media query for print or for some widths only.
bool ElementRule(const TCSSSection& S) {
  if (S.FontFace || S.Selectors.empty()) return false;
  const TCSSMediaSet* m = S.MediaSet.get();
  if (!m || m == DefaultMediaSet().get()) return true;
  return !m->HasWidthCondition() &&
         (m->Types.contains(TCSSMedia::cmAll) || m->Types.contains(TCSSMedia::cmScreen));
}

// The pasted style rules given to the pasted elements alone: every element a
// rule's selector matches takes the rule's declarations into its own style
// attribute, in the order of the cascade (lower specificity first, then the
// order of the rules; the element's own declarations last), and the style
// elements leave the text. So a pasted style block restyles what came with it
// and nothing else of the document.
String ScopePastedStyles(StringView HTML, StringView CSS) {
  TStyledHTMLNode root;
  root.Parse(String(HTML));
  TCSSStyleSheet sheet;
  const String rules = WithoutPageRules(CSS);
  if (!Trim(rules).empty()) sheet.Parse(rules);
  struct THit {
    int32_t Weight;
    size_t Order;
    const TCSSSection* Rule;
  };
  std::vector<THtNode*> styles;
  {
    TSiblingPositionScope positions;
    for (THtNode* n = root.NextNode(); n; n = n->NextNode()) {
      if (SameTag(n->Tag(), u"style")) {
        styles.push_back(n);
        continue;
      }
      auto* e = dynamic_cast<TStyledHTMLNode*>(n);
      if (!e || n->Tag().empty() || n->Tag()[0] == u'!') continue;
      std::vector<THit> hits;
      size_t order = 0;
      for (const auto& rule : sheet.Sections()) {
        ++order;
        if (!ElementRule(*rule)) continue;
        int32_t weight = -1;
        for (const auto& sel : rule->Selectors)
          if (sel && TestElement(e, sel.get(), {})) weight = std::max(weight, sel->Weight());
        if (weight >= 0) hits.push_back({weight, order, rule.get()});
      }
      if (hits.empty()) continue;
      std::stable_sort(hits.begin(), hits.end(),
                       [](const THit& A, const THit& B) { return A.Weight < B.Weight; });
      String decls;
      for (const THit& h : hits) {
        const String d = h.Rule->AsInlineString();
        if (d.empty()) continue;
        if (!decls.empty()) decls += u' ';
        decls += d;
        if (decls.back() != u';') decls += u';';
      }
      if (decls.empty()) continue;
      const String own = Trim(e->GetAttribute(u"style"));
      e->SetAttribute(u"style", own.empty() ? decls : decls + u" " + own);
    }
  }
  for (THtNode* n : styles)
    if (n->Parent()) n->Parent()->DeleteChild(n);
  return Serialised(root);
}

}  // namespace

String THtmlEditor::PastedStyles(StringView HTML) {
  String css;
  for (size_t at = HTML.find(u"<style"); at != StringView::npos;
       at = HTML.find(u"<style", at + 6)) {
    const size_t open = HTML.find(u'>', at);
    if (open == StringView::npos) break;
    const size_t close = HTML.find(u"</style>", open);
    css += String(
        HTML.substr(open + 1, close == StringView::npos ? StringView::npos : close - open - 1));
    if (close == StringView::npos) break;
    at = close;
  }
  return css;
}

void THtmlEditor::EmbedPastedStyles(StringView CSS) {
  THtDocument* d = Doc();
  if (!d || Trim(CSS).empty()) return;
  d->ParseStyles(CSS);
  if (auto* style = static_cast<TElement*>(d->FindNode(u"style"))) {
    // Its text is its content or its one text child.
    THtNode* text =
        style->Count() == 1 && style->GetNode(0)->Tag().empty() ? style->GetNode(0) : style;
    text->SetContent(text->Content().ToString() + String(CSS));
  } else if (TElement* body = d->Body();
             body && body->Parent() && AllowsTag(body->Parent(), u"style")) {
    std::unique_ptr<TElement> made = d->CreateElement(u"style");
    made->SetTag(u"style");
    made->SetContent(CSS);
    body->Parent()->InsertBefore(body, made.release());
  }
  d->RecalcStyles();
  RelayoutDocument();
}

String THtmlEditor::OfficeMetafileHTML(const TBytes& Bytes) {
  static constexpr int64_t kMaxMetafile = int64_t(16) << 20;
  auto converter = THtDocumentConverter::ImageConverter();
  if (!converter || Bytes.empty()) return {};
  TBytes pict = Bytes;
  if (pict.size() > 2 && pict[0] == 0x1F && pict[1] == 0x8B) {
    // wmz and emz are gzipped.
    auto in = std::make_unique<std::istringstream>(
        std::string(reinterpret_cast<const char*>(Bytes.data()), Bytes.size()));
    TFixedZDecompressionStream z(std::move(in), 16 + 15);
    z.SetMaxSize(kMaxMetafile);
    pict.assign(size_t(kMaxMetafile) + 1, 0);
    const int64_t got = z.Read(pict.data(), int64_t(pict.size()));
    if (got <= 0 || got > kMaxMetafile) return {};
    pict.resize(size_t(got));
  }
  return converter->EMFtoSVG(nullptr, pict, 0, 0, u"", false);
}

TBytes THtmlEditor::ClipboardPNGImage() {
  const TBytes bmp = THtClipboard::GetBitmap();
  if (bmp.empty()) return {};
  QImage image;
  if (!image.loadFromData(bmp.data(), int(bmp.size()), "BMP")) return {};
  QByteArray png;
  QBuffer buffer(&png);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return {};
  return TBytes(png.begin(), png.end());
}

void THtmlEditor::PasteImageFromClipboard() {
  if (!THtClipboard::HasImage()) return;
  TBytes data = ClipboardPNGImage();
  if (data.empty()) data = THtClipboard::GetImage();
  if (data.empty()) return;
  bool handled = false;
  if (OnPrepareClipboardImageEx) OnPrepareClipboardImageEx(this, data, handled);
  if (handled) return;
  if (OnPrepareClipboardImage) OnPrepareClipboardImage(this, data);
  AddImageAtCursor(TBytes(), PictureDataUrl(data), u"", u"");
}

bool THtmlEditor::PasteMetafile() {
  auto converter = THtDocumentConverter::ImageConverter();
  if (!converter) return false;
  TBytes emf = THtClipboard::GetEMF();
  if (emf.empty()) return false;
  const String svg = converter->EMFtoSVG(nullptr, emf, 0, 0, u"", false);
  if (svg.empty()) return false;
  AddHTMLAtCursor(svg);
  return true;
}

String THtmlEditor::MakeInertHTML(StringView HTML) {
  THtmlNode root;
  root.Parse(String(HTML));
  bool changed = false;
  for (THtNode* n = root.NextNode(); n;) {
    if (TagIs(n, {u"script", u"iframe", u"frame", u"object", u"embed", u"control"})) {
      THtNode* next = n->Last()->NextNode();
      n->Parent()->DeleteChild(n);
      changed = true;
      n = next;
      continue;
    }
    if (THtAttributes* a = n->Attributes()) {
      for (int32_t i = a->Count() - 1; i >= 0; --i) {
        const String name = UnicodeLower(a->GetName(i));
        // xlink:href and the like: the local name counts.
        const String local = name.substr(name.find_last_of(u':') + 1);
        if (StrStartsWith(name, u"on")) {
          a->ClearAttr(a->GetName(i));
          changed = true;
        } else if ((local == u"href" || local == u"src" || local == u"action" ||
                    local == u"background") &&
                   ScriptUrl(a->GetValue(i).View())) {
          a->SetValue(i, u"#");
          changed = true;
        }
      }
    }
    n = n->NextNode();
  }
  return changed ? Serialised(root) : String(HTML);
}

TBytes THtmlEditor::FetchPastedImage(StringView Src) {
  static constexpr size_t kMaxImage = size_t(16) << 20;
  const String low = UnicodeLower(Trim(Src));
  if (!StrStartsWith(low, u"http://") && !StrStartsWith(low, u"https://")) return {};
  TBytes bytes = DoGetImage(Doc(), Src, nullptr);
  if (bytes.size() > kMaxImage) return {};
  return bytes;
}

namespace {

// The steps of PrepareClipboardHTML that need nothing of the editor.

// The source address of the clipboard's "HTML Format" block and its base (cut
// after its last separator); both empty without one.
void PastedSourceAddress(StringView HTML, String& Source, String& Base) {
  const size_t at = HTML.find(u"SourceURL:");
  if (at == StringView::npos) return;
  const size_t from = at + 10;
  const size_t cr = HTML.find(u'\r', from);
  Base = Trim(HTML.substr(from, cr == StringView::npos ? StringView::npos : cr - from));
  Source = Base;
  const size_t sep = Base.find_last_of(u"/\\");
  if (sep != String::npos && sep + 1 < Base.size()) Base.resize(sep + 1);
}

// The fragment between the markers (where the start marker was, npos without
// one). A whole page (LibreOffice puts one on the clipboard, without markers)
// gives its body's content: a head, and html and body tags, have no place inside
// the document's body. A page's meta and title elements go too.
size_t CutPastedFragment(String& HTML) {
  static constexpr StringView kStart = u"<!--StartFragment-->", kEnd = u"<!--EndFragment-->";
  const size_t marker = HTML.find(kStart);
  if (marker != String::npos) {
    HTML.erase(0, marker + kStart.size());
    if (const size_t e = HTML.find(kEnd); e != String::npos) HTML.resize(e);
    if (StrStartsWith(HTML, u"\r\n")) HTML.erase(0, 2);
    if (StrEndsWith(HTML, u"\r\n")) HTML.resize(HTML.size() - 2);
  }
  if (AsciiLower(HTML).find(u"<body") != String::npos) {
    THtmlNode root;
    root.Parse(HTML);
    if (auto* body = static_cast<THtmlNode*>(root.FindNode(u"body"))) {
      for (THtNode* n = body->NextNode(); n && n->HasAsParent(body);) {
        if (n->Tag() == u"meta" || n->Tag() == u"title") {
          THtNode* next = n->Last()->NextNode();
          n->Parent()->DeleteChild(n);
          n = next;
          continue;
        }
        n = n->NextNode();
      }
      HTML = body->GetInnerHTML();
    }
  }
  return marker;
}

// Every picture given to Resolve (its source made absolute, or its bytes embedded).
void ResolvePastedPictures(String& HTML, const std::function<void(THtNode*)>& Resolve) {
  if (HTML.find(u"<img ") == String::npos && HTML.find(u"<IMG ") == String::npos) return;
  THtmlNode root;
  root.Parse(HTML);
  for (THtNode* n = &root; n; n = n->NextNode())
    if (SameTag(n->Tag(), u"img")) Resolve(n);
  HTML = Serialised(root);
}

// Office pictures (v:imagedata of VML shapes) become plain pictures: a view
// draws no VML. With Embed a metafile one becomes the HTML MetafileHTML gives for
// its source, when it gives any; otherwise it stays a picture of its address.
void OfficePicturesToImages(String& HTML, bool Embed,
                            const std::function<String(StringView Src)>& MetafileHTML,
                            const std::function<void(THtNode*)>& Resolve) {
  if (HTML.find(u"<v:imagedata ") == String::npos) return;
  THtmlNode root;
  root.Parse(HTML);
  for (THtNode* n = &root; n;) {
    if (n->Tag() != u"v:imagedata") {
      n = n->NextNode();
      continue;
    }
    auto* pic = static_cast<THtmlNode*>(n);
    const String src = pic->GetAttribute(u"src");
    if (Embed && src.find(u"data:") == String::npos) {
      const String low = AsciiLower(src);
      if (StrEndsWith(low, u"wmz") || StrEndsWith(low, u"emz")) {
        String replacement;
        try {
          replacement = MetafileHTML(src);
        } catch (const std::exception&) {
          // A metafile that cannot be converted stays a picture of its address.
        }
        if (!replacement.empty()) {
          THtNode* next = pic->Last()->NextNode();
          pic->SetOuterHTML(replacement);
          n = next;
          continue;
        }
      }
    }
    // A picture of the source, its title as text, the shape's size as its own.
    if (pic->Count()) pic->MoveChildrentoParent(false);
    const String title = pic->GetAttribute(u"o:title");
    const String size = pic->Parent() && pic->Parent()->Tag() == u"v:shape"
                            ? ShapeSize(pic->Parent()->GetAttribute(u"style"))
                            : String();
    if (THtAttributes* a = pic->Attributes())
      for (int32_t i = a->Count() - 1; i >= 0; --i)
        if (a->GetName(i) != u"src") a->ClearAttr(a->GetName(i));
    pic->SetTag(u"img");
    if (!title.empty()) pic->SetAttribute(u"alt", title);
    if (!size.empty()) pic->SetAttribute(u"style", size);
    Resolve(pic);
    n = n->NextNode();
  }
  HTML = Serialised(root);
}

// Bare table rows or columns go into a table: the source's own opening tag when
// the clipboard text Received has one before the fragment's start Marker.
void WrapBareTableParts(String& HTML, StringView Received, size_t Marker) {
  const String trimmed = TrimLeft(HTML);
  if (!StrStartsWith(trimmed, u"<col ") && !StrStartsWith(trimmed, u"<tr ")) return;
  String open = u"<table style=\"border-collapse: collapse\">";
  if (Marker != String::npos) {
    const size_t t = Received.rfind(u"<table ", Marker);
    const size_t close = t == StringView::npos ? StringView::npos : Received.find(u'>', t);
    if (close != StringView::npos && close < Marker)
      open = String(Received.substr(t, close + 1 - t));
  }
  HTML = open + HTML + u"</table>";
}

// Formatting cleared: no style or class, bare spans unwrapped.
void ClearPastedFormatting(String& HTML) {
  THtmlNode root;
  root.Parse(HTML);
  for (THtNode* n = root.NextNode(); n;) {
    if (THtAttributes* a = n->Attributes()) {
      a->ClearAttr(u"style");
      a->ClearAttr(u"class");
    }
    THtNode* next = n->NextNode();
    if (n->Tag() == u"span" && (!n->Attributes() || n->Attributes()->Count() == 0) && n->Parent()) {
      next = n->Count() ? n->GetNode(0) : n->Last()->NextNode();
      static_cast<THtmlNode*>(n)->MoveChildrentoParent(true);
      n->Parent()->DeleteChild(n);
    }
    n = next;
  }
  HTML = Serialised(root);
}

}  // namespace

void THtmlEditor::PrepareClipboardHTML(String& HTML) {
  const String received = HTML;
  String source, base;
  PastedSourceAddress(HTML, source, base);
  // Style blocks: their rules join the document's with eoEmbedPastedStyles
  // (page rules aside: a paste does not set the document's pages); without it
  // they are given to the pasted elements below.
  const bool styled = AsciiLower(HTML).find(u"<style") != String::npos;
  const String pastedCss = styled ? PastedStyles(HTML) : String();
  const bool embedded = HasOption(THtEditorOption::eoEmbedPastedStyles);
  if (embedded && styled) EmbedPastedStyles(WithoutPageRules(pastedCss));
  const size_t marker = CutPastedFragment(HTML);
  // No style element enters the body: the rules style the pasted elements
  // alone (with eoEmbedPastedStyles the document holds them already).
  if (styled && (!embedded || AsciiLower(HTML).find(u"<style") != String::npos))
    HTML = ScopePastedStyles(HTML, embedded ? StringView() : StringView(pastedCss));
  // The pictures' sources made absolute against the base, or their bytes embedded.
  const bool embed = HasOption(THtEditorOption::eoEmbedPastedImages);
  const auto resolve = [&](THtNode* N) {
    const String src = N->GetAttribute(u"src");
    if (embed) {
      if (src.find(u"data:") != String::npos) return;
      TBytes bytes = FetchPastedImage(src);
      if (bytes.empty()) return;
      if (OnPrepareClipboardImage) OnPrepareClipboardImage(this, bytes);
      N->SetAttribute(u"src", PictureDataUrl(bytes));
    } else if (!base.empty() && !StrStartsWith(src, u"data:") && src.find(u":/") == String::npos) {
      N->SetAttribute(u"src", ResolvePastedSource(src, source, base));
    }
  };
  if (!base.empty() || embed) ResolvePastedPictures(HTML, resolve);
  OfficePicturesToImages(
      HTML, embed, [this](StringView Src) { return OfficeMetafileHTML(FetchPastedImage(Src)); },
      resolve);
  WrapBareTableParts(HTML, received, marker);
  if (HasOption(THtEditorOption::eoClearPastedFormatting)) ClearPastedFormatting(HTML);
  // Pasted HTML runs nothing: scripts, frames and plug-ins go, and so do event
  // attributes and script addresses.
  HTML = MakeInertHTML(HTML);
  // The host's own preparation last.
  if (OnPrepareClipboardText) OnPrepareClipboardText(HTML);
}

}  // namespace ht
