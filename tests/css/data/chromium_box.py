"""Paddings, border widths and styles and the resolved text alignment of every
element below body, as headless Chromium's getComputedStyle answers them, in the
spelling of `htcli css-box` (start and end resolved by the element's direction).

Usage: chromium_box.py HTMLFILE
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'oracle_py'))
import chromium  # noqa: E402

SCRIPT = '''<script>
const sides = ["Top", "Right", "Bottom", "Left"];
document.body.setAttribute("data-result", [...document.body.querySelectorAll("*")]
  .filter(e => e.tagName !== "SCRIPT").map(e => {
    const s = getComputedStyle(e);
    let a = s.textAlign;
    if (a === "start") a = s.direction === "rtl" ? "right" : "left";
    if (a === "end") a = s.direction === "rtl" ? "left" : "right";
    return [e.tagName.toLowerCase()].concat(sides.map(x => s["padding" + x]),
      sides.map(x => s["border" + x + "Width"]), sides.map(x => s["border" + x + "Style"]), [a]).join(" ");
  }).join("|"));
</script>'''


def main():
    chromium.write_lines(chromium.results(chromium.load(sys.argv[1], SCRIPT), '800,600'))


if __name__ == '__main__':
    main()
