// Column widths of tables: cell content measured into per-column minimum and
// preferred widths (spanning cells kept apart), then resolved against the room
// the table has, in automatic and fixed table layout.
#include <algorithm>
#include <cmath>

#include "css/element_style.h"
#include "layout/document/document.h"
#include "layout/document/layout_util.h"
#include "layout/flow/flow.h"
#include "layout/tables/table_element.h"

namespace ht {

using SF = TCSSSizeFlag;

namespace {

// Whole pixels upwards (a positive fraction adds one).
float CeilPx(float V) {
  const float w = std::trunc(V);
  return V - w > 0 ? w + 1 : w;
}

float RoundAway(float V) {
  return std::round(V);
}

float RoundEven(float V) {
  return std::nearbyint(V);
}

}  // namespace

float TTableColumn::SpanMaxWidth(int32_t S) const {
  const float w = SpanWidth(S);
  if (w != 0) return std::max(w, SpanMinWidth(S));
  return S >= 1 && S <= int32_t(SpanContentWidths.size()) ? SpanContentWidths[size_t(S - 1)] : 0;
}

void TTableColumn::Raise(std::vector<float>& A, int32_t S, float X) {
  if (S < 1) return;
  if (int32_t(A.size()) < S) A.resize(size_t(S), 0.0f);
  A[size_t(S - 1)] = std::max(A[size_t(S - 1)], X);
}

TTableColumns::TTableColumns(TTableElement* ATable, int32_t ACount)
    : Cols(size_t(std::max(0, ACount))), Table(ATable) {}

float TTableColumns::WidthPx(int32_t I) const {
  const TTableColumn& c = Cols[size_t(I)];
  const TColumnWidth& w = c.Width;
  return w.Percent ? w.Value * Table->PercentBase / 100 + c.PercentExtra : w.Value;
}

int32_t TTableColumns::FlagCount(uint32_t Flags) const {
  int32_t n = 0;
  for (int32_t i = 0; i < Count(); ++i)
    if (Selected(i, Flags)) ++n;
  return n;
}

float TTableColumns::FlagTotalPixels(uint32_t Flags) const {
  float t = 0;
  for (int32_t i = 0; i < Count(); ++i)
    if (Selected(i, Flags)) t += Pixels(i);
  return t;
}

float TTableColumns::FlagTotalMaxWidth(uint32_t Flags) const {
  float t = 0;
  for (int32_t i = 0; i < Count(); ++i)
    if (Selected(i, Flags)) t += Cols[size_t(i)].EffectiveMaxWidth();
  return t;
}

float TTableColumns::TotalPixels() const {
  float t = 0;
  for (int32_t i = 0; i < Count(); ++i) t += Pixels(i);
  return t;
}

float TTableColumns::AutoPixels() const {
  float t = 0;
  for (int32_t i = 0; i < Count(); ++i)
    if (Cols[size_t(i)].Auto) t += WidthPx(i);
  return t;
}

float TTableColumns::FixedPixels() const {
  float t = 0;
  for (int32_t i = 0; i < Count(); ++i)
    if (!Cols[size_t(i)].Auto && !Cols[size_t(i)].Width.Percent) t += WidthPx(i);
  return t;
}

float TTableColumns::PercentPixels() const {
  float t = 0;
  for (int32_t i = 0; i < Count(); ++i)
    if (!Cols[size_t(i)].Auto && (Cols[size_t(i)].Flag & cfPercent)) t += Pixels(i);
  return t;
}

float TTableColumns::MaxPixelsInPercent() const {
  float m = 0;
  for (const TTableColumn& c : Cols)
    if ((c.Flag & cfPercent) && c.Width.Value > 0) m = std::max(m, c.MaxContentWidth / c.Width.Value);
  return m;
}

float TTableColumns::TotalMinWidth() const {
  const int32_t n = Count();
  std::vector<float> p(size_t(n) + 1, 0.0f);
  for (int32_t i = 0; i < n; ++i) p[size_t(i) + 1] = p[size_t(i)] + Cols[size_t(i)].MinWidth;
  for (size_t k = 1;; ++k) {
    bool any = false;
    for (int32_t c = 0; c < n; ++c) {
      const auto& m = Cols[size_t(c)].SpanMinWidths;
      if (m.size() <= k) continue;
      any = true;
      const size_t end = std::min(size_t(c) + k + 1, size_t(n));
      const float a = p[size_t(c)] + m[k];
      if (p[end] < a) {
        const float d = a - p[end];
        for (size_t j = end; j <= size_t(n); ++j) p[j] += d;
      }
    }
    if (!any) break;
  }
  return p[size_t(n)];
}

float TTableColumns::TotalMaxWidth() const {
  float total = 0;
  std::vector<float> starts;
  for (int32_t c = 0; c < Count(); ++c) {
    const TTableColumn& col = Cols[size_t(c)];
    starts.push_back(total);
    if (!col.Auto && !col.Width.Percent)
      total += std::max(WidthPx(c), col.SpanWidth(1));
    else
      total += col.EffectiveMaxWidth();
    for (int32_t k = 0; k < c; ++k) {
      const float span = Cols[size_t(k)].SpanMaxWidth(c - k + 1);
      if (starts[size_t(k)] + span > total) total = starts[size_t(k)] + span;
    }
  }
  return total;
}

float TTableColumns::ColRangeWidth(int32_t Start, int32_t End) const {
  float t = 0;
  for (int32_t i = std::max(0, Start); i <= End && i < Count(); ++i) t += WidthPx(i);
  return t;
}

int32_t TTableColumns::SpacedIn(int32_t From, int32_t To) const {
  int32_t n = 0;
  for (int32_t i = std::max(0, From); i < To && i < Count(); ++i)
    if (!Cols[size_t(i)].Merged) ++n;
  return n;
}

float TTableColumns::ColumnsWidth(int32_t Col, int32_t Span) const {
  if (Col >= Count()) return 0;
  float t = 0;
  const int32_t end = std::min(Count(), Col + Span);
  for (int32_t i = Col; i < end; ++i)
    t += Pixels(i) + (Cols[size_t(i)].Merged ? 0 : float(Table->HCellSpacing));
  return t - float(Table->HCellSpacing);
}

float TTableColumns::ColumnLeft(int32_t Col, int32_t Span) const {
  const float sp = float(Table->HCellSpacing);
  if (Table->RTL()) {
    const int32_t n = Col + Span - 1;
    float x = float(SpacedIn(n + 1, Count()) + 1) * sp;
    for (int32_t i = n + 1; i < Count(); ++i) x += Pixels(i);
    return x;
  }
  float x = Table->BorderCollapsed ? 0 : float(SpacedIn(0, Col + 1)) * sp;
  for (int32_t i = 0; i < Col && i < Count(); ++i) x += Pixels(i);
  return x;
}

void TTableColumns::UpdateFlags() {
  for (TTableColumn& c : Cols) {
    c.Flag = c.Auto ? cfAuto : c.Width.Percent ? cfPercent : cfFixed;
    if (c.MinWidth == 0 && c.MaxContentWidth == 0) c.Flag |= cfEmpty;
  }
}

// ---------------------------------------------------------------------------------
// Sharing a width among columns

void ShareColumnWidths(TColumnShare* First, TColumnShare* Last, float Target) {
  if (First == Last) return;
  // The widths the columns reach at each stage: all at their minimum; the
  // percentage columns at their share; the fixed ones at their declared width
  // as well; every column at its widest.
  enum { kMin, kPercent, kFixed, kMax, kStages };
  double stage[kStages] = {}, want[kStages] = {};
  int32_t percentCount = 0, fixedCount = 0, autoCount = 0;
  double percentSum = 0, fixedMax = 0, autoMax = 0;
  const auto percentWidth = [&](const TColumnShare& C, double T) {
    return std::max(double(C.Min), double(C.Percent) * T / 100);
  };
  for (TColumnShare* c = First; c != Last; ++c) {
    if (c->Merged) continue;
    stage[kMin] += c->Min;
    if (c->Percent > 0) {
      ++percentCount;
      percentSum += c->Percent;
      const double p = percentWidth(*c, Target);
      stage[kPercent] += p;
      stage[kFixed] += p;
      stage[kMax] += p;
      want[kPercent] += p - c->Min;
    } else if (c->Fixed) {
      ++fixedCount;
      fixedMax += c->Max;
      stage[kPercent] += c->Min;
      stage[kFixed] += c->Max;
      stage[kMax] += c->Max;
      want[kFixed] += c->Max - c->Min;
    } else {
      ++autoCount;
      autoMax += c->Max;
      stage[kPercent] += c->Min;
      stage[kFixed] += c->Min;
      stage[kMax] += c->Max;
      want[kMax] += c->Max - c->Min;
    }
  }
  const double target = std::max(double(Target), stage[kMin]);
  int32_t reached = kStages;
  for (int32_t i = kMin; i < kStages; ++i)
    if (stage[i] >= target) {
      reached = i;
      break;
    }
  // The columns of one kind share Room above their width at the stage before,
  // each by what it still wants (equally when none wants anything).
  const auto share = [](double Room, double Wants, double Count, double Own) {
    return Wants > 0 ? Room * Own / Wants : Room / Count;
  };
  for (TColumnShare* c = First; c != Last; ++c) {
    if (c->Merged) {
      c->Width = 0;
      continue;
    }
    const double mn = c->Min;
    double w = mn;
    switch (reached) {
      case kMin:
        break;
      case kPercent:
        if (c->Percent > 0)
          w = mn + share(target - stage[kMin], want[kPercent], percentCount,
                         percentWidth(*c, target) - mn);
        break;
      case kFixed:
        if (c->Percent > 0)
          w = percentWidth(*c, target);
        else if (c->Fixed)
          w = mn + share(target - stage[kPercent], want[kFixed], fixedCount, c->Max - mn);
        break;
      case kMax:
        if (c->Percent > 0)
          w = percentWidth(*c, target);
        else if (c->Fixed)
          w = c->Max;
        else
          w = mn + share(target - stage[kFixed], want[kMax], autoCount, c->Max - mn);
        break;
      default: {
        // Beyond every column's widest: the automatic columns take the rest by
        // their widest widths, else the fixed ones, else the percentage ones by
        // their percentages.
        const double rest = target - stage[kMax];
        if (c->Percent > 0) {
          w = percentWidth(*c, target);
          if (autoCount == 0 && fixedCount == 0)
            w += percentSum > 0 ? rest * c->Percent / percentSum : rest / percentCount;
        } else if (c->Fixed) {
          w = c->Max;
          if (autoCount == 0) w += share(rest, fixedMax, fixedCount, c->Max);
        } else {
          w = double(c->Max) + share(rest, autoMax, autoCount, c->Max);
        }
      }
    }
    c->Width = float(w);
  }
}

float ColumnsPreferredWidth(const std::vector<TColumnShare>& Cols, bool& Unbounded) {
  Unbounded = false;
  double sum = 0, others = 0, percentSum = 0, forPercent = 0;
  for (const TColumnShare& c : Cols) {
    sum += c.Max;
    if (c.Percent > 0) {
      percentSum += c.Percent;
      forPercent = std::max(forPercent, double(c.Max) * 100 / c.Percent);
    } else {
      others += c.Max;
    }
  }
  if (percentSum > 0) {
    if (percentSum < 100)
      sum = std::max(sum, others * 100 / (100 - percentSum));
    else if (others > 0)
      Unbounded = true;
    sum = std::max(sum, forPercent);
  }
  return float(sum);
}

std::vector<TColumnShare> TTableColumns::Shares() const {
  const int32_t n = Count();
  std::vector<TColumnShare> out(size_t(std::max(0, n)));
  size_t widest = 1;
  for (int32_t i = 0; i < n; ++i) {
    const TTableColumn& c = Cols[size_t(i)];
    TColumnShare& s = out[size_t(i)];
    s.Merged = c.Merged;
    s.Min = c.MinWidth;
    if (c.Auto) {
      s.Max = std::max(c.MinWidth, c.MaxContentWidth);
    } else if (c.Width.Percent) {
      s.Percent = c.Width.Value;
      s.Max = std::max(c.MinWidth, c.DeclaredPixels > 0 ? c.DeclaredPixels : c.MaxContentWidth);
    } else {
      s.Fixed = true;
      s.Max = std::max(c.MinWidth, WidthPx(i));
    }
    widest = std::max({widest, c.SpanMinWidths.size(), c.SpanContentWidths.size()});
  }
  // Spanning cells, the narrower spans first: a span's minimum beyond its
  // columns' minimums is shared into them as a width would be, and so is its
  // widest beyond their widest.
  const float hs = float(Table->HCellSpacing);
  for (size_t k = 2; k <= widest; ++k)
    for (int32_t i = 0; i + int32_t(k) <= n; ++i) {
      const TTableColumn& c = Cols[size_t(i)];
      TColumnShare* first = out.data() + i;
      TColumnShare* last = first + k;
      const float spacing = float(SpacedIn(i + 1, i + int32_t(k))) * hs;
      const float m = c.SpanMinWidth(int32_t(k)) - spacing;
      float have = 0;
      for (TColumnShare* s = first; s != last; ++s) have += s->Min;
      if (m > have + 0.001f) {
        std::vector<TColumnShare> part(first, last);
        ShareColumnWidths(part.data(), part.data() + part.size(), m);
        for (size_t j = 0; j < k; ++j) {
          first[j].Min = std::max(first[j].Min, part[j].Width);
          first[j].Max = std::max(first[j].Max, first[j].Min);
        }
      }
      // Over columns that all have widths in pixels, its widest asks no
      // more than its minimum did.
      bool allFixed = true;
      for (TColumnShare* s = first; s != last; ++s)
        if (!s->Merged && !s->Fixed) allFixed = false;
      if (allFixed) continue;
      const float x = c.SpanMaxWidth(int32_t(k)) - spacing;
      have = 0;
      for (TColumnShare* s = first; s != last; ++s) have += s->Max;
      if (x > have + 0.001f) {
        std::vector<TColumnShare> part(first, last);
        ShareColumnWidths(part.data(), part.data() + part.size(), x);
        for (size_t j = 0; j < k; ++j) first[j].Max = std::max(first[j].Max, part[j].Width);
      }
    }
  return out;
}

// ---------------------------------------------------------------------------------
// Measuring

void TTableColumns::MeasureRowCells(TTableRow* Row) {
  const TBaseElementStyle* ts = Table->BaseStyle();
  const bool fixedLayout = ts && ts->TableLayout() == TCSSTableLayout::tlFixed;
  const bool tableWidthSet = ts && !ts->Width().GetAuto();
  for (int32_t i = 0; i < Row->Count(); ++i) {
    TElement* e = Row->Element(i);
    if (!e || !e->IsTableCellElement()) continue;
    auto* cell = static_cast<TTableCell*>(e);
    const TBaseElementStyle* s = cell->BaseStyle();
    if (!s || s->Display() == TDisplayStyle::dsNone) continue;
    if (cell->Col >= Count()) continue;
    TTableColumn& c = Cols[cell->Col];
    // (Collapsed, the halves of the borders on its grid lines.)
    const float b = cell->BorderLeft + cell->BorderRight;
    const float p = cell->InnerDeltaX();
    const int32_t n = std::min<int32_t>(cell->ColSpan, Count() - cell->Col);
    const float least = CeilPx(cell->MinContentWidth() + p + b);
    if (!(fixedLayout && tableWidthSet)) TTableColumn::Raise(c.SpanMinWidths, n, least);
    const TMeasure w = s->Width();
    // A declared width is the content box's, or with box-sizing: border-box
    // (the reset pages put on every element) the whole cell's.
    const bool borderBox = s->BoxSizing() == TBoxSizing::bsBorderbox;
    const float declared =
        w.GetAuto() ? 0 : borderBox ? std::max(w.ToPixels(), p + b) : w.ToPixels() + p + b;
    // A cell spanning past the last column stands in its one column as a
    // spanning cell would: a width in pixels is the widest it asks for (its
    // content no wider), and leaves the column's other cells their widths.
    const bool spanInOne = cell->ColSpan > 1 && n == 1 && !w.GetAuto() && !w.Relative() &&
                           w.MUnit() != TMeasureUnit::muPercent && !(fixedLayout && tableWidthSet);
    TTableColumn::Raise(c.SpanContentWidths, n,
                        spanInOne ? std::max(least, declared)
                                  : CeilPx(cell->MaxContentWidth() + p + b));
    if (w.GetAuto() || spanInOne) continue;
    if (fixedLayout && tableWidthSet) {
      // Fixed layout takes the widths of the first row's cells alone; a
      // spanning cell's width is divided evenly over its columns (the
      // spacing between them taken out).
      const bool pct = w.MUnit() == TMeasureUnit::muPercent;
      if (!pct && w.Relative()) continue;
      const int32_t m = std::max(1, SpacedIn(cell->Col, cell->Col + n));
      const float inner = float(m - 1) * float(Table->HCellSpacing);
      for (int32_t j = cell->Col; j < cell->Col + n; ++j) {
        TTableColumn& o = Cols[size_t(j)];
        if (!o.Auto || o.Merged) continue;
        o.Auto = false;
        if (pct) {
          // (A spanning cell's percentage is its columns', its paddings,
          // borders and the spacing between them beside it.)
          o.Width = {w.Value() / float(m), true};
          o.PercentExtra = cell->ColSpan > 1 ? 0 : (borderBox ? 0 : p + b) / float(m);
        } else {
          o.Width = {std::max(0.0f, declared - inner) / float(m), false};
        }
      }
      continue;
    }
    if (cell->ColSpan == 1 && !w.Relative() && w.MUnit() != TMeasureUnit::muPercent)
      c.DeclaredPixels = std::max(c.DeclaredPixels, declared);
    if (cell->ColSpan == 1 && c.Auto) {
      c.Auto = false;
      if (w.MUnit() == TMeasureUnit::muPercent)
        c.Width = {w.Value(), true};
      else if (w.Relative())
        c.Auto = true;
      else
        c.Width = {declared, false};
    } else if (cell->ColSpan == 1 && !c.ColDesc && w.MUnit() == TMeasureUnit::muPercent) {
      // A percentage outweighs a width in pixels; the largest percentage wins.
      if (!c.Width.Percent || w.Value() > c.Width.Value) c.Width = {w.Value(), true};
    } else if (cell->ColSpan == 1 && !c.ColDesc && !c.Width.Percent && !w.Relative()) {
      // The widest width its cells declare (a later cell with a thicker
      // border or more padding widens the column too).
      if (declared > c.Width.Value) c.Width = {declared, false};
    } else if (cell->ColSpan > 1 && w.MUnit() == TMeasureUnit::muPercent) {
      if (int32_t(c.SpanPercents.size()) < n) c.SpanPercents.resize(size_t(n), 0.0f);
      if (c.SpanPercents[size_t(n - 1)] == 0) c.SpanPercents[size_t(n - 1)] = w.Value();
    } else if (cell->ColSpan > 1 && c.SpanWidth(n) == 0 && !w.Relative()) {
      TTableColumn::Raise(c.SpanWidths, n, declared);
    }
  }
}

void TTableColumns::SharePercentSpans() {
  // A spanning cell's percentage, the narrower spans first: what its columns
  // do not already take as percentages of their own goes to the others, in
  // proportion to their widest widths (equally when they have none). A cell
  // whose span runs past the last column shares it over the columns it has.
  const TBaseElementStyle* ts = Table->BaseStyle();
  if (ts && ts->TableLayout() == TCSSTableLayout::tlFixed) return;
  size_t widest = 0;
  for (const TTableColumn& c : Cols) widest = std::max(widest, c.SpanPercents.size());
  for (size_t k = 1; k <= widest; ++k)
    for (int32_t i = 0; i + int32_t(k) <= Count(); ++i) {
      const TTableColumn& c = Cols[size_t(i)];
      const float pct = k <= c.SpanPercents.size() ? c.SpanPercents[k - 1] : 0.0f;
      if (pct <= 0) continue;
      double taken = 0, widths = 0;
      int32_t others = 0;
      std::vector<double> wide(k, 0.0);
      for (int32_t j = i; j < i + int32_t(k); ++j) {
        const TTableColumn& o = Cols[size_t(j)];
        if (o.Merged) continue;
        if (!o.Auto && o.Width.Percent) {
          taken += o.Width.Value;
          continue;
        }
        const float mn = o.SpanMinWidth(1);
        wide[size_t(j - i)] = o.Auto ? std::max(mn, o.SpanMaxWidth(1)) : std::max(mn, WidthPx(j));
        ++others;
        widths += wide[size_t(j - i)];
      }
      const double rest = double(pct) - taken;
      if (rest <= 0 || others == 0) continue;
      for (int32_t j = i; j < i + int32_t(k); ++j) {
        TTableColumn& o = Cols[size_t(j)];
        if (o.Merged || (!o.Auto && o.Width.Percent)) continue;
        const double share = widths > 0 ? rest * wide[size_t(j - i)] / widths : rest / others;
        o.Auto = false;
        o.Width = {float(share), true};
      }
    }
}

bool TTableColumns::AllColumnsSized() const {
  for (const TTableColumn& c : Cols)
    if (c.Auto) return false;
  return true;
}

void TTableColumns::MeasureColumns() {
  TTableElement* t = Table;
  for (int32_t i = 0; i < Count(); ++i) {
    TTableColumn& c = Cols[size_t(i)];
    c.Auto = true;
    c.Width = {};
    c.SpanContentWidths.clear();
    c.SpanMinWidths.clear();
    c.SpanWidths.clear();
    c.SpanPercents.clear();
    c.DeclaredPixels = 0;
    c.PercentExtra = 0;
    c.ColDesc = i < t->ColDescCount && i < int32_t(t->ColDesc.size()) ? t->ColDesc[size_t(i)] : nullptr;
    // The descriptor's width: its style's (a width attribute is one too), or the
    // attribute as written when the style has none.
    const TBaseElementStyle* ds = c.ColDesc ? c.ColDesc->BaseStyle() : nullptr;
    const bool styled = ds && ds->Declares(TCSSProperty::cspWidth) && !ds->Width().GetAuto();
    const TMeasure dw = styled ? ds->Width() : TMeasure();
    if (c.ColDesc && c.ColDesc->GetAttribute(u"width") == u"*") {
      // "*" leaves the column automatic.
    } else if (styled) {
      if (dw.MUnit() == TMeasureUnit::muPercent)
        c.Width = {dw.Value(), true};
      else
        c.Width = {dw.ToPixels(), false};
      c.Auto = false;
    } else if (c.ColDesc) {
      const String a = c.ColDesc->GetAttribute(u"width");
      if (!a.empty() && a != u"*") {
        // "50%", "120" or "120px".
        double v = 0;
        String num = a;
        const bool pct = !num.empty() && num.back() == u'%';
        if (pct) num.pop_back();
        if (num.size() > 2 && num.ends_with(u"px")) num.resize(num.size() - 2);
        bool ok = !num.empty();
        for (Char ch : num)
          if (!((ch >= u'0' && ch <= u'9') || ch == u'.')) ok = false;
        if (ok) {
          v = std::stod(std::string(num.begin(), num.end()));
          c.Width = {float(v), pct};
          c.Auto = false;
        }
      }
    }
  }
  // A column no cell starts in and no col element describes is merged into
  // the cells that span it (not in fixed layout, whose first row makes the
  // columns, each with its spacing).
  const TBaseElementStyle* ts = t->BaseStyle();
  const bool fixedLayout = ts && ts->TableLayout() == TCSSTableLayout::tlFixed;
  const bool firstRowOnly = fixedLayout && ts && !ts->Width().GetAuto();
  for (TTableColumn& c : Cols) c.Merged = !c.ColDesc && !firstRowOnly;
  for (const auto* rows : {&t->Header, &t->Body})
    for (TTableRow* r : *rows)
      for (int32_t i = 0; i < r->Count(); ++i) {
        TElement* e = r->Element(i);
        if (!e || !e->IsTableCellElement()) continue;
        const auto* cell = static_cast<const TTableCell*>(e);
        if (cell->Col < Count()) Cols[cell->Col].Merged = false;
      }
  for (TTableColumn& c : Cols)
    if (c.Merged) {
      c.Auto = false;
      c.Width = {0, false};
    }
  bool measured = false;
  const auto shown = [](TTableRow* R) {
    return R->BaseStyle() && R->BaseStyle()->Display() != TDisplayStyle::dsNone;
  };
  if (Count() > 0 && firstRowOnly) {
    // Fixed layout with a width: the first row decides.
    for (const auto* rows : {&t->Header, &t->Body})
      for (TTableRow* r : *rows)
        if (!measured && shown(r)) {
          MeasureRowCells(r);
          measured = true;
        }
  } else if (Count() > 0) {
    for (TTableRow* r : t->Header)
      if (shown(r)) MeasureRowCells(r);
    if (!(fixedLayout && !t->Header.empty()))
      for (TTableRow* r : t->Body) {
        if (r->BaseStyle() && r->BaseStyle()->Display() == TDisplayStyle::dsNone) continue;
        MeasureRowCells(r);
        if (fixedLayout && AllColumnsSized()) break;
      }
  }
  SharePercentSpans();
  FPercentCount = FAutoCount = 0;
  FPercentSum = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    TTableColumn& c = Cols[size_t(i)];
    c.MinWidth = c.SpanMinWidth(1);
    c.MaxContentWidth = std::max(c.MinWidth, c.SpanMaxWidth(1));
    if (c.MaxWidth != 0) c.MaxContentWidth = std::min(c.MaxContentWidth, c.MaxWidth);
    if (c.Auto) {
      c.Width = {c.MaxContentWidth, false};
      ++FAutoCount;
    } else if (c.Width.Percent) {
      ++FPercentCount;
      FPercentSum += c.Width.Value;
    } else if (RoundAway(c.Width.Value) < c.MinWidth) {
      c.Width = {c.MinWidth, false};
    }
  }
  UpdateFlags();
}

// ---------------------------------------------------------------------------------
// Resolution

void TTableColumns::ShrinkColumns(float Delta, uint32_t Flags) {
  const float T = FlagTotalPixels(Flags);
  if (std::fabs(T) < 0.0001f) return;
  float S = 0, B = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    if (!Selected(i, Flags)) continue;
    const float px = Pixels(i);
    const float o = Delta * px / T - (px - Cols[size_t(i)].MinWidth);
    if (o > 0) {
      S += o;
      B += px;
    }
  }
  if (std::fabs(T - B) >= 0.0001f) S = S * T / (T - B);
  for (int32_t i = 0; i < Count(); ++i) {
    if (!Selected(i, Flags)) continue;
    const float px = Pixels(i);
    const float r = std::min(px - Cols[size_t(i)].MinWidth, (Delta + S) * px / T);
    if (r > 0) SetWidthPx(i, WidthPx(i) - r);
  }
  const TBaseElementStyle* ts = Table->BaseStyle();
  if (!(ts && ts->TableLayout() == TCSSTableLayout::tlFixed))
    for (int32_t i = 0; i < Count(); ++i) EnsureSpanMinWidths(i, cfAll);
  UpdateFlags();
}

void TTableColumns::ShrinkAutoColumns(float Delta) {
  // Every automatic column moves the same fraction of the way from its
  // preferred width down to its minimum, as browsers share a width between the
  // two: each gives up in proportion to its room.
  double room = 0;
  for (int32_t i = 0; i < Count(); ++i)
    if (Cols[size_t(i)].Auto) room += std::max(0.0f, WidthPx(i) - Cols[size_t(i)].MinWidth);
  if (Delta <= 0 || room <= 0) return;
  const double f = std::min(1.0, double(Delta) / room);
  for (int32_t i = 0; i < Count(); ++i) {
    if (!Cols[size_t(i)].Auto) continue;
    const float r = WidthPx(i) - Cols[size_t(i)].MinWidth;
    if (r > 0) SetWidthPx(i, WidthPx(i) - float(double(r) * f));
  }
  for (int32_t i = 0; i < Count(); ++i) EnsureSpanMinWidths(i, cfAll);
  UpdateFlags();
}

void TTableColumns::SpreadToAuto(int32_t From, int32_t To, float Amount, float& Spent) {
  int32_t n = 0;
  for (int32_t i = From; i <= To && i < Count(); ++i)
    if (Cols[size_t(i)].Auto) ++n;
  Spent = 0;
  if (n == 0) return;
  for (int32_t i = From; i <= To && i < Count(); ++i)
    if (Cols[size_t(i)].Auto) SetWidthPx(i, WidthPx(i) + Amount / float(n));
  Spent = Amount;
}

void TTableColumns::GrowColumns(float Delta, uint32_t Flags, bool ToMaxWidthOnly) {
  if (Delta <= 0) return;
  float R = 0;
  for (int32_t i = 0; i < Count(); ++i)
    if (Selected(i, Flags)) R += std::max(0.0f, Cols[size_t(i)].EffectiveMaxWidth() - Pixels(i));
  if (Delta < R) {
    const float M = FlagTotalMaxWidth(Flags);
    float rest = Delta;
    for (int32_t i = 0; i < Count() && M > 0; ++i) {
      if (!Selected(i, Flags)) continue;
      const float g = RoundEven(std::min(rest, Delta * Cols[size_t(i)].MaxContentWidth / M));
      SetWidthPx(i, WidthPx(i) + g);
      rest -= g;
    }
    return;
  }
  if (R > 0) {
    for (int32_t i = 0; i < Count(); ++i)
      if (Selected(i, Flags)) {
        const float g = std::max(0.0f, Cols[size_t(i)].EffectiveMaxWidth() - Pixels(i));
        SetWidthPx(i, WidthPx(i) + g);
      }
    Delta -= R;
    if (Delta <= 0) {
      UpdateFlags();
      return;
    }
  }
  for (int32_t i = 0; i < Count(); ++i) {
    const TTableColumn& c = Cols[size_t(i)];
    const int32_t lim = std::min(Count() - i - 1, int32_t(c.SpanContentWidths.size()) - 1);
    for (int32_t j = 1; j <= lim; ++j) {
      float need = c.SpanWidth(j + 1);
      if (need == 0) need = c.SpanContentWidths[size_t(j)];
      const float have = ColumnsWidth(i, j + 1);
      if (need > have) {
        float spent = 0;
        SpreadToAuto(i, i + j, std::min(Delta, need - have), spent);
        Delta -= spent;
        if (Delta <= 0) return;
      }
    }
  }
  if (ToMaxWidthOnly) return;
  const int32_t sel = FlagCount(Flags);
  if (sel == 0) return;
  const float T = FlagTotalPixels(Flags);
  if (std::fabs(T) < 0.0001f) {
    for (int32_t i = 0; i < Count(); ++i)
      if (Selected(i, Flags)) SetWidthPx(i, WidthPx(i) + Delta / float(sel));
  } else {
    int32_t first = -1;
    for (int32_t i = 0; i < Count(); ++i)
      if (Selected(i, Flags)) {
        if (first < 0) first = i;
        SetWidthPx(i, Pixels(i) * (T + Delta) / T);
      }
    const float shortfall = Delta - (FlagTotalPixels(Flags) - T);
    if (shortfall > 0 && first >= 0) SetWidthPx(first, WidthPx(first) + shortfall);
  }
  UpdateFlags();
}

void TTableColumns::SetToMaxWidths(uint32_t Flags) {
  const int32_t n = Count();
  for (int32_t i = 0; i < n; ++i) {
    if (!Selected(i, Flags)) continue;
    const TTableColumn& c = Cols[size_t(i)];
    SetWidthPx(i, std::max(c.MinWidth, c.MaxWidth > 0 ? c.MaxWidth : c.SpanMaxWidth(1)));
  }
  std::vector<float> p(size_t(n) + 1, 0.0f);
  for (int32_t i = 0; i < n; ++i) p[size_t(i) + 1] = p[size_t(i)] + WidthPx(i);
  for (int32_t c = 0; c < n; ++c) {
    const TTableColumn& col = Cols[size_t(c)];
    for (size_t k = 1; k < col.SpanContentWidths.size(); ++k) {
      const size_t end = std::min(size_t(c) + k + 1, size_t(n));
      float r;
      if (!col.Auto && col.SpanWidth(int32_t(k) + 1) > 0)
        r = p[size_t(c)] + std::max(col.SpanWidth(int32_t(k) + 1), col.SpanMinWidth(int32_t(k) + 1));
      else
        r = p[size_t(c)] + col.SpanContentWidths[k];
      if (r > p[end]) {
        const float d = r - p[end];
        for (size_t j = end; j <= size_t(n); ++j) p[j] += d;
      }
    }
  }
  for (int32_t e = 0; e < n; ++e) {
    float b = p[size_t(e) + 1] - ColRangeWidth(0, e);
    if (b <= 0.0001f) continue;
    for (int32_t i = 0; i <= e && b > 0; ++i) {
      if (!Selected(i, Flags)) continue;
      const float g = std::min(b, Cols[size_t(i)].DefaultPixels - Pixels(i));
      if (g > 0) {
        SetWidthPx(i, WidthPx(i) + g);
        b -= g;
      }
    }
    for (int32_t i = 0; i <= e && b > 0; ++i) {
      if (!Selected(i, Flags) || !Cols[size_t(i)].Auto) continue;
      const float g = std::min(b, Cols[size_t(i)].SpanMaxWidth(1) - WidthPx(i));
      if (g > 0) {
        SetWidthPx(i, WidthPx(i) + g);
        b -= g;
      }
    }
    if (b <= 0) continue;
    int32_t target = -1;
    for (int32_t i = 0; i <= e && target < 0; ++i)
      if (Selected(i, Flags) && Cols[size_t(i)].Auto) target = i;
    for (int32_t i = 0; i <= e && target < 0; ++i)
      if (Selected(i, Flags)) target = i;
    if (target >= 0) SetWidthPx(target, WidthPx(target) + b);
  }
}

void TTableColumns::EnsureSpanMinWidths(int32_t End, uint32_t Flags) {
  for (int32_t s = 0; s < End; ++s) {
    const float m = Cols[size_t(s)].SpanMinWidth(End - s + 1);
    if (m <= 0) continue;
    float c = m - ColRangeWidth(s, End);
    if (c <= 0) continue;
    for (int32_t i = s; i <= End && c > 0; ++i) {
      if (!Selected(i, Flags)) continue;
      const float g = std::min(c, Cols[size_t(i)].DefaultPixels - Pixels(i));
      if (g > 0) {
        SetWidthPx(i, WidthPx(i) + g);
        c -= g;
      }
    }
    if (c <= 0) continue;
    int32_t target = -1;
    for (int32_t i = s; i <= End && target < 0; ++i)
      if (Selected(i, Flags) && Cols[size_t(i)].Auto) target = i;
    for (int32_t i = s; i <= End && target < 0; ++i)
      if (Selected(i, Flags)) target = i;
    if (target >= 0) SetWidthPx(target, WidthPx(target) + c);
  }
}

void TTableColumns::SetToMinWidths(uint32_t Flags) {
  for (int32_t i = 0; i < Count(); ++i) {
    if (Selected(i, Flags)) SetWidthPx(i, Cols[size_t(i)].MinWidth);
    EnsureSpanMinWidths(i, Flags);
  }
}

void TTableColumns::Set100Percent() {
  if (FPercentCount == 0 || std::fabs(FPercentSum) < 0.001f || std::fabs(FPercentSum - 100) < 0.001f)
    return;
  if (FPercentCount < Count() && FPercentSum < 100) return;
  for (TTableColumn& c : Cols)
    if (!c.Auto && c.Width.Percent) c.Width.Value = c.Width.Value * 100 / FPercentSum;
  FPercentSum = 100;
}

void TTableColumns::ResolveColumnWidths(float X) {
  TTableElement* t = Table;
  const TBaseElementStyle* ts = t->BaseStyle();
  const bool fixedLayout = ts && ts->TableLayout() == TCSSTableLayout::tlFixed;
  const float hs = float(t->HCellSpacing);
  const float g = float(SpacedCount() + 1) * hs;
  auto updateBase = [&] { t->PercentBase = t->InnerWidth - float(SpacedCount()) * hs; };
  for (int32_t i = 0; i < Count(); ++i) {
    TTableColumn& c = Cols[size_t(i)];
    if (c.Auto) continue;
    c.DefaultPixels = WidthPx(i);
    // A descriptor keeps the unit its width attribute is written in (a user's
    // resize keeps a percentage column a percentage); else the width's own.
    c.DefaultPercent = c.ColDesc ? c.ColDesc->GetAttribute(u"width").find(u'%') != String::npos
                                 : c.Width.Percent;
  }
  if (!fixedLayout) {
    // Automatic layout: a table of auto width is as wide as its columns want
    // within the room it has, never narrower than their minimums; the width
    // is then shared among the columns.
    std::vector<TColumnShare> shares = Shares();
    bool unbounded = false;
    const float preferred = ColumnsPreferredWidth(shares, unbounded);
    float least = 0;
    for (const TColumnShare& c : shares) least += c.Min;
    float room = X - g;
    if (!t->SizeFlags.contains(SF::sfDefiniteWidth) && !unbounded) room = std::min(room, preferred);
    room = std::max(room, least);
    ShareColumnWidths(shares.data(), shares.data() + shares.size(), room);
    for (int32_t i = 0; i < Count(); ++i) SetWidthPx(i, shares[size_t(i)].Width);
    t->InnerWidth = TotalPixels() + g;
    // A table without cells keeps the width it is given.
    if (Count() == 0 && t->SizeFlags.contains(SF::sfDefiniteWidth)) t->InnerWidth = std::max(0.0f, X);
    t->PercentBase = t->InnerWidth - g;
    return;
  }
  SetToMaxWidths(cfAuto);
  {
    float m = 0;
    bool others = false;
    for (int32_t i = 0; i < Count(); ++i) {
      const TTableColumn& c = Cols[size_t(i)];
      if (!c.Auto && !c.Width.Percent)
        m += WidthPx(i);
      else
        others = true;
    }
    // A table of a given width is never narrower than its columns need;
    // one of automatic width is as wide as its sized columns alone.
    if (t->SizeFlags.contains(SF::sfDefiniteWidth))
      X = std::max(X, m + g);
    else
      X = others ? std::max(X, m) : m;
  }
  t->InnerWidth = X - g;
  // Percentages are of the width the columns share, the spacing taken out.
  t->PercentBase = t->InnerWidth;
  auto d = [&] { return double(t->InnerWidth) - double(TotalPixels()); };
  double dd = d();
  // Fixed layout gives the automatic columns equal shares of the room the others
  // leave, whether their measured content is narrower or wider than that (a
  // share is never below a column's minimum, which only a table without a width
  // measures).
  const float share = FAutoCount > 0 ? (float(dd) + AutoPixels()) / float(FAutoCount) : 0;
  const auto shareFits = [&] {
    if (dd > 0.5) return true;
    if (dd >= -0.5) return false;
    for (const TTableColumn& c : Cols)
      if (c.Auto && c.MinWidth > share) return false;
    return share >= 0;
  };
  if (Count() > 0 && FAutoCount == 0 && dd > 0.5 && t->SizeFlags.contains(SF::sfDefiniteWidth)) {
    // No automatic column: the room left goes to the columns of a width in
    // pixels, by their widths; without those to the percentage columns, by
    // theirs; equally when they are all empty.
    for (int32_t i = 0; i < Count(); ++i)
      if (Cols[size_t(i)].Width.Percent) SetWidthPx(i, WidthPx(i));
    const auto takes = [&](int32_t I, bool Percent) {
      const TTableColumn& c = Cols[size_t(I)];
      return !c.Merged && (c.Flag & (Percent ? cfPercent : cfFixed)) != 0;
    };
    for (const bool percent : {false, true}) {
      float T = 0;
      int32_t n = 0;
      for (int32_t i = 0; i < Count(); ++i) {
        if (!takes(i, percent)) continue;
        T += Pixels(i);
        ++n;
      }
      if (n == 0 || (T <= 0 && !percent)) continue;
      for (int32_t i = 0; i < Count(); ++i) {
        if (!takes(i, percent)) continue;
        SetWidthPx(i, T > 0 ? Pixels(i) * float((T + dd) / T) : float(dd) / float(n));
      }
      break;
    }
    UpdateFlags();
    t->InnerWidth = TotalPixels() + g;
    updateBase();
    return;
  }
  if (FAutoCount > 0 && shareFits()) {
    for (int32_t i = 0; i < Count(); ++i) {
      if (Cols[size_t(i)].Auto)
        SetWidthPx(i, share);
      else if (Cols[size_t(i)].Width.Percent)
        SetWidthPx(i, WidthPx(i));
    }
    UpdateFlags();
    t->InnerWidth = TotalPixels() + g;
    updateBase();
    return;
  }
  if (dd > 0.5) {
    if (FAutoCount > 0) {
      GrowColumns(float(dd), cfAuto, true);
      dd = d();
    }
    if (dd > 0.5 && FPercentCount > 0) {
      GrowColumns(float(dd), cfPercent, true);
      dd = d();
    }
    if (dd > 0.5) GrowColumns(float(dd), cfAll, true);
    dd = d();
    if (dd > 0.5) {
      if (FAutoCount > 0)
        GrowColumns(float(dd), cfAuto, false);
      else if (FPercentCount > 0)
        GrowColumns(float(dd), cfPercent, false);
      else
        GrowColumns(float(dd), cfAll, false);
    }
  } else if (dd < -0.5) {
    if (FAutoCount > 0) {
      ShrinkAutoColumns(float(-dd));
      dd = d();
    }
    if (dd < -0.5 && FPercentCount > 0) {
      ShrinkColumns(float(-dd), cfPercent);
      dd = d();
    }
    if (dd < -0.5) ShrinkColumns(float(-dd), cfEmpty);
    dd = d();
    if (dd < -0.5) ShrinkColumns(float(-dd), cfAll);
  }
  for (int32_t i = 0; i < Count(); ++i)
    if (Cols[size_t(i)].Width.Percent) SetWidthPx(i, WidthPx(i));
  if (Count() > 0) t->InnerWidth = TotalPixels() + g;
  updateBase();
}

// ---------------------------------------------------------------------------------
// User sizing and col elements

void TTableColumns::SetColumnWidth(int32_t Col, float Width) {
  if (Col < 0 || Col >= Count()) return;
  const float w = Table->InnerWidth + std::max(0.0f, Width - Pixels(Col));
  TTableColumn& c = Cols[size_t(Col)];
  Width = std::max(Width, c.MinWidth);
  const float old = WidthPx(Col);
  if (std::fabs(Width - old) < 1) return;
  c.Auto = false;
  c.Width = {Width, false};
  const TBaseElementStyle* ts = Table->BaseStyle();
  if (ts && !ts->Width().GetAuto() && Col + 1 < Count()) {
    TTableColumn& n = Cols[size_t(Col) + 1];
    n.Auto = false;
    n.Width = {std::max(n.MinWidth, WidthPx(Col + 1) + old - Width), false};
  }
  UpdateFlags();
  ResolveColumnWidths(w);
  WriteColTags();
}

namespace {

// Pixels x 100 / total with at most one decimal ("33.3", "50").
String PercentText(double V) {
  double whole = std::floor(V);
  double digit = std::nearbyint((V - whole) * 10);
  if (digit >= 10) {
    whole += 1;
    digit = 0;
  }
  String s = IntToStr(int64_t(whole));
  if (digit != 0) s += u"." + IntToStr(int64_t(digit));
  return s;
}

}  // namespace

void TTableColumns::WriteColTags() {
  const float total = TotalPixels();
  for (int32_t i = 0; i < Count(); ++i) {
    TTableColumn& c = Cols[size_t(i)];
    if (!c.ColDesc) continue;
    String v;
    if (c.Auto || !c.DefaultPercent) {
      v = IntToStr(int64_t(RoundEven(Pixels(i))));
      c.ColDesc->SetAttribute(u"width", v);
      c.ColDesc->AddVirtualCSS2(u"width", v + u"px");
      // Pixel columns keep their width.
      c.Width = {float(std::nearbyint(Pixels(i))), false};
    } else {
      v = PercentText(total > 0 ? double(Pixels(i)) * 100 / total : 0) + u"%";
      c.ColDesc->SetAttribute(u"width", v);
      c.ColDesc->AddVirtualCSS2(u"width", v);
    }
    c.Auto = false;
  }
  UpdateFlags();
}

void TTableColumns::PrepareColTags() {
  TTableElement* t = Table;
  THtDocument* d = t->Document();
  t->ColDesc.clear();
  for (int32_t i = t->Count() - 1; i >= 0; --i)
    if (TElement* e = t->Element(i); e && (e->Tag() == u"col" || e->Tag() == u"colgroup"))
      t->DeleteElement(e);
  t->ClearCellWidths();
  if (t->SelfFlow) t->SelfFlow->Reset();
  for (int32_t i = 0; i < Count(); ++i) {
    std::unique_ptr<TElement> made = d ? d->CreateElement(u"col") : nullptr;
    if (!made) break;
    TElement* col = made.release();
    // Column descriptors stand before the rows.
    t->InsertAt(0 + i + (t->Caption ? t->Caption->ChildIndex() + 1 : 0), col);
    Cols[size_t(i)].ColDesc = col;
    t->ColDesc.push_back(col);
  }
  WriteColTags();
  t->ColDescCount = Count();
  if (d) d->NeedRecalc = true;
}

}  // namespace ht
