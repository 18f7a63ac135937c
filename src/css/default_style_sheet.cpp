// The built-in user-agent style sheet and the quirks-mode sheet.
#include <memory>
#include <mutex>

#include "css/style_sheet.h"

namespace ht {

namespace {

// Every document's default presentation: which elements are blocks, list items or
// hidden, default margins, fonts and colours, and the presentation of the
// library's own elements (footnotes, data packets, details). All its selectors
// carry the weight 0, so between two of its rules the later one wins.
constexpr StringView kDefaultStyleSheet =
    uR"CSS(
:link {color: blue; text-decoration: underline; cursor: pointer}
html, address, blockquote, body, dd, div, dl, dt, fieldset, form, frame, frameset, h1, h2, h3, h4, h5, h6, noframes, ol, p, ul, center, dir, hr, menu, pre, datapacket, article, aside, details, figcaption, figure, footer, header, main, nav, section, summary {display: block}
li {display: list-item; min-height: 1em}
body {line-height: normal; contenteditable: true}
head, style, datalist, meta, link {display: none}
table {display: table; text-indent: 0; border-spacing: 2px; box-sizing: border-box;}
tr {display: table-row; padding: 0px!important}
thead {display: table-row-group}
tbody {display: table-row-group}
tfoot {display: table-row-group}
col {display: table-column}
colgroup {display: table-column-group}
td, th {display: table-cell; background-color: inherit}
caption {display: block; text-align: center}
th {font-weight: bold;}
_body {margin: 8px}
h1 {font-size: 2em; margin-top: .67em; margin-bottom: .67em}
h2 {font-size: 1.5em; margin: .75em 0}
h3 {font-size: 1.17em; margin: .83em 0}
h4, p, blockquote, ul, fieldset, form, ol, dl, dir, menu {margin-top: 1em; margin-bottom: 1em;}
blockquote {padding-left: 40px; margin-right: 40px;}
blockquote[type=cite] {padding-left: 16px; padding-right: 16px; border-left: solid blue thin; margin-left: 0; margin-right: 0;}
h5 {font-size: .83em; margin: 1.5em 0}
h6 {font-size: .75em; margin: 1.67em 0}
h1, h2, h3, h4, h5, h6, b, strong {font-weight: bold}
i, cite, em, var, address {font-style: italic}
pre, tt, code, kbd, samp {font-family: monospace}
pre {white-space: pre}
textarea, input, select {display: inline; margin: 0; box-sizing: border-box}
textarea, input {box-sizing: content-box}
input:not([type=submit]):not([type=reset]):not([type=button]):not([type=color]):not([type=checkbox]):not([type=radio]) {padding: 1px 2px; border: 2px inset #767676; background-color: white}
textarea {padding: 2px; border: 1px solid #767676; background-color: white}
input[type=submit], input[type=reset], input[type=button], input[type=color], input[type=checkbox], input[type=radio] {box-sizing: border-box}
input[type=checkbox] {margin: 3px 3px 3px 4px}
input[type=radio] {margin: 3px 3px 0 5px}
input[border='0'], textarea[border='0'] {border: none}
input[type=submit] {padding: 3px 3px;}
input[type=hidden] {display: none}
input[type=radio] {appearance: radio}
big {font-size: 1.17em}
small, sub, sup {font-size: .83em}
sub {vertical-align: sub}
sup {vertical-align: super}
thead, tbody, tfoot,table {vertical-align: middle}
td, th, tr {vertical-align: inherit}
s, strike, del {text-decoration: line-through}
hr {border-top: 1px solid gray; border-bottom: 0.5px solid silver; apadding-bottom: -1px; margin-top: 8px; margin-bottom: 8px;}
ol, ul, dir, menu {padding-left: 40px}
dd {margin-left: 40px}
ol {list-style-type: decimal}
ol ul, ul ol, ul ul, ol ol, dl dl, dl ul, dl ol, ul dl, ol dl {margin-top: 0; margin-bottom: 0}
ul {list-style-type: disk}
ul ul {list-style-type: circle}
ul ul ul {list-style-type: square}
ol[type=a] {list-style-type: lower-alpha}
ol[type=A] {list-style-type: upper-alpha}
ol[type=i] {list-style-type: lower-roman}
ol[type=I] {list-style-type: upper-roman}
u, ins {text-decoration: underline}
option {display: none}
center {text-align: center}
img, image, iframe, svg {display: inline-block}
fieldset {margin: 10px 2px 5px 2px; padding: 0.55em 0.625em 0.75em; border: solid #aaa 1px; position: relative;}
legend {display: inline-block; position: absolute; left: 20px; top: 0px; transform: translate(0, -60%)}
legend[align='right'] {left: auto; right: 20px;}
control, video {display: inline-block}
xbody {display: block;}
foreignobject {display: block; white-space: normal; position: absolute;}
desc, title {display: none}
table[align=left] {float: left}
table[align=right] {float: right}
img[align=left] {float: left}
img[align=right] {float: right}
nobr {white-space: nowrap}
mark {background: yellow; color: black}
button {display: inline-block; box-sizing: border-box; background: linear-gradient(to bottom, btnhighlight, btnface); color: btntext; border-radius: 2px; padding: 3px 6px 3px 6px; margin: 0; border: solid btnshadow 1px;}
button:hover {opacity: 0.7; background: linear-gradient(to bottom, btnhighlight, btnhighlight 10%, highlight 60%, btnhighlight 100%);}
button:active {background: highlight}
button[disabled] {background: #eee; color: gray;pointer-events: none}
metadata {display: none}
xtemplate {word-break: break-all;}
table[border] {border-color: #808080;}
table[border=0] {border: none}
svg {fill-opacity: 1; stroke-opacity: 1; fill: black}
g, rect, line, path, polygon, polyline, ellipse, circle, text, tspan, image {transform-origin: 0, 0}
.footnote {font-size: 9pt; margin-left: 0.5em;}
.footnote:before {counter-increment: footnote; content: counters(footnote, ' '); display: none}
.footnote:after {display: inline-block; content: counters(footnote, ' '); vertical-align: super; cursor: pointer; padding: 2px; border-radius: 2px}
.footnote:after:hover {background-color: lightblue}
abbr[title], acronym[title] {text-decoration: underline; text-decoration-style: dotted;}
summary:before {content:\25B8;}
details:checked summary:before {content: \25BE;}
noframes {display:none}
figure {margin: 1em 40px}
)CSS";

// Rules for quirks-mode documents. They go with TBaseElementStyle::Inherit, where a quirks-mode
// table takes only the direction and perhaps the zoom of its parent: here the table gets its own
// font size, weight, line height and alignment. The first and last paragraphs of a cell lose their
// outer margins.
constexpr StringView kQuirksStyleSheet =
    u"td > p:first-child, th > p:first-child {margin-top: 0px} td > p:last-child, th > "
    u"p:last-child  {margin-bottom: 0px} table {padding:0 !important; text-align: start; "
    u"line-height: normal; font-size: 16px; font-weight: normal;} body > p:first-child "
    u"{margin-top: 0px} ";

// Guards the building and freeing of the default sheet, that is gDefaultOwned and the writes to
// gDefault. The quirks sheet is not under it.
std::mutex gDefaultLock;
// A published copy of gDefaultOwned's pointer, for reading without the lock. It stays null until
// the sheet is completely parsed.
std::atomic<TCSSStyleSheet*> gDefault{nullptr};
// The owner of the default sheet, touched only with gDefaultLock held.
std::unique_ptr<TCSSStyleSheet> gDefaultOwned;
// Made and dropped by explicit calls, with no lock, so InitQuirksStyleSheet and
// DoneQuirksStyleSheet must not run while another thread uses the sheet.
std::unique_ptr<TCSSStyleSheet> gQuirks;

}  // namespace

// The view points at static text, so it stays valid whether or not the parsed sheet exists.
StringView DefaultStyleSheetText() {
  return kDefaultStyleSheet;
}

// Parses the sheet on the first call and returns the same object from then on. The caller does not
// own it, and the pointer holds until FreeDefaultStyleSheet; a call after that parses the text
// again.
TCSSStyleSheet* GetDefaultStyleSheet() {
  // The usual case takes no lock. The acquire pairs with the release store below, so a thread that
  // sees the pointer also sees the finished sheet behind it.
  if (TCSSStyleSheet* s = gDefault.load(std::memory_order_acquire)) return s;
  std::lock_guard lock(gDefaultLock);
  // Asked again under the lock: another thread may have built the sheet between the load above and
  // taking the lock, and a second build would destroy the one already handed out.
  if (!gDefaultOwned) {
    auto s = std::make_unique<TCSSStyleSheet>();
    // The two built-in sheets start from different counters, 0 here and 100 for the quirks sheet,
    // each set before its text is parsed.
    s->SelectorCounter = 0;
    s->Parse(kDefaultStyleSheet, 0, false);
    // The sheet becomes shared only now. Had Parse thrown, the local pointer would have freed the
    // half-read sheet, and the next call would start afresh.
    gDefaultOwned = std::move(s);
    gDefault.store(gDefaultOwned.get(), std::memory_order_release);
  }
  return gDefaultOwned.get();
}

// Every user of the sheet must be done with it, because pointers returned earlier dangle
// afterwards. Calling it with no sheet built does nothing.
void FreeDefaultStyleSheet() {
  std::lock_guard lock(gDefaultLock);
  // The published pointer goes first, so a call that starts later misses the fast path and waits
  // for the lock instead of picking up a sheet being destroyed.
  gDefault.store(nullptr, std::memory_order_release);
  gDefaultOwned.reset();
}

// Null before InitQuirksStyleSheet and after DoneQuirksStyleSheet. Unlike the default sheet, this
// one is not made on demand.
TCSSStyleSheet* QuirksStyleSheet() {
  return gQuirks.get();
}

// A second call replaces the sheet and destroys the former one, so pointers taken from
// QuirksStyleSheet before it are no longer valid.
void InitQuirksStyleSheet() {
  gQuirks = std::make_unique<TCSSStyleSheet>();
  gQuirks->SelectorCounter = 100;
  gQuirks->Parse(kQuirksStyleSheet, 0, false);
}

// May be called without a sheet or twice in a row; InitQuirksStyleSheet can make a new one later.
void DoneQuirksStyleSheet() {
  gQuirks.reset();
}

}  // namespace ht
