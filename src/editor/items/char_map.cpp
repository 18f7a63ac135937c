/*
 * Lets the user pick one character of a font from a grid that is itself an HTML table shown in a
 * panel. ShowModal builds the controls on its first call, fills the grid and runs the dialog. A
 * font change goes through FontChange to GenerateMapHTML, which also records the font in
 * SymbolFont; a click on a cell reaches MapElementClick, which draws the preview in that font and
 * stores the character in Symbol. The caller reads Symbol after ShowModal returns true.
 */
#include "editor/items/char_map.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "controls/panel/panel.h"
#include "controls/toolbars/dialog_service.h"
#include "core/base/math.h"
#include "core/html/html_encode.h"
#include "core/system/font_manager.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "platform/qt/qt_layout_services.h"

namespace ht {

namespace {

QString Q(StringView S) {
  return QString::fromUtf16(S.data(), qsizetype(S.size()));
}

// QString's size counts UTF-16 units, so it serves as the length here without conversion.
String H(const QString& S) {
  return String(reinterpret_cast<const char16_t*>(S.utf16()), size_t(S.size()));
}

// The grid's style sheet: the cells, and the hint bubble that shows a
// cell's character large while the pointer is over it (below the cell in
// the first four rows, above it further down).
constexpr const char16_t* kMapStyles =
    u"body {font-size: 18px; margin: 10px}\r\n"
    u"table {border-collapse: collapse; background-color: window}\r\n"
    u"td {border: solid 1px btnface; text-align: center}\r\n"
    u"td div {width: 25px; height: 25px}\r\n"
    u"td div:hover {color: white; background-color: blue}\r\n"
    u"[data-xhint] {position: relative; display: inline-block}\r\n"
    u"[data-xhint]:before, [data-xhint]:after {position: absolute; visibility: hidden; "
    u"opacity: 0; z-index: 1000000; pointer-events: none; transition: 0.3s ease}\r\n"
    u"[data-xhint]:hover:before, [data-xhint]:hover:after {visibility: visible; opacity: 1}\r\n"
    u"[data-xhint]:before {content: ''; background: transparent; border: 6px solid transparent; "
    u"z-index: 1000001}\r\n"
    u"[data-xhint]:after {content: attr(data-xhint); background: #383838; color: white; "
    u"padding: 10px 12px; font-size: 28px; line-height: 28px; white-space: nowrap; "
    u"min-width: 30px; min-height: 30px; border-radius: 4px}\r\n"
    u".xhint--bottom:before {border-bottom-color: #383838; top: 100%; left: 50%; "
    u"margin-left: -26px; margin-top: -11px}\r\n"
    u".xhint--bottom:after {top: 100%; left: 50%; margin-left: -20px}\r\n"
    u".xhint--bottom:hover:before, .xhint--bottom:hover:after {transform: translateY(8px)}\r\n"
    u".xhint--top:before {border-top-color: #383838; bottom: 100%; left: 50%; "
    u"margin-left: -26px; margin-bottom: -11px}\r\n"
    u".xhint--top:after {bottom: 100%; left: 50%; margin-left: -20px}\r\n"
    u".xhint--top:hover:before, .xhint--top:hover:after {transform: translateY(-8px)}\r\n";

// Sym gets this sheet instead of the grid's, so the cell copied into the preview loses its hover
// colours and hint bubble.
constexpr const char16_t* kSymStyles =
    u".main {border: solid gray 1px; border-radius: 3px; text-align: center; position: "
    u"absolute; font-size: 38px; width: 48px; height: 48px; vertical-align: center;}";

// A font name inside a quoted CSS string: quotes, backslashes and "<" (which
// could end the style element) escaped.
String CssQuoted(StringView Name) {
  String s;
  for (char16_t c : Name) {
    // These four characters are below 0x80, so two hex digits are enough. The space ends the
    // escape: O'Be becomes O\27 Be, while without it \27Be would be read as the single code 27BE.
    // Control characters, such as a line break that would end the string, are dropped.
    if (c == u'\'' || c == u'\\' || c == u'<' || c == u'"') {
      static constexpr char16_t kHex[] = u"0123456789abcdef";
      s += u'\\';
      s += kHex[(c >> 4) & 15];
      s += kHex[c & 15];
      s += u' ';
    } else if (c >= 32) {
      s += c;
    }
  }
  return s;
}

}  // namespace

// Lists the codes the grid offers, in the order of the font's ranges. It starts at 33, past the
// space and the control codes, stops at the end of the 16-bit plane and leaves out surrogates,
// which are no characters on their own. A range with First 32 and Count 95 ends before 127 and
// gives 33 to 126.
std::vector<char32_t> CharMapCodes(StringView FontName) {
  std::vector<char32_t> codes;
  for (const THtCharRange& r : THtFontManager::GetFontUnicodeRanges(FontName)) {
    // The sum is taken in 64 bits so that a large Count cannot wrap round; end is exclusive.
    const uint64_t end = std::min<uint64_t>(uint64_t(r.First) + r.Count, 0x10000);
    for (uint64_t c = std::max<uint64_t>(r.First, 33); c < end; ++c)
      if (c < 0xD800 || c > 0xDFFF) codes.push_back(char32_t(c));
  }
  return codes;
}

// Creates no controls. BuildForm does so later and takes a null Map as the sign that it has not
// run yet.
THtCharMap::THtCharMap(QWidget* Parent, THtEngineConfig* Config)
    : QDialog(Parent), FConfig(Config) {
  setObjectName(QStringLiteral("CharMap"));
}

THtCharMap::~THtCharMap() = default;

String THtCharMap::MapStyles() {
  return kMapStyles;
}

String THtCharMap::GenerateMapHTML(StringView FontName) {
  // MapElementClick needs this name for the preview, so the call changes state besides returning
  // the markup.
  SymbolFont = String(FontName);
  const std::vector<char32_t> codes = CharMapCodes(FontName);
  String s;
  s.reserve(codes.size() * 96 + 128);
  s += u"<style>.x {font-family: '" + CssQuoted(FontName) + u"'}</style> <table><tr>";
  int32_t cells = 0, row = 0;
  const char16_t* hint = u"xhint--bottom";
  for (char32_t c : codes) {
    // The test comes before the cell is added, so a row holds 21 cells and the 22nd code opens the
    // next one. The fifth row begins with the 85th code, and from there the hints open upwards.
    if (cells > 20) {
      s += u"</tr><tr>";
      ++row;
      cells = 0;
      if (row >= 4) hint = u"xhint--top";
    }
    // A numeric reference needs no further escaping in text or in an attribute: "<" is written as
    // its code, 60, and cannot open a tag.
    const String ref = u"&#" + IntToStr(int64_t(c)) + u";";
    s += u"<td class=\"x\" width=35><div class=\"";
    s += hint;
    s += u"\" data-xhint=\"" + ref + u"\">" + ref + u"</div></td>\r\n";
    ++cells;
  }
  s += u"</tr></table>";
  return s;
}

void THtCharMap::BuildForm() {
  if (Map) return;
  setWindowTitle(QStringLiteral("Symbol"));
  QSize screen(1800, 1400);
  // Half the screen, but at least 900 by 700: a 1920 by 1080 screen gives 960 by 700. The fallback
  // size with no screen comes to exactly the minimum.
  if (QScreen* sc = QGuiApplication::primaryScreen()) screen = sc->size();
  resize(std::max<int>(900, int(RoundHalfEven(screen.width() / 2.0))),
         std::max<int>(700, int(RoundHalfEven(screen.height() / 2.0))));

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // Top strip: the font box.
  auto* top = new QFrame(this);
  top->setObjectName(QStringLiteral("TopPanel"));
  FontBox = new QComboBox(top);
  FontBox->setObjectName(QStringLiteral("FontBox"));
  FontBox->move(14, 10);
  FontBox->resize(350, FontBox->sizeHint().height());
  top->setFixedHeight(FontBox->height() + 16);
  column->addWidget(top);

  Map = new THtPanel(this, FConfig);
  Map->setObjectName(QStringLiteral("Map"));
  Map->SetStyles(MapStyles());
  Map->OnElementClick = [this](TElement* E) { MapElementClick(E); };
  column->addWidget(Map, 1);

  // Bottom strip: the preview in the middle, OK and Cancel on the right.
  auto* bottom = new QFrame(this);
  bottom->setObjectName(QStringLiteral("BottomPanel"));
  bottom->setFixedHeight(60);
  auto* row = new QHBoxLayout(bottom);
  row->setContentsMargins(0, 0, 0, 0);
  row->addStretch(1);
  auto* buttons = new QWidget(bottom);
  buttons->setObjectName(QStringLiteral("ButtonPanel"));
  buttons->setFixedWidth(220);
  row->addWidget(buttons);
  // The platform's own words for OK and Cancel.
  const QDialogButtonBox words(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  // The button box is never shown; it only lends its texts and goes away when this function
  // returns.
  OKButton = new QPushButton(words.button(QDialogButtonBox::Ok)->text(), buttons);
  OKButton->setObjectName(QStringLiteral("OKButton"));
  OKButton->setGeometry(25, 22, 75, OKButton->sizeHint().height());
  OKButton->setDefault(true);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
  CancelButton = new QPushButton(words.button(QDialogButtonBox::Cancel)->text(), buttons);
  CancelButton->setObjectName(QStringLiteral("CancelButton"));
  CancelButton->setGeometry(25 + OKButton->width() + 10, 22, 75, CancelButton->sizeHint().height());
  // Focus on Cancel then does not make it the default button, so Enter still means OK.
  CancelButton->setAutoDefault(false);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  column->addWidget(bottom);

  Sym = new THtPanel(bottom, FConfig);
  Sym->setObjectName(QStringLiteral("Sym"));
  Sym->SetStyles(kSymStyles);
  // Sym is in no layout. The x given here lasts until the first resizeEvent centres it; the y and
  // the size stay.
  Sym->setGeometry(width() - 25, 5, 52, 50);

  std::vector<String> names;
  GetFontNames(names);
  FontBox->addItem(QStringLiteral("Symbol"));
  for (const String& n : names) FontBox->addItem(Q(n));
  FontBox->setCurrentIndex(0);
  // Connected after the list is filled, because adding the first item already changes the current
  // index. ShowModal makes the first FontChange call itself.
  connect(FontBox, &QComboBox::currentIndexChanged, this, [this](int) { FontChange(); });
}

// Fills the grid on each run, also when the controls exist from an earlier one. Accepting with no
// character in Symbol returns false, as cancelling does.
bool THtCharMap::ShowModal() {
  BuildForm();
  FontChange();
  setResult(QDialog::Rejected);
  const bool ok = DialogService().ExecDialog(*this) == QDialog::Accepted;
  return ok && !Symbol.empty();
}

// Replaces the grid only: Symbol and the preview keep the last pick until another cell is clicked.
void THtCharMap::FontChange() {
  if (!Map || !FontBox) return;
  Map->SetHTML(GenerateMapHTML(H(FontBox->currentText())));
  if (THtDocument* d = Map->Doc()) d->Recalc();
  Map->viewport()->update();
}

void THtCharMap::MapElementClick(TElement* Sender) {
  // Only the div in a cell carries data-xhint, so clicks on the cell's border area or elsewhere in
  // the table change nothing.
  if (!Sender || Sender->Tag() != u"div") return;
  // The class that sets the font belongs to the grid's own markup, so the preview names the font
  // again in its wrapper.
  if (Sym)
    Sym->SetHTML(u"<div class=\"main\" style=\"font-family: '" + HTMLEncodeAttr(SymbolFont) +
                 u"'\">" + Sender->GetOuterHTML() + u"</div>");
  Symbol = Sender->GetAttribute(u"data-xhint");
}

void THtCharMap::resizeEvent(QResizeEvent* Event) {
  QDialog::resizeEvent(Event);
  // Sym may still be null, as a resize can come before BuildForm. The bottom strip spans the whole
  // dialog, so the dialog's width serves for centring: at 960 wide, x is 455.
  if (Sym) Sym->move(width() / 2 - 25, Sym->y());
}

}  // namespace ht
