/*
 * Turns one page of a CHM archive into a single HTML document. ConvertCHMPage finds and decodes
 * the page, wraps its bytes in a TStreamClone whose FOwner is the archive, and loads that window
 * into a TCHMContainer. Parse goes back through the owner to fetch the style sheets and pictures
 * the page names, rewrites the node tree in place and hands the resulting markup to the builder.
 * The archive's directory must be loaded before Parse runs, since the style sheet lookup does not
 * load it.
 */
#include "office/archives/chm_container.h"

#include <algorithm>
#include <sstream>

#include "core/encoding/base64.h"
#include "core/encoding/text_input.h"
#include "core/html/html_node.h"
#include "core/nodes/attributes.h"
#include "core/nodes/node_list.h"
#include "office/base/office_routines.h"

namespace ht {

// Built once on the first call and returned by reference, so every instance reports the same class
// object.
const TOfficeDocumentClass& TCHMContainer::Class() {
  static const TOfficeDocumentClass c{"TCHMContainer",
                                      [] { return std::make_unique<TCHMContainer>(); },
                                      /*SupportsTextOnly=*/false, /*PagedMedia=*/false,
                                      /*HTMLBased=*/true};
  return c;
}

namespace {

// Drops a single backslash, and only at the start: "\style.css" becomes "style.css", the form in
// which entry keys are kept.
String DropBackslash(String S) {
  if (!S.empty() && S[0] == u'\\') S.erase(0, 1);
  return S;
}

// The search resumes after the inserted text, so a New that contains Old is not replaced again.
// Old must not be empty, or the loop would not end.
String Replace(String S, StringView Old, StringView New) {
  for (size_t p = 0; (p = S.find(Old, p)) != String::npos; p += New.size())
    S.replace(p, Old.size(), New);
  return S;
}

// Keeps the trailing separator, so a file name can be appended directly: "docs/help.chm" gives
// "docs/". A bare file name gives an empty string.
String FolderOf(const String& Path) {
  const size_t p = Path.find_last_of(u"/\\");
  return p == String::npos ? String() : Path.substr(0, p + 1);
}

}  // namespace

void TCHMContainer::Parse() {
  auto* clone = dynamic_cast<TStreamClone*>(Source());
  if (!clone) return;
  auto* chm = dynamic_cast<TCHMDocument*>(clone->FOwner);
  if (!chm) return;
  String text;
  if (auto* mem = dynamic_cast<std::istringstream*>(clone->FSource)) {
    const std::string all = mem->str();
    // Cuts from the start of the buffer, which fits the offset 0 that ConvertCHMPage passes. The
    // clamp keeps a negative or oversized FSize within the buffer.
    const std::string b =
        all.substr(0, size_t(std::clamp<int64_t>(clone->FSize, 0, int64_t(all.size()))));
    const int32_t cp =
        DetectMetaCharset(reinterpret_cast<const uint8_t*>(b.data()), int32_t(b.size()));
    text = BytesToStringCP(b, cp);
  }
  THtmlNode root;
  root.Parse(text);
  if (auto links = root.XPath(u"//link")) {
    for (int32_t i = 0; i < links->GetCount(); ++i) {
      THtNode* n = links->GetNode(i);
      if (AsciiLower(n->GetAttribute(u"rel")) != u"stylesheet") continue;
      const TCHMContentObject* e = chm->FindEntry(DropBackslash(n->GetAttribute(u"href")));
      if (!e) continue;
      const String css = chm->GetEntryText(*e);
      if (css.empty()) continue;
      auto* node = static_cast<THtmlNode*>(n);
      node->SetOuterHTML(u"<style></style>");
      // The text is written as it stands: a "</" in it would end the element.
      node->SetContent(Replace(css, u"</", u"<\\/"));
    }
  }
  if (auto anchors = root.XPath(u"//a")) {
    for (int32_t i = 0; i < anchors->GetCount(); ++i) {
      THtNode* n = anchors->GetNode(i);
      String h = n->GetAttribute(u"href");
      if (h.empty()) continue;
      if (h.ends_with(u".htm"))
        h.replace(h.size() - 3, 3, u"chm");
      else if (h.ends_with(u".html"))
        h.replace(h.size() - 4, 4, u"chml");
      if (h.starts_with(u"ms-its:")) {
        // Traced with FFileName "docs/help.chm": "ms-its:C:\help\other.chm::/html/a.htm" arrives
        // here ending in "a.chm". The archive part shrinks to "other.chm", the page to
        // "html/a.chm", and the link becomes "doc?name=docs/other.chm/html/a.chm".
        h.erase(0, 7);
        const size_t sep = h.find(u"::");
        String archive = h.substr(0, sep);
        String page = sep == String::npos ? String() : h.substr(sep + 2);
        // Only archives beside this one: the archive's name loses any folder.
        const size_t base = archive.find_last_of(u"/\\:");
        if (base != String::npos) archive.erase(0, base + 1);
        page = Replace(Replace(page, u"\\", u"/"), u"//", u"/");
        if (!page.empty() && page[0] == u'/') page.erase(0, 1);
        h = u"doc?name=" + FolderOf(chm->FFileName) + archive + (page.empty() ? u"" : u"/") + page;
      } else if (!(h.starts_with(u"http") || h.starts_with(u"mailto") || h.starts_with(u"#"))) {
        // A relative link stays within this archive: "a.chm" in "docs/help.chm" becomes
        // "doc?name=docs/help.chm/a.chm".
        h = u"doc?name=" + chm->FFileName + u"/" + h;
      }
      n->SetAttribute(u"href", h);
    }
  }
  if (auto scripts = root.XPath(u"//script")) scripts->Remove();
  if (auto images = root.XPath(u"//img")) {
    for (int32_t i = 0; i < images->GetCount(); ++i) {
      THtNode* n = images->GetNode(i);
      const std::string bytes = chm->GetFile(DropBackslash(n->GetAttribute(u"src")));
      // A picture that is absent or unreadable keeps its original src.
      if (bytes.empty()) continue;
      n->SetAttribute(u"src", u"data:image/bitmap;base64," + BytesToBase64(bytes));
    }
  }
  Builder().Add(root.GetInnerHTML());
}

String ConvertCHMPage(TCHMDocument& Doc, StringView Name) {
  // FindEntry searches only what is already in memory. Loading first also keeps e valid, since
  // adding entries could move the list it points into.
  if (Doc.Entries().empty()) Doc.LoadDirectory();
  const TCHMContentObject* e = Doc.FindEntry(Name);
  if (!e) return {};
  std::string bytes = Doc.ReadEntry(*e);
  // A member whose section cannot be decoded is not an empty page.
  if (bytes.empty() && e->Length > 0)
    throw ECHMError(u"Cannot read \"" + String(Name) + u"\": " +
                    (e->Section == 0 ? u"its bytes lie outside the file"
                                     : u"its compressed section is damaged"));
  std::istringstream page(std::move(bytes));
  TStreamClone clone(page, 0, int64_t(page.str().size()));
  // Must be set before loading: without an owner Parse returns early and the result has no
  // content.
  clone.FOwner = &Doc;
  TCHMContainer c;
  c.FileName = Doc.FFileName;
  c.LoadfromStream(clone);
  return c.AsHTML();
}

}  // namespace ht
