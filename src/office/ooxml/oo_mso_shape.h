// DrawingML shapes outside WordprocessingML: TMSOShape renders one shape element
// (xdr:sp or xdr:cxnSp of a spreadsheet drawing, p:sp of a presentation) as a box
// holding the SVG of its geometry (TOOShape) with its fill, outline and text; the
// host document supplies the tag prefix, picture fills and colours. TXLSXShape is the
// spreadsheet's: prefix "xdr:", no picture fills, colours from the workbook's theme.
#pragma once

#include <cstdint>

#include "core/base/string.h"
#include "core/xml_json/xml_node.h"

namespace ht {

class TOODocument;
class TOORelations;

class TMSOShape {
 public:
  virtual ~TMSOShape() = default;

  // The shape element (not owned), set by the creator.
  const THtXMLNode* Node = nullptr;

  // The tag prefix of the shape's own elements (spPr, txBody ...).
  virtual String Prefix() const = 0;
  // The HTML of a paragraph of the text body.
  virtual String ParagraphHTML(const THtXMLNode* Para) const;
  // The HTML of a picture fill (the a:blip at W by H pixels).
  virtual String BlipHTML(const THtXMLNode* Blip, int32_t W, int32_t H, StringView Style) const = 0;
  // Adds list styles (nothing here).
  virtual void ListStyleHook(const THtXMLNode*) const {}
  virtual String Extra() const { return {}; }
  // The CSS colour of a colour element (or one holding one); see TOODocument::GetColor.
  virtual void GetColor(String& Result, const THtXMLNode* ColorNode, StringView Placeholder,
                        bool NoStyleReference) const = 0;
  virtual TOODocument* Document() const = 0;
  // The node at a path below the shape node.
  virtual const THtXMLNode* NodeAt(StringView Path) const;

  // The shape as HTML at Width by Height pixels.
  String AsHTML(TOORelations* Relations, int32_t& ImageCounter, int32_t Width, int32_t Height) const;
};

class TXLSXShape : public TMSOShape {
 public:
  explicit TXLSXShape(TOODocument* AOwner) : owner_(AOwner) {}
  String Prefix() const override { return u"xdr:"; }
  // Spreadsheet shapes show no picture fills.
  String BlipHTML(const THtXMLNode*, int32_t, int32_t, StringView) const override { return {}; }
  void GetColor(String& Result, const THtXMLNode* ColorNode, StringView Placeholder,
                bool NoStyleReference) const override;
  TOODocument* Document() const override { return owner_; }

 private:
  TOODocument* owner_;
};

}  // namespace ht
