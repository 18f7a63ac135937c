#!/usr/bin/python3
"""Geometry model of the standard chart types, checked against a generated SVG.

Usage: chart_oracle_types.py SVG TYPE WIDTH HEIGHT DIRECTION PERCENT3D STARTANGLE PIEDIR ROW...
where ROW is "label:value:z". The chart has one series and no legend, so the plot
area is the whole drawing. From the rows alone this computes what the chart must
show: the extent of every bar (the value axis is read from the chart's own value
marks, so the comparison is of bars with the chart's own scale), the start and end
angle of every pie sector, every line point and every bubble radius. Prints "ok" or
the differences (1 px, 0.5 degree).
"""
import math
import re
import sys
import xml.etree.ElementTree as ET

NS = "{http://www.w3.org/2000/svg}"


def local(tag):
    return tag[len(NS):] if tag.startswith(NS) else tag


def path_tokens(d):
    return re.findall(r"[MmLlHhVvAaZz]|-?\d*\.?\d+(?:e[-+]?\d+)?", d)


def path_points(d):
    """The absolute points a path visits (M, L, H, V, A ends and implicit lines)."""
    toks = path_tokens(d)
    pts, x, y, cmd, i = [], 0.0, 0.0, "M", 0
    while i < len(toks):
        t = toks[i]
        if re.match(r"[A-Za-z]", t):
            cmd = t
            i += 1
            if cmd in "Zz":
                continue
            continue
        n = lambda k: float(toks[i + k])
        if cmd in "ML":
            x, y = n(0), n(1); i += 2
        elif cmd in "ml":
            x, y = x + n(0), y + n(1); i += 2
        elif cmd == "H":
            x = n(0); i += 1
        elif cmd == "h":
            x += n(0); i += 1
        elif cmd == "V":
            y = n(0); i += 1
        elif cmd == "v":
            y += n(0); i += 1
        elif cmd == "A":
            x, y = n(5), n(6); i += 7
        elif cmd == "a":
            x, y = x + n(5), y + n(6); i += 7
        else:
            i += 1
            continue
        pts.append((x, y))
    return pts


def fmt(v):
    """The default value format "#,0.##" (invariant)."""
    s = "{:,.2f}".format(abs(v)).rstrip("0").rstrip(".")
    return ("-" if v < 0 and s != "0" else "") + s


class Model:
    def __init__(self, argv):
        self.svg, self.type = argv[0], argv[1]
        self.W, self.H = int(argv[2]), int(argv[3])
        self.rtl = argv[4] == "rtl"
        self.percent3d = float(argv[5])
        self.startangle = float(argv[6])
        self.ccw = argv[7] == "ccw"
        self.rows = []
        for r in argv[8:]:
            label, v, z = r.split(":")
            self.rows.append((label, float(v), float(z)))
        self.root = ET.parse(self.svg).getroot()
        self.errors = []

    def err(self, what, got, want, tol):
        if not (abs(got - want) <= tol):
            self.errors.append("%s: svg %.3f, model %.3f" % (what, got, want))

    def elements(self, name):
        return [e for e in self.root.iter() if local(e.tag) == name]

    def axis(self, vertical):
        """Value -> position on the value axis, from the chart's value marks."""
        g = [e for e in self.elements("g") if e.get("id") == "ymarks"][0]
        marks = []
        for t in g:
            if local(t.tag) != "text":
                continue
            v = float(t.text.replace(",", ""))
            p = float(t.get("y")) - 5 if vertical else float(t.get("x"))
            marks.append((v, p))
        (v0, p0), (v1, p1) = marks[0], marks[-1]
        k = (p1 - p0) / (v1 - v0)
        return lambda v: p0 + (v - v0) * k, abs(k)

    # --- bars -------------------------------------------------------------------
    def bars(self):
        vertical = self.type == "vbar"
        n = len(self.rows)
        y3d = self.percent3d / 4 if self.percent3d > 0 else 0
        W, H = self.W, self.H
        if vertical:
            maxy = max([0] + [v for _, v, _ in self.rows])
            vw = max(6 * len(fmt(maxy)), 50)
            left, right = round(vw + y3d), W - 30
            if self.rtl:
                left, right = 30, W - 60
            slot = (right - left) / n
        else:
            xl = max([0] + [7 * min(50, len(l)) for l, _, _ in self.rows])
            labelw = max(xl + 20, 80)
            left, top, right, bottom = round(labelw + y3d), 40, W - 50, H - 20
            if self.rtl:
                left, right = 30, W - 120
            slot = (bottom - top) / n
        bmargin = round(slot / 6 + y3d / 2)
        w = slot - 2 * bmargin
        pos, k = self.axis(vertical)
        faces = [p for p in self.elements("path") if p.get("class") == "bar-face"]
        if len(faces) != n:
            self.errors.append("bars: %d faces for %d rows" % (len(faces), n))
            return
        for i, ((label, v, _), face) in enumerate(zip(self.rows, faces)):
            pts = path_points(face.get("d"))
            xs = [p[0] for p in pts]
            ys = [p[1] for p in pts]
            if vertical:
                start = right - round(i * slot) - round(slot) if self.rtl else left + round(i * slot)
                self.err("bar %d left" % i, min(xs), start + bmargin, 1)
                self.err("bar %d width" % i, max(xs) - min(xs), w, 1)
                shift = y3d - 1
                lo, hi = sorted([pos(0) + shift, pos(v) + shift])
                self.err("bar %d top" % i, min(ys), lo, 1.5)
                self.err("bar %d bottom" % i, max(ys), hi, 1.5)
                self.err("bar %d length" % i, max(ys) - min(ys), abs(v) * k, 1)
            else:
                start = top + round(i * slot)
                self.err("bar %d top" % i, min(ys), start + y3d + bmargin, 1)
                self.err("bar %d height" % i, max(ys) - min(ys), w, 1)
                shift = (y3d if v < 0 else -y3d) if self.rtl else -y3d
                lo, hi = sorted([pos(0) + shift, pos(v) + shift])
                self.err("bar %d start" % i, min(xs), lo, 1.5)
                self.err("bar %d end" % i, max(xs), hi, 1.5)
                self.err("bar %d length" % i, max(xs) - min(xs), abs(v) * k, 1)

    # --- pie --------------------------------------------------------------------
    def pie(self):
        total = sum(v for _, v, _ in self.rows)
        tops = [g for g in self.elements("g") if g.get("class") == "sector-top"]
        drawn = [(l, v) for l, v, _ in self.rows if v / total > 0.005]
        if len(tops) != len(drawn):
            self.errors.append("pie: %d sectors for %d rows" % (len(tops), len(drawn)))
            return
        # The centre and radii from the outer arc of the first sector.
        arcs = []
        cum = 0.0
        ti = 0
        for label, v, _ in self.rows:
            a = cum / total * 360
            cum += v
            b = cum / total * 360
            if v / total <= 0.005:
                continue
            if self.ccw:
                start, end = self.startangle - b, self.startangle - a
            else:
                start, end = self.startangle + a, self.startangle + b
            path = [e for e in tops[ti] if local(e.tag) == "path"][0]
            ti += 1
            toks = path_tokens(path.get("d"))
            ai = toks.index("A")
            rx, ry = float(toks[ai + 1]), float(toks[ai + 2])
            x0, y0 = float(toks[ai - 2]), float(toks[ai - 1])
            x1, y1 = float(toks[ai + 6]), float(toks[ai + 7])
            arcs.append((start, end, rx, ry, x0, y0, x1, y1))
        # The ellipse from the drawing's size and depth.
        k = self.percent3d / 100 + 1
        cx, cy = round(self.W / 2), round(self.H / 2)
        ry = max(round(self.H / 4), 20)
        ry = min(ry, max(round((self.W - 180) / k / 3), 20))
        rx = round(ry * k)
        cy -= round(rx * self.percent3d / 200)
        for i, a in enumerate(arcs):
            self.err("sector %d rx" % i, a[2], rx, 0)
            self.err("sector %d ry" % i, a[3], ry, 0)
        for i, (s, e, rx, ry, x0, y0, x1, y1) in enumerate(arcs):
            for what, want, x, y in (("start", s, x0, y0), ("end", e, x1, y1)):
                got = math.degrees(math.atan2((y - cy) / ry, (x - cx) / rx))
                d = (got - want + 180) % 360 - 180
                self.err("sector %d %s angle" % (i, what), d, 0, 0.5)

    # --- lines, scatter, bubbles ------------------------------------------------
    def points(self):
        n = len(self.rows)
        W, H = self.W, self.H
        left, right, bottom = (30, W - 60, H - 80) if self.rtl else (60, W - 30, H - 80)
        slot = (right - left) / n
        xoff = round(slot / 2)
        pos, _ = self.axis(True)
        want = []
        for i, (_, v, z) in enumerate(self.rows):
            p = right - round(i * slot) - round(slot) if self.rtl else left + round(i * slot)
            want.append((p + xoff, pos(v), z))
        if self.type in ("line", "area"):
            paths = [p for p in self.elements("path")
                     if p.get("fill") == "none" and p.get("d", "").startswith("M")
                     and p.get("class") is None]
            d = paths[-1].get("d")
            pts = path_points(d)
            if len(pts) != n:
                self.errors.append("line: %d points for %d rows" % (len(pts), n))
                return
            for i, ((x, y), (wx, wy, _)) in enumerate(zip(pts, want)):
                self.err("point %d x" % i, x, wx, 1)
                self.err("point %d y" % i, y, wy, 1.5)
        else:
            circles = self.elements("circle")
            if len(circles) != n:
                self.errors.append("%d circles for %d rows" % (len(circles), n))
                return
            maxz = max(z for _, _, z in self.rows)
            for i, (c, (wx, wy, z)) in enumerate(zip(circles, want)):
                self.err("point %d x" % i, float(c.get("cx")), wx, 1)
                self.err("point %d y" % i, float(c.get("cy")), wy, 1.5)
                if self.type == "bubble":
                    self.err("bubble %d radius" % i, float(c.get("r")),
                             math.sqrt(z) * 30 / math.sqrt(maxz), 0.01 + 0.005)

    def run(self):
        if self.type in ("bar", "vbar"):
            self.bars()
        elif self.type in ("pie", "donut"):
            self.pie()
        else:
            self.points()
        print("ok" if not self.errors else "\n".join(self.errors))


if __name__ == "__main__":
    Model(sys.argv[1:]).run()
