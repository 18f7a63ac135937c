"""A goods list as headless Chromium shows it, for comparison with what a list
view shows (`htcli listview`).

Usage: chromium_listview.py PAGE OUT.png WIDTH HEIGHT
  PAGE: the HTML file (the list view's style sheet and rendered items, the
  hovered item marked by a class, as headless Chromium has no pointer).
  Prints "item I left top width height" for each element of class item and
  "background I #rrggbb" for its computed background colour, and writes the
  view of WIDTH x HEIGHT CSS pixels as OUT.png.
"""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'oracle_py'))
import chromium  # noqa: E402

SCRIPT = r'''<script>
const out = [];
const items = document.querySelectorAll(".item");
items.forEach((e, i) => {
  const b = e.getBoundingClientRect();
  out.push("item " + i + " " + b.left + " " + b.top + " " + b.width + " " + b.height);
  out.push("background " + i + " " + getComputedStyle(e).backgroundColor);
});
document.body.setAttribute("data-result", out.join("|"));
</script>'''


def hex_colour(m):
    return '#%02x%02x%02x' % (int(m.group(1)), int(m.group(2)), int(m.group(3)))


def main():
    page, out, width, height = sys.argv[1:5]
    with open(page, encoding='utf-8') as f:
        text = f.read()
    # Transitions end at once: the screenshot shows the final colours.
    text = text.replace('</head>', '<style>.item {transition: none !important}</style></head>')
    lines = chromium.results(chromium.with_script(text, SCRIPT), '%s,%s' % (width, height))
    chromium.write_lines(re.sub(r'rgba?\((\d+), (\d+), (\d+)[^)]*\)', hex_colour, l)
                         for l in lines)
    chromium.screenshot(text, out, '%s,%s' % (width, height))


if __name__ == '__main__':
    main()
