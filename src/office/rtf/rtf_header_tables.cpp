/*
 * Reads the header tables straight from the tokenizer into the processor's fonts, colours, styles,
 * lists and list overrides, which later control words look up by number or key. Each reader starts
 * on the table's own word and loops to the end of its group, with helpers that consume one entry
 * including its closing brace, so the next closing brace seen is the table's. Having consumed that
 * brace, a reader also pops the group's saved state and word. List overrides link to lists by id,
 * so the list table has to be read before them.
 */
#include "office/rtf/rtf_header_tables.h"

#include "core/base/str_utils.h"
#include "office/rtf/rtf_control_words.h"
#include "office/rtf/rtf_processor.h"

namespace ht {

namespace {

using K = TRTFTokenKind;

// Entries beyond the limit are still read to their end and only then dropped, so the tokenizer
// stays in step with the braces.
bool Full(size_t Count) {
  return Count >= size_t(TRTFProcessor::kMaxTableEntries);
}

// Reads tokens until "{", "}" or a control word (or the end of the data).
void SkipToStructure(TRTFTokenizer& T) {
  // Plain text and semicolons are passed over. The loop can also stop because the data ended, so
  // callers check Empty before they use Kind.
  while (T.NextToken())
    if (T.Kind == K::GroupStart || T.Kind == K::GroupEnd || T.Kind == K::Word) return;
}

String FontName(StringView Text) {
  String name;
  // Semicolons go wherever they stand, then blanks and control characters at both ends: " Times
  // New Roman;" becomes "Times New Roman".
  for (Char c : Text)
    if (c != u';') name.push_back(c);
  size_t b = 0, e = name.size();
  while (b < e && name[b] <= u' ') ++b;
  while (e > b && name[e - 1] <= u' ') --e;
  return name.substr(b, e - b);
}

// One font entry, from its "{" (or, in an unbraced table, its first word).
void ReadFontEntry(TRTFProcessor& P) {
  TRTFTokenizer& t = *P.Tokenizer;
  const bool braced = t.Kind == K::GroupStart;
  if (braced) t.NextToken();
  int64_t number = 0;
  int32_t codePage = 0;
  String name;
  while (!t.Empty) {
    if (t.Kind == K::GroupEnd) {
      if (braced) t.NextToken();
      break;
    }
    if (t.Kind == K::GroupStart) {  // \*\panose, \*\falt and others
      // Skipped as a whole, because the last text read becomes the name and text inside the group
      // would replace it.
      P.SkipGroup();
      continue;
    }
    if (t.Kind == K::Text) {
      name = FontName(t.Text);
    } else if (t.Kind == K::Word) {
      if (t.Text == u"f")
        number = t.Param;
      else if (t.Text == u"fcharset")
        codePage = CharsetToCodePage(t.Param);
      // The theme-font words (fhiminor, flominor, fhimajor, flomajor, fdbmonor,
      // fdbmajor) and all others change nothing here.
    }
    t.NextToken();
  }
  // The first definition of a font number wins. Fonts are thus never replaced, and the pointers
  // DoF hands to the state stay valid.
  if (!Full(P.Fonts.size()) && !P.Fonts.count(number))
    P.Fonts.emplace(number, std::make_unique<TRTFFont>(TRTFFont{std::move(name), codePage}));
}

// The end of a table group: its state and word are popped and the token after its
// "}" is read.
void EndTable(TRTFProcessor& P) {
  // The caller has the tokenizer on the table's closing brace. Reading on from there hides that
  // brace from whoever reads next, so the pops must be done here, and once only.
  P.PopState();
  P.PopWord();
  P.Tokenizer->NextToken();
}

// One level of a list, from its "listlevel" word to past its "}".
void ReadListLevel(TRTFProcessor& P, TRTFListStyle& List) {
  TRTFTokenizer& t = *P.Tokenizer;
  TRTFListLevel level;
  t.NextToken();
  while (!t.Empty) {
    if (t.Kind == K::GroupStart) {  // \leveltext, \levelnumbers and others
      P.SkipGroup();
      continue;
    }
    if (t.Kind == K::GroupEnd) {
      t.NextToken();
      break;
    }
    if (t.Kind == K::Word) {
      const int32_t v = int32_t(t.Param);
      if (t.Text == u"levelstartat")
        level.StartAt = v;
      else if (t.Text == u"levelnfc" || t.Text == u"levelnfcn")
        level.NumberFormat = v;
      else if (t.Text == u"leveljc")
        level.Justification = v;
      else if (t.Text == u"levelfollow")
        level.Follow = v;
      else if (t.Text == u"levelpicture")
        level.Picture = v;
    }
    t.NextToken();
  }
  // A level carries no number of its own; its place in Levels is its place in the file.
  if (!Full(List.Levels.size())) List.Levels.push_back(level);
}

void ReadList(TRTFProcessor& P) {
  TRTFTokenizer& t = *P.Tokenizer;
  const bool braced = t.Kind == K::GroupStart;
  if (braced) t.NextToken();
  auto list = std::make_unique<TRTFListStyle>();
  while (!t.Empty) {
    if (t.Kind == K::GroupEnd) {
      if (braced) t.NextToken();
      break;
    }
    if (t.Kind == K::GroupStart) {
      // The brace has to be consumed to see which group this is, so any other group is skipped
      // with SkipOpenedGroup, not SkipGroup.
      t.NextToken();
      if (t.Kind == K::Word && t.Text == u"listlevel")
        ReadListLevel(P, *list);
      else
        P.SkipOpenedGroup();
      continue;
    }
    if (t.Kind == K::Word) {
      if (t.Text == u"listid")
        list->ListId = t.Param;
      else if (t.Text == u"listtemplateid")
        list->TemplateId = t.Param;
      else if (t.Text == u"liststyleid")
        list->StyleId = t.Param;
      else if (t.Text == u"listsimple")
        list->Simple = t.Param == 1;
    }
    t.NextToken();
  }
  // Checked before the list is registered, since Lists holds plain pointers into ListStore and
  // would otherwise point to a freed list. A repeated id makes the later list the one found, while
  // the earlier one stays alive in ListStore.
  if (Full(P.ListStore.size())) return;
  P.Lists[list->ListId] = list.get();
  P.ListStore.push_back(std::move(list));
}

void ReadListOverride(TRTFProcessor& P) {
  TRTFTokenizer& t = *P.Tokenizer;
  t.NextToken();  // past its "{"
  auto item = std::make_unique<TRTFListOverride>();
  while (!t.Empty) {
    if (t.Kind == K::GroupEnd) {
      t.NextToken();
      break;
    }
    if (t.Kind == K::GroupStart) {
      P.SkipGroup();
      continue;
    }
    if (t.Kind == K::Word) {
      if (t.Text == u"listid") {
        // An id that the list table did not define gives an override with a null List, which is
        // stored all the same.
        auto it = P.Lists.find(t.Param);
        item->List = it != P.Lists.end() ? it->second : nullptr;
      } else if (t.Text == u"ls") {
        item->Number = t.Param;
      }
    }
    t.NextToken();
  }
  if (!Full(P.ListOverrides.size()) && !P.ListOverrides.count(item->Number))
    P.ListOverrides.emplace(item->Number, std::move(item));
}

// The list table and the list override table share their frame.
template <void (*ReadItem)(TRTFProcessor&)>
void ReadListFrame(TRTFProcessor& P) {
  TRTFTokenizer& t = *P.Tokenizer;
  SkipToStructure(t);
  while (!t.Empty) {
    if (t.Kind == K::GroupStart) {
      // ReadItem returns with its own closing brace consumed, so a GroupEnd met in this loop ends
      // the table.
      ReadItem(P);
    } else if (t.Kind == K::GroupEnd) {
      EndTable(P);
      P.RunBuffer.Clear();
      return;
    } else {
      t.NextToken();
    }
  }
}

// One style definition, from its "{" to past its "}".
void ReadStyle(TRTFProcessor& P) {
  TRTFTokenizer& t = *P.Tokenizer;
  // The processor's current state serves as the work area: cleared for each definition, filled by
  // the ordinary handlers and copied at the end. Without the clearing, one style's properties
  // would leak into the next.
  P.State->ParaStyle.Clear();
  P.State->CharStyle.Clear();
  t.NextToken();
  String key;
  while (!t.Empty) {
    if (t.Kind == K::GroupStart) {
      P.SkipGroup();
      continue;
    }
    if (t.Kind == K::GroupEnd) {
      t.NextToken();
      break;
    }
    if (t.Kind == K::Word) {
      if (t.Text == u"s" || t.Text == u"cs" || t.Text == u"ts") {
        // Gives keys such as s15, the form DoS looks up. These words are not passed to
        // RunControlWord, as \s would then apply a style instead of naming one.
        key = t.Text + IntToStr(t.Param);
      } else if (t.Text != u"snext" && t.Text != u"sqformat" && P.RunControlWord()) {
        continue;  // the handler has left the tokenizer on its next token
      }
    }
    t.NextToken();
  }
  // A definition without a style number has no key and is dropped; of two with the same key the
  // first is kept.
  if (!key.empty() && !Full(size_t(P.Styles.Count())) && !P.Styles.Contains(key)) {
    auto copy = std::make_unique<TRTFState>();
    copy->Assign(*P.State);
    P.Styles.AddObject(key, std::move(copy));
  }
  P.RunBuffer.Clear();
}

}  // namespace

void ReadFontTable(TRTFProcessor& P) {
  TRTFTokenizer& t = *P.Tokenizer;
  SkipToStructure(t);
  if (t.Empty) return;
  // The entry reader leaves the closing brace unread in this form, so the table must not pop
  // anything: the brace is still to come.
  if (t.Kind == K::Word) {  // a table of one entry without braces
    ReadFontEntry(P);
    return;
  }
  if (t.Kind == K::GroupStart) {
    while (!t.Empty) {
      if (t.Kind == K::GroupStart)
        ReadFontEntry(P);
      else if (t.Kind == K::GroupEnd)
        break;
      else
        t.NextToken();
    }
  }
  EndTable(P);
}

void ReadColorTable(TRTFProcessor& P) {
  TRTFTokenizer& t = *P.Tokenizer;
  // For example, ";\red255\green0\blue0;\red0\green0\blue255;" gives three entries: 0, 0xFF0000
  // and 0x0000FF. Colour words therefore count from 1, and without the leading semicolon the first
  // real colour would take index 0.
  t.NextToken();
  // A leading ";" (or other text) stands for the automatic colour, entry 0.
  while (!t.Empty && t.Kind != K::GroupEnd && t.Kind != K::Word) {
    t.NextToken();
    if (!Full(P.Colors.size())) P.Colors.push_back(0);
  }
  uint32_t red = 0, green = 0, blue = 0;
  while (!t.Empty) {
    if (t.Kind == K::GroupEnd) {
      EndTable(P);
      return;
    }
    if (t.Kind == K::Word) {
      if (t.Text == u"red")
        red = uint32_t(t.Param);
      else if (t.Text == u"green")
        green = uint32_t(t.Param);
      else if (t.Text == u"blue")
        blue = uint32_t(t.Param);
    } else if (t.Kind == K::Semicolon) {
      // A colour is stored only at its semicolon, packed with red highest: 255, 128, 0 gives
      // 0xFF8000.
      if (!Full(P.Colors.size())) P.Colors.push_back(red * 65536u + green * 256u + blue);
    }
    t.NextToken();
  }
}

void ReadStyleSheet(TRTFProcessor& P) {
  TRTFTokenizer& t = *P.Tokenizer;
  t.NextToken();
  while (!t.Empty) {
    if (t.Kind == K::GroupStart) {
      ReadStyle(P);
      continue;
    }
    // Noted before the next token is read, because reading changes Kind. The token after the
    // closing brace is then already current, so the pops below go without EndTable, which would
    // read one more.
    const bool end = t.Kind == K::GroupEnd;
    t.NextToken();
    if (end) break;
  }
  P.PopState();
  P.PopWord();
  P.RunBuffer.Clear();
}

void ReadListTable(TRTFProcessor& P) {
  ReadListFrame<ReadList>(P);
}

void ReadListOverrideTable(TRTFProcessor& P) {
  ReadListFrame<ReadListOverride>(P);
}

}  // namespace ht
