"""Paddings, border widths and styles and the resolved text alignment of every
element below body, as headless Chromium's getComputedStyle answers them, in the
spelling of `htcli css-box` (start and end resolved by the element's direction).

Usage: chromium_box.py HTMLFILE
"""
import html
import os
import re
import subprocess
import sys
import tempfile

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
    path = sys.argv[1]
    with open(path, encoding='utf-8') as f:
        text = f.read()
    text = text.replace('</body>', SCRIPT + '</body>')
    with tempfile.TemporaryDirectory() as d:
        page = os.path.join(d, 'page.html')
        with open(page, 'w', encoding='utf-8') as f:
            f.write(text)
        out = subprocess.run(['chromium', '--headless', '--no-sandbox', '--disable-gpu',
                              '--disable-background-networking', '--user-data-dir=' + os.path.join(d, 'profile'),
                              '--window-size=800,600', '--dump-dom', 'file://' + page],
                             capture_output=True, text=True, timeout=120).stdout
    m = re.search(r'data-result="([^"]*)"', out)
    if not m:
        sys.exit('no result from chromium')
    sys.stdout.write(''.join(line + '\n' for line in html.unescape(m.group(1)).split('|')))


if __name__ == '__main__':
    main()
