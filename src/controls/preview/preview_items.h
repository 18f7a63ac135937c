// The buttons of the print preview's floating toolbar, each an HTML toolbar
// item (edit_context_item.h) whose panel's editor object is the preview controller:
// thumbnails, find, print, page setup, merge, first / previous / next / last
// page and the page number, open in a browser, save as, columns and zoom.
// Merge, save and zoom open a drop-down list (the three list classes) and
// apply the entry clicked there, whose value is an attribute ("merge", "ext",
// "zoom") of a div of class "ecitem fade".
#pragma once

#include "controls/toolbars/edit_context_item.h"

namespace ht {

class THtPreviewController;

class THtPreviewItem : public THtEditContextItem {
  HT_CONTEXT_ITEM(THtPreviewItem)
 public:
  using THtEditContextItem::THtEditContextItem;
  // The panel's editor object (EInvalidCast when it is not a preview controller).
  THtPreviewController* Controller() const;
};

#define HT_PREVIEW_ITEM(T)         \
  HT_CONTEXT_ITEM(T)               \
 public:                           \
  using THtPreviewItem::THtPreviewItem;

class THtPreviewThumb : public THtPreviewItem {
  HT_PREVIEW_ITEM(THtPreviewThumb)
  String Render() override;
  void OnClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
};

class THtPreviewFind : public THtPreviewItem {
  HT_PREVIEW_ITEM(THtPreviewFind)
  String Render() override;
  void OnClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
};

class THtPreviewPrint : public THtPreviewItem {
  HT_PREVIEW_ITEM(THtPreviewPrint)
  String Render() override;
  void OnClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
};

class THtPreviewPageSize : public THtPreviewItem {
  HT_PREVIEW_ITEM(THtPreviewPageSize)
  String Render() override;
  void OnClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
};

class THtPreviewMerge : public THtPreviewItem {
  HT_PREVIEW_ITEM(THtPreviewMerge)
  String Render() override;
  void OnClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
  void OnSubmenuClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
};

class THtPreviewPageFirst : public THtPreviewItem {
  HT_PREVIEW_ITEM(THtPreviewPageFirst)
  String Render() override;
  void OnClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
};

class THtPreviewItemPrevious : public THtPreviewItem {
  HT_PREVIEW_ITEM(THtPreviewItemPrevious)
  String Render() override;
  void OnClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
};

class THtPreviewPageNum : public THtPreviewItem {
  HT_PREVIEW_ITEM(THtPreviewPageNum)
  String Render() override;
};

class THtPreviewItemNext : public THtPreviewItem {
  HT_PREVIEW_ITEM(THtPreviewItemNext)
  String Render() override;
  void OnClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
};

class THtPreviewPageLast : public THtPreviewItem {
  HT_PREVIEW_ITEM(THtPreviewPageLast)
  String Render() override;
  void OnClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
};

class THtPreviewBrowser : public THtPreviewItem {
  HT_PREVIEW_ITEM(THtPreviewBrowser)
  String Render() override;
  void OnClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
};

class THtPreviewSave : public THtPreviewItem {
  HT_PREVIEW_ITEM(THtPreviewSave)
  String Render() override;
  void OnClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
  void OnSubmenuClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
};

class THtPreviewColumnMode : public THtPreviewItem {
  HT_PREVIEW_ITEM(THtPreviewColumnMode)
  String Render() override;
  void OnClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
};

class THtPreviewZoom : public THtPreviewItem {
  HT_PREVIEW_ITEM(THtPreviewZoom)
  String Render() override;
  void OnClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
  void OnSubmenuClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
};

// The drop-down lists.
class THtPreviewSaveList : public THtPreviewItem {
  HT_PREVIEW_ITEM(THtPreviewSaveList)
  String Render() override;
};

class THtPreviewZoomList : public THtPreviewItem {
  HT_PREVIEW_ITEM(THtPreviewZoomList)
  String Render() override;
};

class THtPreviewMergeList : public THtPreviewItem {
  HT_PREVIEW_ITEM(THtPreviewMergeList)
  String Render() override;
};

// The SVG icon of a toolbar class (from "<svg" on), for the icon checks; empty
// for a class without one.
String PreviewItemIcon(CHtEditContextItem AClass);

}  // namespace ht
