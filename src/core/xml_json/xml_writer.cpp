// The XML writers of THtXMLNode: compact and indented text, as UTF-16 or UTF-8, and
// the file savers. One walker serves all four forms; it keeps its own stack of open
// elements, so trees of any depth are written without recursion.
#include "core/xml_json/xml_writer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <typeinfo>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "core/base/fast_string.h"
#include "core/base/str_utils.h"
#include "core/encoding/codepage.h"
#include "core/encoding/utf8_escape.h"
#include "core/io/files.h"
#include "core/nodes/node_list.h"
#include "core/xml_json/xml_node.h"

namespace ht {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The ASCII characters an escaper looks at: codes 0 to 8, "&", "<", ">", carriage
// return (a reader turns a raw CR or CR LF into a line feed), and for
// attribute values TAB, line feed, carriage return and the double quote (a reader
// turns the white space it finds raw in an attribute into plain spaces, so a value
// with a line break would not read back as written).
struct TEscapeTable {
  bool Text[128] = {};
  bool Attr[128] = {};
  constexpr TEscapeTable() {
    for (int c = 0; c <= 8; ++c) Text[c] = Attr[c] = true;
    for (const char c : {'&', '<', '>', '\r'}) Text[int(c)] = Attr[int(c)] = true;
    Attr[int('\t')] = Attr[int('\n')] = Attr[int('\r')] = Attr[int('"')] = true;
  }
};
constexpr TEscapeTable kEscape;

template <bool Attr = false>
inline bool MayNeedEscape(Char c) {
  if (c < 128) return Attr ? kEscape.Attr[c] : kEscape.Text[c];
  return c == 0xA0 || IsSurrogate(c);
}

// Output adapters: a String, a UTF-16 builder, UTF-8 bytes. Run appends text as it
// stands (converted to UTF-8 by the byte adapters), Name a tag or attribute name,
// Ascii appends ASCII bytes, Escaped appends text escaped for text or for an
// attribute value. StartTag ("<" and the name), Attribute (a blank, the name and the
// quoted value) and EndTag ("</", the name and ">") are made of those; the UTF-8
// adapter writes each in one piece. A name ending in "/" is followed by a blank in
// both tags (the reader takes a "/" into a name unless a ">" follows it).
template <bool Attr, typename Out>
void Escape(Out& o, StringView s);

template <typename Out>
struct TMarkup {
  void StartTag(const THtName& Tag, bool Slash) {
    Out& o = static_cast<Out&>(*this);
    o.Chr('<');
    o.Name(Tag);
    if (Slash) o.Chr(' ');
  }
  void Attribute(const THtName& Name, StringView Value) {
    Out& o = static_cast<Out&>(*this);
    o.Chr(' ');
    o.Name(Name);
    o.Ascii("=\"", 2);
    o.template Escaped<true>(Value);
    o.Chr('"');
  }
  void EndTag(const THtName& Tag, bool Slash) {
    Out& o = static_cast<Out&>(*this);
    o.Ascii("</", 2);
    o.Name(Tag);
    if (Slash) o.Chr(' ');
    o.Chr('>');
  }
  // Blank text (no character above the space), escaped as text.
  void Blanks(StringView v) { static_cast<Out&>(*this).template Escaped<false>(v); }
};

struct TStringOut : TMarkup<TStringOut> {
  explicit TStringOut(String& S) : s(S) {}
  String& s;
  void Run(const Char* p, size_t n) { s.append(p, n); }
  void Name(const THtName& n) { s.append(n.Text()); }
  void Ascii(const char* p, size_t n) {
    for (size_t i = 0; i < n; ++i) s.push_back(Char(p[i]));
  }
  void Chr(char c) { s.push_back(Char(c)); }
  template <bool Attr>
  void Escaped(StringView v) {
    Escape<Attr>(*this, v);
  }
};

struct TFastOut : TMarkup<TFastOut> {
  explicit TFastOut(TFastString& FS) : fs(FS) {}
  TFastString& fs;
  void Run(const Char* p, size_t n) { fs.Add(p, int64_t(n)); }
  void Name(const THtName& n) { fs.Add(n.Text()); }
  void Ascii(const char* p, size_t n) {
    for (size_t i = 0; i < n; ++i) fs.AddChar(Char(p[i]));
  }
  void Chr(char c) { fs.AddChar(Char(c)); }
  template <bool Attr>
  void Escaped(StringView v) {
    Escape<Attr>(*this, v);
  }
};

// Copies n bytes; short names and markup without a call to memcpy.
inline void CopyBytes(char* d, const char* p, size_t n) {
  if (n >= 8) {
    if (n > 16) {
      std::memcpy(d, p, n);
      return;
    }
    std::memcpy(d, p, 8);
    std::memcpy(d + n - 8, p + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(d, p, 4);
    std::memcpy(d + n - 4, p + n - 4, 4);
  } else if (n > 0) {
    d[0] = p[0];
    d[n / 2] = p[n / 2];
    d[n - 1] = p[n - 1];
  }
}

// UTF-8 bytes written in place, through Bytes: Room(n) gives room for n bytes,
// Wrote(end) takes the end of what was written there (see AppendUtf8Escaped). Markup
// and a value up to a slice long (the most AppendUtf8Escaped asks room for at once)
// are written with one request for room.
template <typename Bytes>
struct TUtf8Out {
  static constexpr size_t kSlice = 4096;
  static constexpr size_t RoomFor(StringView v) {
    return v.size() * Utf8EscapeBytesPerUnit + Utf8EscapeSlack;
  }
  // Names are UTF-8 already.
  static char* PutName(char* d, const THtName& n) {
    const std::string_view u = n.Utf8();
    CopyBytes(d, u.data(), u.size());
    return d + u.size();
  }

  Bytes& b;
  void Run(const Char* p, size_t n) { AppendUtf8Escaped(b, StringView(p, n), TUtf8Escape::None); }
  void Name(const THtName& n) { b.Wrote(PutName(b.Room(n.Utf8().size()), n)); }
  void Ascii(const char* p, size_t n) {
    char* d = b.Room(n);
    CopyBytes(d, p, n);
    b.Wrote(d + n);
  }
  void Chr(char c) {
    char* d = b.Room(1);
    *d = c;
    b.Wrote(d + 1);
  }
  // v escaped at d, which has RoomFor(v). Most attribute values and leaf texts are
  // a few characters, too short for the encoder's vector path: those are written
  // here up to the first character that needs escaping.
  template <bool Attr>
  [[gnu::always_inline]] static char* Encode(char* d, StringView v) {
    constexpr TUtf8Escape mode = Attr ? TUtf8Escape::XmlAttr : TUtf8Escape::XmlText;
    const Char* p = v.data();
    const Char* const e = p + v.size();
    if (v.size() < 8) {
      for (; p < e && !MayNeedEscape<Attr>(*p); ++p) {
        const Char c = *p;
        if (c < 0x80) {
          *d++ = char(c);
        } else if (c < 0x800) {
          d[0] = char(0xC0 | (c >> 6)), d[1] = char(0x80 | (c & 0x3F));
          d += 2;
        } else {  // not a surrogate: those need escaping
          d[0] = char(0xE0 | (c >> 12)), d[1] = char(0x80 | ((c >> 6) & 0x3F));
          d[2] = char(0x80 | (c & 0x3F));
          d += 3;
        }
      }
      if (p == e) return d;
    }
    return EncodeUtf8Escaped(mode, d, p, e);
  }
  // Inlined into the walk, where most leaves write their text through it.
  template <bool Attr>
  [[gnu::always_inline]] void Escaped(StringView v) {
    if (v.size() > kSlice)
      return AppendUtf8Escaped(b, v, Attr ? TUtf8Escape::XmlAttr : TUtf8Escape::XmlText);
    b.Wrote(Encode<Attr>(b.Room(RoomFor(v)), v));
  }
  void StartTag(const THtName& Tag, bool Slash) {
    char* d = b.Room(Tag.Utf8().size() + 2);
    *d = '<';
    d = PutName(d + 1, Tag);
    *d = ' ';
    b.Wrote(d + Slash);
  }
  void Attribute(const THtName& Name, StringView Value) {
    if (Value.size() > kSlice) {
      Chr(' ');
      this->Name(Name);
      Ascii("=\"", 2);
      Escaped<true>(Value);
      Chr('"');
      return;
    }
    char* d = b.Room(Name.Utf8().size() + 4 + RoomFor(Value));
    *d = ' ';
    d = PutName(d + 1, Name);
    d[0] = '=', d[1] = '"';
    d = Encode<true>(d + 2, Value);
    *d = '"';
    b.Wrote(d + 1);
  }
  // Spaces, tabs and line feeds are written as they are, a byte each; other blanks
  // are escaped (out of line, so that the walk keeps its inlined text escaping).
  void Blanks(StringView v) {
    if (v.size() <= kSlice) {
      char* d = b.Room(v.size());
      size_t i = 0;
      for (; i < v.size() && (v[i] == u' ' || v[i] == u'\t' || v[i] == u'\n'); ++i)
        d[i] = char(v[i]);
      if (i == v.size()) return b.Wrote(d + i);
    }
    AppendUtf8Escaped(b, v, TUtf8Escape::XmlText);
  }
  void EndTag(const THtName& Tag, bool Slash) {
    char* d = b.Room(Tag.Utf8().size() + 4);
    d[0] = '<', d[1] = '/';
    d = PutName(d + 2, Tag);
    d[0] = ' ';
    d += Slash;
    *d = '>';
    b.Wrote(d + 1);
  }
};

// Bytes in a TFastRawString.
struct TBuilderBytes {
  TFastRawString& fs;
  char* Room(size_t n) { return fs.BeginWrite(n); }
  void Wrote(char* end) { fs.EndWrite(end); }
};

// A big buffer is filled once from start to end: asking the kernel for huge pages
// (where it gives them on request) takes one fault per 2 MB instead of one per 4 KB
// page. Only a hint; untouched memory is not committed either way.
void AdviseHugePages(char* p, size_t n) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr uintptr_t kPage = 4096;
  if (n < (size_t(8) << 20)) return;
  const uintptr_t from = (uintptr_t(p) + kPage - 1) & ~(kPage - 1);
  const uintptr_t to = (uintptr_t(p) + n) & ~(kPage - 1);
  madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
  (void)p, (void)n;
#endif
}

// UTF-8 bytes gathered in blocks, each written in place from start to end, then
// copied once into a string sized to the total: the text is written in one walk (no
// count beforehand), and neither grows a string by copies nor zero-fills one. Blocks
// double from 64 KB up to 8 MB; one is always large enough for the room asked for.
// While the blocks are copied, the output is held twice (a string that grows by
// doubling holds up to as much while it grows); the file savers write the blocks
// themselves instead (Parts), so a save holds its output once.
class TBlockBytes {
 public:
  char* Room(size_t n) {
    if (size_t(end_ - d_) >= n) [[likely]]
      return d_;
    return NewBlock(n);
  }
  void Wrote(char* end) { d_ = end; }
  // Appends everything written to s.
  void MoveTo(std::string& s) {
    Close();
    size_t total = s.size();
    for (const TBlock& b : blocks_) total += b.Used;
    s.reserve(total);
    AdviseHugePages(s.data(), s.capacity());
    for (const TBlock& b : blocks_) s.append(b.Data.get(), b.Used);
    blocks_.clear();
    d_ = end_ = nullptr;
  }
  // What was written, block by block; valid while nothing more is written.
  std::vector<std::string_view> Parts() {
    Close();
    std::vector<std::string_view> parts;
    parts.reserve(blocks_.size());
    for (const TBlock& b : blocks_) parts.emplace_back(b.Data.get(), b.Used);
    return parts;
  }

 private:
  struct TBlock {
    std::unique_ptr<char[]> Data;
    size_t Size;
    size_t Used = 0;
  };
  static constexpr size_t kFirst = size_t(64) << 10, kLargest = size_t(8) << 20;

  void Close() {
    if (!blocks_.empty()) blocks_.back().Used = size_t(d_ - blocks_.back().Data.get());
  }
  // Out of line, so the fast path of Room inlines into the walk.
  [[gnu::noinline]] char* NewBlock(size_t n) {
    Close();
    const size_t size =
        std::max(n, blocks_.empty() ? kFirst : std::min(blocks_.back().Size * 2, kLargest));
    blocks_.push_back({std::unique_ptr<char[]>(new char[size]), size});
    d_ = blocks_.back().Data.get(), end_ = d_ + size;
    AdviseHugePages(d_, size);
    return d_;
  }

  std::vector<TBlock> blocks_;
  char* d_ = nullptr;
  char* end_ = nullptr;
};

template <typename Out>
void PutAscii(Out& o, std::string_view s) {
  o.Ascii(s.data(), s.size());
}

// Writes s escaped for text (Attr false) or for an attribute value (Attr true).
template <bool Attr, typename Out>
void Escape(Out& o, StringView s) {
  const Char* p = s.data();
  const Char* const e = p + s.size();
  const Char* run = p;
  while (p < e) {
    const Char c = *p;
    if (!MayNeedEscape<Attr>(c)) {
      ++p;
      continue;
    }
    const char* rep = nullptr;
    size_t len = 0;
    char buf[12];
    size_t used = 1;
    if (c <= 8) {
      buf[0] = '&', buf[1] = '#', buf[2] = char('0' + c), buf[3] = ';';
      rep = buf, len = 4;
    } else if (c == u'&') {
      rep = "&amp;", len = 5;
    } else if (c == u'<') {
      rep = "&lt;", len = 4;
    } else if (c == u'>') {
      rep = "&gt;", len = 4;
    } else if (c == 0xA0) {
      rep = "&#160;", len = 6;
    } else if (Attr && c == u'\t') {
      rep = "&#9;", len = 4;
    } else if (Attr && c == u'\n') {
      rep = "&#10;", len = 5;
    } else if (c == u'\r') {
      rep = "&#13;", len = 5;
    } else if (Attr && c == u'"') {
      rep = "&quot;", len = 6;
    } else if (IsSurrogate(c)) {
      if (IsHighSurrogate(c) && p + 1 < e && IsLowSurrogate(p[1])) {
        if (Attr) {  // a pair stays as it is in attribute values
          p += 2;
          continue;
        }
        const uint32_t cp = 0x10000 + ((uint32_t(c) - 0xD800) << 10) + (uint32_t(p[1]) - 0xDC00);
        buf[0] = '&', buf[1] = '#', buf[2] = 'x';
        for (int i = 0; i < 6; ++i) buf[3 + i] = kHexDigits[(cp >> (4 * (5 - i))) & 15];
        buf[9] = ';';
        rep = buf, len = 10, used = 2;
      } else {
        rep = "&#xFFFD;", len = 8;
      }
    } else {
      ++p;
      continue;
    }
    if (p > run) o.Run(run, size_t(p - run));
    o.Ascii(rep, len);
    p += used;
    run = p;
  }
  if (p > run) o.Run(run, size_t(p - run));
}

// The writing forms.
enum class TForm : uint8_t { Compact, CompactUTF8, Formatted, FormattedUTF8 };

template <typename Out, TForm Form>
class TXMLWriter {
 public:
  explicit TXMLWriter(Out& o) : o_(o) {}

  void Write(const THtNode* Top) {
    Open(Top, 0, false);
    while (!stack_.empty()) {
      Frame& f = stack_.back();
      if (const THtNode* c = f.Next) {
        f.Next = c->NextSibling();
        // Nodes are far apart in a big tree: the next one is fetched while this
        // one is written.
        if (f.Next) __builtin_prefetch(f.Next);
        if (!c->TagName().IsEmpty()) f.AnyElement = true;
        const int32_t depth = f.Depth + 1;
        const bool flat = f.Flat;
        Open(c, depth, flat);  // may push, invalidating f
      } else {
        const Frame done = f;
        stack_.pop_back();
        Close(done);
      }
    }
  }

 private:
  struct Frame {
    const THtNode* Node;
    const THtNode* Next;  // the next child to write
    StringView Tail;      // blanks written after the last child
    int32_t Depth;
    bool Flat;        // children are written without line breaks
    bool Element;     // the node gets an end tag
    bool AnyElement;  // a child with a tag was written
  };

  static constexpr bool Formatted() {
    return Form == TForm::Formatted || Form == TForm::FormattedUTF8;
  }

  // A line break and two spaces per level, from one buffer.
  void LineBreak(int32_t Depth) {
    static constexpr std::string_view kBreak =
        "\r\n                                                                "
        "                                                                ";
    constexpr int32_t kLevels = int32_t(kBreak.size() - 2) / 2;
    o_.Ascii(kBreak.data(), 2 + 2 * size_t(std::min(Depth, kLevels)));
    for (; Depth > kLevels; Depth -= kLevels)
      o_.Ascii(kBreak.data() + 2, 2 * size_t(std::min(Depth - kLevels, kLevels)));
  }

  void Text(StringView s) {
    if (!s.empty()) o_.Run(s.data(), s.size());
  }

  // Inlined into the walk: one call less a node.
  [[gnu::always_inline]] void Open(const THtNode* n, int32_t Depth, bool Flat) {
    const StringView content = n->Content();
    // An element with an empty child list is written with an end tag.
    const bool kids = n->HasChildList();
    const THtNode* first = n->FirstChild();
    if (n->TagName().IsEmpty()) {
      switch (n->TagType) {
        case THTMLTokenType::htComment:
          PutAscii(o_, "<!--");
          Text(content);
          PutAscii(o_, "-->");
          break;
        case THTMLTokenType::htDirective:
          PutAscii(o_, "<?");
          Text(content);
          PutAscii(o_, "?>");
          break;
        case THTMLTokenType::htCData:
          WriteCData(content);
          break;
        case THTMLTokenType::htCustom:
          // A declaration such as <!DOCTYPE ...> reads back as one only when its
          // text has no ">" and does not begin like a comment or a CDATA section.
          if (!content.empty() && content.find(u'>') == StringView::npos &&
              !content.starts_with(u"--") && !content.starts_with(u"[CDATA")) {
            PutAscii(o_, "<!");
            Text(content);
            o_.Chr('>');
          } else {
            o_.template Escaped<false>(content);
          }
          break;
        default:
          o_.template Escaped<false>(content);
      }
      // A node without tag normally has no children; should one have any, they are
      // written after it rather than lost.
      if (first) stack_.push_back({n, first, StringView(), Depth, Flat, false, false});
      return;
    }
    if (Formatted() && !Flat && (Depth > 0 || Form == TForm::FormattedUTF8)) LineBreak(Depth);
    const bool slash = EndsInSlash(n->TagName());
    o_.StartTag(n->TagName(), slash);
    if (const THtAttributes* a = n->Attributes())
      for (const THtAttribute& e : a->List())
        if (!e.Name.IsEmpty()) o_.Attribute(e.Name, e.Value);
    if (!kids && content.empty()) {
      PutAscii(o_, "/>");
      return;
    }
    o_.Chr('>');
    // Only the children of an element are written differently when it preserves
    // space, and the compact UTF-8 form writes them the same way either way.
    const bool preserve = Form != TForm::CompactUTF8 && kids && PreservesSpace(n);
    // Blank own content of an element with children is the layout of the text it
    // was read from: the compact UTF-16 and the indented forms leave it out (the
    // indented ones put their own layout in its place), the compact UTF-8 form keeps
    // it. Text of a leaf and of an element that preserves space is always written.
    // The compact forms write the blanks that stood after the last child there.
    StringView tail;
    if (!content.empty() &&
        (Form == TForm::CompactUTF8 || preserve || !kids || !BlankString(content))) {
      StringView head = content;
      if (!Formatted() && first) {
        tail = TrailingBlanksOf(n, content);
        head.remove_suffix(tail.size());
      }
      if (!head.empty()) o_.template Escaped<false>(head);
    }
    if (first) {
      stack_.push_back({n, first, tail, Depth, Flat || preserve, true, false});
    } else {  // no child: the end tag follows right away, as Close writes it
      o_.EndTag(n->TagName(), slash);
    }
  }

  // The end of Content that stood after the last child of n, when n knows it and it
  // still holds those blanks.
  [[gnu::always_inline]] static StringView TrailingBlanksOf(const THtNode* n, StringView Content) {
    // (The type's identity is read from the object, without a call.)
    const THtXMLNode* x = typeid(*n) == typeid(THtXMLNode) ? static_cast<const THtXMLNode*>(n)
                                                           : dynamic_cast<const THtXMLNode*>(n);
    const size_t t = x ? x->TrailingBlanks() : 0;
    if (t == 0 || t > Content.size()) return StringView();
    const StringView tail = Content.substr(Content.size() - t);
    for (const Char c : tail)
      if (c > u' ') return StringView();
    return tail;
  }

  // (A "/" is the same byte in UTF-8.)
  static bool EndsInSlash(const THtName& Tag) { return Tag.Utf8().back() == '/'; }

  static bool PreservesSpace(const THtNode* n) {
    const THtXMLNode* x = dynamic_cast<const THtXMLNode*>(n);
    return x && x->PreserveSpace();
  }

  void Close(const Frame& f) {
    if (!f.Element) return;
    if (!f.Tail.empty()) o_.Blanks(f.Tail);
    if (Formatted() && !f.Flat && f.AnyElement) LineBreak(f.Depth);
    o_.EndTag(f.Node->TagName(), EndsInSlash(f.Node->TagName()));
  }

  // A CDATA section; a "]]>" inside the text is split over two sections, so the text
  // reads back unchanged.
  void WriteCData(StringView s) {
    PutAscii(o_, "<![CDATA[");
    size_t from = 0;
    for (size_t p = s.find(u"]]>"); p != StringView::npos; p = s.find(u"]]>", from)) {
      Text(s.substr(from, p + 2 - from));
      PutAscii(o_, "]]><![CDATA[");
      from = p + 2;
    }
    Text(s.substr(from));
    PutAscii(o_, "]]>");
  }

  Out& o_;
  std::vector<Frame> stack_;
};

// (Out of line, with the whole walk inlined into it.)
template <TForm Form, typename Out>
[[gnu::noinline]] void WriteTree(Out& o, const THtNode* Top) {
  TXMLWriter<Out, Form>(o).Write(Top);
}

template <typename Out>
void WriteDirective(Out& o, StringView Text) {
  PutAscii(o, "<?");
  if (!Text.empty()) o.Run(Text.data(), Text.size());
  PutAscii(o, "?>");
}

// The parts of a document on one side of its root element (AfterRoot), each with
// Break before it (Lead) or after it: the prolog items and, WithPIs, the processing
// instructions, those before the root where they stood among the items.
// (Out of line: it must not take the inlining room of the walk beside it.)
template <typename Out>
[[gnu::noinline]] void WriteProlog(Out& o, const THtXMLNode& N, bool AfterRoot, bool WithPIs,
                                   std::string_view Break, bool Lead) {
  const std::vector<String>* pis = WithPIs && !AfterRoot ? N.ProcessingInstructins() : nullptr;
  const std::vector<TXMLPrologItem>* items = N.Prolog();
  if (!pis && !items) return;
  const auto part = [&](THTMLTokenType Kind, StringView Text) {
    if (Lead) PutAscii(o, Break);
    switch (Kind) {
      case THTMLTokenType::htDirective:
        WriteDirective(o, Text);
        break;
      case THTMLTokenType::htComment:
        PutAscii(o, "<!--");
        if (!Text.empty()) o.Run(Text.data(), Text.size());
        PutAscii(o, "-->");
        break;
      default:  // a document type declaration, its internal subset as it was read
        PutAscii(o, "<!");
        if (!Text.empty()) o.Run(Text.data(), Text.size());
        o.Chr('>');
    }
    if (!Lead) PutAscii(o, Break);
  };
  size_t next = 0;  // the next processing instruction
  const auto pisUpTo = [&](size_t End) {
    if (!pis) return;
    for (End = std::min(End, pis->size()); next < End; ++next)
      part(THTMLTokenType::htDirective, (*pis)[next]);
  };
  if (items)
    for (const TXMLPrologItem& item : *items) {
      if (item.AfterRoot != AfterRoot) continue;
      if (item.Kind == THTMLTokenType::htDirective && !WithPIs) continue;
      pisUpTo(size_t(std::max(item.PIsBefore, 0)));
      part(item.Kind, item.Text);
    }
  pisUpTo(SIZE_MAX);
}

}  // namespace

// --- escaping

int32_t XMLEncodeExtraLength(StringView s) noexcept {
  int64_t extra = 0;
  const size_t n = s.size();
  for (size_t i = 0; i < n; ++i) {
    const Char c = s[i];
    if (!MayNeedEscape(c)) continue;
    if (c <= 8 || c == u'<' || c == u'>') {
      extra += 3;
    } else if (c == u'&' || c == u'\r') {
      extra += 4;
    } else if (c == 0xA0) {
      extra += 5;
    } else if (IsSurrogate(c)) {
      if (IsHighSurrogate(c) && i + 1 < n && IsLowSurrogate(s[i + 1])) {
        extra += 8;
        ++i;
      } else {
        extra += 7;
      }
    }
  }
  return extra > INT32_MAX ? INT32_MAX : int32_t(extra);
}

String XMLEncode(StringView s, int32_t NewLength) {
  const int32_t extra = NewLength < 0 ? XMLEncodeExtraLength(s) : NewLength;
  if (extra == 0 && NewLength < 0) return String(s);
  String r;
  r.reserve(s.size() + size_t(extra));
  TStringOut o{r};
  Escape<false>(o, s);
  return r;
}

// --- THtXMLNode writers

void THtXMLNode::FastCode(TFastString& FS) const {
  TFastOut o{FS};
  WriteTree<TForm::Compact>(o, this);
}

void THtXMLNode::FastFormattedCode(TFastString& FS) const {
  TFastOut o{FS};
  WriteTree<TForm::Formatted>(o, this);
}

void THtXMLNode::FastUTF8Code(TFastRawString& FS) const {
  TBuilderBytes b{FS};
  TUtf8Out<TBuilderBytes> o{b};
  WriteTree<TForm::CompactUTF8>(o, this);
}

void THtXMLNode::FastUTF8FormattedCode(TFastRawString& FS) const {
  TBuilderBytes b{FS};
  TUtf8Out<TBuilderBytes> o{b};
  WriteTree<TForm::FormattedUTF8>(o, this);
}

String THtXMLNode::Code() const {
  TFastString fs(65531);
  TFastOut o{fs};
  WriteProlog(o, *this, false, true, "\r\n", false);
  FastCode(fs);
  WriteProlog(o, *this, true, true, "\r\n", true);
  return fs.AsString();
}

String THtXMLNode::FormattedCode() const {
  TFastString fs(65535);
  TFastOut o{fs};
  WriteProlog(o, *this, false, true, "\r\n", false);
  FastFormattedCode(fs);
  WriteProlog(o, *this, true, true, "\r\n", true);
  return fs.AsString();
}

String THtXMLNode::InnerCode() const {
  if (Tag().empty()) return String();
  if (!HasChildList()) return FContent.ToString();
  TFastString fs(65535);
  fs.Add(FContent);
  TFastOut o{fs};
  for (const THtNode* c : Children()) WriteTree<TForm::Compact>(o, c);
  return fs.AsString();
}

namespace {

// The UTF-8 forms, Prefix, the prolog and the tree written in one walk into b.
template <TForm Form>
void WriteUtf8(TBlockBytes& b, const THtXMLNode* Top, std::string_view Prefix) {
  TUtf8Out<TBlockBytes> o{b};
  o.Ascii(Prefix.data(), Prefix.size());
  // The compact form breaks the line after each part before the root, as after the
  // declaration; the indented one before it, as before each element.
  constexpr bool lead = Form == TForm::FormattedUTF8;
  constexpr std::string_view brk = lead ? "\r\n" : "\n";
  WriteProlog(o, *Top, false, false, brk, lead);
  WriteTree<Form>(o, Top);
  WriteProlog(o, *Top, true, false, brk, true);
}

// ... returned in a string of their size.
template <TForm Form>
std::string Utf8Text(const THtXMLNode* Top, std::string_view Prefix) {
  TBlockBytes b;
  WriteUtf8<Form>(b, Top, Prefix);
  std::string s;
  b.MoveTo(s);
  return s;
}

// ... saved to a file straight from the blocks.
template <TForm Form>
void SaveUtf8(const THtXMLNode* Top, std::string_view Prefix, StringView FileName) {
  TBlockBytes b;
  WriteUtf8<Form>(b, Top, Prefix);
  SaveBytesAtomically(FileName, b.Parts());
}

// The declaration with what goes before and after it.
std::string Header(bool BOM, bool Declaration, bool LF) {
  std::string h = BOM ? "\xEF\xBB\xBF" : "";
  if (Declaration) h += XMLUTF8Header;
  if (LF) h += '\n';
  return h;
}

}  // namespace

std::string THtXMLNode::UTF8Code(bool AddHeader) const {
  return Utf8Text<TForm::CompactUTF8>(this, Header(false, AddHeader, AddHeader));
}

std::string THtXMLNode::UTF8FormattedCode(bool AddHeader) const {
  return Utf8Text<TForm::FormattedUTF8>(this, Header(false, AddHeader, false));
}

void THtXMLNode::SaveToFileUTF8(StringView FileName) const {
  SaveUtf8<TForm::CompactUTF8>(this, Header(true, true, true), FileName);
}

void THtXMLNode::SaveToFileUTF8Format(StringView FileName) const {
  SaveUtf8<TForm::FormattedUTF8>(this, Header(true, true, false), FileName);
}

void THtXMLNode::SaveToFileANSI(StringView FileName) const {
  SaveBytesAtomically(FileName, EncodeCodePage(Code(), 0));
}

namespace {

bool IsNameStartChar(Char c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' ||
         (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
         (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) ||
         (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
         (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
         (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD);
}

bool IsNameChar(Char c) {
  return IsNameStartChar(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.' || c == 0xB7 ||
         (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// "_x" and four hex digits and "_": what reads as an escape.
bool LooksEscaped(StringView s, size_t i) {
  if (i + 7 > s.size() || s[i] != u'_' || s[i + 1] != u'x' || s[i + 6] != u'_') return false;
  for (size_t k = i + 2; k < i + 6; ++k) {
    const Char c = s[k];
    if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f')))
      return false;
  }
  return true;
}

}  // namespace

String XMLNameOf(StringView Name) {
  bool plain = !Name.empty();
  for (size_t i = 0; plain && i < Name.size(); ++i)
    plain = (i == 0 ? IsNameStartChar(Name[i]) : IsNameChar(Name[i])) && !LooksEscaped(Name, i);
  if (plain) return String(Name);
  static const char16_t kHex[] = u"0123456789ABCDEF";
  String r;
  r.reserve(Name.size() + 16);
  for (size_t i = 0; i < Name.size(); ++i) {
    const Char c = Name[i];
    // A surrogate pair is two characters a name may hold.
    const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < Name.size() && Name[i + 1] >= 0xDC00 &&
                      Name[i + 1] <= 0xDFFF;
    if (pair) {
      r += c;
      r += Name[++i];
      continue;
    }
    if ((i == 0 ? IsNameStartChar(c) : IsNameChar(c)) && !LooksEscaped(Name, i)) {
      r += c;
      continue;
    }
    r += u"_x";
    for (int shift = 12; shift >= 0; shift -= 4) r += kHex[(c >> shift) & 0xF];
    r += u'_';
  }
  if (r.empty()) r = u"_x0000_";  // an empty name: no name at all
  return r;
}

}  // namespace ht
