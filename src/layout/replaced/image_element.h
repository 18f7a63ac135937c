// The replaced elements of pictures ("img") and inline frames ("iframe"): the
// source address and the picture the document's image lookup gives for it, the
// size the layout gives it (from the picture, its ratio and the CSS sizes), its
// drawing (or a placeholder box), the end of a user resize (a new CSS size, or
// in crop mode a cropped copy of the picture) and the writers that put an
// embedded picture's data URL back into the markup.
#pragma once

#include <memory>

#include "layout/document/document.h"
#include "layout/document/element.h"

namespace ht {

class THtImage;

class TImageElement : public TElement {
  HT_NODE_CLASS(TImageElement);

 public:
  // The source address; setting it also stores it as the "src" attribute.
  const String& Url() const noexcept { return FUrl; }
  void SetUrl(StringView Value);
  // "src" (percent-decoded unless it is a data URL; a short one is also kept as
  // the content), "xlink:href" (the same, without the content), "hspace" and
  // "vspace" (side margins); a new address drops the picture held.
  void ParseAttribute(StringView Param, StringView Value) override;
  // Fetches the picture through the document. An embedded (data URL) picture
  // keeps the head of its URL in InlinePrefix and leaves the attribute list.
  virtual void LoadSource();
  // The picture has arrived (its load finished without failure).
  virtual bool Loaded() const;
  // The source is a data URL.
  bool Embedded() const;
  bool IsReplacedElement() const override { return true; }
  bool IsImageElement() const override { return true; }
  void ShowGeneratedPicture(const String& Url) override;
  void SetStoredSource(const String& Ref) override { SetUrl(Ref); }
  void EmbedPicture() override;
  int32_t LastChar() const override { return 1; }
  int32_t AbsolutePositionDelta() const override { return 1; }
  String GetRawInnerText() override { return u" "; }
  // As for any element; an inline picture then becomes an inline-block.
  bool CalcStyle(TCSSStyleSheet& Styles) override;
  using TElement::CalcStyle;

  // --- layout
  // One atomic run whatever the display, sized by CalcContentSize.
  void CalcBoxes(TFlow* Flow) override;
  // A block-level picture keeps its size after the block layout.
  bool CalcLayout() override;
  // The picture's pixel size (HasRatio); 16 x 16 for a missing or failed
  // picture; false while a picture loads or when a CSS width sizes it.
  bool HasIntrinsicSize(float& W, float& H, bool& HasRatio) override;
  // A width or max-width in percent of the container: ContentWidth and
  // ContentHeight again from the container's present width (false, nothing
  // changed, without such a size).
  bool ResolveContainerPercentages();
  // ContentWidth and ContentHeight from the picture, its ratio, the CSS sizes
  // and the maximum sizes.
  virtual void CalcContentSize();

  // --- painting
  // The box of a missing picture: a light outline (dashed past 20 px), or a
  // grey fill when the view is zoomed in past 5 times.
  virtual void DrawPlaceholder(const TRectF& R);
  // The picture (R: the content box in element coordinates).
  virtual void DrawImage(const TRectF& R, const THtDrawInfo& DI);
  void DrawInnerElements(TFlow* Flow, const THtDrawInfo& DI) override;
  // The inherited drawing, then the border on top of the picture.
  void DrawInline(TFlow* Flow, const THtDrawInfo& DI) override;
  void DrawBlock(TFlow* Flow, const THtDrawInfo& DI) override;
  void DrawBorder(const THtDrawInfo& DI) override;

  // --- user resize and serialisation
  // The end of a user resize of this element (the document's SizingElement):
  // the user size becomes the CSS and attribute size, or, in the document's
  // CropMode, the picture is cropped to the kept rectangle (JPEG, PNG and GIF
  // through the image converter) and becomes an embedded PNG. The size
  // tracking ends either way.
  void ApplyUserSize() override;
  // An embedded picture writes its data URL back as "src" (Base64 in lines of
  // 76 characters).
  void FastInnerHTML(TFastString& FS) override;
  void FastFormattedHTML(TFastString& FS, int32_t Level, int32_t Spaces, bool& AfterBlock) override;

  // The picture: not owned (the document's image cache holds it); null until
  // loaded.
  THtImage* HI = nullptr;
  // For an embedded picture: its data URL up to and including the first ",".
  String InlinePrefix;

 protected:
  // The picture can be measured and drawn now.
  bool PictureReady() const;
  // No picture, or its load failed (or gave nothing drawable).
  bool PictureMissing() const;
  // The outer rectangle with the user size applied on the dragged side.
  TRectF UserSizedRect() const;
  // The frame of a user resize in progress, over the picture.
  void DrawSizingFrame(const THtDrawInfo& DI);
  // Absolutely or fixed positioned (its size never asks for a new layout).
  bool OutOfFlowPositioned() const;

 private:
  // The size was computed again after the picture arrived during drawing.
  bool FSizeUpdated = false;
  // False while the inherited drawing runs: the border comes after the picture.
  bool FBorderPass = true;
  String FUrl;
  void CropToUserSize();
};

// The replaced element of inline frames: a document of its own, built once per
// address from the text behind it, drawn inside the frame's box.
class TIFrameElement : public TImageElement {
  HT_NODE_CLASS(TIFrameElement);

 public:
  // Frames inside frames go this deep at most; a deeper one stays empty.
  static constexpr int32_t MaxFrameDepth = 8;
  ~TIFrameElement() override;
  // Builds the frame document from the text behind Url, once per address.
  void LoadSource() override;
  void CalcContentSize() override;
  void DrawImage(const TRectF& R, const THtDrawInfo& DI) override;
  bool Loaded() const override { return FFrameDocument != nullptr; }
  bool OwnsRecordedObjects() const override { return FFrameDocument != nullptr; }
  THtDocument* FrameDocument() const noexcept { return FFrameDocument.get(); }

 private:
  std::unique_ptr<THtDocument> FFrameDocument;
  // The address the frame document was built from.
  String FFrameUrl;
};

}  // namespace ht
