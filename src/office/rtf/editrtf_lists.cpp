// Lists of the editor's RTF import: the list and list override tables of the header,
// the placement of list paragraphs after reading, and their nested ul markup.
//
// A list runs from its first item over every following paragraph up to an item of
// another list or a table; paragraphs without a list inside it stay p elements
// within the open ul. Each item one level deeper than the one before opens a ul
// inside the previous item's li, whatever the jump; an item shallower than the one
// before closes the ul opened for the levels above it, so every ul opened is
// closed, and the last item closes all that remain.
#include <algorithm>
#include <vector>

#include "core/values/number_text.h"
#include "office/base/office_routines.h"
#include "office/rtf/editrtf_parser.h"

namespace ht::editrtf {

namespace {

int32_t Param32(int64_t V) {
  return int32_t(std::clamp<int64_t>(V, INT32_MIN, INT32_MAX));
}

// The number format of a level of the list an override names; 255 (no number) for
// an override naming no list or a list without levels.
int32_t LevelFormat(const TRTFListOverride& O, int32_t Level) {
  const TRTFListLevel* l = O.Style ? O.Style->Level(Level) : nullptr;
  return l ? l->ListStyleType : 255;
}

// "margin-left" := "margin-left" + "text-indent" in pixels; "text-indent" removed.
void FoldIndent(TCSSStyleSet& Css) {
  const double left = double(Css.GetPx(u"margin-left")) + double(Css.GetPx(u"text-indent"));
  Css.SetValue(u"margin-left", FloatToStrDigits(left, 2) + u"px");
  Css.SetValue(u"text-indent", u"");
}

}  // namespace

const TRTFListLevel* TRTFListStyle::Level(int32_t Value) const {
  if (Levels.empty()) return nullptr;
  return &Levels[size_t(std::clamp<int64_t>(Value, 0, int64_t(Levels.size()) - 1))];
}

String TRTFPara::CSSListType() const {
  return NfcToListStyleType(ListStartType);
}

void TRTFParser::ReadListTable(bool Overrides) {
  do {
    if (!Next()) return;
  } while (!Is(TRTFTokenKind::GroupStart) && !Is(TRTFTokenKind::GroupEnd) &&
           !Is(TRTFTokenKind::Word));
  for (;;) {
    if (Is(TRTFTokenKind::GroupEnd)) break;
    if (Is(TRTFTokenKind::GroupStart)) {
      if (Overrides) {
        if (!Next()) return;
        ReadListOverride();
      } else {
        ReadList();
      }
      if (FTok.Empty || OverLimit()) return;
      continue;
    }
    if (!Next()) return;
  }
  GroupEnd();
}

void TRTFParser::ReadList() {
  const bool braced = Is(TRTFTokenKind::GroupStart);
  if (braced && !Next()) return;
  auto list = std::make_unique<TRTFListStyle>();
  for (bool more = true; more; more = Next()) {
    if (Is(TRTFTokenKind::GroupEnd)) {
      if (braced) Next();
      break;
    }
    if (Is(TRTFTokenKind::GroupStart)) {
      if (!EnterGroup()) break;
      if (FState->GroupName == u"listlevel")
        ReadListLevel(*list);
      else
        SkipGroup();
    } else if (IsWord(u"listid")) {
      list->ListID = Param32(FTok.Param);
    } else if (IsWord(u"listtemplateid")) {
      list->ListTemplateID = Param32(FTok.Param);
    } else if (IsWord(u"listsimple")) {
      list->IsOneLevel = FTok.Param == 1;
    } else if (IsWord(u"liststyleid")) {
      list->ListStyleId = Param32(FTok.Param);
    }
  }
  // The first definition of an id stays.
  const int32_t id = list->ListID;
  if (FListTable.size() < 65536) FListTable.try_emplace(id, std::move(list));
}

void TRTFParser::ReadListLevel(TRTFListStyle& List) {
  TRTFListLevel level;
  while (Next()) {
    if (Is(TRTFTokenKind::GroupEnd)) break;
    if (Is(TRTFTokenKind::GroupStart)) {
      // The level text and the number positions.
      if (!EnterGroup()) break;
      SkipGroup();
      continue;
    }
    const int32_t p = Param32(FTok.Param);
    if (IsWord(u"levelstartat"))
      level.LevelStart = p;
    else if (IsWord(u"levelnfc") || IsWord(u"levelnfcn"))
      level.ListStyleType = p;
    else if (IsWord(u"leveljc"))
      level.Align = p;
    else if (IsWord(u"levelfollow"))
      level.LevelFollowText = p;
    else if (IsWord(u"levelpicture"))
      level.LevelPicture = p;
  }
  if (List.Levels.size() <= size_t(kMaxListLevel)) List.Levels.push_back(level);
  GroupEnd();
}

void TRTFParser::ReadListOverride() {
  auto o = std::make_unique<TRTFListOverride>();
  for (bool more = true; more; more = Next()) {
    if (Is(TRTFTokenKind::GroupEnd)) {
      Next();
      break;
    }
    if (Is(TRTFTokenKind::GroupStart)) {
      if (!EnterGroup()) break;
      SkipGroup();
    } else if (IsWord(u"listid")) {
      const auto it = FListTable.find(Param32(FTok.Param));
      o->Style = it == FListTable.end() ? nullptr : it->second.get();
    } else if (IsWord(u"ls")) {
      o->ID = Param32(FTok.Param);
    }
  }
  const int32_t id = o->ID;
  if (FListOverrides.size() < 65536) FListOverrides.try_emplace(id, std::move(o));
}

void TRTFParser::ResolveLists() {
  // The levels whose ul is open, innermost last.
  std::vector<int32_t> open;
  for (size_t i = 0; i < FParas.size(); ++i) {
    TRTFPara& first = *FParas[i];
    const TRTFState& fs = *first.Style;
    if (fs.ListID == 0 || first.List || first.IsRow || fs.InTable) continue;
    const auto it = FListOverrides.find(fs.ListID);
    if (it == FListOverrides.end()) continue;
    const TRTFListOverride* list = it->second.get();
    first.List = list;
    first.ListStartType = LevelFormat(*list, 0);
    open.assign(1, fs.ListLevel);
    TRTFPara* prev = &first;
    for (size_t j = i + 1; j < FParas.size(); ++j) {
      TRTFPara& p = *FParas[j];
      const TRTFState& s = *p.Style;
      if (s.InTable || p.IsRow) break;
      if (s.ListID == 0) continue;
      if (s.ListID != fs.ListID) break;
      p.List = list;
      const int32_t level = s.ListLevel;
      if (level > prev->Style->ListLevel) {
        prev->IncListLevel = true;
        p.ListStartType = LevelFormat(*list, level);
        open.push_back(level);
      } else {
        int32_t closed = 0;
        while (open.size() > 1 && open.back() > level) {
          open.pop_back();
          ++closed;
        }
        prev->ListCloseCount = closed;
      }
      prev = &p;
    }
    prev->ListCloseCount = int32_t(open.size());
  }
}

void TRTFParser::OpenList(TRTFPara& P) {
  TCSSStyleSet& css = P.Style->Para;
  if (!css.GetValue(u"text-indent").empty()) FoldIndent(css);
  FOut.Add(u"<ul class=\"MsoNormal\" style=\"list-style-type: " + P.CSSListType() + u";");
  if (css.GetValue(u"margin-left") == u"0px") FOut.Add(u"padding-left:0;");
  FOut.Add(u"\">");
  ++FOpenLists;
}

void TRTFParser::WriteListItem(TRTFPara& P) {
  TCSSStyleSet& css = P.Style->Para;
  FoldIndent(css);
  FOut.Add(u"<li class=\"MsoNormal\" style=\"" + css.AsString() + u"\">");
  FOut.Add(P.HTML);
  if (!P.IncListLevel) FOut.Add(u"</li>");
}

void TRTFParser::CloseLists(const TRTFPara& P) {
  const int32_t n = std::min(P.ListCloseCount, FOpenLists);
  for (int32_t k = 0; k < n; ++k) FOut.Add(k + 1 < n ? u"</ul></li>" : u"</ul>");
  FOpenLists -= n;
}

}  // namespace ht::editrtf
