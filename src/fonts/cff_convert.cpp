// CFF and Type 1 outlines to TrueType: glyph programs to quadratic outlines and the
// tables of a TrueType font around them.
#include "fonts/cff_convert.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <thread>

#include "core/base/math.h"
#include "fonts/glyph_names.h"
#include "fonts/otf_cmap.h"
#include "fonts/otf_font.h"
#include "fonts/otf_layout.h"
#include "fonts/otf_tables.h"

namespace ht {

namespace {

// Turns the glyph programs of a CFF or Type 1 font into TrueType glyph records and fills the
// surrounding tables from the font's data. ConvertOutlines runs ConvertGlyph for each wanted
// glyph, which interprets the program into a path and passes it to PathToGlyph, or builds a
// composite from leftover operands through AddComponent. ConvertCFFTables installs the outlines
// and then writes the tables in an order where later steps read earlier ones. ConvertFromCFF and
// ConvertOpenTypeCFF are the ways in, the latter keeping the file's tables and removing the CFF
// data once the outlines are in place.
constexpr int32_t kUnset = 2147483647;
constexpr uint32_t TAG_CFF = OTFTag("CFF ");
constexpr uint32_t TAG_VORG = OTFTag("VORG");
// Fonts with this many glyphs are converted by several threads.
constexpr size_t kParallelGlyphs = 4096;

// 0 stands for no character: an empty name, an unlisted one or a null record all give it, and
// ConvertGlyph tests for it.
uint16_t ListedUnicode(StringView Name) {
  TGlyphNameRec* rec = nullptr;
  return !Name.empty() && GlyphList().TryGetValue(Name, rec) && rec ? rec->Code : 0;
}

// Takes 64 bits so that a value is limited and not wrapped: 40000 gives 32767, where a plain cast
// would give -25536.
int16_t Clamp16(int64_t V) {
  return int16_t(std::clamp<int64_t>(V, -32768, 32767));
}

// Tag refers to an array of five chars, so a literal with other than four characters does not
// compile.
template <class T>
T* NewTable(TOTFFont& Font, const char (&Tag)[5]) {
  T* t = Font.AddTable<T>();
  t->Tag = OTFTag(Tag);
  return t;
}

// Coordinates are kept within int16 but held in 32 bits, since the step between two of them can
// reach 65535.
struct TGlyphPoint {
  int32_t X, Y;
  bool On;
};

// The union of the component outlines' boxes (base at the origin, accent offset).
void CompositeBounds(TOTFGlyph& G, const TOTFGlyph& Base, const TOTFGlyph* Accent, int32_t DX,
                     int32_t DY) {
  int32_t x0 = Base.xMin, y0 = Base.yMin, x1 = Base.xMax, y1 = Base.yMax;
  // An accent without contours has no box, and counting it would stretch the union toward its
  // offset.
  if (Accent && Accent->numberOfContours > 0) {
    x0 = std::min(x0, Accent->xMin + DX);
    y0 = std::min(y0, Accent->yMin + DY);
    x1 = std::max(x1, Accent->xMax + DX);
    y1 = std::max(y1, Accent->yMax + DY);
  }
  G.xMin = Clamp16(x0);
  G.yMin = Clamp16(y0);
  G.xMax = Clamp16(x1);
  G.yMax = Clamp16(y1);
}

// The glyph programs of Wanted (every glyph when it is null) into their glyphs; the rest
// stay empty. The components an accent composite names are converted with it. Large
// batches are shared out to a few threads in consecutive blocks (each glyph is converted
// on its own; the font is only read); the error of the lowest glyph that fails is
// raised, as one thread would.
std::vector<TOTFGlyph> ConvertOutlines(const TCFFFont& C, TOTFFont* Wanted) {
  const size_t n = C.CharStrings.size();
  // Sized before any thread starts and not resized later, so the threads write their own elements
  // without a lock; a batch holds no index twice.
  std::vector<TOTFGlyph> outlines(n);
  auto convert = [&](const std::vector<uint32_t>& Batch) {
    auto run = [&](size_t From, size_t To) {
      for (size_t k = From; k < To; ++k) {
        const uint32_t i = Batch[k];
        ConvertGlyph(outlines[i], C.CharStrings[i], C.GlobalSubrs, C.LocalSubrsForGlyph(int32_t(i)),
                     C.IsCFF, C);
      }
    };
    const size_t count = Batch.size();
    // hardware_concurrency may report 0, which counts as one thread here; eight is the ceiling.
    const size_t threads = std::min<size_t>(8, std::max(1u, std::thread::hardware_concurrency()));
    if (count < kParallelGlyphs || threads < 2) return run(0, count);
    std::vector<std::exception_ptr> errors(threads);
    std::vector<std::thread> pool;
    // Rounded up so that the blocks cover the batch: 4100 glyphs on 8 threads give blocks of 513,
    // and min cuts the last one to 509.
    const size_t block = (count + threads - 1) / threads;
    for (size_t t = 0; t < threads; ++t)
      pool.emplace_back([&, t] {
        try {
          run(std::min(count, t * block), std::min(count, (t + 1) * block));
        } catch (...) {
          // An exception leaving the thread's function would terminate the process, so it is
          // carried over to the calling thread.
          errors[t] = std::current_exception();
        }
      });
    // Joining comes before rethrowing, as destroying a joinable thread terminates the process.
    // Each block stops at its first failure and the blocks follow glyph order, so the first stored
    // error belongs to the lowest failing glyph.
    for (std::thread& t : pool) t.join();
    for (const std::exception_ptr& e : errors)
      if (e) std::rethrow_exception(e);
  };
  std::vector<uint32_t> batch;
  for (uint32_t i = 0; i < n; ++i)
    if (!Wanted || Wanted->IsGlyphUsed(int32_t(i))) batch.push_back(i);
  // Each round converts a batch and gathers the components its composites name that were not yet
  // marked as used. Marking them at once keeps them out of later rounds, so the loop ends when no
  // new component turns up.
  while (!batch.empty()) {
    convert(batch);
    if (!Wanted) break;
    std::vector<uint32_t> parts;
    for (uint32_t i : batch)
      if (outlines[i].IsComposite())
        for (uint16_t c : outlines[i].ComponentGlyphs())
          if (c < n && !Wanted->IsGlyphUsed(c)) {
            Wanted->SetGlyphUsed(c);
            parts.push_back(c);
          }
    // Ascending order is what lets convert report the error of the lowest glyph.
    std::sort(parts.begin(), parts.end());
    parts.erase(std::unique(parts.begin(), parts.end()), parts.end());
    batch = std::move(parts);
  }
  return outlines;
}

}  // namespace

namespace {

// The two quadratic pieces of the cubic P0..P3 (CubicToQuadratic's five points).
std::array<TPointF, 5> SplitCubic(TPointF P0, TPointF P1, TPointF P2, TPointF P3) {
  auto mid = [](TPointF a, TPointF b) { return TPointF{(a.X + b.X) / 2, (a.Y + b.Y) / 2}; };
  // Halves the cubic by midpoints, then fits one quadratic to each half. For (0,0) (0,8) (8,8)
  // (8,0) the halves meet at (4,6), and the control points are (0.5,6) and (7.5,6).
  const TPointF p01 = mid(P0, P1), p12 = mid(P1, P2), p23 = mid(P2, P3);
  const TPointF l2 = mid(p01, p12), r1 = mid(p12, p23), m = mid(l2, r1);
  // Q0..Q3 of each half: the control point (3 (Q1 + Q2) - (Q0 + Q3)) / 4.
  auto control = [](TPointF q0, TPointF q1, TPointF q2, TPointF q3) {
    return TPointF{(3 * (q1.X + q2.X) - (q0.X + q3.X)) / 4,
                   (3 * (q1.Y + q2.Y) - (q0.Y + q3.Y)) / 4};
  };
  return {P0, control(P0, p01, l2, m), m, control(m, r1, p23, P3), P3};
}

}  // namespace

std::vector<TPointF> CubicToQuadratic(const std::vector<TPointF>& P) {
  // Three points or fewer come back unchanged; of a longer list the first four are used.
  if (P.size() <= 3) return P;
  const std::array<TPointF, 5> q = SplitCubic(P[0], P[1], P[2], P[3]);
  return {q.begin(), q.end()};
}

// Appends one record of eight big-endian bytes: flags, glyph index and two offsets. The base has
// to be added before the accent, because ConvertCFFTables reads the accent's offset from bytes 12
// to 15.
void AddComponent(TOTFGlyph& Glyph, uint16_t GlyphIndex, int16_t DX, int16_t DY, bool Last) {
  Glyph.numberOfContours = -1;
  // 0x0001 makes the arguments words, 0x0002 makes them offsets, and 0x0020 announces another
  // record, so the last one must go without it.
  const uint16_t flags = Last ? 0x0003 : 0x0023;
  for (uint16_t v : {flags, GlyphIndex, uint16_t(DX), uint16_t(DY)}) {
    Glyph.data.push_back(uint8_t(v >> 8));
    Glyph.data.push_back(uint8_t(v));
  }
}

// Works in two passes: the path becomes a list of rounded points with contour ends marked, then
// the points become the glyf encoding of flags and coordinate steps.
void PathToGlyph(TOTFGlyph& Glyph, const THtCustomPath& Path) {
  std::vector<TGlyphPoint> pts;
  std::vector<bool> ends;
  // A record gives a point, or four for a cubic.
  pts.reserve(size_t(Path.Count()) * 4 + 1);
  ends.reserve(size_t(Path.Count()) * 4 + 1);
  auto add = [&](TPointF p, bool on) {
    pts.push_back({int32_t(std::clamp<int64_t>(RoundHalfEven(p.X), -32768, 32767)),
                   int32_t(std::clamp<int64_t>(RoundHalfEven(p.Y), -32768, 32767)), on});
    ends.push_back(false);
  };
  for (int32_t i = 0; i < Path.Count(); ++i) {
    const THtPathRec& r = *Path.GetRec(i);
    switch (r.Kind) {
      case THtPathRecKind::prMoveTo:
        // A new start point ends the contour before it, even when no close record came between.
        if (!pts.empty()) ends.back() = true;
        add(r.Point, true);
        break;
      case THtPathRecKind::prLineTo:
        add(r.Point, true);
        break;
      case THtPathRecKind::prCurveTo: {
        // The start is the previous point as rounded and clamped, so the curve joins on to what
        // the glyph really stores.
        const TPointF p0 =
            pts.empty() ? TPointF{0, 0} : TPointF{float(pts.back().X), float(pts.back().Y)};
        for (size_t k = 0; k + 3 <= r.Points.size(); k += 3) {
          const std::array<TPointF, 5> q = SplitCubic(k == 0 ? p0 : r.Points[k - 1], r.Points[k],
                                                      r.Points[k + 1], r.Points[k + 2]);
          add(q[1], false);
          add(q[2], true);
          add(q[3], false);
          add(q[4], true);
        }
        break;
      }
      case THtPathRecKind::prCloseFigure:
        if (!pts.empty()) ends.back() = true;
        break;
      default:
        break;
    }
  }
  const bool hadPoints = !pts.empty();
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (hadPoints) {
    x0 = x1 = pts[0].X;
    y0 = y1 = pts[0].Y;
    // Control points count too, so the box can be larger than the drawn shape.
    for (const TGlyphPoint& p : pts) {
      x0 = std::min(x0, p.X);
      x1 = std::max(x1, p.X);
      y0 = std::min(y0, p.Y);
      y1 = std::max(y1, p.Y);
    }
  } else {
    // A path without points is written as one point at the origin, which gives the encoding below
    // a last point to end a contour on.
    pts.push_back({0, 0, true});
    ends.push_back(true);
  }
  Glyph.xMin = int16_t(x0);
  Glyph.yMin = int16_t(y0);
  Glyph.xMax = int16_t(x1);
  Glyph.yMax = int16_t(y1);
  // Deltas and the flag and coordinate bytes of every point.
  TBytes flags, xs, ys;
  flags.reserve(pts.size());
  xs.reserve(pts.size() * 2);
  ys.reserve(pts.size() * 2);
  int32_t px = 0, py = 0;
  for (const TGlyphPoint& p : pts) {
    const int32_t dx = p.X - px, dy = p.Y - py;
    px = p.X;
    py = p.Y;
    uint8_t f = p.On ? 1 : 0;
    // A step of 0 costs no byte, up to 255 one byte with the sign in sameBit, and more two bytes.
    // For x, 20 gives byte 20 and flag 0x12, -20 gives byte 20 and flag 0x02, and 300 gives 01 2C
    // with neither bit.
    auto coord = [](int32_t d, TBytes& out, uint8_t shortBit, uint8_t sameBit) -> uint8_t {
      if (d == 0) return sameBit;
      if (std::abs(d) > 255) {
        out.push_back(uint8_t(uint16_t(d) >> 8));
        out.push_back(uint8_t(d));
        return 0;
      }
      out.push_back(uint8_t(std::abs(d)));
      return uint8_t(shortBit | (d > 0 ? sameBit : 0));
    };
    f |= coord(dx, xs, 0x02, 0x10);
    f |= coord(dy, ys, 0x04, 0x20);
    flags.push_back(f);
  }
  Glyph.endPtsOfContours.clear();
  for (size_t i = 0; i < ends.size(); ++i)
    if (ends[i]) Glyph.endPtsOfContours.push_back(uint16_t(i));
  // The last contour must end on the last point, so its end is added when no record marked it.
  if (Glyph.endPtsOfContours.empty() || Glyph.endPtsOfContours.back() != pts.size() - 1)
    Glyph.endPtsOfContours.push_back(uint16_t(pts.size() - 1));
  Glyph.numberOfContours = int16_t(Glyph.endPtsOfContours.size());
  // Runs of equal flags after the first flag become one flag with a repeat count.
  TBytes packed;
  packed.reserve(flags.size());
  if (!flags.empty()) packed.push_back(flags[0]);
  // The run length stops at 256 because the repeat count, one less, has to fit a byte. Four flags
  // of 01 become 01 09 02: the first alone, then one flag with the repeat bit and two repeats.
  for (size_t i = 1; i < flags.size();) {
    size_t j = i + 1;
    while (j < flags.size() && flags[j] == flags[i] && j - i < 256) ++j;
    if (j - i >= 2) {
      packed.push_back(uint8_t(flags[i] | 0x08));
      packed.push_back(uint8_t(j - i - 1));
    } else {
      packed.push_back(flags[i]);
    }
    i = j;
  }
  Glyph.flags = std::move(packed);
  Glyph.instructionLength = 0;
  Glyph.data.clear();
  Glyph.data.reserve(Glyph.endPtsOfContours.size() * 2 + 2 + Glyph.flags.size() + xs.size() +
                     ys.size());
  for (uint16_t e : Glyph.endPtsOfContours) {
    Glyph.data.push_back(uint8_t(e >> 8));
    Glyph.data.push_back(uint8_t(e));
  }
  // There are no instructions, but their length of 0 still has to stand between the contour ends
  // and the flags.
  Glyph.data.push_back(0);
  Glyph.data.push_back(0);
  Glyph.data.insert(Glyph.data.end(), Glyph.flags.begin(), Glyph.flags.end());
  Glyph.data.insert(Glyph.data.end(), xs.begin(), xs.end());
  Glyph.data.insert(Glyph.data.end(), ys.begin(), ys.end());
  Glyph.Empty = !hadPoints && Glyph.endPtsOfContours.empty();
}

void ConvertGlyph(TOTFGlyph& Glyph, TCharstring Charstring, const TPSSubroutines& Global,
                  const TPSSubroutines* Local, bool Type2, const TCFFFont& Font) {
  // Marks that no width was given, so that ConvertCFFTables can tell this from a real width of 0.
  Glyph.AdvanceWidth = kUnset;
  THtCustomPath path;
  const std::vector<int32_t> left =
      InterpretCharstring(Glyph, Charstring, Global, Local ? *Local : Global, Type2, path);
  Glyph.numberOfContours = 0;
  Glyph.data.clear();
  Glyph.endPtsOfContours.clear();
  // A blank glyph may be just a width and endchar. TakeWidth leaves a single operand on the stack
  // at endchar, so it is picked up here.
  if (path.Empty() && left.size() == 1) Glyph.AdvanceWidth = left[0];
  if (path.Empty() && left.size() > 3) {
    const size_t n = left.size();
    // Counted from the end, because other values may lie below the four arguments.
    const int32_t adx = left[n - 4], ady = left[n - 3], bchar = left[n - 2], achar = left[n - 1];
    if (bchar >= 0 && bchar <= 251 && achar >= 0 && achar <= 251) {
      const uint16_t ub = ListedUnicode(StandardGlyphName(bchar));
      const uint16_t ua = ListedUnicode(StandardGlyphName(achar));
      // The parts are named by code, which leads through the glyph name to a character and then to
      // the first glyph that has it.
      auto find = [&](uint16_t u) -> int32_t {
        for (size_t g = 0; g < Font.Glyphs.size(); ++g)
          if (Font.Glyphs[g].Unicode == u) return int32_t(g);
        return -1;
      };
      const int32_t base = ub ? find(ub) : -1, accent = ua ? find(ua) : -1;
      // A composite needs both parts; if either is not found the glyph stays without an outline.
      if (base >= 0 && accent >= 0) {
        AddComponent(Glyph, uint16_t(base), 0, 0, false);
        AddComponent(Glyph, uint16_t(accent), Clamp16(adx), Clamp16(ady), true);
      }
    }
  }
  if (!path.Empty()) {
    // A program that runs out without endchar leaves its last contour open.
    if (path.GetRec(path.Count() - 1)->Kind != THtPathRecKind::prCloseFigure) path.CloseFigure();
    PathToGlyph(Glyph, path);
  }
  // Type 2 programs carry no side bearing, so the left edge is used, which PathToGlyph has set by
  // now. A Type 1 glyph keeps the value from hsbw or sbw.
  if (Type2) Glyph.LeftSideBearing = Glyph.xMin;
  Glyph.MarkContourEnds();
  Glyph.Empty = Glyph.numberOfContours == 0;
}

THtCMap UnicodeCMap(const TCFFFont& Font) {
  THtCMap map;
  std::vector<std::pair<uint32_t, uint32_t>> pairs;
  const size_t glyphs = std::min<size_t>(Font.Glyphs.size(), Font.CharStrings.size());
  // Starts at 1, since glyph 0 is the missing-glyph shape and stands for no character.
  for (size_t g = 1; g < glyphs; ++g)
    if (Font.Glyphs[g].Unicode) pairs.emplace_back(Font.Glyphs[g].Unicode, uint32_t(g));
  // The sort has to be stable: among glyphs with the same character the lowest index stays in
  // front, and the loop below keeps that one.
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  uint32_t last = 0;
  for (const auto& [u, g] : pairs) {
    if (u == last || u == 0xFFFF) continue;  // the first glyph of a character wins
    map.AddRec(u, u, int32_t(g), u"", u"");
    last = u;
  }
  map.Sort();
  return map;
}

// With KeepFileTables set, the numbered steps fill just the tables created here; without it they
// overwrite the existing ones too. OnlyUsed restricts the programs run to the selected glyphs and
// their components. The order matters: the character map precedes OS/2 and the ligatures, and
// units per em precede every scaled width.
void TOTFFont::ConvertCFFTables(TCFFFont& C, bool KeepFileTables, bool OnlyUsed) {
  FontName = C.FontName;
  if (glyf) glyf->Materialize();  // the conversion works on glyph records
  // Each flag records that a table was missing and is made here, so its values must be filled in
  // even when the file's tables are kept.
  bool freshHead = false, freshHhea = false, freshHmtx = false, freshOS2 = false, freshName = false,
       freshPost = false, freshCmap = false;
  if (!glyf) {
    // The outlines first: a glyph program that fails leaves the font unchanged.
    std::vector<TOTFGlyph> outlines = ConvertOutlines(C, OnlyUsed ? this : nullptr);
    if (!OS2) {
      OS2 = NewTable<TOTFOS2Table>(*this, "OS/2");
      OS2->version = 4;
      OS2->usWeightClass = 400;
      OS2->usWidthClass = 5;
      OS2->usDefaultChar = 32;
      OS2->usBreakChar = 32;
      OS2->usMaxContext = 1;
      OS2->panose = {2, 0, 10, 3, 0, 0, 0, 0, 0, 0};
      freshOS2 = true;
    }
    // Once glyf is set, ConvertOpenTypeCFF passes a failure on to its caller and no longer returns
    // quietly.
    glyf = NewTable<TOTFGlyphTable>(*this, "glyf");
    if (!head) {
      head = NewTable<TOTFFontHeaderTable>(*this, "head");
      head->majorVersion = 1;
      head->minorVersion = 0;
      head->magicNumber = 0x5F0F3CF5;
      head->flags = 11;
      head->lowestRecPPEM = 8;
      head->fontDirectionHint = 2;
      freshHead = true;
    }
    if (!hhea) {
      hhea = NewTable<TOTFHHeaderTable>(*this, "hhea");
      hhea->majorVersion = 1;
      hhea->minorVersion = 0;
      hhea->caretSlopeRise = 1;
      freshHhea = true;
    }
    if (!hmtx) {
      hmtx = NewTable<TOTFHMetricsTable>(*this, "hmtx");
      freshHmtx = true;
    }
    if (!loca) loca = NewTable<TOTFLocaTable>(*this, "loca");
    loca->Short = true;
    if (!maxp) maxp = NewTable<TOTFMaxProfileTable>(*this, "maxp");
    // Version 1.0 is the TrueType form of this table, the one that has the limits set below.
    maxp->version = 0x00010000;
    maxp->maxZones = 2;
    maxp->maxStorage = 1;
    maxp->maxFunctionDefs = 1;
    maxp->maxStackElements = 64;
    maxp->maxComponentDepth = 3;
    maxp->maxCompositePoints = 256;
    maxp->maxCompositeContours = 64;
    maxp->maxComponentElements = 2;
    if (!name) {
      name = NewTable<TOTFNameTable>(*this, "name");
      freshName = true;
    }
    if (!post) {
      post = NewTable<TOTFPostScriptTable>(*this, "post");
      freshPost = true;
    }
    // Version 3 stores no glyph names, so no name list is needed.
    post->version = 0x00030000;
    sfntVersion = OTF_TRUETYPE;
    glyf->Glyphs = std::move(outlines);
    // Composites whose parts have no outline.
    for (TOTFGlyph& g : glyf->Glyphs) {
      // Composites wait until every outline is in place, as their boxes come from their parts and
      // a part may follow later in the list.
      if (g.numberOfContours >= 0) continue;
      const std::vector<uint16_t> parts = g.ComponentGlyphs();
      const TOTFGlyph* base = parts.empty() ? nullptr : &glyf->Glyphs[parts[0]];
      if (!base || base->numberOfContours == 0) {
        // Nothing to draw: an empty glyph.
        g.data.clear();
        g.endPtsOfContours.clear();
        g.numberOfContours = 0;
        g.xMin = g.yMin = g.xMax = g.yMax = 0;
        g.Empty = true;
        continue;
      }
      const TOTFGlyph* accent = parts.size() > 1 ? &glyf->Glyphs[parts[1]] : nullptr;
      int16_t dx = 0, dy = 0;
      // Two records of eight bytes: the accent's offsets are the last two words of the second.
      if (g.data.size() >= 16) {
        dx = int16_t(uint16_t(g.data[12] << 8 | g.data[13]));
        dy = int16_t(uint16_t(g.data[14] << 8 | g.data[15]));
      }
      if (!accent || accent->numberOfContours == 0) {
        // Cuts off the accent's record and clears the more-components bit in the base's flags;
        // left set, it would send a reader past the end of the data.
        g.data.resize(8);
        g.data[0] = 0x00;
        g.data[1] = 0x03;
        accent = nullptr;
      }
      CompositeBounds(g, *base, accent, dx, dy);
      g.Empty = false;
    }
  }
  if (!cmap) freshCmap = true;
  const bool all = !KeepFileTables;
  // 3. The character map.
  if (all || freshCmap) {
    if (C.CMap)
      BuildCMap(*C.CMap);
    else
      BuildCMap(THtCMap());
  }
  // 4. Units per em from the font matrix.
  if (all || freshHead) {
    int64_t em = 1000;
    // The matrix scales glyph units to the em, so its inverse is the units per em: 0.001 gives
    // 1000. A zero entry or a non-finite inverse keeps 1000, and a negative one counts by its
    // size.
    if (C.FontMatrix[0] != 0) {
      const float q = 1.0f / C.FontMatrix[0];
      if (std::isfinite(q)) em = RoundHalfEven(std::clamp(q, -1.0e6f, 1.0e6f));
    }
    head->unitsPerEm = uint16_t(std::clamp<int64_t>(std::llabs(em), 16, 16384));
  }
  const int32_t upem = head ? head->unitsPerEm : 1000;
  // 5. Ascent and descent.
  if (all || freshHhea) {
    hhea->ascender = Clamp16(C.Ascent);
    // The descent may come with either sign; the table gets it as a negative number.
    hhea->descender = Clamp16(-std::llabs(C.Descent));
  }
  // 6. OS/2.
  if (OS2 && (all || freshOS2)) {
    // Widths are in thousandths of the em and are scaled to the font's units: 500 becomes 1024 at
    // 2048 units per em.
    const int16_t avg = Clamp16(RoundHalfEven(double(C.AverageWidth()) * upem / 1000));
    OS2->xAvgCharWidth = OS2->ySubscriptXSize = OS2->ySuperscriptXSize = avg;
    if (C.Glyphs.size() > 1) {
      OS2->usFirstCharIndex = C.IsCID ? 1 : 32;
      OS2->usLastCharIndex =
          uint16_t(std::clamp<uint32_t>(cmap ? cmap->LastCharCode() : 0, 0x2039, 0xFFFF));
    }
    OS2->sTypoAscender = Clamp16(C.Ascent);
    OS2->sTypoDescender = Clamp16(-std::llabs(C.Descent));
    OS2->usWinAscent = C.Ascent;
    OS2->usWinDescent = 200;
    OS2->ulUnicodeRange1 = 0x80000001;
    OS2->ulCodePageRange1 = IsTrueType() ? 1 : 0x80000000;
    OS2->sxHeight = Clamp16(C.XHeight);
    OS2->sCapHeight = Clamp16(C.CapHeight);
    // Without a stated cap height, the top of the glyph for H is taken if the character map leads
    // to one.
    if (C.CapHeight == 0 && cmap && glyf) {
      const uint32_t h = cmap->GlyphIndex(0x48);
      if (h != 0 && h < glyf->Glyphs.size()) OS2->sCapHeight = glyf->Glyphs[h].yMax;
    }
  }
  // 7. Names.
  if (all || freshName) {
    String copyright = C.Copyright, family = C.FamilyName, weight = C.Weight, full = C.FullName,
           ver = C.version;
    if (copyright.empty()) copyright = C.Notice;
    if (copyright.empty()) copyright = u"Copyright(c)";
    // The family borrows the full name first and the full name then borrows the family, so either
    // one fills both.
    if (family.empty()) family = full;
    if (weight.empty()) weight = u"Regular";
    if (full.empty()) full = family;
    if (ver.empty()) ver = u"4.6";
    // The position in this array is the name ID the loop below writes.
    const String texts[7] = {copyright, family, weight, u"Velmaris", full, ver, C.FontName};
    name->Clear();
    // The seven texts are written twice, for Macintosh Roman English and for Windows Unicode US
    // English, which makes 14 records.
    for (auto [platform, encoding, language] :
         {std::tuple<uint16_t, uint16_t, uint16_t>{1, 0, 0}, {3, 1, 0x409}})
      for (uint16_t id = 0; id < 7; ++id) {
        name->AddRecord(platform, encoding, language, id, TBytes());
        name->SetRecordString(int32_t(name->Records.size()) - 1, texts[id]);
      }
  }
  // 8. Advances and side bearings.
  if (glyf && (all || freshHmtx)) {
    hmtx->hMetrics.resize(glyf->Glyphs.size());
    // Each glyph gets a full advance and bearing pair, so the list of bare bearings stays empty
    // and numberOfHMetrics equals the glyph count.
    hmtx->leftSideBearing.clear();
    for (size_t i = 0; i < glyf->Glyphs.size(); ++i) {
      const TOTFGlyph& g = glyf->Glyphs[i];
      int64_t aw;
      // A width stated by the font wins, with 0 counting as not stated: 600 at 2048 units gives
      // 1229. Next comes the program's own width, to which CFF adds nominalWidthX, so -20 with 580
      // gives 560. After that come the CFF default width or, for Type 1, a value from the box and
      // side bearing.
      if (i < C.Widths.size() && C.Widths[i] != 0)
        aw = RoundHalfEven(double(C.Widths[i]) * upem / 1000);
      else if (g.AdvanceWidth != kUnset)
        aw = std::max<int64_t>(0, int64_t(g.AdvanceWidth) + (C.IsCFF ? C.nominalWidthX : 0));
      else if (C.IsCFF)
        aw = std::max<int64_t>(0, C.defaultWidthX);
      else
        aw = std::max<int64_t>(0, int64_t(g.xMax) + g.LeftSideBearing - g.xMin);
      hmtx->hMetrics[i] = {uint16_t(std::min<int64_t>(aw, 0xFFFF)), int16_t(g.LeftSideBearing)};
    }
    hhea->numberOfHMetrics = uint16_t(hmtx->hMetrics.size());
  }
  // 9. post.
  if (all || freshPost) {
    post->underlinePosition = Clamp16(C.UnderlinePosition);
    post->underlineThickness = Clamp16(C.UnderlineThickness);
    // The angle is 16.16 fixed point, so -12 becomes FFF40000. Shifting it as unsigned avoids the
    // shift of a negative number.
    post->italicAngle = int32_t(uint32_t(C.ItalicAngle) << 16);
    post->isFixedPitch = C.isFixedPitch ? 1 : 0;
  }
  // 10. Ligatures.
  if ((all || freshCmap) && cmap && glyf) {
    TOTFGSUBTable* gsub = nullptr;
    for (size_t i = 0; i < C.Glyphs.size() && i < glyf->Glyphs.size(); ++i) {
      const String& text = C.Glyphs[i].Ligature;
      if (text.empty()) continue;
      std::vector<uint16_t> parts;
      // The characters of the ligature text become glyphs through the map built above. These
      // glyphs and the ligature are marked as used.
      for (Char ch : text) {
        const uint32_t g = cmap->GlyphIndex(ch);
        parts.push_back(uint16_t(g));
        SetGlyphUsed(int32_t(g));
      }
      if (parts.size() < 2) continue;
      // Looked up or created at the first ligature with at least two parts, so a font without one
      // gets no GSUB table from here.
      if (!gsub) {
        gsub = dynamic_cast<TOTFGSUBTable*>(FindTable(OTFTag("GSUB")));
        if (!gsub) {
          gsub = NewTable<TOTFGSUBTable>(*this, "GSUB");
          gsub->Loaded = true;
        }
      }
      gsub->AddLigature(OTFScriptKey("DFLT"), parts, uint16_t(i));
      SetGlyphUsed(int32_t(i));
    }
  }
}

void TOTFFont::ConvertFromCFF(TCFFFont& CFFFont, bool Flag) {
  (void)Flag;
  // KeepFileTables is false, so values from CFFFont replace what the tables held.
  ConvertCFFTables(CFFFont, false);
}

void TOTFFont::ConvertOpenTypeCFF() {
  if (CFF) ConvertOpenTypeCFF(TOTFReader(CFF->Data));
}

void TOTFFont::ConvertOpenTypeCFF(const TOTFReader& Program) {
  if (!CFF) return;
  // The table keeps its bytes when it stays (a view of the loaded ones held none).
  auto keep = [&] {
    // Copies when the table holds no bytes itself and Program has some, as the table that stays in
    // the font would otherwise be empty.
    if (CFF && CFF->Data.empty() && Program.Size() && Program.Data() != CFF->Data.data())
      CFF->Data.assign(Program.Data(), Program.Data() + Program.Size());
  };
  if (!glyf) {
    TCFFFont c;
    THtCMap unicode;
    try {
      TOTFReader r(Program.Data(), Program.Size());
      // The table's bytes outlive the conversion: the glyph programs stay in them.
      c.ViewCharStrings = true;
      c.LoadFromStream(r);
      if (!cmap) {
        unicode = UnicodeCMap(c);
        // The pointer refers to a local variable, which is declared outside the try block and so
        // lives through the conversion.
        c.CMap = &unicode;
      }
      // A glyph selection made before loading converts what it reaches; the tables
      // that would be computed from every outline must then come from the file.
      const bool onlyUsed = !GlyphUsed.empty() && hmtx && OS2 && cmap;
      if (onlyUsed) {
        // The selection holds eight glyphs per byte, so 1000 glyphs need 126 bytes; the added
        // bytes are zero and select nothing.
        if (GlyphUsed.size() < c.CharStrings.size() / 8 + 1)
          GlyphUsed.resize(c.CharStrings.size() / 8 + 1, 0);
        // Has to run before the conversion, which skips glyphs that carry no mark.
        MarkSubstitutedGlyphs(c.CharStrings.size());
      }
      ConvertCFFTables(c, true, onlyUsed);
    } catch (const Exception&) {
      // Outlines that do not convert: the font stays as the file has it.
      keep();
      // glyf still null means the outlines were not installed, and the font can go on with its CFF
      // table. If it is set, the tables are partly rewritten and the error goes to the caller.
      if (!glyf) return;
      throw;
    }
  }
  // With glyf in the file already the TrueType outlines stay.
  RemoveTable(TAG_CFF);
  // The vertical origins in this table belong to CFF outlines, so it goes together with them.
  RemoveTable(TAG_VORG);
  sfntVersion = OTF_TRUETYPE;
}

}  // namespace ht
