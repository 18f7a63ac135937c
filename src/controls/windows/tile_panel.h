// THtMetroPanel: a document panel showing a caption and coloured tiles, one
// "a" element per THtMetroItem. A click on a tile fires OnItemClick with its
// item, a click on the close button OnCloseClick; a tile dragged to another
// place among the tiles moves there and in Items (OnItemMoved). Tile texts are
// HTML: they are inserted as they are.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "controls/panel/panel.h"

namespace ht {

class THtMetroItem {
 public:
  THtMetroItem(StringView AId, StringView ACaption, StringView ADescription, StringView AInfo,
               int32_t AImageIndex, uint32_t AColor, StringView ACustomHTML = u"");
  virtual ~THtMetroItem() = default;
  // The tile markup.
  virtual String AsHTML(int32_t ItemWidth, int32_t ItemHeight) const;

  String Id, Caption, Description, Info, CustomHTML;
  int32_t Tag = 0;
  int32_t ImageIndex = -1;
  uint32_t Color = 0;
  void* Data = nullptr;  // not owned
};

class THtMetroList {
 public:
  // Appends; a colour loses its alpha byte, no colour takes one of the palette.
  THtMetroItem* AddItem(std::unique_ptr<THtMetroItem> AItem);
  THtMetroItem* AddItem(THtMetroItem* AItem) {
    return AddItem(std::unique_ptr<THtMetroItem>(AItem));
  }
  THtMetroItem* FindItem(StringView ID) const;
  THtMetroItem* GetItem(int32_t Index) const { return FItems[size_t(Index)].get(); }
  int32_t IndexOf(const THtMetroItem* Item) const;
  int32_t Count() const { return int32_t(FItems.size()); }
  void Move(int32_t CurIndex, int32_t NewIndex);
  void Clear() { FItems.clear(); }

 private:
  std::vector<std::unique_ptr<THtMetroItem>> FItems;
};

// The colour of an item without one.
uint32_t MetroPaletteColor(int32_t ImageIndex);

class THtMetroPanel : public THtPanel {
 public:
  using TNotifyItem = std::function<void(THtMetroItem* Sender)>;
  using TNotifyPanel = std::function<void(THtMetroPanel* Sender)>;
  using TItemMoveEvent = std::function<void(THtMetroPanel* Sender, THtMetroItem* Item,
                                            int32_t OldIndex, int32_t NewIndex)>;

  explicit THtMetroPanel(QWidget* Parent = nullptr, THtEngineConfig* Config = nullptr);
  ~THtMetroPanel() override;

  void Render();
  int32_t ItemWidth() const { return fItemWidth; }
  int32_t ItemHeight() const { return fItemHeight; }
  void SetItemWidth(int32_t Value);
  void SetItemHeight(int32_t Value);
  int32_t CloseButtonIndex = -1;
  String Caption;
  THtMetroList Items;
  TNotifyItem OnItemClick;
  TNotifyPanel OnCloseClick;
  TItemMoveEvent OnItemMoved;

  // The fixed style sheet of the tiles.
  static String TileStyles();

 protected:
  void mouseReleaseEvent(QMouseEvent* Event) override;

 private:
  void TileClick(TElement* E);
  // Moves the dragged tile D to the place it was dropped at.
  void DropTile(TElement* D);

  int32_t fItemHeight = 120;
  int32_t fItemWidth = 180;
};

}  // namespace ht
