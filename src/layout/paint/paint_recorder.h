// THtPaintRecorder: a recording canvas that also notes the calls a recording
// keeps no record of (smoothing changes, clears, link brackets, blurs), so
// that what a document paints can be read as one list of lines: the records
// in order, each note standing before the record that followed it.
#pragma once

#include <string>
#include <vector>

#include "canvas/meta_canvas.h"

namespace ht {

class THtPaintRecorder : public THtMetaCanvas {
 public:
  using THtMetaCanvas::THtMetaCanvas;

  void SetSmoothingMode(bool Smooth) override;
  void Clear(uint32_t AColor) override;
  void BeginLink(StringView Href, StringView Title) override;
  void EndLink() override;
  void BlurRect(const TRectF& R, THtPath* BorderPath, float BlurRadius) override;

  // The records and notes, one a line.
  std::vector<std::string> Lines() const;
  std::string Dump() const;

 private:
  void Note(std::string Text);
  // Each note with the number of records made before it.
  std::vector<std::pair<int32_t, std::string>> FNotes;
};

}  // namespace ht
