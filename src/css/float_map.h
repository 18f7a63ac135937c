// The float map of a block container: for each side a list of horizontal bands
// recording how far the floats placed so far reach in from that side at each
// height. Later line boxes and blocks of the same block formatting context ask
// it how much width they have and where a box of a given width fits.
//
// Coordinates are pixels relative to the owner's content box (x from its left
// content edge, y from its top content edge, growing downwards); a band's width
// is measured from the side it belongs to. A float registered in a block that
// does not start a formatting context is passed on to the containers up to the
// one that does, so its bands stand in every block in between.
//
// The map stands in CSS, below the layout engine, because a styled node owns it
// (TStyledHTMLNode::GetFloatMap) and the box metrics of the CSS library read the
// float widths and clearances from it; it works on styled nodes alone. The layout's
// flow (layout/flow/flow.h) places the floats: it registers each float here and asks
// the map for the room of its lines and blocks.
#pragma once

#include <vector>

namespace ht {

// How far a float may reach past the room beside the floats before it and
// still count as fitting: widths summed in single precision (three columns of
// calc((100% - 32px) / 3) and their margins) come out a hair over the room
// they were cut from.
constexpr float kFloatFitSlack = 1.0f / 64;

class TStyledHTMLNode;

struct TBlockSideRec {
  float Top = 0;
  float Bottom = 0;
  float Width = 0;
  // The float that produced the band (not owned).
  TStyledHTMLNode* Element = nullptr;
};

// The bands of one side, sorted by Top.
class TBlockSide {
 public:
  std::vector<TBlockSideRec> Areas;
  // The largest band top added since the last Clear (for the layout engine).
  float MaxTop = 0;

  // Merges one band into the list: bands it covers are replaced, a band it
  // starts or ends inside is split.
  void AddArea(float Top, float Bottom, float Width, TStyledHTMLNode* Element);
  // The bands of Source moved by (-DX, -DY); bands that end up without width or
  // wholly above the top are dropped.
  void InheritFrom(const TBlockSide& Source, float DX, float DY);
  void Clear();
  // The bottom of the lowest band (of another float than Except, when given); 0
  // without bands.
  float ClearTop(const TStyledHTMLNode* Except = nullptr) const;
  // The widest band that overlaps [Y1, Y2) by at least one pixel; 0 when none.
  float WidthAt(float Y1, float Y2) const;
  // The width and bottom of the widest band (the later of equally wide ones).
  void WidestArea(float& Width, float& Bottom) const;
  // The first height from Y at which a box W wide and H high fits beside this
  // side's bands in Avail (at once beside the band of Element itself, when given);
  // SideWidth receives the width of the band beside it.
  float FindSpace(float W, float Y, float H, float Avail, const TStyledHTMLNode* Element,
                  float& SideWidth) const;
};

class TBlockFloats {
 public:
  explicit TBlockFloats(TStyledHTMLNode* AOwner) : Owner(AOwner) {}
  TBlockFloats(const TBlockFloats&) = delete;
  TBlockFloats& operator=(const TBlockFloats&) = delete;

  TBlockSide Left;
  TBlockSide Right;
  // The owner's inner width (refreshed by the queries).
  float Width = 0;
  TStyledHTMLNode* const Owner;

  // Empties both sides and takes the owner's inner width, rounded.
  void Clear();
  // Registers the placed float E (its OuterRect in the owner's content
  // coordinates); WithOffset moves a relatively positioned float by its offsets.
  void AddFloat(TStyledHTMLNode* E, bool WithOffset);
  // Adds a band Width wide (0: a float that takes no room, which boxes still
  // clear) on the left or the right side and passes it on to the containers up
  // to the formatting-context root.
  void AddAreas(float Top, float Bottom, float Width, bool RightSide, TStyledHTMLNode* E);
  // Copies the container's bands into this block's coordinates (for a block that
  // does not start a formatting context).
  void InheritFloats();
  // The width left for a line from Y, H high, between the floats.
  float AvailableWidth(float Y, float H, float& LeftWidth, float& RightWidth);
  // The first height from Y where a box W wide and H high fits between the floats
  // (below every float of the cleared sides but Element); gives up 3000 pixels
  // below Y.
  float FindSpace(float W, float Y, float H, const TStyledHTMLNode* Element, float& LeftWidth,
                  float& RightWidth, bool ClearLeft, bool ClearRight);
};

}  // namespace ht
