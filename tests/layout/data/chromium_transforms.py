"""The transform matrix of every element with an id, as headless Chromium's
getComputedStyle answers it, in the spelling of `htcli doc-transforms`: "ID A B
C D E F" for a 2D matrix, "ID none" for none and "ID 3d" for a 3D one.

Usage: chromium_transforms.py HTMLFILE
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'oracle_py'))
import chromium  # noqa: E402

SCRIPT = ('<script>document.body.setAttribute("data-result", [...document.querySelectorAll("[id]")]'
          '.map(e => { const t = getComputedStyle(e).transform;'
          ' if (t === "none") return e.id + " none";'
          ' if (t.startsWith("matrix3d")) return e.id + " 3d";'
          ' return e.id + " " + t.slice(7, -1).split(",").map(v => (+v).toFixed(4)).join(" "); })'
          '.join("|"));</script>')


def main():
    chromium.write_lines(chromium.results(chromium.load(sys.argv[1], SCRIPT)))


if __name__ == '__main__':
    main()
