// The main window TForm4: six tabs, the marketplace switch in the tab bar's
// corner, the goods list with the label editor and its preview ("Печать") and
// the settings ("Настройки"). It keeps the configuration tree and writes
// config.xml (SaveConfig). Handlers keep the names of their control and event;
// every control's objectName is its name.
//
// Layers of the application, each a sub-folder of src/app with an include root of
// its own in the build (an upward include does not compile), from the bottom, side
// by side: marketplace/ - the Wildberries and Ozon clients, the goods download and
// the database synchronisation; supply/ - assembling a supply by scanning;
// packing/ - the box and pallet calculators, the pallet scheme and the 3D view
// (whose renderer is a module of its own, packing/box3d/); settings/ - the data
// folder and config.xml, the API keys in the keyring, the dialogs. Then labels/
// (the label preview and print, the template library) on the settings, and
// window/ (this window and its tabs) on them all. The program is
// app/program/main.cpp.
#pragma once

#include <QSize>
#include <QWidget>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "app/settings/key_store.h"
#include "core/base/datetime.h"
#include "core/base/string.h"

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTimer;

namespace ht {
class THtXMLNode;
class THtPanel;
class THtListview;
class THtLabel;
class THtmlEditor;
class THtEngineConfig;
class TElement;
}  // namespace ht

namespace app {

using ht::String;
using ht::StringView;
using ht::THtXMLNode;

struct TLabelFields;
struct TSupplyState;
class TBox3dView;
struct TOptimalBox;
class TGoodsDownload;
class TTemplateFetch;

// What the window is given from outside (tests give their own).
struct TForm4Options {
  String Root;  // the data folder, ending with "/"
  // The printer names in the system's order (null: the installed printers).
  std::function<std::vector<String>()> Printers;
  // Where the API keys live (null: config.xml only).
  std::unique_ptr<TKeyStore> Keys;
  // Opens an allowed link (null: the desktop's handler).
  std::function<void(StringView Url)> OpenUrl;
  // The time stamp given to an unparsable config.xml (empty: now).
  String Now;
  ht::THtEngineConfig* Engine = nullptr;  // null: the main configuration
  // Makes the named printer the one labels print on (null: the CUPS queue of
  // that name; a queue gone since raises "Printer not found: NAME").
  std::function<void(StringView Name)> SelectPrinter;
  // The time printed on box labels (null: now).
  std::function<ht::TDateTime()> Clock;
};

// The window's client area: fixed, single border.
inline const QSize kClientSize{992, 460};

// The style sheet of the window's template list views.
extern const char16_t* const kListStyles;

class TForm4 : public QWidget {
 public:
  explicit TForm4(TForm4Options Options, QWidget* Parent = nullptr);
  ~TForm4() override;

  // --- fields
  String Root;
  String Marketplace = u"wb";
  std::unique_ptr<THtXMLNode> Config;
  THtXMLNode* Goods = nullptr;
  std::unique_ptr<THtXMLNode> ScanTotal, SupplyTotal;
  std::unique_ptr<THtXMLNode> LabelTemplates;
  bool DisableUpdate = false;
  bool IsLoading = false;
  // The most a goods download may take (DownloadTimeLimit, read at start).
  std::chrono::milliseconds DownloadLimit{};
  int32_t PalletIndex = 1;
  int32_t BoxIndex = 0;
  bool BoxOpened = false;
  struct {
    float X = 0, Y = 0;
  } FDown;
  // The parser's message when config.xml did not parse (shown at start).
  String ConfigError;
  // Why the supply in progress (supply.xml) could not be taken up, and where
  // the file went (shown at start).
  String SupplyError;

  // --- handlers
  void FormCreate();
  void FormDestroy();
  void SaveConfig();
  void PrinterComboChange() { SaveConfig(); }
  void ShowGoods();
  void HtPanel2ElementClick(ht::TElement* Sender);
  ht::TBytes LabelsOldGetImage(StringView URL);
  void HtLabel1UrlClick(ht::TElement* Sender);
  // Templates copied into the data folder while the window runs join the
  // template box (it is filled at start).
  void TabItem1Click() { RefreshTemplates(); }
  void RefreshTemplates();
  void TabItem2Click();
  void TabItem3Click();
  // The template library (template_library.h): fetched on the first visit,
  // drawn again from LabelTemplates on later ones.
  void TabItem4Click() { LoadTemplates(); }
  void LoadTemplates();
  void Edit3ChangeTracking();
  // A fetch of the library is running (clicks on the tab are ignored then).
  bool TemplatesFetching() const { return FTemplateFetch != nullptr; }
  void Edit1ChangeTracking();
  void SearchTimerTimer();
  void LabelsChange();
  void NameEditChangeTracking();
  void SaveBtnClick();
  void AddBtnClick();
  void DelBtnClick();
  void TemplateComboChange();
  void RenderPreview();
  // The label of the current fields, as RenderPreview renders it.
  TLabelFields CurrentFields() const;
  // Label printing.
  void PrintBtnClick();
  // The HTML the last label or box label print laid out.
  String LastPrintHtml;
  // Supply assembly (tab "Проверка").
  void ScanEditKeyDown();
  // A key pressed on the card panel, a list or a button of the tab; true when
  // it went to the scan field.
  bool ScanTotalPanelKeyDown(QKeyEvent* Event);
  void NewBoxClick();
  void CloseBoxClick();
  void NewPalletClick();
  void NewSupplyClick();
  // "Закрыть поставку": after the seller's yes, the supply is done: both lists
  // empty, the counters and buttons as at start, supply.xml removed.
  void PrintSupplyClick();
  // Writes the supply in progress to supply.xml (removes it when nothing is
  // begun); called after every scan and every box or pallet change.
  void SaveSupply();
  // The box inventory label; false when no label printer is chosen.
  bool PrintBoxClick();
  void PrintCommandsClick();
  // Box and pallet calculators (packing_tabs.cpp).
  void CalcBoxBtnClick();
  // The optimal-box search runs off the UI thread with the tab's buttons
  // disabled; OptimalBoxDone takes its answer back on the main thread.
  void OptimalBoxClick();
  void OptimalBoxDone(const TOptimalBox& Best);
  void Switch1Switch();
  void Button2Click();
  // The pallet scheme sheet: two pictures of the pallet view are taken one after
  // the other, then the sheet opens in the print preview (LastSchemeHtml).
  void Button3Click();
  bool OptimalRunning = false, SchemeRunning = false;
  // The result nodes of the last calculations (XML) and the pallet table's HTML.
  String LastBoxCalc, LastPalletCalc, PalletInfoHtml, LastSchemeHtml;
  // Goods downloads (the two buttons "Обновить список товаров").
  void ReloadbtnClick();
  void GetOzonGoodsBtnClick();
  // The text of the last information notification shown.
  String LastNotice;

  // --- controls
  QTabWidget* TabControl1;
  QWidget *TabItem1, *TabItem2, *TabItem5, *TabItem3, *TabItem4, *SettingsTab;
  ht::THtPanel* HtPanel2;
  QComboBox *LabelPrinterCombo, *DocPrinterCombo;
  QLineEdit *WBApiKey, *OzonAPIKey, *OzonSellerID;
  QPushButton *GetWBGoodsBtn, *GetOzonGoodsBtn;
  QProgressBar *WBIndicator, *OzonIndicator;
  ht::THtLabel *HtLabel1, *HtLabel2, *HtLabel3;
  QLineEdit* Edit1;
  QTimer* SearchTimer;
  ht::THtListview* Labels;
  QLineEdit *NameEdit, *BarcodeEdit, *VendorCodeEdit, *ColorEdit, *SizeEdit;
  ht::THtmlEditor* HtmlEditor1;
  ht::THtPanel* HtPanel1;
  QPushButton *SaveBtn, *AddBtn, *DelBtn, *PrintBtn;
  QComboBox* TemplateCombo;
  QSpinBox *CountEdit, *HSize, *VSize;
  QComboBox* OrientationCombo;
  QLabel* CalloutPanel1;
  QLineEdit* ScanEdit;
  ht::THtPanel* ScanPanel;
  QLabel *Label14, *Label19;
  ht::THtListview *ScanTotalPanel, *SupplyPanel;
  QPushButton *NewBox, *CloseBox, *NewPallet, *Button5, *NewSupply, *PrintSupply, *Button1,
      *PrintCommands;
  std::array<QDoubleSpinBox*, 9> PalletBoxes;  // PalletX .. Box2Z
  QDoubleSpinBox *BoxMax, *Box2Max, *XBoxX, *XBoxY, *XBoxZ, *GoodsInSupply;
  QCheckBox* Switch1;
  QLabel *Box2Caption, *Box2MaxCaption;
  QPushButton *Button2, *Button3, *CalcBoxBtn, *Button7, *OptimalBox;
  ht::THtPanel *PalletInfo, *BoxGood, *HtPanel3;
  TBox3dView *PalletView, *BoxView;
  // The tab "Шаблоны".
  QLineEdit* Edit3;
  QPushButton* Button6;
  ht::THtLabel* HtLabel5;
  ht::THtListview* TemplatesPanel;
  QProgressBar* TemplatesIndicator;

 protected:
  void closeEvent(QCloseEvent* Event) override;
  // Any other size is taken back to the fixed one.
  void resizeEvent(QResizeEvent* Event) override;
  // Digits typed on the scan tab's panels, lists and buttons go to ScanEdit.
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void BuildPrintTab();
  void BuildSettingsTab();
  void BuildOtherTabs();
  void BuildPalletTab();
  void BuildBoxTab();
  void BuildScanTab();
  void BuildTemplatesTab();
  void TemplatesFetched(TTemplateFetch& F);
  void StopTemplateFetch();
  std::shared_ptr<TTemplateFetch> FTemplateFetch;
  void UpdateBoxHeading();
  // One scanned code: counted into the open box, or its command run.
  void CountScan(const String& Code);
  // The supply in progress: taken up at start, its state and the tab's buttons.
  void TakeUpSupply(StringView Now);
  TSupplyState SupplyState() const;
  void ShowSupplyState(const TSupplyState& State);
  String FSavedSupply;  // the text supply.xml was last written with
  // Makes the label printer of the settings the printer's queue; false (the
  // settings tab and "Пожалуйста выберите принтер") when none is chosen.
  bool SelectLabelPrinter();
  void TabBarClicked(int Index);
  // Runs a handler; an error it raises is shown with the button OK.
  void Guard(const std::function<void()>& Handler);
  std::vector<String> FPrinterNames;
  std::unique_ptr<TKeyStore> FKeys;
  std::function<void(StringView)> FOpenUrl;
  String FNow;
  std::function<void(StringView)> FSelectPrinter;
  std::function<ht::TDateTime()> FClock;
  ht::THtEngineConfig* FEngine;
  bool FDestroyed = false;
  // The download running (one at a time) and its steps.
  void StartDownload(bool WB);
  void DownloadFinished(TGoodsDownload& D);
  // Cancels a running download, waits for its task and drops its result.
  void StopDownload();
  std::shared_ptr<TGoodsDownload> FDownload;
};

}  // namespace app
