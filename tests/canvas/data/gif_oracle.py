"""Oracle checks of the GIF reader and writer against giflib, Pillow and ImageMagick.

Usage:
  gif_oracle.py HTCLI make-fixtures DIR      animated, interlaced, local-table and transparent GIFs
  gif_oracle.py HTCLI dump GIF               our model equals giflib's dump (gifbuild -d)
  gif_oracle.py HTCLI pillow GIF             Pillow sees the same frames, palette and first indices
  gif_oracle.py HTCLI copy GIF               giflib and Pillow read the GIF we write from it alike
  gif_oracle.py HTCLI compose GIF            our composed frames equal ImageMagick -coalesce and Pillow
  gif_oracle.py HTCLI compose-qt GIF         the same for the frames the Qt image shows
Exit 0 on agreement; otherwise the first difference is printed.
"""
import io
import json
import os
import subprocess
import sys
import tempfile

HTCLI = sys.argv[1]
CONVERT = "/usr/bin/convert"


def run(args, **kw):
    return subprocess.run(args, check=True, capture_output=True, **kw).stdout


def ours(path):
    return json.loads(run([HTCLI, "gif-dump", path]))


def giflib(path):
    """Parses gifbuild -d: screen, maps, graphics control blocks and image rows."""
    text = run(["gifbuild", "-d", path]).decode("latin-1").splitlines()
    res = {"global": [], "frames": []}
    gce = None
    i = 0
    cur_map = None
    chars = {}
    global_chars = {}
    while i < len(text):
        line = text[i].strip()
        i += 1
        if line.startswith("screen width"):
            res["w"] = int(line.split()[-1])
        elif line.startswith("screen height"):
            res["h"] = int(line.split()[-1])
        elif line == "screen map" or line == "image map":
            entries = []
            while text[i].strip() != "end":
                t = text[i].split()
                if t[0] == "rgb":
                    entries.append([int(t[1]), int(t[2]), int(t[3])])
                    chars[t[5] if len(t) > 5 else " "] = len(entries) - 1
                i += 1
            i += 1
            if line == "screen map":
                res["global"] = entries
                global_chars = dict(chars)
            else:
                cur_map = (entries, dict(chars))
            chars = {}
        elif line == "graphics control":
            gce = {}
            while text[i].strip() != "end":
                t = text[i].split()
                if t[0] == "disposal":
                    gce["disposal"] = int(t[-1])
                elif t[0] == "delay":
                    gce["delay"] = int(t[-1])
                elif t[0] == "transparent":
                    gce["transparent"] = int(t[-1])
                i += 1
            i += 1
        elif line.startswith("image # "):
            frame = {"local": [], "interlaced": 0}
            if cur_map is not None:
                pass
            while True:
                t = text[i].strip()
                i += 1
                if t.startswith("image left"):
                    frame["left"] = int(t.split()[-1])
                elif t.startswith("image top"):
                    frame["top"] = int(t.split()[-1])
                elif t == "image interlaced":
                    frame["interlaced"] = 1
                elif t == "image map":
                    entries = []
                    lchars = {}
                    while text[i].strip() != "end":
                        u = text[i].split()
                        if u[0] == "rgb":
                            entries.append([int(u[1]), int(u[2]), int(u[3])])
                            lchars[u[5]] = len(entries) - 1
                        i += 1
                    i += 1
                    frame["local"] = entries
                    frame["chars"] = lchars
                elif t.startswith("image bits"):
                    p = t.split()
                    frame["width"], frame["height"] = int(p[2]), int(p[4])
                    rows = text[i:i + frame["height"]]
                    i += frame["height"]
                    if p[-1] == "hex":
                        frame["indices"] = [b for r in rows for b in bytes.fromhex(r.strip())]
                    else:
                        cmap = frame.get("chars", global_chars)
                        frame["indices"] = [cmap[c] for r in rows for c in r[:frame["width"]]]
                    break
            frame["gce"] = gce
            gce = None
            res["frames"].append(frame)
    return res


def cmp_dump(path):
    a, b = ours(path), giflib(path)
    if a["screen"] != [b["w"], b["h"]]:
        return "screen %s vs %s" % (a["screen"], [b["w"], b["h"]])
    # giflib pads tables to a power of two; ours keeps what the file holds, padded alike.
    def pad(t):
        n = 1
        while n < len(t):
            n *= 2
        return t + [[0, 0, 0]] * (n - len(t)) if t else t
    if pad(a["global"]) != b["global"]:
        return "global table differs"
    if len(a["frames"]) != len(b["frames"]):
        return "frames %d vs %d" % (len(a["frames"]), len(b["frames"]))
    for n, (f, g) in enumerate(zip(a["frames"], b["frames"])):
        for k in ("left", "top", "width", "height", "interlaced"):
            if f[k] != g[k]:
                return "frame %d %s %s vs %s" % (n, k, f[k], g[k])
        if pad(f["local"]) != g["local"]:
            return "frame %d local table differs" % n
        gce = g["gce"] or {}
        if f["transparent"] != gce.get("transparent", -1):
            return "frame %d transparent %s vs %s" % (n, f["transparent"], gce.get("transparent", -1))
        if g["gce"] and (f["delay"], f["disposal"]) != (gce["delay"], gce["disposal"]):
            return "frame %d delay/disposal %s vs %s" % (n, (f["delay"], f["disposal"]), gce)
        idx = list(bytes.fromhex(f["indices"]))
        if idx != g["indices"]:
            bad = next(k for k in range(len(idx)) if idx[k] != g["indices"][k])
            return "frame %d indices differ at %d: %d vs %d" % (n, bad, idx[bad], g["indices"][bad])
    return None


def cmp_pillow(path):
    from PIL import Image
    a = ours(path)
    im = Image.open(path)
    if im.n_frames != len(a["frames"]):
        return "frames %d vs %d" % (len(a["frames"]), im.n_frames)
    if list(im.size) != a["screen"]:
        return "size %s vs %s" % (a["screen"], im.size)
    f = a["frames"][0]
    table = f["local"] or a["global"]
    pal = im.getpalette() or []
    got = [pal[k:k + 3] for k in range(0, min(len(pal), 3 * len(table)), 3)]
    if got != table[:len(got)]:
        return "palette differs"
    if (f["left"], f["top"], f["width"], f["height"]) == (0, 0, a["screen"][0], a["screen"][1]):
        if list(im.tobytes()) != list(bytes.fromhex(f["indices"])):
            return "first frame indices differ"
    if f["transparent"] >= 0 and im.info.get("transparency") != f["transparent"]:
        return "transparency %s vs %s" % (f["transparent"], im.info.get("transparency"))
    loop = run([HTCLI, "gif-info", path]).decode().splitlines()[1].split()[2]
    want = int(loop.split("=")[1])
    if "loop" in im.info and (want - 1 if want > 0 else 0) != im.info["loop"]:
        return "loop %s vs %s" % (want, im.info["loop"])
    return None


def rgba_frames_magick(path):
    with tempfile.TemporaryDirectory() as d:
        run([CONVERT, path, "-coalesce", os.path.join(d, "f_%03d.rgba")])
        n = len([f for f in os.listdir(d) if f.endswith(".rgba")])
        out = []
        for k in range(n):
            name = os.path.join(d, "f_%03d.rgba" % k)
            out.append(open(name, "rb").read())
        return out


def cmp_compose(path, frame_command="gif-frame"):
    """Our composed frames against ImageMagick -coalesce and Pillow's frame sequence.

    What we leave transparent (the canvas before the first frame, areas disposed to
    the background) the other two may fill with the opaque background colour; such
    pixels agree. Where ImageMagick and Pillow agree, ours must equal both; where they
    differ, ours must equal one of them.
    """
    from PIL import Image
    a = ours(path)
    w, h = a["screen"]
    bgi = a["background"]
    bg = tuple(a["global"][bgi]) + (255,) if bgi < len(a["global"]) else None
    magick = rgba_frames_magick(path)
    im = Image.open(path)

    def same(x, y):
        if x[3] == 0:
            return y[3] == 0 or tuple(y) == bg
        return x == y

    with tempfile.TemporaryDirectory() as d:
        for n in range(len(a["frames"])):
            png = os.path.join(d, "o.png")
            run([HTCLI, frame_command, path, str(n), png])
            mine = Image.open(png).convert("RGBA").tobytes()
            im.seek(n)
            pil = im.convert("RGBA").tobytes()
            mag = magick[n]
            for p in range(w * h):
                x, y, z = mine[4 * p:4 * p + 4], mag[4 * p:4 * p + 4], pil[4 * p:4 * p + 4]
                ok_m, ok_p = same(x, y), same(x, z)
                agree = y == z or (y[3] == 0 and z[3] == 0)
                if (agree and not (ok_m and ok_p)) or not (ok_m or ok_p):
                    return "frame %d pixel (%d,%d): ours %s, ImageMagick %s, Pillow %s" % (
                        n, p % w, p // w, tuple(x), tuple(y), tuple(z))
    return None


def cmp_copy(path):
    """A GIF we load and save again: giflib and Pillow read our file, and it holds the same model."""
    with tempfile.TemporaryDirectory() as d:
        out = os.path.join(d, "copy.gif")
        run([HTCLI, "gif-copy", path, out])
        run(["giftext", out])
        a, b = ours(path), ours(out)
        if a != b:
            return "the copy's model differs"
        return cmp_dump(out) or cmp_pillow(out)


def cmp_same_frames(pair):
    """Two GIFs (comma-separated) show the same frames after ImageMagick -coalesce."""
    a_path, b_path = pair.split(",")
    a, b = rgba_frames_magick(a_path), rgba_frames_magick(b_path)
    if len(a) != len(b):
        return "frames %d vs %d" % (len(a), len(b))
    for n, (x, y) in enumerate(zip(a, b)):
        for p in range(0, len(x), 4):
            if x[p + 3] == 0 and y[p + 3] == 0:
                continue
            if x[p:p + 4] != y[p:p + 4]:
                return "frame %d pixel %d: %s vs %s" % (n, p // 4, tuple(x[p:p + 4]), tuple(y[p:p + 4]))
    return None


def make_fixtures(d):
    os.makedirs(d, exist_ok=True)
    c = lambda *a: run([CONVERT] + list(a))
    # Frames of different sizes and places, each disposal method, with transparency.
    for disp in ("none", "background", "previous"):
        c("-size", "40x30", "xc:skyblue", "-fill", "red", "-draw", "rectangle 5,5 20,20",
          "(", "-size", "12x10", "xc:none", "-fill", "green", "-draw", "circle 6,5 6,1", "-set", "page", "+10+8", ")",
          "(", "-size", "15x12", "xc:yellow", "-fill", "none", "-stroke", "blue", "-draw", "line 0,0 14,11",
          "-set", "page", "+20+15", ")",
          "(", "-size", "10x10", "xc:none", "-fill", "purple", "-draw", "point 3,3", "-set", "page", "+2+2", ")",
          "-set", "dispose", disp, "-set", "delay", "7", "-loop", "3", os.path.join(d, "anim_%s.gif" % disp))
    # Mixed disposals on one animation, frames with local tables.
    c("-size", "32x32", "-dispose", "none", "-delay", "5", "xc:white",
      "-dispose", "background", "-page", "+4+4", "-size", "20x20", "gradient:red-blue",
      "-dispose", "previous", "-page", "+8+2", "-size", "10x20", "gradient:green-yellow",
      "-dispose", "none", "-page", "+0+0", "-size", "6x6", "xc:none",
      "-loop", "0", os.path.join(d, "anim_mixed.gif"))
    # An interlaced photo-like picture of 256 colours.
    c("-seed", "3", "-size", "97x61", "plasma:fractal", "-colors", "256", "-interlace", "GIF",
      os.path.join(d, "interlaced.gif"))
    # Small palettes (1, 2 and 4 bits) and a picture with a transparent colour.
    c("-size", "9x5", "xc:black", "-fill", "white", "-draw", "point 2,2", "-colors", "2", os.path.join(d, "bits1.gif"))
    c("-size", "20x7", "gradient:red-blue", "-colors", "16", os.path.join(d, "bits4.gif"))
    c("-size", "16x16", "xc:none", "-fill", "orange", "-draw", "circle 8,8 8,2", os.path.join(d, "transparent.gif"))
    # gifsicle's optimiser writes offset frames, transparency and disposals of its own.
    run(["gifsicle", "-O2", "--colors", "64", os.path.join(d, "anim_mixed.gif"),
         "-o", os.path.join(d, "gifsicle_o2.gif")])
    run(["gifsicle", "-O2", os.path.join(d, "anim_none.gif"), "-o", os.path.join(d, "gifsicle_none.gif")])
    return None


def main():
    cmd, arg = sys.argv[2], sys.argv[3]
    err = {"make-fixtures": make_fixtures, "dump": cmp_dump, "pillow": cmp_pillow, "compose": cmp_compose, "compose-qt": lambda p: cmp_compose(p, "qt-gif-frame"), "copy": cmp_copy, "same-frames": cmp_same_frames}[cmd](arg)
    if err:
        print(err)
        sys.exit(1)


main()
