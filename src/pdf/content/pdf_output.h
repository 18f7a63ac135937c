// The collector of one page's SVG: the interpreter hands it paths, clip paths,
// images and glyph runs; it keeps them in an element list, stores each clip path
// once per page, adds the page's annotations (links, free-text notes, form
// fields) and writes two layers, graphics and then text, so that text lies
// above every drawing and is never clipped.
//
// Outside data: link targets are kept only for http, https, mailto, ftp and the
// document's own pages, free-text rich text keeps only a few formatting
// elements, and every value written into markup is encoded.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "canvas/document_converter.h"
#include "canvas/matrix.h"
#include "canvas/path.h"
#include "core/base/fast_string.h"
#include "core/base/geometry.h"
#include "core/base/string.h"

namespace ht {

class TPDFDocument;
class TPDFPage;

// A page that runs more operators, or makes more output, than its budget allows.
HT_DECLARE_EXCEPTION(EPDFPageBudget, EHtOfficeException);
class TPDFArray;
class TPDFDictionary;
class TPDFObject;
class TPDFFont;

enum TPDFOutputElementKind : uint8_t {
  oeText = 0,
  oePath = 1,
  oeImage = 2,
  oeGroupOpen = 3,
  oeGroupClose = 4,
};

struct TPDFOutputElement {
  uint8_t Kind = oeText;
  TRectF Bounds;  // text: its box in CSS px
  String Head;
  String Body;
  String Close;
  String Tail;
  String Href;  // text: link target, empty when none
  int32_t ClipId = 0;
};

struct TPDFClip {
  String Data;
  int32_t Id = 0;
};

// The glyph run being collected.
struct TPDFRun {
  String Chars;  // the first Count characters are the run's
  int32_t Count = 0;
  // Offsets[k]: extra shift after character k; grown with the run.
  std::vector<float> Offsets = std::vector<float>(8193, 0.0f);
  // Ligature[k]: character k is a letter of a ligature the page drew (the web font
  // joins those letters, and no others).
  std::vector<uint8_t> Ligature = std::vector<uint8_t>(8193, 0);
  float StartOffset = 0;
  float FontHeight = 0;
  float Width = 0;
  bool SpacePending = false;
  String ClassName;
  bool Rotated = false;
  THtMatrixData Matrix;
  TPDFFont* Font = nullptr;
  TPointF EndPoint;
  TPointF LastOrigin;
  bool HasClip = false;
  TRectF ClipRect;

  // Appends a character with the shift that follows it.
  void AddChar(Char C, float Offset = 0, bool InLigature = false);
};

class TPDFOutput {
 public:
  TPDFOutput(TPDFDocument* ADocument, TPDFPage* APage);
  TPDFOutput(const TPDFOutput&) = delete;
  TPDFOutput& operator=(const TPDFOutput&) = delete;
  ~TPDFOutput();

  TPDFOutputElement& AddElement(uint8_t Kind);
  TPDFOutputElement* LastElement() { return Elements.empty() ? nullptr : &Elements.back(); }

  // Clip paths are in CSS px already.
  void SetClip(const THtCustomPath& Path);
  void ApplyClip();
  // Path is transformed by Matrix first when one is given.
  void AddPath(StringView Head, THtCustomPath& Path, const THtMatrixData* Matrix);
  int32_t NextId();

  void FlushText();
  void FlushPlainText();
  // The spacing of a run whose letters stand apart one by one (0 for other runs):
  // text mode parts words only where a gap is wider than that by a word gap.
  float LetterSpacing() const;
  void Finish(TPDFPage* APage);

  void AddAnnotations(TPDFArray& Annots, const THtMatrixData& PageMatrix);
  void SetLinkInRect(const TRectF& Rect, StringView Href);
  String AppearanceToCSS(const std::string& DA);
  String DecodeTextString(const std::string& Bytes) const;

  TPDFDocument* Document;
  TPDFPage* Page;
  TFastString Graphics{65536};
  TFastString Text{65536};
  // A line ended in a hyphen and no line break was written: the next run's flush
  // drops the hyphen, so the word goes on (a hyphen inside a line stays).
  bool HyphenJoin = false;
  TFastString Scratch{1024};
  // By path data; Order keeps them as they were made (the definitions' order).
  std::unordered_map<String, int32_t> Clips;
  std::vector<TPDFClip> ClipOrder;
  String PendingClip;
  bool ClipIsRect = false;
  TRectF ClipRect;
  int32_t GroupDepth = 0;
  String Defs;
  TPDFRun Run;
  std::vector<TPDFOutputElement> Elements;
  // Type 3 glyph procedures run for this page (bounded: glyphs may show glyphs).
  int64_t Type3Glyphs = 0;
  static constexpr int64_t MaxType3Glyphs = 200000;
  // The page's budget: operators run (forms, patterns and glyphs included) and
  // characters of output made (each element counted with a fixed overhead).
  int64_t Operators = 0;
  int64_t Chars = 0;
  static constexpr int64_t MaxOperators = 10000000;
  static constexpr int64_t MaxChars = 32000000;
  static constexpr int64_t ElementOverhead = 64;
  // A nested run (a form, a pattern cell, a Type 3 glyph) counts as this many
  // operators: setting it up costs about as much.
  static constexpr int64_t NestedRunCost = 16;

 private:
  void AddLink(TPDFDictionary& Annot, const TRectF& R);
  void AddFreeText(TPDFDictionary& Annot, const TRectF& R);
  void AddWidget(TPDFDictionary& Annot, const TRectF& R, const THtMatrixData& PageMatrix);
  void AddTextBody(String Body);
};

// The link target of an outside address, or empty when it is not one of the
// schemes a page may link to (http, https, mailto, ftp) or a page of this document.
String SafeLinkTarget(StringView Target);

// The markup of rich text with only p, div, span, b, i, u, br and font kept
// (others are dropped with their content), no attribute but style (without
// url(), and font's color, face and size; text encoded. Root: the body node.
String SanitizedRichText(StringView RichText, StringView RootClass, StringView RootStyle,
                         bool& HasBody);

}  // namespace ht
