// The element classes of the standard tags, which every configuration registers
// first. Kept apart from the configuration itself: the element classes read their
// configuration, and the configuration does not need them.
#include "layout/comment_element.h"
#include "layout/details_element.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/document/text_element.h"
#include "layout/flow/page_break_element.h"
#include "layout/forms/control_element.h"
#include "layout/forms/fieldset_element.h"
#include "layout/forms/form_elements.h"
#include "layout/forms/label_element.h"
#include "layout/replaced/frame_elements.h"
#include "layout/replaced/image_element.h"
#include "layout/tables/table_element.h"

namespace ht {

void THtEngineConfig::RegisterDefaultElementClasses() {
  if (!FRegistry) FRegistry = std::make_unique<TElementClasses>();
  FRegistry->DefaultClass = &TElement::StaticClass();
  PictureClass = &TImageElement::StaticClass();
  FRegistry->Add(u"", &TTextElement::StaticClass());
  FRegistry->Add(u"br", &TTextElement::StaticClass());
  FRegistry->Add(u"*", &TElement::StaticClass());
  FRegistry->Add(u"table", &TTableElement::StaticClass());
  FRegistry->Add(u"tr", &TTableRow::StaticClass());
  FRegistry->Add(u"td", &TTableCell::StaticClass());
  FRegistry->Add(u"th", &TTableCell::StaticClass());
  FRegistry->Add(u"doc-section", &TPageBreakElement::StaticClass());
  FRegistry->Add(u"img", &TImageElement::StaticClass());
  FRegistry->Add(u"iframe", &TIFrameElement::StaticClass());
  FRegistry->Add(u"details", &TDetailsElement::StaticClass());
  FRegistry->Add(u"control", &TControlElement::StaticClass());
  // Frames, labels, comments and fieldsets.
  FRegistry->Add(u"frameset", &TFrameSetElement::StaticClass());
  FRegistry->Add(u"frame", &TFrameElement::StaticClass());
  FRegistry->Add(u"label", &THtLabelElement::StaticClass());
  FRegistry->Add(u"!", &THtCommentElement::StaticClass());
  FRegistry->Add(u"fieldset", &TFieldSetElement::StaticClass());
  // Form controls.
  FRegistry->Add(u"input", &TInputElement::StaticClass());
  FRegistry->Add(u"select", &TSelectElement::StaticClass());
  FRegistry->Add(u"textarea", &TTextAreaElement::StaticClass());
}

}  // namespace ht
