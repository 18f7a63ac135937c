"""The computed display of every element with an id, as headless Chromium's
getComputedStyle answers it, in the spelling of `htcli style-display`.

Usage: chromium_display.py HTMLFILE
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'oracle_py'))
import chromium  # noqa: E402

SCRIPT = ('<script>document.body.setAttribute("data-result", [...document.querySelectorAll("[id]")]'
          '.map(e => e.id + " " + getComputedStyle(e).display).join("|"));</script>')


def main():
    chromium.write_lines(chromium.results(chromium.load(sys.argv[1], SCRIPT)))


if __name__ == '__main__':
    main()
