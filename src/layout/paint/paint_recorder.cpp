/*
 * Keeps canvas calls that leave no record as text notes, each stamped with the number of records
 * made before it. Lines then merges notes and records by that stamp, and Dump joins the result
 * into one string.
 */
#include "layout/paint/paint_recorder.h"

#include <cstdio>

#include "canvas/meta_list.h"
#include "core/base/string.h"

namespace ht {

namespace {

std::string Num(float V) {
  char buf[32];
  snprintf(buf, sizeof buf, "%g", double(V));
  return buf;
}

std::string HexColor(uint32_t C) {
  char buf[16];
  snprintf(buf, sizeof buf, "#%08x", C);
  return buf;
}

}  // namespace

void THtPaintRecorder::Note(std::string Text) {
  FNotes.emplace_back(Meta() ? Meta()->Count() : 0, std::move(Text));
}

void THtPaintRecorder::SetSmoothingMode(bool Smooth) {
  Note(Smooth ? "Smoothing on" : "Smoothing off");
}

void THtPaintRecorder::Clear(uint32_t AColor) {
  // Noted before the base call, so the stamp does not count a record that the base call might add.
  Note("Clear " + HexColor(AColor));
  THtMetaCanvas::Clear(AColor);
}

void THtPaintRecorder::BeginLink(StringView Href, StringView Title) {
  Note("BeginLink \"" + StringToUtf8(Href) + "\" \"" + StringToUtf8(Title) + "\"");
}

void THtPaintRecorder::EndLink() {
  Note("EndLink");
}

// The border path is not part of the note, and the call is not passed on to the base class.
void THtPaintRecorder::BlurRect(const TRectF& R, THtPath* /*BorderPath*/, float BlurRadius) {
  Note("Blur " + Num(R.Left) + "," + Num(R.Top) + " " + Num(R.Width()) + "x" + Num(R.Height()) +
       " radius " + Num(BlurRadius));
}

std::vector<std::string> THtPaintRecorder::Lines() const {
  std::vector<std::string> out;
  const THtMetaList* list = Meta();
  const int32_t n = list ? list->Count() : 0;
  size_t note = 0;
  // Runs one step past the last record so that closing notes come out too: with 2 records, a note
  // stamped 2 is written at i = 2.
  for (int32_t i = 0; i <= n; ++i) {
    while (note < FNotes.size() && FNotes[note].first <= i) out.push_back(FNotes[note++].second);
    if (i < n) out.push_back(list->GetRec(i)->Describe());
  }
  return out;
}

std::string THtPaintRecorder::Dump() const {
  std::string s;
  for (const std::string& l : Lines()) s += l + "\n";
  return s;
}

}  // namespace ht
