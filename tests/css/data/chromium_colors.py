"""The computed text colour of every element below body, as headless Chromium's
getComputedStyle answers it, in the spelling of `htcli css-cascade`.

Usage: chromium_colors.py HTMLFILE WIDTH
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'oracle_py'))
import chromium  # noqa: E402

SCRIPT = ('<script>document.body.setAttribute("data-result", [...document.body.querySelectorAll("*")]'
          '.filter(e => e.tagName !== "SCRIPT").map(e => e.tagName.toLowerCase() + " " + '
          'getComputedStyle(e).color).join("|"));</script>')


def main():
    path, width = sys.argv[1], sys.argv[2]
    chromium.write_lines(chromium.results(chromium.load(path, SCRIPT), '%s,600' % width))


if __name__ == '__main__':
    main()
