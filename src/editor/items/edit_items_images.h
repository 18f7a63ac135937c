// Editor toolbar items for pictures: the four placement buttons shown while
// the caret stands on an image (float left, float right, inline, on a line of
// its own) and the image button, whose dialog (TAddImageForm) edits the
// picture under the caret or inserts a new one from a file or an address,
// optionally embedded into the document or set as a block's background.
#pragma once

#include "editor/items/edit_items.h"

namespace ht {

class TAddImageForm;

// The base of the placement buttons: shown only while the current element is
// an "img" or "svg" and nothing is selected.
class THtEditContextImageItem : public THtEditContextHTMLItem {
  HT_EDITOR_ITEM(THtEditContextImageItem, THtEditContextHTMLItem)
  static bool IsApplicable(const THtEditorRef& E, bool AllowCollapse);

 protected:
  // The button's markup with its icon.
  String RenderButton(StringView AId, StringView Icon);
  // Clears "align", removes ClearProp (when given) and adds Css on the current
  // replaced element, with its style attribute rewritten; then refreshes.
  void Place(StringView ClearProp, StringView Css);
};

class THtEditContextImageAlignLeft : public THtEditContextImageItem {
  HT_EDITOR_ITEM(THtEditContextImageAlignLeft, THtEditContextImageItem)
  String Render() override;
  void OnClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
  void UpdateState() override;
};

class THtEditContextImageAlignRight : public THtEditContextImageItem {
  HT_EDITOR_ITEM(THtEditContextImageAlignRight, THtEditContextImageItem)
  String Render() override;
  void OnClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
  void UpdateState() override;
};

class THtEditContextImageAlignInline : public THtEditContextImageItem {
  HT_EDITOR_ITEM(THtEditContextImageAlignInline, THtEditContextImageItem)
  String Render() override;
  void OnClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
  void UpdateState() override;
};

class THtEditContextImageAlignClear : public THtEditContextImageItem {
  HT_EDITOR_ITEM(THtEditContextImageAlignClear, THtEditContextImageItem)
  String Render() override;
  void OnClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;
  void UpdateState() override;
};

// The image button: always shown; a click runs the add-image dialog.
class THtEditContextAddImage : public THtEditContextHTMLItem {
  HT_EDITOR_ITEM(THtEditContextAddImage, THtEditContextHTMLItem)
  static bool IsApplicable(const THtEditorRef&, bool) { return true; }
  String Render() override;
  void OnClick(TElement* Sender, THtMouseButton Button, uint32_t Shift) override;

  // The dialog's answer applied: Form filled for (and by the user about) the
  // editor's current element. Raises EFOpenError when a file to embed cannot
  // be read.
  void Apply(TAddImageForm& Form);
  // Fills the dialog for the current element (an image: its source, float
  // and size; anything else: the blocks around it for the background).
  void Prepare(TAddImageForm& Form);
  // The message of the last click whose file could not be read (empty after
  // one that succeeded).
  String LastError;
};

// The address an add-image dialog links to: a file name with "\" as "/" and
// "file://" in front (its segments escaped as dropped files are) unless it
// begins with that already, in any case; else the URL with "http://" in front
// unless it begins with "http://" or "https://", in any case.
String AddImageSource(StringView FileName, StringView Url);
// The image format of a data URL for the bytes of a picture file ("png",
// "jpeg", "gif", "bmp", "svg+xml", "x-icon", "tiff"), "" when not known.
String ImageFormatOf(const TBytes& Bytes);

}  // namespace ht
