// Editing of tables in place: rows and columns inserted, deleted and moved,
// sorting and grouping of the body rows, simplified column spans, user column
// widths written into col elements, and the cell texts as tab-separated text.
#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include <unicode/uloc.h>

#include "core/base/icu_i18n_library.h"
#include "core/values/date_format.h"
#include "core/values/float_format.h"
#include "core/values/format_settings.h"
#include "css/element_style.h"
#include "layout/document/document.h"
#include "layout/document/layout_util.h"
#include "layout/flow/flow.h"
#include "layout/tables/table_element.h"

namespace ht {

int32_t TableSpanAttr(const TElement* E, StringView Name);
// Writes a span attribute; a span of 1 removes it.
void SetSpanAttr(TElement* E, StringView Name, int32_t N);

namespace {

constexpr int32_t kMaxColumns = 2048;

TTableCell* NewCell(THtDocument* D, StringView Tag) {
  std::unique_ptr<TElement> e = D->CreateElement(Tag);
  auto* c = dynamic_cast<TTableCell*>(e.get());
  if (!c) {
    // A tag registered to another class still makes a cell here.
    e = std::make_unique<TTableCell>();
    e->SetTag(Tag);
    c = static_cast<TTableCell*>(e.get());
  }
  e.release();
  return c;
}

void CopySelfStyle(const TElement* From, TElement* To) {
  if (From->HasAttribute(u"style")) To->SetAttribute(u"style", From->GetAttribute(u"style"));
}

String TrimRight(String S) {
  while (!S.empty() && (S.back() == u' ' || S.back() == u'\t' || S.back() == u'\r' ||
                        S.back() == u'\n' || S.back() == u'\u00A0'))
    S.pop_back();
  return S;
}

bool Blank(StringView S) {
  for (Char c : S)
    if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n' && c != u'\u00A0') return false;
  return true;
}

}  // namespace

void TTableElement::DeleteElement(TElement* E) {
  // The element's destructor takes it out of the document's references; the
  // edit keeps the table's own lists itself.
  TElement* p = E ? E->Parent() : nullptr;
  if (!p) return;
  const bool was = FOwnEdit;
  FOwnEdit = true;
  try {
    p->DeleteChild(E);
  } catch (...) {
    FOwnEdit = was;
    throw;
  }
  FOwnEdit = was;
}

void TTableElement::AfterEdit() {
  AssignCells();
  if (THtDocument* d = Document()) {
    d->RecalcIndexes();
    d->Changed = true;
    d->NeedRecalc = true;
    d->NeedRepaint = true;
  }
}

// ---------------------------------------------------------------------------------
// Rows

void TTableElement::InsertRow(int32_t NewRowIndex, StringView CellContent) {
  THtDocument* d = Document();
  if (!d) return;
  // The row before the new one is looked up before anything changes.
  TTableRow* before = NewRowIndex > 0 ? Row(NewRowIndex - 1) : nullptr;
  std::unique_ptr<TElement> made = d->CreateElement(u"tr");
  auto* row = dynamic_cast<TTableRow*>(made.get());
  if (!row) return;
  made.release();
  row->Table = this;
  if (NewRowIndex <= 0) {
    if (FRowCount == 0) {
      TElement* into = TBodies.empty() ? this : TBodies.back();
      into->Add(row);
    } else {
      TTableRow* first = Row(0);
      first->Parent()->InsertBefore(first, row);
    }
    if (!Header.empty())
      Header.insert(Header.begin(), row);
    else
      Body.insert(Body.begin(), row);
  } else {
    before->Parent()->InsertAfter(before, row);
    if (NewRowIndex < int32_t(Header.size()))
      Header.insert(Header.begin() + NewRowIndex, row);
    else
      Body.insert(Body.begin() + std::min<size_t>(Body.size(), size_t(NewRowIndex) - Header.size()),
                  row);
  }
  std::vector<TTableCell*> extended;
  for (int32_t c = 0; c < FColCount; ++c) {
    bool covered = false;
    if (NewRowIndex > 0) {
      for (int32_t r = NewRowIndex - 1; r >= 0; --r) {
        TTableRow* above =
            r < int32_t(Header.size()) ? Header[size_t(r)] : Body[size_t(r) - Header.size()];
        if (above == row) continue;
        TTableCell* cell = above->Cells(c);
        if (!cell) continue;
        // The rows are counted before the new one was added.
        const int32_t span = TableSpanAttr(cell, u"rowspan");
        if (span > NewRowIndex - r) {
          covered = true;
          if (std::find(extended.begin(), extended.end(), cell) == extended.end()) {
            extended.push_back(cell);
            cell->SetAttribute(u"rowspan", IntToStr(span + 1));
          }
        }
        break;
      }
    }
    if (covered) continue;
    TTableCell* cell = NewCell(d, u"td");
    row->Add(cell);
    cell->SetInnerText(CellContent);
  }
  ++FRowCount;
  AfterEdit();
}

TTableRow* TTableElement::AddRow() {
  THtDocument* d = Document();
  if (!d) return nullptr;
  if (TBodies.empty()) Prepare();
  std::unique_ptr<TElement> made = d->CreateElement(u"tr");
  auto* row = dynamic_cast<TTableRow*>(made.get());
  if (!row) return nullptr;
  made.release();
  TBodies.back()->Add(row);
  Body.push_back(row);
  ++FRowCount;
  row->StyleChanged(true);
  return row;
}

void TTableElement::DeleteRow(int32_t RowIndex) {
  TTableRow* row = Row(RowIndex);  // a bad index fails here, before any change
  THtDocument* d = Document();
  for (int32_t i = 0; i < row->Count(); ++i)
    if (auto* c = dynamic_cast<TTableCell*>(row->Element(i)); c && c->RowSpan() > 1) {
      c->SetRowSpan(1);
      i = -1;  // the split added cells: walk the row again
    }
  row = Row(RowIndex);
  Header.erase(std::remove(Header.begin(), Header.end(), row), Header.end());
  Body.erase(std::remove(Body.begin(), Body.end(), row), Body.end());
  DeleteElement(row);
  --FRowCount;
  if (FRowCount == 0) {
    // The table goes with its last row: freeing it is the edit's last step,
    // nothing runs on it afterwards.
    if (d) {
      d->Changed = true;
      d->NeedRecalc = true;
      d->NeedRepaint = true;
    }
    if (TElement* p = Parent()) p->DeleteChild(this);
    if (d) d->RecalcIndexes();
    return;
  }
  for (int32_t i = RowIndex - 1; i >= 0; --i) {
    TTableRow* r = Row(i);
    for (int32_t k = 0; k < r->Count(); ++k) {
      auto* c = dynamic_cast<TTableCell*>(r->Element(k));
      if (!c || !c->HasAttribute(u"rowspan")) continue;
      const int32_t v = TableSpanAttr(c, u"rowspan");
      if (v >= RowIndex - i + 1) c->SetAttribute(u"rowspan", IntToStr(v - 1));
    }
  }
  AfterEdit();
}

// ---------------------------------------------------------------------------------
// Columns

TElement* TTableElement::InsertCol(int32_t NewColIndex, StringView CellContent, StringView AWidth) {
  THtDocument* d = Document();
  if (!d) return nullptr;
  // The column limit is checked before the tree is touched.
  if (FColCount + 1 >= kMaxColumns) throw Exception(u"Too many table columns");
  for (int32_t r = 0; r < FRowCount; ++r) {
    TTableRow* row = Row(r);
    if (NewColIndex <= 0) {
      TTableCell* first = row->Cells(0);
      TTableCell* cell = NewCell(d, first ? StringView(first->Tag()) : StringView(u"td"));
      if (first) {
        row->InsertBefore(first, cell);
        CopySelfStyle(first, cell);
      } else {
        row->InsertAt(0, cell);
      }
      cell->SetInnerText(CellContent);
    } else {
      TTableCell* a = row->Cells(NewColIndex - 1);
      if (!a) continue;
      if (a->ColSpan >= 2 && NewColIndex < a->Col + a->ColSpan) {
        ++a->ColSpan;
        a->SetAttribute(u"colspan", IntToStr(a->ColSpan));
      } else {
        TTableCell* cell = NewCell(d, a->Tag());
        row->InsertAfter(a, cell);
        cell->SetInnerText(CellContent);
        CopySelfStyle(a, cell);
      }
    }
  }
  StoreColCount(FColCount + 1);
  const int32_t at = std::max(0, NewColIndex);
  if (at < ColDescCount && at < int32_t(ColDesc.size())) {
    TElement* old = ColDesc[size_t(at)];
    TElement* col = d->CreateElement(u"col").release();
    if (!AWidth.empty()) col->SetAttribute(u"width", AWidth);
    old->Parent()->InsertBefore(old, col);
    ColDesc.insert(ColDesc.begin() + at, col);
    ++ColDescCount;
  } else {
    while (ColDescCount <= at) {
      TElement* col = d->CreateElement(u"col").release();
      if (ColDesc.empty()) {
        // Column descriptors stand before the rows.
        InsertAt(Caption && Caption->Parent() == this ? Caption->ChildIndex() + 1 : 0, col);
      } else {
        TElement* prev = ColDesc.back();
        prev->Parent()->InsertAfter(prev, col);
      }
      ColDesc.push_back(col);
      ++ColDescCount;
    }
    if (!AWidth.empty()) ColDesc[size_t(at)]->SetAttribute(u"width", AWidth);
  }
  AfterEdit();
  return ColDesc[size_t(at)];
}

void TTableElement::DeleteCol(int32_t ColIndex) {
  if (ColIndex < 0 || ColIndex >= FColCount) return;
  for (int32_t r = 0; r < FRowCount; ++r) {
    TTableRow* row = Row(r);
    for (int32_t k = 0; k < row->Count(); ++k) {
      auto* c = dynamic_cast<TTableCell*>(row->Element(k));
      if (c && c->Col < ColIndex && ColIndex < c->Col + c->ColSpan) {
        --c->ColSpan;
        SetSpanAttr(c, u"colspan", c->ColSpan);
      }
    }
    TTableCell* c = row->Cells(ColIndex);
    if (c && c->Col == ColIndex) {
      if (c->ColSpan > 1) {
        // Only its first column goes.
        --c->ColSpan;
        SetSpanAttr(c, u"colspan", c->ColSpan);
      } else {
        DeleteElement(c);
      }
    }
  }
  --FColCount;
  if (ColIndex < ColDescCount && ColIndex < int32_t(ColDesc.size())) {
    TElement* desc = ColDesc[size_t(ColIndex)];
    const String span = desc->GetAttribute(u"span");
    if (!span.empty()) {
      // A span that is not a number counts as 1, as when the table is prepared.
      const int32_t n = TableSpanAttr(desc, u"span");
      if (n <= 2) {
        if (desc->Attributes()) desc->Attributes()->ClearAttr(u"span");
        if (n <= 1) DeleteElement(desc);
      } else {
        desc->SetAttribute(u"span", IntToStr(n - 1));
      }
      if (n <= 1) {
        for (auto& e : ColDesc)
          if (e == desc) e = nullptr;
      }
    } else {
      DeleteElement(desc);
      for (auto& e : ColDesc)
        if (e == desc) e = nullptr;
    }
    ColDesc.erase(ColDesc.begin() + ColIndex);
    ColDesc.erase(std::remove(ColDesc.begin(), ColDesc.end(), nullptr), ColDesc.end());
    ColDescCount = int32_t(ColDesc.size());
  }
  if (Columns) Columns->Cols.resize(size_t(std::max(0, FColCount)));
  AfterEdit();
  FColCount = std::max(FColCount, 0);
}

void TTableElement::MoveColumn(int32_t Index, int32_t NewIndex) {
  THtDocument* d = Document();
  if (Index == NewIndex) {
    if (d) d->NeedRepaint = true;
    return;
  }
  TTableCell* sortCell = SortColumn >= 0 ? HeaderCell(SortColumn) : nullptr;
  for (TTableRow* r : Header) r->MoveCell(Index, NewIndex);
  for (TTableRow* r : Body)
    if (!r->HasClass(u"group")) r->MoveCell(Index, NewIndex);
  if (Index < int32_t(ColDesc.size()) && NewIndex < int32_t(ColDesc.size()) &&
      ColDesc[size_t(Index)] != ColDesc[size_t(NewIndex)]) {
    TElement* moved = ColDesc[size_t(Index)];
    TElement* target = ColDesc[size_t(NewIndex)];
    if (Index < NewIndex)
      target->Parent()->InsertAfter(target, moved);
    else
      target->Parent()->InsertBefore(target, moved);
    ColDesc.erase(ColDesc.begin() + Index);
    ColDesc.insert(ColDesc.begin() + NewIndex, moved);
  }
  AssignCells();
  if (sortCell) SortColumn = sortCell->Col;
  if (Columns && Columns->Count() == FColCount) Columns->MeasureColumns();
  AfterEdit();
  // Last: the handler may change the tree.
  if (d && d->AfterTableColumnMoved) d->AfterTableColumnMoved(this, Index, NewIndex);
}

// ---------------------------------------------------------------------------------
// Sorting and grouping

namespace {

struct CollatorDeleter {
  void operator()(UCollator* c) const { IcuI18nLibrary()->CollatorClose(c); }
};

bool IsCLocale(std::string_view Name) {
  return Name.empty() || Name == "C" || Name == "POSIX" || Name.substr(0, 2) == "C.";
}

// The ICU name of the locale that orders text: the collation locale the
// program set when it is not C, else the one the environment names (LC_ALL,
// LC_COLLATE, LANG, as setlocale(LC_COLLATE, "") picks it). A named locale
// need not be installed for the C library: ICU brings its own collations.
// "ru_RU.UTF-8@x" is "ru_RU"; C and POSIX order as ICU's "en_US_POSIX".
std::string CollationLocale() {
  std::string name;
  if (const char* set = std::setlocale(LC_COLLATE, nullptr); set && !IsCLocale(set)) name = set;
  if (name.empty())
    for (const char* var : {"LC_ALL", "LC_COLLATE", "LANG"})
      if (const char* v = std::getenv(var); v && *v) {
        name = v;
        break;
      }
  name = name.substr(0, name.find_first_of(".@"));
  return IsCLocale(name) ? std::string("en_US_POSIX") : name;
}

// The collation of the current locale, case-sensitive; opened again when the
// locale has changed since the last sort on this thread.
UCollator* Collator() {
  thread_local std::string locale;
  thread_local std::unique_ptr<UCollator, CollatorDeleter> coll;
  thread_local bool opened = false;
  std::string now = CollationLocale();
  if (!opened || now != locale) {
    opened = true;
    locale = std::move(now);
    const TIcuI18nLibrary* icu = IcuI18nLibrary();
    UErrorCode status = U_ZERO_ERROR;
    coll.reset(icu ? icu->CollatorOpen(locale.c_str(), &status) : nullptr);
    if (U_FAILURE(status)) {
      coll.reset();
    } else if (coll) {
      icu->CollatorSetAttribute(coll.get(), UCOL_CASE_LEVEL, UCOL_ON, &status);
    }
  }
  return coll.get();
}

int CompareText(UCollator* c, const String& A, const String& B) {
  if (!c) return A.compare(B) < 0 ? -1 : A == B ? 0 : 1;
  const UCollationResult r =
      IcuI18nLibrary()->CollatorCompare(c, reinterpret_cast<const UChar*>(A.data()), int32_t(A.size()),
                   reinterpret_cast<const UChar*>(B.data()), int32_t(B.size()));
  return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

// One row's sort key, decided by that row alone: a number when its cell's
// class holds "float" and the text converts, a date when it holds "date" and
// the text converts, else the cell text; rows without a cell have none.
struct TSortKey {
  enum TKind { kNumber, kDate, kText, kNone };
  TTableRow* Row = nullptr;
  TKind Kind = kNone;
  String Text;
  double Value = 0;
};

TSortKey MakeKey(TTableRow* R, int32_t Col) {
  TSortKey k;
  k.Row = R;
  TTableCell* c = R->Cells(Col);
  if (!c) return k;
  k.Kind = TSortKey::kText;
  k.Text = c->RawInnerText();
  const String cls = c->GetAttribute(u"class");
  if (cls.find(u"float") != String::npos) {
    String t;
    for (Char ch : k.Text)
      if (ch != u' ') t += ch;
    if (TryStrToFloat(t, k.Value, FormatSettings::Invariant()) && std::isfinite(k.Value))
      k.Kind = TSortKey::kNumber;
  } else if (cls.find(u"date") != String::npos) {
    if (TryStrToDateTime(k.Text, k.Value)) k.Kind = TSortKey::kDate;
  }
  return k;
}

// Ascending order of two cell keys: numbers, then dates, each by value, then
// texts by the collation (so "5x" in a number column comes after every
// number). Each key's place depends on that key alone, which keeps the order
// consistent for any mix of rows.
int CompareKeys(UCollator* Coll, const TSortKey& A, const TSortKey& B) {
  if (A.Kind != B.Kind) return A.Kind < B.Kind ? -1 : 1;
  if (A.Kind == TSortKey::kText) return CompareText(Coll, A.Text, B.Text);
  return A.Value < B.Value ? -1 : A.Value > B.Value ? 1 : 0;
}

}  // namespace

void TTableElement::Sort(int32_t Col, bool /*Asc*/) {
  SortAscending = Col != SortColumn ? true : !SortAscending;
  if (!Header.empty()) {
    auto link = [](TTableCell* c) -> TElement* {
      if (!c) return nullptr;
      for (THtNode* n = c->NextNode(); n && n->HasAsParent(c); n = n->NextNode())
        if (auto* e = dynamic_cast<TElement*>(n); e && e->Tag() == u"a") return e;
      return nullptr;
    };
    if (SortColumn >= 0)
      if (TElement* a = link(HeaderCell(SortColumn))) {
        a->RemoveClass(u"sort-up");
        a->RemoveClass(u"sort-down");
      }
    if (Col >= 0)
      if (TElement* a = link(HeaderCell(Col)))
        a->AddClass(SortAscending ? u"sort-up" : u"sort-down");
  }
  SortColumn = Col;
  if (Col >= 0) {
    // Group rows stay where they are and split the body into runs; totals stay
    // last in their run; the other rows are sorted stably by their keys.
    std::vector<TTableRow*> out;
    out.reserve(Body.size());
    UCollator* const coll = Collator();  // the locale's, once for the whole sort
    size_t i = 0;
    while (i < Body.size()) {
      if (Body[i]->GetAttribute(u"class") == u"group") {
        out.push_back(Body[i++]);
        continue;
      }
      std::vector<TSortKey> keys;
      std::vector<TTableRow*> totals;
      for (; i < Body.size() && Body[i]->GetAttribute(u"class") != u"group"; ++i) {
        if (Body[i]->GetAttribute(u"class") == u"total")
          totals.push_back(Body[i]);
        else
          keys.push_back(MakeKey(Body[i], Col));
      }
      const bool asc = SortAscending;
      std::stable_sort(keys.begin(), keys.end(), [asc, coll](const TSortKey& A, const TSortKey& B) {
        // Rows without a cell go last in either direction; descending is
        // the reverse of ascending for the rest.
        const bool aNone = A.Kind == TSortKey::kNone, bNone = B.Kind == TSortKey::kNone;
        if (aNone || bNone) return !aNone && bNone;
        const int r = CompareKeys(coll, A, B);
        return asc ? r < 0 : r > 0;
      });
      for (const TSortKey& k : keys) out.push_back(k.Row);
      for (TTableRow* t : totals) out.push_back(t);
    }
    Body = std::move(out);
  }
  AssignCells();
  RowsReordered = true;
  if (THtDocument* d = Document()) {
    d->Changed = true;
    d->NeedRecalc = true;
  }
}

void TTableElement::InsertGroupRow(int32_t Index, StringView V) {
  THtDocument* d = Document();
  if (!d) return;
  TTableRow* at = Body[size_t(Index)];
  TElement* parent = at->Parent();
  std::unique_ptr<TElement> made = d->CreateElement(u"tr");
  auto* row = dynamic_cast<TTableRow*>(made.get());
  if (!row) return;
  made.release();
  parent->InsertBefore(at, row);
  row->Table = this;
  Body.insert(Body.begin() + Index, row);
  // <tr class="group"><td colspan="N">V</td></tr>, V as text: markup
  // characters in a value are written as entities.
  const String value = Blank(V) ? String(u"-") : String(V);
  row->SetAttribute(u"class", u"group");
  TTableCell* cell = NewCell(d, u"td");
  row->Add(cell);
  cell->SetAttribute(u"colspan", IntToStr(FColCount));
  cell->ColSpan = uint16_t(std::clamp(FColCount, 1, 1024));
  cell->SetInnerText(value);
}

void TTableElement::Group(int32_t Col) {
  if (Body.empty()) return;
  // A grouped column leaves the grid, and the headings of groups are not
  // data: when no data row has a cell in the column (every column grouped
  // already) there is nothing left to group by.
  auto isGroupRow = [](TTableRow* R) { return R->GetAttribute(u"class") == u"group"; };
  if (std::none_of(Body.begin(), Body.end(),
                   [&](TTableRow* R) { return !isGroupRow(R) && R->Cells(Col); }))
    return;
  for (TTableRow* r : Header)
    if (TTableCell* c = r->Cells(Col)) {
      c->SetTag(u"desc");
      if (c->Attributes()) c->Attributes()->ClearAttr(u"class");
      if (c->BaseStyle()) c->BaseStyle()->SetDisplay(TDisplayStyle::dsNone);
      c->StyleChanged(true);
    }
  if (Col != SortColumn) Sort(Col, true);
  auto valueOf = [Col](TTableRow* R) {
    TTableCell* c = R->Cells(Col);
    return c ? c->RawInnerText() : String();
  };
  auto hide = [Col](TTableRow* R) {
    if (TTableCell* c = R->Cells(Col)) {
      c->SetTag(u"desc");
      if (c->BaseStyle()) c->BaseStyle()->SetDisplay(TDisplayStyle::dsNone);
      c->StyleChanged(true);
    }
  };
  // The rows of an earlier grouping's heading are headings, not data: the
  // rows under each open their own groups (sorting kept them in place), so
  // a grouping by a second column nests in the first.
  String v;
  bool open = false;
  for (size_t i = 0; i < Body.size(); ++i) {
    TTableRow* b = Body[i];
    if (isGroupRow(b)) {
      open = false;
      continue;
    }
    const bool total = b->GetAttribute(u"class") == u"total";
    if (!open || !total) {
      const String w = valueOf(b);
      if (!open || w != v) {
        InsertGroupRow(int32_t(i), w);
        v = w;
        open = true;
        ++i;
      }
    }
    hide(b);
  }
  FRowCount = int32_t(Header.size() + Body.size());
  AfterEdit();
}

bool TTableCell::UngroupByChip(StringView Field) {
  TTableElement* table = Table();
  if (!table) return false;
  table->Ungroup(Field, Col);
  return true;
}

void TTableElement::Ungroup(StringView ColName, int32_t NewIndex) {
  TTableCell* h = HeaderCell(NewIndex);
  TElement* e = nullptr;
  for (TTableRow* r : Header)
    for (int32_t k = 0; k < r->Count(); ++k) {
      e = r->Element(k);
      if (e && e->GetAttribute(u"field") == ColName) {
        e->SetTag(u"th");
        e->StyleChanged(true);
        break;
      }
    }
  std::vector<TTableRow*> keep;
  for (TTableRow* r : Body) {
    if (r->HasClass(u"group")) {
      DeleteElement(r);
      continue;
    }
    keep.push_back(r);
    for (int32_t k = 0; k < r->Count(); ++k)
      if (TElement* c = r->Element(k); c && c->GetAttribute(u"field") == ColName) {
        c->SetTag(u"td");
        c->StyleChanged(true);
      }
  }
  Body = std::move(keep);
  FRowCount = int32_t(Header.size() + Body.size());
  AfterEdit();
  auto* ec = dynamic_cast<TTableCell*>(e);
  if (h && ec) MoveColumn(ec->Col, h->Col);
}

void TTableElement::RemoveUnecessaryColspans() {
  bool changed = false;
  for (int32_t col = 0; col < FColCount; ++col) {
    int32_t lo = 9999, hi = 1;
    std::vector<TTableCell*> starts;
    for (int32_t r = 0; r < FRowCount; ++r)
      if (TTableCell* c = Row(r)->Cells(col); c && c->Col == col) {
        starts.push_back(c);
        lo = std::min<int32_t>(lo, c->ColSpan);
        hi = std::max<int32_t>(hi, c->ColSpan);
      }
    if (lo == hi && hi > 1) {
      for (TTableCell* c : starts) {
        if (c->Attributes()) c->Attributes()->ClearAttr(u"colspan");
        c->ColSpan = 1;
      }
      FColCount -= hi - 1;
      changed = true;
    }
  }
  if (changed) AfterEdit();
}

// ---------------------------------------------------------------------------------
// Text export and user sizing

String TTableElement::AsCSV() {
  String out;
  for (int32_t r = 0; r < FRowCount; ++r) {
    if (r > 0) out += u"\r\n";
    for (int32_t c = 0; c < FColCount; ++c) {
      if (c > 0) out += u'\t';
      TTableCell* cell = GetCells(c, r);
      if (!cell) continue;
      const String t = TrimRight(cell->GetInnerText());
      out += u'"';
      for (Char ch : t) {
        if (ch == u'"') out += u'"';
        out += ch;
      }
      out += u'"';
    }
  }
  return out;
}

bool TTableElement::MouseMove(float X, float Y, uint32_t State, bool Outside,
                              const THtDrawInfo& DI) {
  TElement::MouseMove(X, Y, State, Outside, DI);
  THtDocument* d = Document();
  const TBaseElementStyle* s = BaseStyle();
  if (!d || !s || Outside) return false;
  THtDrawInfo D = DI;
  PositionOffset(D);
  const float x = X - D.CX - OuterRect.Left, y = Y - D.CY - OuterRect.Top;
  const bool overX = (x >= 0 && x <= CalcWidth()) || s->OverflowX() == TElementOverflow::eoVisible;
  const bool overY = (y >= 0 && y <= CalcHeight()) || s->OverflowY() == TElementOverflow::eoVisible;
  if (!overX || !overY) return false;
  if (!d->DesignerGrid || (State & (ssLeft | ssRight))) return false;
  const int32_t oldRow = AddRowMark, oldCol = AddColMark;
  AddRowMark = AddColMark = -1;
  ClientToParent(D.CX, D.CY);
  if (d->AddRowMarks && X >= D.CX - 20 && X <= D.CX + 8) {
    if (Y >= D.CY - 2 && Y <= D.CY + 10) {
      AddRowMark = 0;
    } else {
      for (int32_t i = 0; i < FRowCount; ++i) {
        TTableRow* r = Row(i);
        THtDrawInfo rd = D;
        r->PositionOffset(rd);
        if (std::fabs(rd.CY + r->OuterRect.Bottom - Y) <= 10) {
          AddRowMark = i + 1;
          break;
        }
      }
    }
  }
  if (AddRowMark < 0 && d->AddColMarks && Columns && Y >= D.CY - 10 && Y <= D.CY)
    for (int32_t i = 0; i <= FColCount; ++i)
      if (std::fabs(D.CX + Columns->ColumnLeft(i, 1) - X) <= 8) {
        AddColMark = i;
        break;
      }
  const bool changed = AddRowMark != oldRow || AddColMark != oldCol;
  if (changed) d->NeedRepaint = true;
  if (AddRowMark >= 0 || AddColMark >= 0) d->Event.Target = this;
  return changed;
}

void TTableElement::ClearCellWidths() {
  for (int32_t r = 0; r < FRowCount; ++r) {
    TTableRow* row = Row(r);
    for (int32_t k = 0; k < row->Count(); ++k) {
      auto* c = dynamic_cast<TTableCell*>(row->Element(k));
      if (!c) continue;
      if (c->Attributes()) c->Attributes()->ClearAttr(u"width");
      c->ClearCSS(u"width", true);
    }
  }
}

void TTableElement::ApplyUserSize() {
  THtDocument* d = Document();
  const int32_t uw = d && d->SizingElement == this ? d->SizingUserWidth : 0;
  if (!Columns) return;
  Columns->PrepareColTags();
  bool flexible = false;
  for (const TTableColumn& c : Columns->Cols)
    if (c.Auto || c.Width.Percent) flexible = true;
  if (!flexible && Columns->Count() > 0 && uw > 0) {
    const int32_t last = Columns->Count() - 1;
    Columns->SetColumnWidth(last,
                            std::max(Columns->Cols[size_t(last)].MinWidth,
                                     float(uw) - Columns->TotalPixels() + Columns->Pixels(last)));
  }
  ClearCSS(u"width", true);
  ClearCSS(u"resize", true);
  if (Attributes()) Attributes()->ClearAttr(u"width");
  if (d) d->NeedRecalc = true;
}

void TTableCell::ApplyColumnWidth(float Width) {
  TTableElement* t = Table();
  if (!t || !t->Columns || Col >= t->Columns->Count()) return;
  TTableColumns& cols = *t->Columns;
  if (!cols.Cols[Col].ColDesc) cols.PrepareColTags();
  const int32_t last = std::min<int32_t>(Col + ColSpan, cols.Count()) - 1;
  if (Col == cols.Count() - 1) {
    for (int32_t i = 0; i < cols.Count(); ++i) {
      cols.Cols[size_t(i)].DefaultPercent = false;
      cols.SetWidthPx(i, std::round(cols.WidthPx(i)));
    }
    cols.WriteColTags();
    t->ClearCSS(u"width", true);
    if (t->Attributes()) t->Attributes()->ClearAttr(u"width");
  }
  float others = 0;
  for (int32_t i = Col; i < last; ++i) others += cols.Pixels(i);
  cols.SetColumnWidth(last, Width + InnerDeltaX() - others);
  if (THtDocument* d = Document()) d->NeedRecalc = true;
}

void TTableCell::SetUserWidth(int32_t Value) {
  ApplyColumnWidth(float(Value));
  TTableElement* t = Table();
  THtDocument* d = Document();
  if (!t || !d || ColSpan != 1) return;
  const String id = t->GetAttribute(u"id");
  if (id.empty()) return;
  const int32_t col = Col + ColSpan - 1;
  for (THtNode* n = d; n; n = n->NextNode()) {
    auto* other = dynamic_cast<TTableElement*>(n);
    if (!other || other == t || other->GetAttribute(u"id") != id) continue;
    TTableCell* c = other->Header.empty() ? other->BodyCell(col) : other->HeaderCell(col);
    if (c) c->ApplyColumnWidth(float(Value));
  }
}

void TTableCell::ApplyUserSize() {
  TTableElement* t = Table();
  if (!t || Col + ColSpan < t->ColCount()) return;
  t->ClearCSS(u"width", true);
  if (t->Attributes()) t->Attributes()->ClearAttr(u"width");
}

void TTableCell::EndDrag(float X, float Y) {
  const bool moved = Flags.contains(TElementFlag::efDragMoved);
  TElement::EndDrag(X, Y);
  if (!moved || Tag() != u"th") return;
  TTableElement* t = Table();
  THtDocument* d = Document();
  if (!t || !d) return;
  THtLineBlock* lb = nullptr;
  THtDrawInfo di{};
  d->GetLineBlockAt(X, Y, u"*", u"", lb, di);
  TElement* hit = lb ? lb->E : nullptr;
  for (TElement* e = hit; e; e = e->Parent()) {
    if (auto* th = dynamic_cast<TTableCell*>(e); th && th->Tag() == u"th" && th->Table() == t) {
      if (th != this) t->MoveColumn(Col, th->Col);
      return;
    }
    if (e->Tag() == u"div" && e->HasClass(u"table-group-box") && e->Count() <= 1) {
      // A copy of the header cell as a div of class "group-tag".
      TElement* tag = d->CreateElement(u"div").release();
      e->Add(tag);
      tag->CopyAttributesFrom(this);
      tag->SetAttribute(u"class", u"group-tag");
      tag->SetInnerHTML(InnerHTML());
      for (int32_t k = 0; k < tag->Count(); ++k)
        if (TElement* a = tag->Element(k); a && a->Tag() == u"a") {
          a->SetAttribute(u"onclick", u"");
          break;
        }
      t->Group(Col);
      d->NeedRecalc = true;
      return;
    }
  }
}

}  // namespace ht
