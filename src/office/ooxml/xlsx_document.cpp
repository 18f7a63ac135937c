/*
 * Reads a workbook by following relationships from the package root to the main part, and from
 * there to strings, styles, theme, sheets and drawings. The order in Parse matters: shared
 * strings, date styles and the 1904 flag must be loaded before ReadSheet, which resolves them cell
 * by cell, and the theme must be set before ReadDrawing renders shapes. TOOWorkbookDocument owns
 * the sheets, keeps one running count of slots for the whole workbook and adds the sheet tables to
 * the body when output is first asked for. The OO functions resolve part paths for any package
 * document.
 */
#include "office/ooxml/xlsx_document.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/base/math.h"
#include "core/base/str_utils.h"
#include "office/ooxml/oo_mso_shape.h"
#include "office/ooxml/oo_xml_reader.h"

namespace ht {

namespace {

// A cell reference ("B12") as 0-based row and column; false when it is none.
bool ParseCellRef(StringView Ref, int32_t& Row, int32_t& Col) {
  size_t i = 0;
  int64_t c = 0, r = 0;
  while (i < Ref.size() &&
         ((Ref[i] >= u'A' && Ref[i] <= u'Z') || (Ref[i] >= u'a' && Ref[i] <= u'z'))) {
    // Letters are digits from 1 to 26 with no zero, so "AA" is 1 * 26 + 1 = 27, which is column 26
    // once made 0-based.
    c = c * 26 + (AsciiUpperChar(Ref[i]) - u'A' + 1);
    // This bound and the one on the row below keep the sums from overflowing and let the results
    // fit int32_t.
    if (c > (int64_t(1) << 30)) return false;
    ++i;
  }
  const size_t digits = i;
  while (i < Ref.size() && Ref[i] >= u'0' && Ref[i] <= u'9') {
    r = r * 10 + (Ref[i] - u'0');
    if (r > (int64_t(1) << 30)) return false;
    ++i;
  }
  // The whole text must be letters followed by digits: "B12" gives row 11 and column 1, while "B",
  // "12", "B0" and "$B$12" are refused.
  if (i != Ref.size() || digits == 0 || i == digits || r == 0) return false;
  Row = int32_t(r - 1);
  Col = int32_t(c - 1);
  return true;
}

// A decimal count as written ("12"); -1 when it is none.
int64_t ParseCount(StringView S) {
  // Ten digits always fit int64_t, so the loop needs no overflow test. Signs and spaces are
  // refused, so callers trim where spaces may occur.
  if (S.empty() || S.size() > 10) return -1;
  int64_t v = 0;
  for (Char c : S) {
    if (c < u'0' || c > u'9') return -1;
    v = v * 10 + (c - u'0');
  }
  return v;
}

// The cell text of a number as written in a <v> element.
String NumberText(const String& V) {
  // from_chars ignores the locale and does not skip leading spaces, hence the trim. It must use up
  // the whole text; "12abc" is returned as written.
  const std::string s = StringToUtf8(Trim(V));
  double d = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), d);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return V;
  return ExcelNumberText(d);
}

String Folder(StringView Path) {
  // Keeps the trailing slash so that a name can be appended directly: "xl/workbook.xml" gives
  // "xl/", and a part in the root gives an empty text.
  const size_t slash = Path.rfind(u'/');
  return slash == StringView::npos ? String() : String(Path.substr(0, slash + 1));
}

// An EMU count written in a drawing (text that is no integer counts 0) in pixels.
double EMUPixels(const THtXMLNode* Node, StringView Path) {
  int64_t v = 0;
  if (!Node || !TryStrToInt64(Trim(Node->GetNode1(Path)), v)) return 0;
  // An inch is 914400 EMU and 96 pixels, so a pixel is 9525 EMU: 952500 gives 100.
  return double(v) / 9525.0;
}

// A cell index of a drawing anchor (xdr:col, xdr:row): -1 when it is none.
int32_t AnchorIndex(const THtXMLNode* Marker, StringView Name) {
  const int64_t v = Marker ? ParseCount(Trim(Marker->GetNode1(Name))) : -1;
  // The upper bound makes the cast safe and keeps differences of two indexes within int32_t. A
  // missing marker also ends up as -1.
  return v < 0 || v > int64_t(1) << 24 ? -1 : int32_t(v);
}

// The grid a shape's size falls back on without extents of its own: Excel's default
// column width and row height in pixels.
constexpr double kDefaultColumnPx = 64, kDefaultRowPx = 20;
// The largest shape drawn, a side in pixels.
constexpr double kMaxShapePx = 8192;

}  // namespace

String OOResolveTarget(StringView PartPath, StringView Target) {
  // A relative target is put behind the folder of the part: "../drawings/drawing1.xml" from
  // "xl/worksheets/sheet1.xml" becomes "xl/drawings/drawing1.xml" once the loop has dropped
  // "worksheets".
  String path = !Target.empty() && Target[0] == u'/' ? String(Target.substr(1))
                                                     : Folder(PartPath) + String(Target);
  std::vector<String> segs;
  size_t from = 0;
  while (from <= path.size()) {
    size_t to = path.find(u'/', from);
    if (to == String::npos) to = path.size();
    const String seg = path.substr(from, to - from);
    if (seg == u"..") {
      // With nothing left to drop, ".." is ignored, which keeps the path from climbing above the
      // root.
      if (!segs.empty()) segs.pop_back();
    } else if (!seg.empty() && seg != u".") {
      segs.push_back(seg);
    }
    from = to + 1;
  }
  String out;
  for (const String& s : segs) out += (out.empty() ? u"" : u"/") + s;
  return out;
}

String OOMainPart(const TOODocument& Doc, StringView Fallback) {
  // The empty part path stands for the package itself, whose relationships are in "_rels/.rels".
  for (const TOORelationTarget& r : OOPartRelations(Doc, u""))
    if (StrEndsWith(r.Type, u"/officeDocument") && Doc.HasPart(r.Path)) return r.Path;
  // Fallback is returned without a look at the package, so callers test HasPart themselves.
  return String(Fallback);
}

std::vector<TOORelationTarget> OOPartRelations(const TOODocument& Doc, StringView PartPath) {
  const size_t slash = PartPath.rfind(u'/');
  // The relationships of "xl/workbook.xml" are in "xl/_rels/workbook.xml.rels".
  const String relsPath = Folder(PartPath) + u"_rels/" +
                          String(PartPath.substr(slash == StringView::npos ? 0 : slash + 1)) +
                          u".rels";
  std::vector<TOORelationTarget> out;
  std::string bytes = Doc.PartBytes(relsPath);
  if (bytes.empty()) return out;
  TOOXMLReader p(std::move(bytes));
  while (p.Next()) {
    if (p.Event() != TOOXMLReader::evStart || p.Tag() != u"Relationship") continue;
    // An external target is not a path in the package, so resolving it against the part's folder
    // would be meaningless.
    if (SameTextAscii(p.Attr(u"TargetMode"), u"External")) continue;
    out.push_back({p.Attr(u"Id"), OOResolveTarget(PartPath, p.Attr(u"Target")), p.Attr(u"Type")});
  }
  return out;
}

const TOfficeDocumentClass& TXLSXDocument::Class() {
  static const TOfficeDocumentClass c{"TXLSXDocument",
                                      [] { return std::make_unique<TXLSXDocument>(); }, true};
  return c;
}

// --- TOOWorkbookDocument

TOfficeObject* TOOWorkbookDocument::Parts(int32_t Index) {
  if (Index < 0 || size_t(Index) >= sheets_.size())
    throw EHtOfficeException(u"Part index out of range");
  return sheets_[size_t(Index)].get();
}

void TOOWorkbookDocument::BuildBody() {
  if (bodyBuilt_) return;
  // Body tables are added once, however often output is asked for. The call belongs after Parse: a
  // build before it would mark the body as done without the sheets.
  bodyBuilt_ = true;
  for (auto& s : sheets_) Builder().Add(s->AsHTML());
}

String TOOWorkbookDocument::AsHTML() {
  BuildBody();
  return THtOfficeDocument::AsHTML();
}

void TOOWorkbookDocument::SavetoStream(std::ostream& Stream) {
  BuildBody();
  THtOfficeDocument::SavetoStream(Stream);
}

TExcelSheet& TOOWorkbookDocument::AddSheet(const String& Name) {
  // Sheets are held by pointer, so a reference returned here stays valid when later sheets make
  // the vector grow.
  sheets_.push_back(std::make_unique<TExcelSheet>(this));
  TExcelSheet& s = *sheets_.back();
  s.Name = Name;
  s.MaxRows = 1048576;
  s.MaxColumns = 16384;
  return s;
}

void TOOWorkbookDocument::CountSlots(int64_t N) {
  // The total runs over all sheets and is never lowered. Callers count before they grow a sheet,
  // so the exception comes ahead of the allocation.
  slots_ += N;
  if (slots_ > MaxCellSlots) throw EHtOfficeException(u"Workbook too large");
}

// --- TXLSXDocument

void TXLSXDocument::ReadSharedStrings(std::string Bytes) {
  TOOXMLReader p(std::move(Bytes));
  bool inItem = false, inText = false;
  int32_t phonetic = 0;
  String text;
  while (p.Next()) {
    switch (p.Event()) {
      case TOOXMLReader::evStart: {
        const String& t = p.Tag();
        if (t == u"si") {
          inItem = true;
          text.clear();
        } else if (t == u"rPh") {
          // Phonetic runs hold a reading aid with t elements of their own; counting their depth
          // keeps that text out of the string.
          ++phonetic;
        } else if (t == u"t" && inItem && phonetic == 0) {
          inText = true;
        }
        break;
      }
      case TOOXMLReader::evText:
        if (inText) text += p.Text();
        break;
      case TOOXMLReader::evEnd: {
        const String& t = p.Tag();
        if (t == u"t") {
          inText = false;
        } else if (t == u"rPh") {
          if (phonetic > 0) --phonetic;
        } else if (t == u"si" && inItem) {
          if (int64_t(strings_.size()) >= MaxCellSlots)
            throw EHtOfficeException(u"Workbook too large");
          // Cells refer to strings by position, so an empty item is stored too; leaving it out
          // would shift each index after it.
          strings_.push_back(std::move(text));
          text.clear();
          inItem = false;
        }
        break;
      }
    }
  }
}

void TXLSXDocument::ReadStyles(std::string Bytes) {
  TOOXMLReader p(std::move(Bytes));
  // Looked up while the xf elements are read, so it relies on the number formats standing before
  // cellXfs, as they do in a styles part.
  std::vector<std::pair<int64_t, String>> codes;  // the custom (or rewritten) formats
  bool inCellXfs = false;
  while (p.Next()) {
    const String& t = p.Tag();
    if (p.Event() == TOOXMLReader::evEnd) {
      if (t == u"cellXfs") inCellXfs = false;
      continue;
    }
    if (p.Event() != TOOXMLReader::evStart) continue;
    if (t == u"numFmt") {
      codes.emplace_back(ParseCount(Trim(p.Attr(u"numFmtId"))), p.Attr(u"formatCode"));
    } else if (t == u"cellXfs") {
      inCellXfs = true;
    } else if (t == u"xf" && inCellXfs) {
      // Only xf elements inside cellXfs count, since a cell's style number is an index into that
      // list; those of other lists would shift it.
      if (int64_t(styleDates_.size()) >= MaxCellSlots)
        throw EHtOfficeException(u"Workbook too large");
      const int64_t id = ParseCount(Trim(p.Attr(u"numFmtId")));
      StringView code;
      // The last entry with the id wins. When there is none, code stays empty and the id alone is
      // passed on.
      for (const auto& [i, c] : codes)
        if (i == id) code = c;
      // An unreadable id still takes an entry, so that the indexes stay in step.
      styleDates_.push_back(id < 0 ? TExcelDateKind::None
                                   : ExcelDateFormatKind(int32_t(id), code));
    }
  }
}

void TXLSXDocument::ReadSheet(TExcelSheet& Sheet, std::string Bytes) {
  TOOXMLReader p(std::move(Bytes));
  // Position of the last row and cell read; -1 makes the first row or cell without a reference
  // come out as 0.
  int32_t row = -1, col = -1;
  int32_t cellRow = 0, cellCol = 0;
  bool inCell = false, inValue = false, inInline = false, inText = false, hasValue = false;
  int32_t phonetic = 0;
  String type, value;
  TExcelDateKind dateKind = TExcelDateKind::None;
  // Stores the open cell. It runs at the cell's end tag, and also when another cell, the end of
  // the sheet data or the end of input arrives with the cell still open.
  auto finish = [&] {
    inCell = false;
    if (!hasValue || cellRow >= MaxItems) return;
    String text;
    if (type == u"s") {
      const int64_t i = ParseCount(Trim(value));
      // An index outside the shared strings leaves the text empty, but the cell is still stored as
      // used.
      if (i >= 0 && size_t(i) < strings_.size()) text = strings_[size_t(i)];
    } else if (type == u"b") {
      const String v = Trim(value);
      text = v == u"1" || SameTextAscii(v, u"true") ? u"TRUE" : u"FALSE";
    } else if (type == u"inlineStr" || type == u"str" || type == u"e" || type == u"d") {
      // value may be moved from here because the date step below reads it only for an empty type
      // or "n", which take the other branch.
      text = std::move(value);
    } else {
      text = NumberText(value);
    }
    // The row grows to the cell: count what that makes.
    const size_t have =
        size_t(cellRow) < Sheet.Rows.size() ? Sheet.Rows[size_t(cellRow)].size() : 0;
    // Rows and cells are counted apart: with 2 rows present, cell C5 adds 3 rows and then 3 cells
    // for its own row.
    if (size_t(cellRow) >= Sheet.Rows.size())
      CountSlots(int64_t(cellRow) + 1 - int64_t(Sheet.Rows.size()));
    if (size_t(cellCol) >= have) CountSlots(int64_t(cellCol) + 1 - int64_t(have));
    TExcelCell& c = Sheet.Cell(cellRow, cellCol);
    c.Text = std::move(text);
    c.Used = true;
    // A number in a date or time format is that date.
    if (dateKind != TExcelDateKind::None && (type.empty() || type == u"n")) {
      // Parsed again from the raw value, because text already holds the formatted number.
      const std::string v = StringToUtf8(Trim(value));
      double d = 0;
      const auto r = std::from_chars(v.data(), v.data() + v.size(), d);
      if (r.ec == std::errc() && r.ptr == v.data() + v.size())
        SetExcelSerialCell(c, d, dateKind, date1904_);
    }
  };
  while (p.Next()) {
    switch (p.Event()) {
      case TOOXMLReader::evStart: {
        const String& t = p.Tag();
        if (t == u"c") {
          if (inCell) finish();
          int32_t r = 0, c = 0;
          if (ParseCellRef(p.Attr(u"r"), r, c)) {
            cellRow = r, cellCol = c;
            row = std::max(row, 0);
          } else {
            // Without a usable reference the cell goes to the right of the one before it, in the
            // current row.
            cellRow = std::max(row, 0), cellCol = col + 1;
          }
          col = cellCol;
          type = p.Attr(u"t");
          const int64_t style = ParseCount(Trim(p.Attr(u"s")));
          dateKind = style >= 0 && size_t(style) < styleDates_.size() ? styleDates_[size_t(style)]
                                                                      : TExcelDateKind::None;
          value.clear();
          inCell = true;
          // Tells a cell with an empty value, which is stored, from one that has only a style,
          // which is not.
          hasValue = false;
          phonetic = 0;
        } else if (t == u"row") {
          const int64_t r = ParseCount(p.Attr(u"r"));
          // A row without a usable number follows the one before it.
          row = r > 0 && r <= int64_t(1) << 30 ? int32_t(r - 1) : row + 1;
          col = -1;
        } else if (!inCell) {
          break;
        } else if (t == u"v") {
          inValue = true;
          hasValue = true;
          value.clear();
        } else if (t == u"is") {
          inInline = true;
          // An inline string replaces whatever type the cell declared, so its text is not read as
          // a number or an index.
          hasValue = true;
          type = u"inlineStr";
        } else if (t == u"rPh") {
          ++phonetic;
        } else if (t == u"t" && inInline && phonetic == 0) {
          inText = true;
        }
        break;
      }
      case TOOXMLReader::evText:
        // Outside an inline string the text of v counts; inside one only that of t does, with
        // phonetic runs left out.
        if ((inValue && !inInline) || inText) value += p.Text();
        break;
      case TOOXMLReader::evEnd: {
        const String& t = p.Tag();
        if (t == u"v") {
          inValue = false;
        } else if (t == u"t") {
          inText = false;
        } else if (t == u"rPh") {
          if (phonetic > 0) --phonetic;
        } else if (t == u"is") {
          inInline = false;
        } else if (t == u"c" && inCell) {
          finish();
        } else if (t == u"sheetData") {
          if (inCell) finish();
          // Nothing after the cell data is read here; drawings are found through the sheet's
          // relationships.
          return;
        }
        break;
      }
    }
  }
  // Input that breaks off inside a cell still keeps what was read of it.
  if (inCell) finish();
}

void TXLSXDocument::Parse() {
  OpenPackage();
  const String main = OOMainPart(*this, u"xl/workbook.xml");
  // A missing main part and a binary one share this branch: binary workbooks raise, and any other
  // package gives a document without sheets.
  if (!HasPart(main) || StrEndsWith(AsciiLower(main), u".bin")) {
    if (HasPart(u"xl/workbook.bin") || StrEndsWith(AsciiLower(main), u".bin"))
      throw EHtOfficeException(u"XLSB workbooks are not supported");
    return;  // no workbook part: no sheets
  }
  const std::vector<TOORelationTarget> rels = OOPartRelations(*this, main);
  // The usual path serves when no relationship names the strings.
  String shared = u"xl/sharedStrings.xml";
  for (const TOORelationTarget& r : rels)
    if (StrEndsWith(r.Type, u"/sharedStrings")) shared = r.Path;
  if (HasPart(shared)) ReadSharedStrings(PartBytes(shared));
  for (const TOORelationTarget& r : rels)
    if (StrEndsWith(r.Type, u"/styles") && HasPart(r.Path)) {
      ReadStyles(PartBytes(r.Path));
      break;
    }

  // The sheets in workbook order; chart and dialog sheets hold no cells.
  struct Ref {
    String Name, Path;
  };
  // Gathered first and read later, so that the date system is known before any cell is converted.
  std::vector<Ref> refs;
  {
    TOOXMLReader p(PartBytes(main));
    while (p.Next()) {
      if (p.Event() == TOOXMLReader::evStart && p.Tag() == u"workbookPr") {
        const String v = Trim(p.Attr(u"date1904"));
        date1904_ = v == u"1" || SameTextAscii(v, u"true");
      }
      if (p.Event() != TOOXMLReader::evStart || p.Tag() != u"sheet") continue;
      const String id = p.AttrLocal(u"id");
      for (const TOORelationTarget& r : rels)
        if (r.Id == id && StrEndsWith(r.Type, u"/worksheet")) {
          refs.push_back({p.Attr(u"name"), r.Path});
          break;
        }
    }
  }
  // Shapes take their theme colours from the workbook's theme.
  for (const TOORelationTarget& r : rels)
    if (StrEndsWith(r.Type, u"/theme") && HasPart(r.Path)) {
      SetTheme(LoadPart(r.Path, nullptr, nullptr));
      break;
    }
  for (const Ref& r : refs) {
    if (int32_t(sheets_.size()) >= MaxParts) break;
    TExcelSheet& sheet = AddSheet(r.Name);
    // A sheet whose part is absent stays in the list, empty, so the order and count of sheets
    // match the workbook.
    if (!HasPart(r.Path)) continue;
    ReadSheet(sheet, PartBytes(r.Path));
    // Shapes are drawn for the page, not for the text (nor for SQL tables).
    if (TextOnly()) continue;
    for (const TOORelationTarget& d : OOPartRelations(*this, r.Path))
      if (StrEndsWith(d.Type, u"/drawing") && HasPart(d.Path)) ReadDrawing(sheet, d.Path);
  }
}

void TXLSXDocument::ReadDrawing(TExcelSheet& Sheet, StringView Path) {
  const std::unique_ptr<THtXMLNode> drawing = LoadPart(Path, nullptr, nullptr);
  for (int32_t i = 0, n = drawing->Count(); i < n; ++i) {
    const THtXMLNode* anchor = THtXMLNode::Cast(drawing->THtNode::GetNode(i));
    if (!anchor) continue;
    const String& kind = anchor->Tag();
    const bool two = kind == u"xdr:twoCellAnchor", one = kind == u"xdr:oneCellAnchor";
    if (!two && !one && kind != u"xdr:absoluteAnchor") continue;
    // The anchor cell; an absolute anchor has none and takes the first.
    const THtXMLNode* from = anchor->NodebyName(u"xdr:from");
    int32_t row = 0, col = 0;
    if (two || one) {
      row = AnchorIndex(from, u"xdr:row");
      col = AnchorIndex(from, u"xdr:col");
      // An anchor with an unreadable cell, or one outside the grid, is dropped with its shapes.
      if (row < 0 || col < 0 || row >= Sheet.MaxRows || col >= Sheet.MaxColumns) continue;
    }
    if (row >= MaxItems) continue;
    // The anchor's own size: its extent, or the cells it spans at the default sizes.
    double w = EMUPixels(anchor, u"xdr:ext/@cx"), h = EMUPixels(anchor, u"xdr:ext/@cy");
    if (two) {
      const THtXMLNode* to = anchor->NodebyName(u"xdr:to");
      const int32_t r2 = AnchorIndex(to, u"xdr:row"), c2 = AnchorIndex(to, u"xdr:col");
      if (r2 >= 0 && c2 >= 0) {
        // Cells spanned at the default size, corrected by the offsets inside the end cells: from
        // column 1 to column 3 with equal offsets is 2 * 64 = 128 pixels. If the end marker is
        // unreadable, the extent read above stands.
        w = (c2 - col) * kDefaultColumnPx + EMUPixels(to, u"xdr:colOff") - EMUPixels(from, u"xdr:colOff");
        h = (r2 - row) * kDefaultRowPx + EMUPixels(to, u"xdr:rowOff") - EMUPixels(from, u"xdr:rowOff");
      }
    }
    // The shapes of the anchor, those of its groups too, in document order.
    std::vector<const THtXMLNode*> shapes;
    // NextNode goes on past the anchor's last descendant, so the walk has to stop at the next
    // sibling; otherwise shapes of later anchors would be drawn here as well.
    const THtNode* end = anchor->NextSibling();
    for (THtNode* d = anchor->Count() ? anchor->THtNode::GetNode(0) : nullptr; d && d != end; d = d->NextNode())
      if (d->Tag() == u"xdr:sp" || d->Tag() == u"xdr:cxnSp")
        if (const THtXMLNode* x = THtXMLNode::Cast(d)) shapes.push_back(x);
    for (const THtXMLNode* sp : shapes) {
      // A shape's own extent wins over the anchor's.
      double sw = EMUPixels(sp, u"xdr:spPr/a:xfrm/a:ext/@cx"), sh = EMUPixels(sp, u"xdr:spPr/a:xfrm/a:ext/@cy");
      // Width and height are replaced as a pair, so one missing side never mixes the two sources.
      if (sw <= 0 || sh <= 0) sw = w, sh = h;
      // Clamping before rounding keeps the cast in range: 9000 becomes 8192 and a negative size 0.
      const auto px = [](double v) { return int32_t(RoundHalfEven(std::clamp(v, 0.0, kMaxShapePx))); };
      // The rows and cells a drawing adds to the written grid count as cells.
      const size_t rowsHave = Sheet.Rows.size();
      const size_t cellsHave = size_t(row) < rowsHave ? Sheet.Rows[size_t(row)].size() : 0;
      // A shape in row 9, column 3 of a sheet with 5 rows counts 5 rows and then 4 cells. Drawings
      // are stored apart from Rows, so the next shape is measured against the same grid.
      CountSlots(int64_t(row) + 1 > int64_t(rowsHave) ? int64_t(row) + 1 - int64_t(rowsHave) : 0);
      CountSlots(int64_t(col) + 1 > int64_t(cellsHave) ? int64_t(col) + 1 - int64_t(cellsHave) : 0);
      TXLSXShape shape(this);
      // Points into the drawing tree, which is freed on return, so the shape is rendered to text
      // at once and only that text is kept.
      shape.Node = sp;
      Sheet.Drawings.push_back({row, col, shape.AsHTML(nullptr, ImageCounter, px(sw), px(sh))});
    }
  }
}

}  // namespace ht
