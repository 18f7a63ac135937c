"""The vertical scroll range of every element with an id whose overflow-y
scrolls, as headless Chromium answers it: "ID SCROLLHEIGHT CLIENTHEIGHT".

Usage: chromium_scroll.py HTMLFILE
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'oracle_py'))
import chromium  # noqa: E402

SCRIPT = ('<script>document.body.setAttribute("data-result", [...document.querySelectorAll("[id]")]'
          '.filter(e => ["auto", "scroll"].includes(getComputedStyle(e).overflowY))'
          '.map(e => e.id + " " + e.scrollHeight + " " + e.clientHeight).join("|"));</script>')


def main():
    chromium.write_lines(chromium.results(chromium.load(sys.argv[1], SCRIPT), '400,600'))


if __name__ == '__main__':
    main()
