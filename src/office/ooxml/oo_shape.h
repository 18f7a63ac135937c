// DrawingML geometry: the evaluator of a shape's guides and paths (TOOShape) and the
// library of the preset shapes (TOOShapeLibrary).
//
// TOOShape reads an a:custGeom element (prefix "a:") or a preset definition of the
// library (no prefix): adjust values (avLst, overridden by AdjustValues), guides
// (gdLst: the ECMA-376 formulas over the built-in names w, h, ss, cd4 ...), the text
// rectangle and the paths, and writes them as one svg element. Outside data is
// bounded: at most 1,000 guides and 10,000 path commands are read, a division by 0
// gives 0, and numbers that are not numbers count 0.
//
// The preset definitions (ECMA-376 presetShapeDefinitions.xml, carried by Apache
// POI, Apache License 2.0) are compressed into the program at build time; the
// library inflates and parses them once, on first use, under std::call_once, and is
// only read afterwards, so any thread may look shapes up.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "core/base/geometry.h"
#include "core/base/string.h"
#include "core/xml_json/xml_node.h"

namespace ht {

class TOOShape {
 public:
  static constexpr int32_t kMaxGuides = 1000;
  static constexpr int32_t kMaxPathCommands = 10000;

  // Text: the geometry element's XML; Prefix: the tag prefix of its children.
  TOOShape(StringView Text, StringView Prefix);
  ~TOOShape();

  // An a:avLst whose gd values override the definition's adjust values.
  const THtXMLNode* AdjustValues = nullptr;

  // The shape as an svg element sized to Rect: Fill a colour, a CSS gradient
  // (linear-gradient(...) or radial-gradient(...)), a gradient element text starting
  // with "<", or a picture reference starting with "data:" or "." (a pattern
  // "img" + ImageCounter) whose picture loses the percentages of its width and height
  // that Crop gives at each side (a:srcRect / 1000), the rest stretched over the
  // shape; no stroke when StrokeColor is empty; StrokeStyle 1 "8",
  // 2 "1", 3 "8,1,1,1", 4 "8,1,1,1,1,1". InnerHTML goes into a foreignObject at the
  // text rectangle (an empty centred placeholder when empty).
  String AsSVG(const TRectF& Rect, StringView Fill, StringView StrokeColor, StringView StrokeWidth,
               int32_t& ImageCounter, const TRectF& Crop, StringView Style, StringView InnerHTML,
               uint8_t StrokeStyle);

  // The value of a guide or built-in name after evaluation at W by H (for tests and
  // tools); 0 for an unknown name.
  double Guide(StringView Name, double W, double H);

 private:
  void Evaluate(double W, double H);
  double Arg(StringView Token) const;
  const THtXMLNode* Child(const THtXMLNode* N, StringView Local) const;

  std::unique_ptr<THtXMLNode> def_;
  String prefix_;
  std::unordered_map<String, double> vars_;
};

class TOOShapeLibrary {
 public:
  // The shared instance, created on first call.
  static TOOShapeLibrary& GetShapeLibrary();
  // The definition element of that preset name (exact case), or nullptr.
  const THtXMLNode* FindShape(StringView NodeName) const;
  // The number of preset definitions.
  int32_t Count() const;
  // The names of all presets, in the file's order.
  std::vector<String> Names() const;

  std::unique_ptr<THtXMLNode> Definitions;

 private:
  TOOShapeLibrary();
};

}  // namespace ht
