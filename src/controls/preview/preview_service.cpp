/*
 * Keeps the preview slot in a function-local static, empty until assigned.
 */
#include "controls/preview/preview_service.h"

namespace ht {

std::shared_ptr<IHtPreview>& PreviewService() {
  static std::shared_ptr<IHtPreview> slot;
  return slot;
}

}  // namespace ht
