#!/usr/bin/python3
"""Reads a record stream with struct, from the format's tables alone, and prints
its records one a line in the form htcli record-stream load prints them.

Usage: record_stream_reader.py FILE
Exits 1 when the stream does not hold exactly its records."""
import struct
import sys


class Reader:
    def __init__(self, data):
        self.d = data
        self.p = 0

    def take(self, n):
        if self.p + n > len(self.d):
            raise ValueError("stream ends early at %d" % self.p)
        b = self.d[self.p:self.p + n]
        self.p += n
        return b

    def u8(self): return self.take(1)[0]
    def u16(self): return struct.unpack("<H", self.take(2))[0]
    def u32(self): return struct.unpack("<I", self.take(4))[0]
    def i32(self): return struct.unpack("<i", self.take(4))[0]
    def f32(self): return struct.unpack("<f", self.take(4))[0]
    def boolean(self): return self.u8() != 0
    def rect(self): return struct.unpack("<4f", self.take(16))

    def string(self):
        n = self.i32()
        return self.take(2 * n).decode("utf-16-le")

    def matrix(self):
        m = struct.unpack("<6f", self.take(24))
        self.take(4)
        return m

    def font(self):
        family = self.string()
        height = self.f32()
        style = self.u8()
        return family, height, style

    def brush(self):
        kind = self.u8()
        color = self.u32()
        self.take(28)
        self.matrix()
        angle = self.f32()
        self.rect()
        self.rect()
        colors = [self.u32() for _ in range(self.i32())]
        positions = [self.f32() for _ in range(self.i32())]
        return kind, color, angle, colors, positions

    def pen(self):
        join, cap = self.u8(), self.u8()
        color = self.u32()
        width = self.f32()
        style = self.u8()
        self.f32()
        self.u8()
        dashes = [self.f32() for _ in range(self.i32())]
        return color, width, style, dashes

    def text_style(self):
        b = self.take(56)
        return {"Color": struct.unpack_from("<I", b, 16)[0]}


def g(v):
    return "%g" % v


def hexc(c):
    return "#%08x" % c


def rect_text(r):
    return "(" + ",".join(g(v) for v in r) + ")"


def brush_text(b):
    kind, color, angle, colors, positions = b
    if kind == 1:
        s = "gradient " + g(angle)
        for i, c in enumerate(colors):
            s += " " + hexc(c) + "@" + (g(positions[i]) if i < len(positions) else "?")
        return s
    if kind == 2:
        return "radial"
    return "brush " + hexc(color)


def pen_text(p):
    color, width, style, dashes = p
    s = "pen " + hexc(color) + " " + g(width)
    if style != 0:
        s += " style" + str(style)
    if dashes:
        s += " dashed"
    return s


def record(r, out):
    kind = r.u16()
    if kind == 0:
        return
    if kind == 1:
        text = r.string()
        family, height, _ = r.font()
        r.boolean(), r.boolean()
        rc = r.rect()
        r.u32()
        opacity = r.f32()
        st = r.text_style()
        s = 'Text "%s" %s font "%s" %s color %s' % (text, rect_text(rc), family, g(height),
                                                    hexc(st["Color"]))
        if opacity != 1:
            s += " opacity " + g(opacity)
        out.append(s)
    elif kind == 2:
        data = r.string()
        r.boolean(), r.boolean()
        if r.boolean():
            out.append('FillPath "%s" %s' % (data, brush_text(r.brush())))
        else:
            out.append('DrawPath "%s" %s' % (data, pen_text(r.pen())))
    elif kind == 3:
        x1, y1, x2, y2 = struct.unpack("<4f", r.take(16))
        out.append("Line %s,%s %s,%s %s" % (g(x1), g(y1), g(x2), g(y2), pen_text(r.pen())))
    elif kind == 4:
        r.rect()
        dest = r.rect()
        opacity = r.f32()
        n = r.i32()
        r.take(n)
        s = "Image " + rect_text(dest)
        out.append((s, n, opacity))
    elif kind == 5:
        out.append("Matrix " + " ".join(g(v) for v in r.matrix()))
    elif kind == 6:
        out.append("SaveState" if r.boolean() else "RestoreState")
    elif kind == 7:
        clip = r.rect()
        if r.boolean():
            data = r.string()
            r.boolean(), r.boolean()
            out.append('ClipPath "%s"' % data)
        else:
            out.append("Clip " + rect_text(clip))
    elif kind == 8:
        x, y, w, h = struct.unpack("<4f", r.take(16))
        head = "%s,%s %sx%s " % (g(x), g(y), g(w), g(h))
        if r.boolean():
            out.append("FillEllipse " + head + brush_text(r.brush()))
        else:
            out.append("DrawEllipse " + head + pen_text(r.pen()))
    elif kind == 9:
        x, y, w, h, rx, ry = struct.unpack("<6f", r.take(24))
        rounded = r.boolean()
        s = ("RoundRect " if rounded else "Rect ") + "%s,%s %sx%s" % (g(x), g(y), g(w), g(h))
        if rounded:
            s += " r%s,%s" % (g(rx), g(ry))
        if r.boolean():
            s += " fill " + (brush_text(r.brush()) if r.boolean() else hexc(r.u32()))
        else:
            if r.boolean():
                s += " stroke " + pen_text(r.pen())
            else:
                s += " stroke " + hexc(r.u32()) + " " + g(r.f32())
        out.append(s)
    else:
        raise ValueError("unknown kind %d" % kind)


def main():
    data = open(sys.argv[1], "rb").read()
    r = Reader(data)
    out = []
    count = r.i32()
    for _ in range(count):
        record(r, out)
    if r.p != len(data):
        print("%d bytes after the last record" % (len(data) - r.p), file=sys.stderr)
        return 1
    for line in out:
        if isinstance(line, tuple):
            s, n, opacity = line
            print(s + (" bytes %d" % n if n else "") + (" opacity " + g(opacity) if opacity != 1 else ""))
        else:
            print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
