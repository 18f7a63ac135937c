// Pages and columns of flows, seen from outside the line builder.
//
// In paged layout each page is a new layout pass over what the earlier pages
// left: every flow starts at its FirstNonPrintedBlock and places the lines that
// fit; a flow that must go on clears efCompletelyDrawn on its owner and the
// owner's ancestors. What a page holds is read from the flows' print cursors
// (FirstBlocktoPrint up to LastBlocktoPrint, and a block child that continues),
// and the cursors move on once the page is done.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/base/geometry.h"
#include "core/base/string.h"

namespace ht {

class TElement;
class TFlow;
class THtDocument;
class THtLineBlock;

// The page's height and its two margins are whole pixels, each rounded, so the
// room a page gives its content can be up to a pixel and a half less than its
// size in millimetres gives: a box that reaches that far past the page's content
// bottom fits the page.
constexpr float kPageRoundingPx = 1.5f;

// The width a block child of Container fills: its inner width, or one
// column's with columns.
float ColumnInnerWidth(const TElement* Container);

// Calls Visit for every run the flow placed on the page just laid out, in
// order, going down into the flows of block, atomic and floated children;
// then moves the cursors of every flow it went through to where the next page
// starts.
void EndPrintedPage(TFlow& Flow, const std::function<void(THtLineBlock*)>& Visit);

// Marks E unfinished on this page (its descendants too with Descendants) and
// its ancestors with it, keeping the list BeginPageFlags reads.
void MarkUnfinished(TElement* E, bool Descendants);

// Before a page is laid out: marks finished again what the last page left
// unfinished (the whole tree on the first page), so that the cost follows the
// page's content and not the document's length.
void BeginPageFlags(THtDocument& Doc);

// Before a page's layout: a root box of declared height (a length, or a
// percentage of PageArea, the page's content height) is that high on every
// page, so percentage heights inside it have their base.
void BeginPagedRoot(THtDocument& Doc, float PageArea);

// After a page's layout: a root box of declared height or min-height keeps on
// the page the part of that height the pages before did not hold (at least its
// content on the page when only min-height holds it up). True when the box goes
// on below the page's bottom: the next page is printed for it even when no
// content is left for that page (a page count limited for a box of absurd height).
bool EndPagedRoot(THtDocument& Doc, float PageArea);

// The layout of a page the root box goes on to past its content
// (Doc.RootOnlyPage): nothing of the content is laid out or drawn again on it,
// only the root's box, as high as its whole height (Doc.RootHeightWhole).
void LayOutRootOnlyPage(THtDocument& Doc);

// The out-of-flow pass of a page: positioned boxes placed as the screen's
// pass places them, going into the children of a long container through a
// list made once per paging.
void PagedOutOfFlowPass(TElement* E);

// The id of the nearest element with an id that holds the run (the run's own
// element included); empty when none does.
String RunOwnerId(const THtLineBlock* Run);

// A small page loop, the one the paged document will run: the parsed document
// is laid out in pages PageWidth x PageHeight pixels (no page margins), page
// after page, until everything is placed, a page takes nothing, or MaxPages
// pages were made. Per page, the ids of the elements whose content the page
// holds (the nearest element with an id of each run that shows something), in
// the order met, each once. OnRun, when given, sees every run of every page
// (as EndPrintedPage visits them) while the page's layout is in place; OnPage,
// when given, sees every page made, before its runs (a page may hold none: the
// root box of declared height going on past its content).
std::vector<std::vector<String>> LayoutPages(
    THtDocument& Doc, int32_t PageWidth, int32_t PageHeight, int32_t MaxPages = 10000,
    const std::function<void(int32_t Page, THtLineBlock* Run)>& OnRun = nullptr,
    const std::function<void(int32_t Page)>& OnPage = nullptr);

// In pages, while Flow's owner is painted: true when the positioned box of Run
// lies below the page's bottom while the owner goes on on the next page; the
// run is then held, and printed on the page its box's top falls on.
bool HoldForLaterPage(const TFlow& Flow, THtLineBlock* Run);

// The runs Flow held on earlier pages whose boxes begin on the current page:
// the owner prints them there (EndPrintedPage visits them with the page's runs). Asked
// again while the same page is drawn, the same runs.
std::vector<THtLineBlock*> TakeHeldRuns(const TFlow& Flow);

// In pages: the span of the page, in drawing coordinates, that the box of E
// shows on: cut at the page's top when it began on an earlier page and at its
// bottom when it goes on on the next one; unbounded on the other sides (and for
// the body, whose background fills the page).
TRectF PagePart(const THtDocument& Doc, const TElement* E);

// In pages: the lowest y on the page that what Flow placed on it reaches (its
// lines, the boxes of its block children, in boxes that do not clip what their
// own flows placed), margins left out; -1e9 when the flow placed nothing.
float PlacedContentBottom(const TFlow& Flow);

// The top of E's content box on the page being laid out, from the top of the
// page (E's place in its flow container, and theirs up to the root).
float ContentTopOnPage(const TElement* E);

// Lines of E's flow never break at a page end: E or a box it is in is floated,
// atomic, replaced or out of flow (such a box cannot go on on the next page),
// or E is inside a flex container laid out as flex (which goes to a page whole).
bool Unbreakable(const TElement* E);

// The run shows something on its page: a text with characters that are not
// white space, an atomic box, a replaced element or a block.
bool RunShowsSomething(const THtLineBlock* B);

}  // namespace ht
