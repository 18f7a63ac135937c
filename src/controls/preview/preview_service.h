// The process-wide print preview service: how the HTML editor's print button
// opens a preview without depending on the preview window. The slot is empty
// until the preview window's start-up (InstallPreviewService) fills it.
#pragma once

#include <cstdint>
#include <memory>

#include "core/base/string.h"

namespace ht {

class THtDocument;

class IHtPreview {
 public:
  virtual ~IHtPreview() = default;
  // A modal preview of a live document / of report HTML, with extra style text.
  virtual void Show(THtDocument* Document, StringView Styles, StringView Caption, int32_t Width,
                    int32_t Height) = 0;
  virtual void Show(StringView Report, StringView Styles, StringView Caption, int32_t Width,
                    int32_t Height) = 0;
};

// The slot (GUI thread only).
std::shared_ptr<IHtPreview>& PreviewService();

}  // namespace ht
