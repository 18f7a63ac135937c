#include "core/html/html_encode.h"

#include <array>

#include "core/base/fast_string.h"
#include "core/html/entities.h"

namespace ht {

namespace {

enum class EscapeMode : uint8_t { Text, Attr, Xml };

// Replacement texts of the characters below 256, per mode; an empty view keeps the
// character.
struct EscapeTable {
  std::array<StringView, 256> Text{}, Attr{}, Xml{};
  // Extra characters (replacement length - 1), for sizing.
  std::array<uint8_t, 256> TextExtra{}, AttrExtra{}, XmlExtra{};

  EscapeTable() {
    static constexpr StringView kDigits[9] = {u"&#0;", u"&#1;", u"&#2;", u"&#3;", u"&#4;",
                                              u"&#5;", u"&#6;", u"&#7;", u"&#8;"};
    for (int c = 0; c <= 8; ++c) Set(c, kDigits[c], kDigits[c], kDigits[c]);
    Set(9, {}, u"&#9;", u"&#9;");
    Set('"', {}, u"&quot;", u"&quot;");
    Set('&', u"&amp;", u"&amp;", u"&amp;");
    Set('<', u"&lt;", u"&lt;", u"&lt;");
    Set('>', u"&gt;", u"&gt;", u"&gt;");
    Set(0xA0, u"&nbsp;", u"&nbsp;", u"&#160;");
  }
  void Set(int c, StringView t, StringView a, StringView x) {
    Text[c] = t;
    Attr[c] = a;
    Xml[c] = x;
    TextExtra[c] = uint8_t(t.empty() ? 0 : t.size() - 1);
    AttrExtra[c] = uint8_t(a.empty() ? 0 : a.size() - 1);
    XmlExtra[c] = uint8_t(x.empty() ? 0 : x.size() - 1);
  }
  const std::array<StringView, 256>& For(EscapeMode m) const {
    return m == EscapeMode::Text ? Text : m == EscapeMode::Attr ? Attr : Xml;
  }
  const std::array<uint8_t, 256>& ExtraFor(EscapeMode m) const {
    return m == EscapeMode::Text ? TextExtra : m == EscapeMode::Attr ? AttrExtra : XmlExtra;
  }
};

const EscapeTable& Table() {
  static const EscapeTable table;
  return table;
}

// The name of the reference written for c, empty when c is written as itself.
StringView HtmlEntityName(char32_t c) {
  const THtEntity* e = EntityReverseDictionary().FindEntity(c);
  return e ? e->Name : StringView();
}

constexpr StringView kReplacementRef = u"&#xFFFD;";

// Characters above U+00FF that the text escaper always keeps.
inline bool KeptRange(Char c) {
  return (c >= 0x0100 && c <= 0x024F) || (c >= 0x0370 && c <= 0x04FF) ||
         (c >= 0x0530 && c <= 0x074F) || (c >= 0x2000 && c <= 0x209F);
}

// True when the character at s[i] (i < n, s[i] >= 256) is not written as itself.
// Keep: every character that has one is written as itself (no named or
// hexadecimal references).
inline bool NeedsWideEscape(const Char* s, size_t i, size_t n, EscapeMode m, bool Keep = false) {
  const Char c = s[i];
  if (IsHighSurrogate(c)) {
    if (i + 1 < n && IsLowSurrogate(s[i + 1])) return m == EscapeMode::Text && !Keep;
    return true;
  }
  if (IsLowSurrogate(c)) return true;  // a low surrogate not preceded by a high one
  if (Keep || m != EscapeMode::Text || KeptRange(c)) return false;
  return !HtmlEntityName(c).empty();
}

// A sink for the writer: a string or a builder.
struct StringSink {
  String& out;
  void Add(const Char* p, size_t n) { out.append(p, n); }
  void Add(StringView v) { out.append(v); }
  void AddChar(Char c) { out.push_back(c); }
};
struct BuilderSink {
  TFastString& out;
  void Add(const Char* p, size_t n) { out.Add(p, int64_t(n)); }
  void Add(StringView v) { out.Add(v); }
  void AddChar(Char c) { out.AddChar(c); }
};

// Writes s escaped into the sink. Runs of characters kept as they are go in one piece.
template <typename Sink>
void Escape(Sink& sink, StringView sv, EscapeMode m, bool Keep = false) {
  const auto& table = Table().For(m);
  const Char* s = sv.data();
  const size_t n = sv.size();
  size_t run = 0;  // start of the pending run of kept characters
  size_t i = 0;
  auto flush = [&](size_t upto) {
    if (upto > run) sink.Add(s + run, upto - run);
  };
  while (i < n) {
    const Char c = s[i];
    if (c < 256) {
      if (table[c].empty()) {
        ++i;
        continue;
      }
      flush(i);
      sink.Add(table[c]);
      run = ++i;
      continue;
    }
    if (!NeedsWideEscape(s, i, n, m, Keep)) {
      // A kept surrogate pair stays together.
      i += (IsHighSurrogate(c) && i + 1 < n) ? 2 : 1;
      continue;
    }
    flush(i);
    if (IsHighSurrogate(c) && i + 1 < n && IsLowSurrogate(s[i + 1])) {
      const uint32_t cp =
          ((uint32_t(c) - 0xD800u) << 10) + (uint32_t(s[i + 1]) - 0xDC00u) + 0x10000u;
      static constexpr char kHex[] = "0123456789ABCDEF";
      Char buf[10] = {u'&', u'#', u'x'};
      for (int d = 0; d < 6; ++d) buf[3 + d] = Char(kHex[(cp >> (4 * (5 - d))) & 15]);
      buf[9] = u';';
      sink.Add(buf, 10);
      i += 2;
    } else if (IsSurrogate(c)) {
      sink.Add(kReplacementRef);
      i += 1;
    } else {
      sink.AddChar(u'&');
      sink.Add(HtmlEntityName(c));
      sink.AddChar(u';');
      i += 1;
    }
    run = i;
  }
  flush(n);
}

// Extra characters that the characters below 256 need, and whether any wider
// character needs escaping.
size_t CountExtra(StringView sv, EscapeMode m, bool& wide) {
  const auto& extra = Table().ExtraFor(m);
  size_t r = 0;
  wide = false;
  const Char* s = sv.data();
  const size_t n = sv.size();
  for (size_t i = 0; i < n; ++i) {
    const Char c = s[i];
    if (c < 256) {
      r += extra[c];
    } else if (!wide && NeedsWideEscape(s, i, n, m)) {
      wide = true;
    }
    if (IsHighSurrogate(c) && i + 1 < n && IsLowSurrogate(s[i + 1])) ++i;
  }
  return r;
}

String EncodeString(StringView s, int32_t NewLength, EscapeMode m) {
  if (s.empty()) return String();
  bool wide = false;
  size_t extra;
  if (NewLength < 0) {
    extra = CountExtra(s, m, wide);
    if (extra == 0 && !wide) return String(s);
  } else {
    extra = size_t(NewLength);
  }
  String out;
  out.reserve(s.size() + extra);
  StringSink sink{out};
  Escape(sink, s, m);
  return out;
}

void EncodeInto(TFastString& FS, StringView s, EscapeMode m) {
  if (s.empty()) return;
  BuilderSink sink{FS};
  Escape(sink, s, m, FS.KeepCharacters);
}

}  // namespace

String HTMLEncode(StringView s, int32_t NewLength) {
  return EncodeString(s, NewLength, EscapeMode::Text);
}
String HTMLEncodeAttr(StringView s, int32_t NewLength) {
  return EncodeString(s, NewLength, EscapeMode::Attr);
}
String HTMLEncodeXml(StringView s, int32_t NewLength) {
  return EncodeString(s, NewLength, EscapeMode::Xml);
}

void FastHTMLEncode(TFastString& FS, StringView s) {
  EncodeInto(FS, s, EscapeMode::Text);
}
void FastHTMLEncodeAttr(TFastString& FS, StringView s) {
  EncodeInto(FS, s, EscapeMode::Attr);
}
void FastHTMLEncodeXml(TFastString& FS, StringView s) {
  EncodeInto(FS, s, EscapeMode::Xml);
}

}  // namespace ht
