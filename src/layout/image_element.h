// The replaced element of pictures: its source address and the picture the
// document's image lookup gives for it. Sizing and drawing of pictures come with
// the layout and paint passes.
#pragma once

#include "layout/element.h"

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
  int32_t LastChar() const override { return 1; }
  // As for any element; an inline picture then becomes an inline-block.
  bool CalcStyle(TCSSStyleSheet& Styles) override;
  using TElement::CalcStyle;

  // The picture: not owned (the document's image cache holds it); null until
  // loaded.
  THtImage* HI = nullptr;
  // For an embedded picture: its data URL up to and including the first ",".
  String InlinePrefix;

 private:
  String FUrl;
};

}  // namespace ht
