// Loading a document from files and streams, writing it back as HTML in UTF-8,
// UTF-16, a code page or ASCII with character references, the local copy of a
// page with its style sheets and pictures, and embedding pictures as data URLs.
#include <filesystem>
#include <istream>
#include <iterator>
#include <ostream>
#include <string>
#include <unordered_set>

#include "core/base/fast_string.h"
#include "core/encoding/codepage.h"
#include "core/encoding/text_input.h"
#include "core/io/files.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"

namespace ht {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16Bom = "\xFF\xFE";

// Puts Encoding and Codepage back when a save ends, also by an exception.
struct TEncodingRestore {
  THtDocument& Doc;
  THtmlEncoding Encoding;
  uint32_t Codepage;
  explicit TEncodingRestore(THtDocument& D) : Doc(D), Encoding(D.Encoding), Codepage(D.Codepage) {}
  ~TEncodingRestore() {
    Doc.Encoding = Encoding;
    Doc.Codepage = Codepage;
  }
  TEncodingRestore(const TEncodingRestore&) = delete;
  TEncodingRestore& operator=(const TEncodingRestore&) = delete;
};

bool HasChildTag(const THtDocument& Doc, StringView Tag) {
  for (int32_t i = 0; i < Doc.Count(); ++i)
    if (SameTextAscii(Doc.GetNode(i)->Tag(), Tag)) return true;
  return false;
}

// The serialised text goes between "<html>" and "</html>".
bool NeedsHtmlWrapper(const THtDocument& Doc) {
  return !SameTextAscii(Doc.Tag(), u"html") && !HasChildTag(Doc, u"html");
}

// The charset content-type declarations name while the document is written.
String CharsetOf(const THtDocument& Doc) {
  switch (Doc.Encoding) {
    case THtmlEncoding::heUTF8:
      return u"utf-8";
    case THtmlEncoding::heUTF16:
      return u"utf-16";
    case THtmlEncoding::heANSI: {
      const int64_t cp = Doc.Codepage ? int64_t(Doc.Codepage) : int64_t(AnsiCodePage());
      TFastString FS(32);
      FS.Add(u"windows-").Add(cp);
      return FS.AsString();
    }
    default:
      return String();
  }
}

// The document's serialisation; Spaces < 0 writes compact HTML. With Wrap, a
// document without "html" is written inside "<html>" and "</html>", after its
// processing instructions (a document type declaration after "<html>" would put
// browsers in quirks mode).
// Numbered: for a copy that numbers every character beyond ASCII, text keeps its
// characters (no named references).
String WriteDocument(THtDocument& Doc, int32_t Spaces, bool Wrap = false, bool Numbered = false) {
  TFastString FS(65535);
  FS.Charset = CharsetOf(Doc);
  FS.KeepCharacters = Numbered;
  for (const String& pi : Doc.ProcessingInstructins()) FS.Add(pi).Add2Char(u'\r', u'\n');
  Wrap = Wrap && NeedsHtmlWrapper(Doc);
  if (Wrap) FS.Add(u"<html>");
  const bool ownTag = !HasChildTag(Doc, u"html") && Doc.Count() >= 2 && !Doc.Tag().empty();
  if (ownTag) {
    FS.AddChar(u'<').Add(Doc.Tag());
    if (const THtAttributes* a = Doc.Attributes(); a && !a->List().empty()) a->FastAsString(FS);
    FS.AddChar(u'>');
  }
  bool afterBlock = false;
  for (int32_t i = 0; i < Doc.Count(); ++i) {
    auto* c = static_cast<THtmlNode*>(Doc.GetNode(i));
    if (Spaces < 0)
      c->FastInnerHTML(FS);
    else
      c->FastFormattedHTML(FS, 1, Spaces, afterBlock);
  }
  if (ownTag) {
    if (Spaces >= 0) FS.Add2Char(u'\r', u'\n');
    FS.Add(u"</").Add(Doc.Tag()).AddChar(u'>');
  }
  if (Wrap) FS.Add(u"</html>");
  return FS.AsString();
}

// The text a saver writes: the document serialised in Encoding (restyled first
// when Changed), wrapped when Wrap and needed.
String SavedText(THtDocument& Doc, bool Wrap, bool Numbered = false) {
  if (Doc.Changed) Doc.RecalcStyles();
  return WriteDocument(Doc, -1, Wrap, Numbered);
}

std::string Utf16LEBytes(StringView Text) {
  std::string out;
  out.reserve(Text.size() * 2);
  for (Char c : Text) {
    out.push_back(char(uint16_t(c) & 0xFF));
    out.push_back(char(uint16_t(c) >> 8));
  }
  return out;
}

// Code units 1 to 127 as bytes, every other character as "&#N;": a pair of
// surrogates as the one character it makes (a reference to each half would read
// back as two replacement characters), an unpaired one as the replacement
// character.
std::string NcrBytes(StringView Text) {
  std::string out;
  out.reserve(Text.size());
  for (size_t i = 0; i < Text.size(); ++i) {
    const Char c = Text[i];
    if (c >= 1 && c <= 127) {
      out.push_back(char(c));
      continue;
    }
    uint32_t cp = uint16_t(c);
    if (IsHighSurrogate(c) && i + 1 < Text.size() && IsLowSurrogate(Text[i + 1]))
      cp = ((cp - 0xD800u) << 10) + (uint32_t(Text[++i]) - 0xDC00u) + 0x10000u;
    else if (IsSurrogate(c))
      cp = 0xFFFD;
    out += "&#";
    out += std::to_string(cp);
    out.push_back(';');
  }
  return out;
}

// Line breaks (CR LF, LF, CR) become CR LF, with one after the last line.
String JoinLines(StringView Text) {
  String out;
  out.reserve(Text.size() + 2);
  for (size_t i = 0; i < Text.size(); ++i) {
    const Char c = Text[i];
    if (c == u'\r' || c == u'\n') {
      if (c == u'\r' && i + 1 < Text.size() && Text[i + 1] == u'\n') ++i;
      out += u"\r\n";
    } else {
      out += c;
    }
  }
  if (!out.empty() && !out.ends_with(u"\r\n")) out += u"\r\n";
  return out;
}

bool HasHighByte(std::string_view Bytes) {
  for (char b : Bytes)
    if (uint8_t(b) >= 0x80) return true;
  return false;
}

// The name a resource is stored under in the local copy's folder: the reference
// without leading "/", query and fragment, "*/?#%$\" as "_"; Position when nothing is left
// or the name would mean the folder itself or its parent.
String StoredName(StringView Ref, int32_t Position) {
  size_t start = 0;
  while (start < Ref.size() && Ref[start] == u'/') ++start;
  String name(LocalFileReference(Ref.substr(start)));
  for (Char& c : name)
    if (c == u'*' || c == u'/' || c == u'?' || c == u'#' || c == u'%' || c == u'$' || c == u'\\')
      c = u'_';
  if (name.find_first_not_of(u'.') == String::npos) name = Utf8ToString(std::to_string(Position));
  return name;
}

// Name, or, when an earlier resource of the same copy took it, Name with "_2", "_3", ...
// before its extension: two references that map to one name ("a.css?v=1" and
// "a.css?v=2", "x/y" and "x_y") keep files of their own.
String UniqueName(const String& Name, const std::unordered_set<String>& Used) {
  if (!Used.contains(Name)) return Name;
  const size_t dot = Name.rfind(u'.');
  const bool hasExt = dot != String::npos && dot > 0;
  const StringView stem = StringView(Name).substr(0, hasExt ? dot : Name.size());
  const StringView ext = hasExt ? StringView(Name).substr(dot) : StringView();
  for (int32_t n = 2;; ++n) {
    String candidate(stem);
    candidate += u'_';
    candidate += Utf8ToString(std::to_string(n));
    candidate += ext;
    if (!Used.contains(candidate)) return candidate;
  }
}

String FileNamePart(const std::filesystem::path& P) {
  return Utf8ToString(P.filename().string());
}

// Writes one resource of a local copy into Folder (created on first use); the
// reference the page gets for it, or empty when the name cannot stay inside the
// folder.
String StoreResource(const std::filesystem::path& Folder, StringView Name,
                     std::string_view Bytes) {
  const std::filesystem::path rel = FileNameToPath(Name);
  if (rel.empty() || rel.has_root_path() || rel.has_parent_path() || rel.filename() == "." ||
      rel.filename() == "..")
    return String();
  std::filesystem::create_directories(Folder);
  SaveBytesAtomically(Utf8ToString((Folder / rel).string()), Bytes);
  return FileNamePart(Folder) + u"/" + String(Name);
}

}  // namespace

// ---------------------------------------------------------------------------------
// Loading

void THtDocument::LoadfromFile(StringView FileName) {
  const std::string bytes = LoadFileToRaw(FileName);
  size_t bom = 0;
  THtmlEncoding encoding = THtmlEncoding::heDefault;
  String text;
  const TBomKind kind = DetectBom(bytes, bom);
  switch (kind) {
    case TBomKind::bomUtf8:
      encoding = THtmlEncoding::heUTF8;
      text = Utf8ToString(std::string_view(bytes).substr(bom));
      break;
    case TBomKind::bomUtf16LE:
    case TBomKind::bomUtf16BE:
      encoding = THtmlEncoding::heUTF16;
      text = DecodeUtf16(std::string_view(bytes).substr(bom), kind == TBomKind::bomUtf16BE);
      break;
    case TBomKind::bomNone:
      // Text already decoded from UTF-8 must not be decoded again when the page
      // declares a code page: the parser then keeps it as it is.
      if (IsValidUtf8(bytes)) {
        if (HasHighByte(bytes)) encoding = THtmlEncoding::heUTF8;
        text = Utf8ToString(bytes);
      } else {
        text = DecodeCodePage(bytes, 0);
      }
      break;
  }
  CurrentFile = String(FileName);
  Parse(JoinLines(text), encoding, 0);
}

void THtDocument::LoadfromStream(std::istream& AStream, THtmlEncoding AEncoding,
                                 uint32_t ACodePage) {
  const std::string bytes{std::istreambuf_iterator<char>(AStream),
                          std::istreambuf_iterator<char>()};
  size_t bom = 0;
  const TBomKind kind = DetectBom(bytes, bom);
  const std::string_view rest = std::string_view(bytes).substr(bom);
  // What the text was decoded from; Unicode text is handed to parsing as such,
  // so a charset declaration in it does not decode it a second time.
  THtmlEncoding decoded = THtmlEncoding::heDefault;
  String text;
  if (kind == TBomKind::bomUtf8) {
    decoded = THtmlEncoding::heUTF8;
    text = Utf8ToString(rest);
  } else if (kind == TBomKind::bomUtf16LE || kind == TBomKind::bomUtf16BE) {
    decoded = THtmlEncoding::heUTF16;
    text = DecodeUtf16(rest, kind == TBomKind::bomUtf16BE);
  } else if (AEncoding == THtmlEncoding::heUTF16) {
    decoded = THtmlEncoding::heUTF16;
    text = DecodeUtf16(bytes, false);
  } else if (AEncoding == THtmlEncoding::heANSI) {
    text = DecodeCodePage(bytes, 0);
  } else if (AEncoding == THtmlEncoding::heUTF8 || IsValidUtf8(bytes)) {
    if (HasHighByte(bytes)) decoded = THtmlEncoding::heUTF8;
    text = Utf8ToString(bytes);
  } else {
    text = DecodeCodePage(bytes, 0);
  }
  Parse(std::move(text), decoded, ACodePage);
}

// ---------------------------------------------------------------------------------
// Writing

String THtDocument::GetOuterHTML() {
  if (Changed) RecalcStyles();
  return WriteDocument(*this, -1);
}

String THtDocument::FormattedHTML(int32_t Spaces) {
  return WriteDocument(*this, std::max(Spaces, 0));
}

void THtDocument::SavetoFile(StringView FileName, THtmlEncoding AEncoding) {
  switch (AEncoding) {
    case THtmlEncoding::heANSI:
      SaveToFileANSI(FileName, 0);
      break;
    case THtmlEncoding::heUTF16:
      SavetoFileUnicode(FileName);
      break;
    default:
      SaveToFileUTF8(FileName);
      break;
  }
}

void THtDocument::SaveToFileUTF8(StringView FileName) {
  TEncodingRestore restore(*this);
  Encoding = THtmlEncoding::heUTF8;
  std::string bytes(kUtf8Bom);
  AppendUtf8(bytes, SavedText(*this, true));
  SaveBytesAtomically(FileName, bytes);
}

void THtDocument::SavetoFileUnicode(StringView FileName) {
  TEncodingRestore restore(*this);
  Encoding = THtmlEncoding::heUTF16;
  SaveBytesAtomically(FileName,
                      std::string(kUtf16Bom) + Utf16LEBytes(SavedText(*this, true)));
}

void THtDocument::SaveToFileANSI(StringView FileName, uint32_t ACodePage) {
  TEncodingRestore restore(*this);
  Encoding = THtmlEncoding::heANSI;
  Codepage = ACodePage;
  SaveBytesAtomically(FileName, EncodeCodePage(SavedText(*this, true), int32_t(Codepage)));
}

void THtDocument::SaveToFileANSIEncoded(StringView FileName) {
  TEncodingRestore restore(*this);
  Encoding = THtmlEncoding::heANSI;
  if (Codepage == 0) Codepage = uint32_t(AnsiCodePage());
  SaveBytesAtomically(FileName, NcrBytes(SavedText(*this, true, true)));
}

void THtDocument::SaveToStreamANSIEncoded(std::ostream& AStream) {
  TEncodingRestore restore(*this);
  Encoding = THtmlEncoding::heANSI;
  if (Codepage == 0) Codepage = uint32_t(AnsiCodePage());
  const std::string bytes = NcrBytes(SavedText(*this, false, true));
  if (!AStream.write(bytes.data(), std::streamsize(bytes.size())))
    throw EWriteError(u"Stream write error");
}

void THtDocument::SavetoStream(std::ostream& AStream, THtmlEncoding AEncoding) {
  TEncodingRestore restore(*this);
  Encoding = AEncoding;
  const String text = SavedText(*this, true);
  std::string bytes;
  switch (AEncoding) {
    case THtmlEncoding::heUTF16:
      bytes = std::string(kUtf16Bom) + Utf16LEBytes(text);
      break;
    case THtmlEncoding::heANSI:
      bytes = EncodeCodePage(text, 0);
      break;
    default:
      bytes = std::string(kUtf8Bom);
      AppendUtf8(bytes, text);
      break;
  }
  if (!AStream.write(bytes.data(), std::streamsize(bytes.size())))
    throw EWriteError(u"Stream write error");
}

// ---------------------------------------------------------------------------------
// Local copy and embedded pictures

void THtDocument::SavetoLocalFile(StringView FileName, THtmlEncoding AEncoding) {
  const std::filesystem::path folder = FileNameToPath(String(FileName) + u".files");
  int32_t linkPos = 0, imgPos = 0;
  std::unordered_set<String> used;  // names taken in the folder by this copy
  // Stores one resource under a name no other resource of the copy has; the new
  // reference, or empty.
  const auto store = [&](StringView Ref, int32_t Pos, std::string_view Bytes) {
    const String name = UniqueName(StoredName(Ref, Pos), used);
    String ref = StoreResource(folder, name, Bytes);
    if (!ref.empty()) used.insert(name);
    return ref;
  };
  std::vector<TElement*> links, images;
  for (THtNode* n = NextNode(); n; n = n->NextNode()) {
    if (SameTextAscii(n->Tag(), u"link")) links.push_back(static_cast<TElement*>(n));
    if (SameTextAscii(n->Tag(), u"img")) images.push_back(static_cast<TElement*>(n));
  }
  for (TElement* e : links) {
    const int32_t pos = linkPos++;
    const String href = e->GetAttribute(u"href");
    if (href.empty() || AsciiLower(e->GetAttribute(u"rel")).starts_with(u"alternate")) continue;
    try {
      const String text = GetURL(href, e);
      if (text.empty()) continue;
      std::string bytes(kUtf8Bom);
      AppendUtf8(bytes, text);
      const String ref = store(href, pos, bytes);
      if (!ref.empty()) e->SetAttribute(u"href", ref);
    } catch (...) {
      // A resource that cannot be fetched or written is left out of the copy.
    }
  }
  if (OnGetImage)
    for (TElement* e : images) {
      const int32_t pos = imgPos++;
      const String src = e->GetAttribute(u"src");
      if (src.empty() || src.starts_with(u"data")) continue;
      try {
        const TBytes bytes = OnGetImage(this, src, e);
        if (bytes.empty()) continue;
        const String ref =
            store(src, pos,
                  std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        if (ref.empty()) continue;
        e->SetStoredSource(ref);
      } catch (...) {
      }
    }
  SavetoFile(FileName, AEncoding);
}

void THtDocument::EmbedAllImages() {
  for (THtNode* n = NextNode(); n; n = n->NextNode())
    if (auto* e = dynamic_cast<TElement*>(n)) e->EmbedPicture();
}

void TElement::SetStoredSource(const String& Ref) { SetAttribute(u"src", Ref); }

TBytes THtDocument::ImageFiletoBytes(StringView FileName, const THtEngineConfig* Config) {
  return (Config ? *Config : MainEngineConfig()).Binding().ImageFiletoBytes(FileName);
}

String THtDocument::ImageFiletoString(StringView FileName, const THtEngineConfig* Config) {
  return (Config ? *Config : MainEngineConfig()).Binding().ImageFiletoString(FileName);
}

}  // namespace ht
