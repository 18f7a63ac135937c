#!/usr/bin/python3
"""An independent model of the chart's scales, axes and legend layout, checked
against an SVG the chart engine wrote with its test chart type.

Usage: chart_oracle.py SVG LO HI WIDTH HEIGHT POSITION DIRECTION NAME...

The test chart type (tests/reports/chart_test_types.h) plots into the chart area
left by the legend, inset by 50 left, 20 top, 20 right and 40 bottom, with the
value axis running upwards over the nice scale of the values LO..HI. Legend items
are measured on the test canvas (13 px Arial: 6.5 px a character, 3.25 a space). Prints "ok" or
the differences.
"""

import math
import re
import struct
import sys
import xml.etree.ElementTree as ET


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def nice_scale(lo, hi):
    if abs(lo - hi) <= 1e-12:
        hi = lo + 1
    a = f32(f32(abs(lo - hi)) / 6)
    p = f32(10 ** math.floor(math.log10(a)))
    step = f32(math.trunc(f32(f32(a / p) + 0.5)) * p)
    bottom = f32(step * math.floor(lo / step))
    top = f32(step * math.ceil(hi / step))
    return top, bottom, step


def number_text(v):
    # "#,0.##;-#,0.##": thousands separators, at most two decimals.
    t = "{:,.2f}".format(abs(v)).rstrip("0").rstrip(".")
    return ("-" + t) if v < 0 and t != "0" else t


def legend(width, height, position, names, rtl):
    widths = [max(50, round(sum(3.25 if ch == " " else 6.5 for ch in n[:50]))) for n in names]
    item_w = max(widths) + 25
    count = len(names)
    pos = position or "right"
    if rtl and pos in ("left", "right"):
        pos = "left" if pos == "right" else "right"
    sr = [0.0, 0.0, float(width), float(height)]
    if pos in ("top", "bottom"):
        cols = max(1, round(sr[2] - sr[0]) // item_w)
        lines = -(-count // cols)
    else:
        cols = max(1, math.trunc(count * 20 / (sr[3] - sr[1])) + 1)
        lines = min(count, math.trunc((sr[3] - sr[1]) / 20))
    r = [0.0, 0.0, 0.0, 0.0]
    if pos in ("left", "right"):
        r[0] = 5 if pos == "left" else round(sr[2] - sr[0]) - item_w * cols - 5
        r[2] = r[0] + item_w * cols
        r[1] = 20
        r[3] = 20 + lines * 20
    elif pos in ("top", "bottom"):
        r[1] = 10 if pos == "top" else sr[3] - sr[1] - 10 - lines * 20
        r[3] = r[1] + lines * 20
        f = min(cols, count) * item_w
        r[0] = (sr[2] - sr[0] - f) / 2
        r[2] = r[0] + f
    if pos == "left":
        sr[0] += r[2] - r[0] + 5
    elif pos == "right":
        sr[2] -= r[2] - r[0]
    elif pos == "top":
        sr[1] += r[3] - r[1] + 10
    elif pos == "bottom":
        sr[3] -= r[3] - r[1] + 10
    items = []
    for i in range(count):
        if rtl:
            x = r[2] - 10 - (i % cols) * item_w
        else:
            x = r[0] + 8 + (i % cols) * item_w
        items.append((x, r[1] + 16 + (i // cols) * 20))
    return sr, items


def main():
    path, lo, hi, width, height, position, direction = sys.argv[1:8]
    names = sys.argv[8:]
    lo, hi, width, height = float(lo), float(hi), int(width), int(height)
    rtl = direction == "rtl"
    svg = ET.parse(path).getroot()
    ns = "{http://www.w3.org/2000/svg}"
    problems = []

    sr, items = legend(width, height, position, names, rtl)
    left, top, right, bottom = sr[0] + 50, sr[1] + 20, sr[2] - 20, sr[3] - 40
    ytop, ybottom, ystep = nice_scale(lo, hi)
    yscale = f32((bottom - top) / f32(ytop - ybottom))
    first, last = round(ybottom / ystep), round(ytop / ystep)
    values = [i * ystep for i in range(first, last + 1)]
    maps = [round((v - ybottom) * yscale) for v in values]

    paths = [p for p in svg.iter(ns + "path") if p.get("class") == "xlines"]
    got_grid = [float(y) for y in re.findall(r"M[-0-9.]+ ([-0-9.]+) ?h", paths[0].get("d"))]
    want_grid = [round(bottom - p) + 0.5 for p in maps]
    if got_grid != want_grid:
        problems.append("grid %s != %s" % (got_grid, want_grid))

    marks = svg.find(ns + "g[@id='ymarks']")
    got_marks = [(float(t.get("x")), float(t.get("y")), t.text, t.get("text-anchor"))
                 for t in marks.iter(ns + "text")]
    want_marks = [(right + 10 if rtl else left - 10, bottom - p + 5, number_text(v),
                   None if rtl else "end") for v, p in zip(values, maps)]
    if got_marks != want_marks:
        problems.append("marks %s != %s" % (got_marks, want_marks))

    legend_group = svg.find(ns + "g[@class='chart-legend']")
    if len(names) > 1 and position != "none":
        got_items = [(float(c.get("cx")), float(c.get("cy")))
                     for c in legend_group.iter(ns + "circle")]
        if got_items != items:
            problems.append("legend %s != %s" % (got_items, items))
        texts = [t.text for t in legend_group.iter(ns + "text")]
        if texts != names:
            problems.append("legend texts %s != %s" % (texts, names))
    elif legend_group is not None:
        problems.append("a legend where none belongs")
    print("\n".join(problems) if problems else "ok")


main()
