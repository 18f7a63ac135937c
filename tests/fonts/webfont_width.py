#!/usr/bin/python3
"""Prints the width in CSS pixels headless Chromium gives a text set at 100px in the
web font of an @font-face rule (family F1), kerning and ligatures off.

Usage: webfont_width.py CSS_FILE TEXT
"""
import html
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'oracle_py'))
import chromium  # noqa: E402


def main():
    with open(sys.argv[1], encoding='utf-8') as f:
        css = f.read()
    page = ('<!DOCTYPE html><html><head><style>' + css +
            ' #t {font-family: F1, monospace; font-size: 100px; font-kerning: none;'
            ' font-variant-ligatures: none; white-space: pre; font-feature-settings: "kern" 0,'
            ' "liga" 0;}</style></head><body><span id="t">' + html.escape(sys.argv[2]) +
            '</span></body></html>')
    script = ('<script>document.fonts.load("100px F1").then(function () {'
              'var ok = document.fonts.check("100px F1");'
              'document.body.setAttribute("data-result", (ok ? "" : "unloaded ") +'
              ' document.getElementById("t").getBoundingClientRect().width);});</script>')
    chromium.write_lines(chromium.results(chromium.with_script(page, script),
                                          extra_args=['--virtual-time-budget=10000']))


if __name__ == '__main__':
    main()
