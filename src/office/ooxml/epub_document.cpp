/*
 * Turns a zipped book into one HTML page or into plain text. Parse indexes the archive's members,
 * finds the package, keeps its spine and manifest as pointers into the document tree and, unless
 * only text is wanted, writes the style sheets and then the chapters in spine order to the shared
 * Builder(). AsText fills that same builder when Parse has left it empty. Addresses in chapters
 * and sheets are resolved by FindMember, which needs the index, so Parse has to run before AsText
 * or GetImageData.
 */
#include "office/ooxml/epub_document.h"

#include <sstream>
#include <vector>

#include "core/base/str_utils.h"
#include "core/encoding/base64.h"
#include "core/html/html_node.h"
#include "core/io/zip_reader.h"
#include "core/nodes/node_list.h"
#include "core/xml_json/xml_node.h"
#include "css/css_section.h"
#include "css/css_tokenizer.h"
#include "css/style_sheet.h"
#include "fonts/otf_font.h"
#include "office/base/book_text.h"
#include "office/base/html_inert.h"

namespace ht {

namespace {

// The folder of a path: up to and including its last "/", empty without one.
String FolderOf(StringView Path) {
  const size_t p = Path.rfind(u'/');
  return p == StringView::npos ? String() : String(Path.substr(0, p + 1));
}

// The value of one hex digit in either case, or -1 for another character, which PercentDecode
// tests before it combines two digits.
int HexValue(Char c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// "%XX" escapes of an address decoded as UTF-8 bytes; text without them unchanged.
String PercentDecode(StringView S) {
  if (S.find(u'%') == StringView::npos) return String(S);
  // Bytes are gathered first and decoded once at the end, because one character can span several
  // escapes: "%C3%A9" gives two bytes that form a single letter.
  std::string bytes;
  size_t i = 0;
  while (i < S.size()) {
    if (S[i] == u'%' && i + 2 < S.size() && HexValue(S[i + 1]) >= 0 && HexValue(S[i + 2]) >= 0) {
      bytes += char(HexValue(S[i + 1]) * 16 + HexValue(S[i + 2]));
      i += 3;
      continue;
    }
    // The search starts at i + 1, so a "%" without two hex digits is copied as it stands and the
    // loop still moves on: "50%/a%20b" becomes "50%/a b".
    size_t next = S.find(u'%', i + 1);
    if (next == StringView::npos) next = S.size();
    bytes += StringToUtf8(S.substr(i, next - i));
    i = next;
  }
  return Utf8ToString(bytes);
}

// An address as a member path: without a fragment or query.
String WithoutFragment(StringView S) {
  const size_t p = S.find_first_of(u"#?");
  return String(p == StringView::npos ? S : S.substr(0, p));
}

// The media type of picture bytes by their signature; empty when unknown.
String SniffImageType(const std::string& B) {
  const auto starts = [&](std::string_view p) { return B.size() >= p.size() && B.compare(0, p.size(), p) == 0; };
  if (starts("\x89PNG")) return u"image/png";
  if (starts("\xFF\xD8")) return u"image/jpeg";
  if (starts("GIF8")) return u"image/gif";
  if (starts("BM")) return u"image/bmp";
  // RIFF is a container for other formats too, so the form name at bytes 8 to 11 decides; bytes 4
  // to 7 hold a size.
  if (B.size() >= 12 && starts("RIFF") && B.compare(8, 4, "WEBP") == 0) return u"image/webp";
  // SVG is text without a fixed signature, and a declaration or comment may come before its root,
  // so the tag is looked for in the first 256 bytes.
  const std::string head = B.substr(0, 256);
  if (head.find("<svg") != std::string::npos) return u"image/svg+xml";
  return {};
}

// Drops a UTF-8 byte order mark, which would otherwise decode to U+FEFF and stand ahead of the
// sheet or markup.
String Utf8Text(const std::string& Bytes) {
  std::string_view b(Bytes);
  if (b.size() >= 3 && b.compare(0, 3, "\xEF\xBB\xBF") == 0) b.remove_prefix(3);
  return Utf8ToString(b);
}

}  // namespace

TEPUBDocument::TEPUBDocument() = default;
TEPUBDocument::~TEPUBDocument() = default;

const TOfficeDocumentClass& TEPUBDocument::Class() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const TOfficeDocumentClass c{"TEPUBDocument",
                                      [] { return std::make_unique<TEPUBDocument>(); },
                                      /*SupportsTextOnly=*/true, /*PagedMedia=*/false,
                                      /*HTMLBased=*/false};
  return c;
}

// Resolves "." and ".." and drops empty steps: "OEBPS/text/../img//a.png" becomes
// "OEBPS/img/a.png". A ".." at the root is ignored. Leading and trailing slashes vanish as well,
// so take FolderOf after normalizing, not before.
String TEPUBDocument::NormalizePath(StringView Path) {
  // The steps are views into Path and are joined before it can go away.
  std::vector<StringView> steps;
  size_t start = 0;
  while (start <= Path.size()) {
    size_t end = Path.find(u'/', start);
    if (end == StringView::npos) end = Path.size();
    const StringView step = Path.substr(start, end - start);
    if (step == u"..") {
      if (!steps.empty()) steps.pop_back();
    } else if (!step.empty() && step != u".") {
      steps.push_back(step);
    }
    start = end + 1;
  }
  String out;
  for (size_t i = 0; i < steps.size(); ++i) {
    if (i > 0) out += u'/';
    out += steps[i];
  }
  return out;
}

void TEPUBDocument::IndexMembers() {
  FFiles.clear();
  FFiles.reserve(size_t(MemberCount()) * 2);
  for (int32_t i = 0; i < MemberCount(); ++i) {
    // Keys are lower case, so each lookup in FFiles must lower its path first; MemberName gives
    // back the archive's spelling.
    const String key = AsciiLower(MemberName(i));
    // The first of two members whose names differ only in letter case wins, as the
    // archive's own lookup does.
    FFiles.emplace(key, TZipFileRec{key, i});
  }
}

// Returns the member's index, or -1. The address is tried as written first, so a member whose name
// really contains "%20" is found before one with a space.
int32_t TEPUBDocument::FindMember(StringView Path) const {
  const String plain = NormalizePath(WithoutFragment(Path));
  if (plain.empty()) return -1;
  auto it = FFiles.find(AsciiLower(plain));
  if (it != FFiles.end()) return it->second.Index;
  // The fragment is cut before decoding, so "a%23b.png" can still reach a member named "a#b.png".
  // Normalizing again handles a "/" or ".." that was written as an escape.
  const String decoded = NormalizePath(PercentDecode(WithoutFragment(Path)));
  if (decoded == plain) return -1;
  it = FFiles.find(AsciiLower(decoded));
  return it != FFiles.end() ? it->second.Index : -1;
}

// A missing, unreadable or empty member gives an empty string alike, and Parse skips the sheet or
// chapter in each case.
String TEPUBDocument::ReadZipText(StringView Name) {
  try {
    const int32_t i = FindMember(Name);
    if (i < 0) return {};
    return Utf8Text(ReadMember(i));
  } catch (const std::exception&) {
    return {};
  }
}

void TEPUBDocument::ExtractText(StringView Name) {
  const int32_t i = FindMember(Name);
  if (i < 0) return;
  try {
    std::unique_ptr<std::istream> s = MemberStream(i);
    ExtractXHTMLText(*s, Builder());
  } catch (const std::exception&) {
    // A damaged chapter adds what was read of it.
  }
}

// Replaces the first src of each @font-face with the font's bytes as WOFF, dropping the other
// sources of that value. CSS is written anew only if a font was embedded; otherwise it keeps its
// own text.
void TEPUBDocument::EmbedFontFaces(String& CSS, StringView Folder) {
  TCSSStyleSheet sheet;
  sheet.Parse(CSS);
  bool changed = false;
  for (const auto& section : sheet.Sections()) {
    if (!section->FontFace) continue;
    for (TCSSValue& v : section->Values) {
      if (v.Name != u"src") continue;
      if (v.Tokens.empty()) break;
      // url(x) is one token; url("x") a function and its string.
      String address = v.Tokens[0].Name;
      if (v.Tokens[0].CType == TCSSTokenType::ctFunction && address == u"url" &&
          v.Tokens.size() > 1 && v.Tokens[1].CType == TCSSTokenType::ctString)
        address = v.Tokens[1].Name;
      // The address is relative to the sheet's folder, not to the package's; FindMember resolves
      // the ".." steps.
      const int32_t member = FindMember(String(Folder) + address);
      if (member < 0) break;
      std::string bytes;
      try {
        bytes = ReadMember(member);
        // A font whose address ends in ".woff" is embedded as it is; others are converted, and a
        // failed conversion leaves the value unchanged.
        if (!StrEndsWith(AsciiLower(WithoutFragment(address)), u".woff")) {
          const TBytes woff = FontToWOFF(TBytes(bytes.begin(), bytes.end()));
          bytes.assign(woff.begin(), woff.end());
        }
      } catch (const std::exception&) {
        // An unreadable font keeps its address.
        break;
      }
      TCSSTokens tokens(5);
      tokens[0].CType = TCSSTokenType::ctURI;
      tokens[0].Name = u"data:font/woff;base64," + BytesToBase64NoWrap(bytes);
      tokens[1].CType = TCSSTokenType::ctFunction;
      tokens[1].Name = u"format";
      tokens[2].CType = TCSSTokenType::ctOpenPar;
      tokens[2].Name = u"(";
      tokens[3].CType = TCSSTokenType::ctString;
      tokens[3].Name = u"woff";
      tokens[4].CType = TCSSTokenType::ctClosePar;
      tokens[4].Name = u")";
      v.Tokens = std::move(tokens);
      changed = true;
      break;
    }
  }
  if (changed) CSS = sheet.AsString();
}

// Finds the member that Src names, relative to Folder, and sets Out to a data: URI or to a link
// under ImagePrefix. On false Out is untouched and the caller leaves the element's address alone.
bool TEPUBDocument::PictureAddress(StringView Folder, StringView Src, bool Typed, String& Out) {
  if (Src.empty()) return false;
  const int32_t member = FindMember(String(Folder) + String(Src));
  if (member < 0) return false;
  if (EmbedImages) {
    std::string bytes;
    try {
      bytes = ReadMember(member);
    } catch (const std::exception&) {
      return false;
    }
    // This type stays unless Typed is set and the signature is recognized.
    String type = u"image/bitmap";
    if (Typed) {
      const String sniffed = SniffImageType(bytes);
      if (!sniffed.empty()) type = sniffed;
    }
    Out = u"data:" + type + u";base64," + BytesToBase64(bytes);
    return true;
  }
  const String path = MemberName(member);
  // With base folder "OEBPS/", "OEBPS/img/a.png" becomes the prefix and "img/a.png", while
  // "cover.png" outside it becomes the prefix and "/cover.png". GetImageData relies on that slash
  // to tell the two apart.
  if (AsciiLower(path).starts_with(AsciiLower(FBaseFolder)))
    Out = ImagePrefix + path.substr(FBaseFolder.size());
  else
    Out = ImagePrefix + u"/" + path;
  return true;
}

// Maps a spine entry to its manifest item through idref; null for an unknown id or an item that
// isn't a chapter.
const THtXMLNode* TEPUBDocument::SpineItem(const THtXMLNode* ItemRef) const {
  if (!FManifest || !ItemRef) return nullptr;
  auto it = FManifestItems.find(ItemRef->GetAttribute(u"idref"));
  if (it == FManifestItems.end()) return nullptr;
  if (it->second.Index < 0 || it->second.Index >= FManifest->Count()) return nullptr;
  const THtXMLNode* item = FManifest->GetNode(it->second.Index);
  // A partial match, so both "text/html" and "application/xhtml+xml" pass, while "image/svg+xml"
  // does not.
  if (!item || item->GetAttribute(u"media-type").find(u"html") == String::npos) return nullptr;
  return item;
}

void TEPUBDocument::Parse() {
  TOODocument::Parse();
  IndexMembers();
  // Both point into the document tree, so they are cleared before the tree is replaced.
  FSpine = FManifest = nullptr;
  FManifestItems.clear();
  SetDocumentTree(nullptr);

  // Used when the container is absent or names no rootfile; lower case is enough, as the lookup
  // ignores case.
  String packagePath = u"oebps/content.opf";
  if (auto c = FFiles.find(u"meta-inf/container.xml"); c != FFiles.end()) {
    std::unique_ptr<THtXMLNode> container = LoadPartAt(c->second.Index);
    if (const THtXMLNode* root = container->NodebyName(u"rootfiles/rootfile"))
      packagePath = root->GetAttribute(u"full-path");
  }
  const auto package = FFiles.find(AsciiLower(packagePath));
  // The folder as the archive spells it, so that links made from it match.
  if (package != FFiles.end()) packagePath = MemberName(package->second.Index);
  FBaseFolder = FolderOf(packagePath);

  if (package != FFiles.end()) {
    SetDocumentTree(LoadPartAt(package->second.Index));
    FSpine = DocumentTree()->NodebyName(u"spine");
    FManifest = DocumentTree()->NodebyName(u"manifest");
  }
  // Either both pointers are set or neither is, and without them the book yields no output.
  if (!FSpine || !FManifest) {
    FSpine = FManifest = nullptr;
    return;
  }

  // Most books write the metadata element without the "opf:" prefix.
  const THtXMLNode* meta = DocumentTree()->NodebyName(u"opf:metadata");
  if (!meta) meta = DocumentTree()->NodebyName(u"metadata");
  if (meta) {
    for (int32_t i = 0, n = meta->Count(); i < n; ++i) {
      const THtXMLNode* m = meta->GetNode(i);
      if (!m) continue;
      if (m->Tag() == u"dc:title")
        Title = m->Value();
      else if (m->Tag() == u"dc:creator")
        Author += m->Value() + u" ";
    }
  }

  FManifestItems.reserve(size_t(FManifest->Count()) * 2);
  for (int32_t i = 0, n = FManifest->Count(); i < n; ++i) {
    const THtXMLNode* item = FManifest->GetNode(i);
    if (!item) continue;
    const String id = item->GetAttribute(u"id");
    // Index here is a position in the manifest, not in the archive as in FFiles. For a repeated id
    // the last item wins.
    FManifestItems[id] = TZipFileRec{id, i};
  }

  // Leaves the builder empty, which is what makes AsText extract the chapters.
  if (TextOnly()) return;

  TFastString& out = Builder();
  out.Add(u"<style> .docbody {margin: 10px 20px}");
  for (int32_t i = 0, n = FManifest->Count(); i < n; ++i) {
    const THtXMLNode* item = FManifest->GetNode(i);
    if (!item || item->GetAttribute(u"media-type") != u"text/css") continue;
    const String path = FBaseFolder + item->GetAttribute(u"href");
    String css = ReadZipText(path);
    if (css.empty()) continue;
    // Runs on the sheet's own addresses, before MakeInertCSS. For "OEBPS/css/main.css" the folder
    // is "OEBPS/css/", so "../fonts/a.ttf" leads to "OEBPS/fonts/a.ttf".
    if (LoadFonts) EmbedFontFaces(css, FolderOf(NormalizePath(path)));
    // A "</" would end the style element and let the sheet's text become markup; an
    // address elsewhere would be fetched when the book is shown.
    out.Add(ReplaceStr(MakeInertCSS(css), u"</", u"<\\/"));
  }
  out.Add(u"</style><div class=\"part docbody\">");

  int32_t chapters = 0;
  for (int32_t i = 0, n = FSpine->Count(); i < n && chapters < MaxParts; ++i) {
    const THtXMLNode* item = SpineItem(FSpine->GetNode(i));
    if (!item) continue;
    const String href = item->GetAttribute(u"href");
    const String text = ReadZipText(FBaseFolder + href);
    if (text.empty()) continue;
    // Counted only once text was read, so missing or empty chapters don't use up MaxParts.
    ++chapters;
    THtmlNode root;
    root.Parse(text);
    if (!LoadImages) {
      // The chapter's whole markup, made inert as the bodies are.
      MakeInertHTML(root, ImagePrefix);
      out.Add(root.InnerHTML());
      CheckOutputLimit();
      continue;
    }
    // Casting null gives null, so a chapter without a body is caught by the next test.
    auto* body = static_cast<THtmlNode*>(root.FindNode(u"body"));
    if (!body) continue;
    // Pictures are addressed relative to the chapter's own file, which may lie below the package's
    // folder.
    const String folder = FolderOf(NormalizePath(FBaseFolder + href));
    if (auto images = body->XPath(u"//img")) {
      for (int32_t k = 0; k < images->GetCount(); ++k) {
        THtNode* img = images->GetNode(k);
        String address;
        if (!PictureAddress(folder, img->GetAttribute(u"src"), false, address)) continue;
        if (!EmbedImages) img->SetAttribute(u"loading", u"lazy");
        img->SetAttribute(u"src", address);
      }
    }
    if (auto images = body->XPath(u"//image")) {
      for (int32_t k = 0; k < images->GetCount(); ++k) {
        THtNode* img = images->GetNode(k);
        // SVG pictures may use either attribute; the new address goes back to the one it was read
        // from.
        const StringView name = img->HasAttribute(u"xlink:href") ? u"xlink:href" : u"href";
        String address;
        if (!PictureAddress(folder, img->GetAttribute(name), true, address)) continue;
        img->SetAttribute(name, address);
      }
    }
    // Nothing the chapter carries runs or fetches when the book is shown.
    MakeInertHTML(*body, ImagePrefix);
    out.Add(body->GetInnerHTML());
    out.Add(u"<p>&nbsp;</p>");
    CheckOutputLimit();
  }
  out.Add(u"</div>");
}

String TEPUBDocument::AsText(const THtTextCallback& OnText) {
  TFastString& b = Builder();
  // A filled builder is returned as it is: the HTML page after a full Parse, or the text of an
  // earlier call.
  if (b.TotalLength() > 0 || !FSpine || !FManifest) return b.AsString();
  int32_t chapters = 0;
  for (int32_t i = 0, n = FSpine->Count(); i < n && chapters < MaxParts; ++i) {
    const THtXMLNode* item = SpineItem(FSpine->GetNode(i));
    if (!item) continue;
    ++chapters;
    ExtractText(FBaseFolder + item->GetAttribute(u"href"));
    CheckOutputLimit();
    // The callback gets all the text so far, not just the new chapter; when it returns false, the
    // result is empty.
    if (OnText && !OnText(this, b.AsString())) return {};
  }
  return b.AsString();
}

TBytes TEPUBDocument::GetImageData(StringView URL) {
  // The counterpart of PictureAddress's links, with ImagePrefix already taken off: "/cover.png"
  // starts at the archive's root, "img/a.png" at the package's folder.
  const String path = !URL.empty() && URL[0] == u'/' ? String(URL.substr(1)) : FBaseFolder + String(URL);
  const int32_t member = FindMember(path);
  if (member < 0) return {};
  try {
    const std::string bytes = ReadMember(member);
    return TBytes(bytes.begin(), bytes.end());
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace ht
