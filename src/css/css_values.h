// Structured CSS values read from a declaration's tokens: the background (image,
// gradient, repeat, origin, attachment, size, position), the transform list with
// its origin, and box and text shadows. The readers never fail: words they do not
// know are ignored (or read as a colour and dropped where a colour may stand), and
// a value cut short leaves the remaining fields as they were.
#pragma once

#include <cstdint>
#include <vector>

#include "core/base/enum_names.h"
#include "core/base/string.h"
#include "css/css_enums.h"
#include "css/css_tokenizer.h"
#include "css/measure.h"

namespace ht {

enum class TBackgroundSize : uint8_t { bsAuto, bsSize, bsCover, bsContain };
enum class TGradientDirection : uint8_t {
  gsTop,
  gsLeft,
  gsRight,
  gsBottom,
  gsTopLeft,
  gsTopRight,
  gsBottomLeft,
  gsBottomRight
};
enum class TTransformType : uint8_t {
  ttNone,
  ttTranslate,
  ttTranslateX,
  ttTranslateY,
  ttTranslateZ,
  ttTranslate3d,
  ttRotate,
  ttRotateX,
  ttSkew,
  ttScale,
  ttScaleX,
  ttScaleY,
  ttMatrix
};

struct TGradientStop {
  TMeasure Position;  // auto until given
  uint32_t Color = 0;
};

struct TGradient {
  bool Radial = false;
  TMeasure CenterX, CenterY;
  TGradientDirection Direction = TGradientDirection::gsTop;
  float Angle = 0;  // degrees; 0 points up, 90 right
  std::vector<TGradientStop> Stops;
};

class TElementBackground {
 public:
  String ImageURL;
  String ImageURL2;
  void* Image = nullptr;  // decoded images, kept by the layout engine (not owned)
  void* Image2 = nullptr;
  TGradient Gradient;
  TBackgroundRepeat Repeat = TBackgroundRepeat::brRepeat;
  TBackgroundOrigin Origin = TBackgroundOrigin::boPaddingBox;
  TBackgroundAttachment Attachment = TBackgroundAttachment::baScroll;
  TBackgroundSize Size = TBackgroundSize::bsAuto;
  TMeasure SizeX, SizeY, PositionX, PositionY;
  String BaseURL;

  // Reads a background shorthand or background-image value.
  void Parse(TCSSTokenSequence& Seq);
  // Reads a radial-gradient() whose function token is current.
  void ParseRadial(TCSSTokenSequence& Seq);
  void Assign(const TElementBackground& Source);
  void Clear();

 private:
  void ParseLinear(TCSSTokenSequence& Seq);
  void ParseStops(TCSSTokenSequence& Seq);
};

struct TTransformItem {
  TTransformType Kind = TTransformType::ttNone;
  std::vector<TMeasure> Args;
};

struct TTransform {
  float BoxWidth = 0;
  float BoxHeight = 0;
  std::vector<TTransformItem> Items;
  TBaseElementStyle* Style = nullptr;
  TMeasure OriginX, OriginY;

  void Parse(TCSSTokenSequence& Seq);
  void ParseOrigin(TCSSTokenSequence& Seq);
  void Clear();
  TMeasure* GetTranslateX(bool Create);
  TMeasure* GetTranslateY(bool Create);
  TMeasure* GetScaleX(bool Create);
  TMeasure* GetScaleY(bool Create);
  TMeasure* GetRotate(bool Create);
  TMeasure* GetRotateX(bool Create);
};

struct TElementShadow {
  TMeasure X, Y, Blur;
  uint32_t Color = 0;
  float Factor = 0;  // 1 once a shadow was read
  bool Inset = false;

  void ParseBoxShadow(TCSSTokenSequence& Seq);
  void ParseTextShadow(TCSSTokenSequence& Seq);
  bool IsEmpty() const { return X.GetAuto() || Y.GetAuto() || Blur.GetAuto() || Factor == 0; }
};

}  // namespace ht

HT_ENUM_NAMES(ht::TBackgroundSize, u"bsAuto", u"bsSize", u"bsCover", u"bsContain");
HT_ENUM_NAMES(ht::TGradientDirection, u"gsTop", u"gsLeft", u"gsRight", u"gsBottom", u"gsTopLeft",
              u"gsTopRight", u"gsBottomLeft", u"gsBottomRight");
HT_ENUM_NAMES(ht::TTransformType, u"ttNone", u"ttTranslate", u"ttTranslateX", u"ttTranslateY",
              u"ttTranslateZ", u"ttTranslate3d", u"ttRotate", u"ttRotateX", u"ttSkew", u"ttScale",
              u"ttScaleX", u"ttScaleY", u"ttMatrix");
