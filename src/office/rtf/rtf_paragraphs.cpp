/*
 * Turns a destination's paragraphs into HTML in two passes. AssignLists goes first and marks which
 * paragraphs open, contain or close list levels; RenderParas then relies on those marks to write
 * balanced ul and li tags, and hands table rows to RenderTable. The item count and the open border
 * block live in the processor, so they carry over from one RenderParas call to the next.
 */
#include "office/rtf/rtf_paragraphs.h"

#include <algorithm>
#include <limits>

#include "core/values/number_text.h"
#include "office/base/office_document.h"
#include "office/base/office_routines.h"
#include "office/rtf/rtf_tables.h"

namespace ht {

namespace {

// margin-left := margin-left + text-indent, text-indent removed.
void FoldIndent(TCSSStyleSet& Style) {
  const double left = double(Style.GetPx(u"margin-left")) + double(Style.GetPx(u"text-indent"));
  Style.SetValue(u"margin-left", FloatToStrDigits(left, 2) + u"px");
  Style.SetValue(u"text-indent", u"");
}

// Returns -1 when the list or the level is missing, the same value that means "opens no list" in
// ListType.
int32_t LevelFormat(const TRTFListOverride& O, int32_t Level) {
  const TRTFListLevel* l = O.List ? O.List->Level(Level) : nullptr;
  return l ? l->NumberFormat : -1;
}

// RTF has nine list levels (0 to 8); a level outside them counts as the nearest, so a
// wild \ilvl cannot ask for millions of closing tags.
int32_t Level(const TRTFPara& Para) {
  return std::clamp(Para.State->ListLevel, 0, 8);
}

}  // namespace

// An unset type is -1, so the larger of the two is the one that is set.
String ListStyleType(const TRTFPara& Para) {
  return NfcToListStyleType(std::max(Para.ListType, Para.LegacyListType));
}

void AssignLists(TRTFDestination& D) {
  TRTFParaList& paras = D.Paras;
  const TRTFProcessor& P = D.Processor;
  for (size_t i = 0; i < paras.size(); ++i) {
    TRTFPara& first = *paras[i];
    // A paragraph that already has its List was claimed by an earlier run and must not start
    // another.
    if (!first.State || first.State->ListId == 0 || first.List) continue;
    const int32_t id = first.State->ListId;
    auto it = P.ListOverrides.find(id);
    if (it == P.ListOverrides.end() || !it->second->List) continue;
    TRTFListOverride* o = it->second.get();
    first.List = o;
    // A list without levels has nothing to open: its items stay plain items.
    first.ListType = LevelFormat(*o, 0);
    TRTFPara* prev = &first;
    int32_t level = Level(first);
    for (size_t j = i + 1; j < paras.size(); ++j) {
      TRTFPara& p = *paras[j];
      if (!p.State || p.State->ListId == 0) continue;
      if (p.State->ListId != id) break;
      p.List = o;
      const int32_t l = Level(p);
      if (l > level) {
        prev->Nested = true;
        p.ListType = LevelFormat(*o, l);
      } else if (l < level) {
        // For levels 0, 1, 0 the first item gets Nested, the second CloseCount 1, and the last
        // gets 1 below.
        prev->CloseCount = level - l;
      }
      level = l;
      prev = &p;
    }
    // The run's last item closes all that is open: at level 1 that is two lists.
    prev->CloseCount = Level(*prev) + 1;
  }
}

void RenderParas(TRTFProcessor& P, TRTFDestination& D, TFastString& Out) {
  const TRTFParaList& paras = D.Paras;
  const int64_t maxItems = P.Document ? P.Document->MaxItems : std::numeric_limits<int32_t>::max();
  TCSSStyleSet borders;
  size_t i = 0;
  while (i < paras.size() && P.ItemsRendered < maxItems) {
    TRTFPara& p = *paras[i];
    if (!p.State) {
      if (p.Raw) Out.Add(p.Text);
      ++P.ItemsRendered;
      ++i;
      continue;
    }
    if (P.BorderBlockOpen && (p.State->HasPard || p.IsRow)) {
      Out.Add(u"</div>");
      P.BorderBlockOpen = false;
    }
    if (p.State->InTable) {
      // RenderTable must move i past the rows it handles, since this branch doesn't advance it.
      RenderTable(P, D, i, Out);
      continue;
    }
    // A reference, so the edits below change the paragraph's own state.
    TCSSStyleSet& style = p.State->ParaStyle;
    if (p.ListType != -1) {
      FoldIndent(style);
      Out.Add(u"<ul class=\"MsoNormal\" style=\"list-style-type:");
      Out.Add(ListStyleType(p));
      Out.Add(u";");
      if (style.GetValue(u"margin-left") == u"0px") Out.Add(u"padding-left:0;");
      Out.Add(u"\">");
    }
    if (p.State->HasPard) {
      borders.Clear();
      BordersToCSS(p.State->Borders, borders);
      const String css = borders.AsString();
      if (!css.empty()) {
        Out.Add(u"<div style=\"");
        Out.Add(css);
        Out.Add(u"\">");
        P.BorderBlockOpen = true;
      }
    }
    if (p.List || p.LegacyListType != -1) {
      // After the fold above, text-indent is already gone, so an item that opens a list isn't
      // shifted twice.
      FoldIndent(style);
      // Without a List there may be no ul to carry the marker type, so the item carries it.
      if (!p.List) style.SetValue(u"list-style-type", ListStyleType(p));
      Out.Add(u"<li class=\"MsoNormal\" style=\"");
      Out.Add(style.AsString());
      Out.Add(u"\">");
      Out.Add(p.Text);
      if (!p.Nested) Out.Add(u"</li>");
    } else if (p.Raw) {
      Out.Add(p.Text);
    } else {
      Out.Add(u"<p class=\"MsoNormal\" style=\"");
      Out.Add(style.AsString());
      Out.Add(u"\">");
      Out.Add(p.Text);
      Out.Add(u"</p>");
    }
    for (int32_t k = 0; k < p.CloseCount; ++k) {
      Out.Add(u"</ul>");
      // With CloseCount 2 this gives </ul></li></ul>: the </li> ends the Nested item around the
      // inner list.
      if (k < p.CloseCount - 1) Out.Add(u"</li>");
    }
    ++P.ItemsRendered;
    ++i;
  }
}

}  // namespace ht
