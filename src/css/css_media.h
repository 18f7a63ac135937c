// Media sets: the condition of an @media block (media types and width bounds),
// evaluated for the current medium and viewport width.
#pragma once

#include <cstdint>
#include <memory>

#include "core/base/enum_names.h"
#include "core/base/enum_set.h"
#include "css/css_tokenizer.h"

namespace ht {

enum class TCSSMedia : uint8_t {
  cmAll,
  cmAural,
  cmBraille,
  cmHandheld,
  cmPrint,
  cmProjection,
  cmScreen,
  cmTV,
  cmUnknown
};
using TCSSMediaTypes = EnumSet<TCSSMedia, 16>;

class TCSSMediaSet {
 public:
  TCSSMediaTypes Types;
  int32_t MinWidth = 0;
  int32_t MaxWidth = 0;
  int32_t MinDeviceWidth = 0;
  int32_t MaxDeviceWidth = 0;
  // Widths are tested only when set (the style sheet sets it for a set with bounds).
  bool HasSize = false;
  // The last media test found that the set does not apply.
  bool Disabled = false;
  // The tokens of the @media prelude as read, for writing the rule back.
  TCSSTokens Tokens;

  bool Matches(TCSSMedia M, int32_t Width, int32_t DeviceWidth) const;
  // "@media " and Tokens written back (CSSTokensText).
  String AsString() const;
  // Reads one prelude token; appends it to Tokens unless it is "{" or ";".
  bool ReadToken(TCSSTokenizer& Tokenizer);
  bool HasWidthCondition() const {
    return MinWidth != 0 || MaxWidth != 0 || MinDeviceWidth != 0 || MaxDeviceWidth != 0;
  }
};

// The set of every rule outside @media: no types, no bounds, never disabled.
// Null before the engine's start-up.
const std::shared_ptr<TCSSMediaSet>& DefaultMediaSet() noexcept;
void InitDefaultMediaSet();
void DoneDefaultMediaSet();

}  // namespace ht

HT_ENUM_NAMES(ht::TCSSMedia, u"cmAll", u"cmAural", u"cmBraille", u"cmHandheld", u"cmPrint",
              u"cmProjection", u"cmScreen", u"cmTV", u"cmUnknown");
