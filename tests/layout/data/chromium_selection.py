"""A page with a text selection as headless Chromium shows it, for comparison
with `htcli doc-png --select`.

Usage: chromium_selection.py PAGE OUT.png WIDTH HEIGHT FROM TO COLOR
  PAGE:  an HTML file; FROM and TO: ids of two of its elements. The text from
         the start of FROM to the end of TO is selected, painted under the text
         in COLOR (CSS, e.g. "rgba(83,109,165,0.25)"), the text keeping its colour.
  Writes Chromium's WIDTH x HEIGHT screenshot of the page to OUT.png.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'oracle_py'))
import chromium  # noqa: E402

SCRIPT = '''<style>::selection{background:%s;color:inherit}</style><script>
const r = document.createRange();
r.setStartBefore(document.getElementById("%s").firstChild);
r.setEndAfter(document.getElementById("%s").lastChild);
getSelection().removeAllRanges();
getSelection().addRange(r);
</script>'''


def main():
    page, out, width, height, first, last, color = sys.argv[1:8]
    with open(page, encoding='utf-8') as f:
        text = chromium.with_script(f.read(), SCRIPT % (color, first, last))
    # A window taller than the view (headless Chromium's view is shorter than
    # its window); the picture is cut to the view asked for.
    chromium.screenshot(text, out, '%s,%d' % (width, int(height) + 200))
    subprocess.run(['convert', out, '-crop', '%sx%s+0+0' % (width, height), '+repage', out],
                   check=True)


if __name__ == '__main__':
    main()
