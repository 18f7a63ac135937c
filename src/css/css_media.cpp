/*
 * Decides whether an @media block applies to a medium and width, records its prelude for writing
 * back, and holds the one set shared by rules outside @media.
 */
#include "css/css_media.h"

namespace ht {

namespace {
std::shared_ptr<TCSSMediaSet> gDefaultMediaSet;
}

bool TCSSMediaSet::Matches(TCSSMedia M, int32_t Width, int32_t DeviceWidth) const {
  const bool typeOk = Types == TCSSMediaTypes{TCSSMedia::cmAll} || Types.contains(M);
  if (!HasSize || !typeOk) return typeOk;
  if (Width < MinWidth) return false;
  // A maximum of 0 means no upper limit, and the bounds are inclusive: with MaxWidth 800, 800
  // passes and 801 fails.
  if (MaxWidth != 0 && MaxWidth < Width) return false;
  // A caller without a device width passes 0 and is judged by the viewport width.
  if (DeviceWidth == 0) DeviceWidth = Width;
  if (DeviceWidth < MinDeviceWidth) return false;
  if (MaxDeviceWidth != 0 && MaxDeviceWidth < DeviceWidth) return false;
  return true;
}

String TCSSMediaSet::AsString() const {
  return u"@media " + CSSTokensText(Tokens);
}

bool TCSSMediaSet::ReadToken(TCSSTokenizer& Tokenizer) {
  const bool r = Tokenizer.Next();
  if (!Tokenizer.Eof && Tokenizer.Token.CType != TCSSTokenType::ctBlockStart &&
      Tokenizer.Token.CType != TCSSTokenType::ctSemicolon)
    Tokens.push_back(Tokenizer.Token);
  return r;
}

const std::shared_ptr<TCSSMediaSet>& DefaultMediaSet() noexcept {
  return gDefaultMediaSet;
}
void InitDefaultMediaSet() {
  gDefaultMediaSet = std::make_shared<TCSSMediaSet>();
}
void DoneDefaultMediaSet() {
  gDefaultMediaSet.reset();
}

}  // namespace ht
