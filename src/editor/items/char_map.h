// THtCharMap: the symbol picker. A modal dialog, built in code, that shows
// every character a font covers as a grid of HTML table cells (the panel
// "Map"), previews the clicked one in a large box (the panel "Sym") and
// answers the character and its font.
//
// The caller makes the object, calls ShowModal, reads Symbol and SymbolFont
// and frees it. The dialog runs through the dialog service
// (controls/toolbars/dialog_service.h), so tests answer it from a script.
//
// A font's coverage is that of the installed font fontconfig selects for the
// family (THtFontManager::GetFontUnicodeRanges); the grid shows the codes
// above 32 up to U+FFFF, 21 to a row. No font: an empty grid.
#pragma once

#include <QDialog>
#include <vector>

#include "core/base/string.h"

class QComboBox;
class QPushButton;
class QResizeEvent;

namespace ht {

class THtEngineConfig;
class THtPanel;
class TElement;

class THtCharMap : public QDialog {
 public:
  // Config null: the main configuration (the panels' documents).
  explicit THtCharMap(QWidget* Parent = nullptr, THtEngineConfig* Config = nullptr);
  ~THtCharMap() override;

  // Builds the form and runs it modally; true when it was closed with OK and
  // a character was clicked.
  bool ShowModal();
  // The grid page of a font's characters; SymbolFont := FontName.
  String GenerateMapHTML(StringView FontName);

  // The grid panel's style sheet: the cells and their hint bubbles.
  static String MapStyles();

  // The font box's change: the grid of the selected font, laid out again.
  void FontChange();
  // A click in the grid: a cell's div becomes Symbol and the preview; the
  // rest (a cell's border, the table) is ignored.
  void MapElementClick(TElement* Sender);

  // The grid and the preview (children of the form; made by ShowModal).
  THtPanel* Map = nullptr;
  THtPanel* Sym = nullptr;
  QComboBox* FontBox = nullptr;
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;
  // The last clicked character (empty until a cell is clicked) and the font
  // of the grid generated last.
  String Symbol;
  String SymbolFont;

 protected:
  void resizeEvent(QResizeEvent* Event) override;

 private:
  void BuildForm();
  THtEngineConfig* FConfig;
};

// The code points the grid shows for a font: those of
// THtFontManager::GetFontUnicodeRanges above 32 up to U+FFFF, surrogates
// left out, in increasing order.
std::vector<char32_t> CharMapCodes(StringView FontName);

}  // namespace ht
