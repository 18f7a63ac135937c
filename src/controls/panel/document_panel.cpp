#include "controls/panel/document_panel.h"

namespace ht {

// The shared slot goes with the panel: every reference to it turns null.
THtDocumentPanel::~THtDocumentPanel() = default;

}  // namespace ht
