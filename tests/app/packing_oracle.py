#!/usr/bin/python3
"""Judges `htcli pack` (BestFill / BestFillSplit) from outside.

For every answer: each placement lies inside the range, no two overlap in volume,
each one's extents are a permutation of its box's, the count is at least the best
pure grid of one orientation (capped by the limit) and at most the volume bound.
On the named cases the count must equal a memoised guillotine-cut brute force
(every cut of a range into two, at sums of the box's extents, tried on every
axis); over 500 seeded random cases the ratio of the count to that brute force is
reported (it is not held to 1: the grid's leftover filling is a heuristic).

Sizes of whole centimetres given in tenths, as the calculators pass them, are
also counted against the same algorithm in exact arithmetic: an exact fit must
fit though tenths are not exact in floats.

Usage: packing_oracle.py HTCLI [named|random|split|tenths|all]
Prints one line per failure and a summary; exits 1 on any failure.
"""

import functools
from fractions import Fraction
import itertools
import json
import random
import subprocess
import sys

EPS = 1e-4


def run_pack(htcli, rng, box, space, limit, box2=None, limit2=None):
    args = [htcli, "pack", ",".join(repr(v) for v in rng), ",".join(repr(v) for v in box),
            repr(space), str(limit)]
    if box2 is not None:
        args += [",".join(repr(v) for v in box2), str(limit2)]
    out = subprocess.run(args, check=True, capture_output=True, text=True).stdout
    return json.loads(out)


def check_answer(ans, rng, boxes):
    """Geometry checks; boxes is a list of (size, first index, end index)."""
    errs = []
    items = ans["items"]
    if len(items) != ans["count"] or len(ans["json"]) != ans["count"]:
        errs.append("count %d, items %d, json %d" % (ans["count"], len(items), len(ans["json"])))
    for i, it in enumerate(items):
        x, y, z, dx, dy, dz = it
        if x < -EPS or y < -EPS or z < -EPS or x + dx > rng[0] + EPS or y + dy > rng[1] + EPS \
                or z + dz > rng[2] + EPS:
            errs.append("item %d %r outside the range %r" % (i, it, rng))
        for size, start, end in boxes:
            if start <= i < end and any(abs(a - b) > EPS * max(1, b) for a, b in
                                        zip(sorted((dx, dy, dz)), sorted(size))):
                errs.append("item %d extents %r are not a turn of %r" % (i, (dx, dy, dz), size))
    for i, j in itertools.combinations(range(len(items)), 2):
        a, b = items[i], items[j]
        # Overlapping on every axis by more than float noise (sizes given in
        # tenths come back a few millionths off).
        if all(min(a[k] + a[k + 3], b[k] + b[k + 3]) - max(a[k], b[k]) >
               EPS * max(1.0, min(a[k + 3], b[k + 3])) for k in range(3)):
            errs.append("items %d and %d overlap (%r, %r)" % (i, j, a, b))
            break
    return errs


def grid_best(rng, box):
    best = 0
    for p in set(itertools.permutations(box)):
        n = 1
        for k in range(3):
            n *= int((rng[k] + 1e-9) // p[k]) if p[k] > 0 else 0
        best = max(best, n)
    return best


def brute_force(rng, box):
    """The most boxes any guillotine cutting of the range holds (integer sizes)."""
    ext = sorted(set(box))

    def raster(limit):
        pts = {0}
        for e in ext:
            for p in list(pts):
                q = p + e
                while q <= limit:
                    pts.add(q)
                    q += e
        return sorted(pts)

    rasters = [raster(d) for d in rng]
    all_pts = sorted(set(itertools.chain(*rasters)))

    def norm(d):
        return max(p for p in all_pts if p <= d) if d >= 0 else 0

    @functools.lru_cache(maxsize=None)
    def f(a, b, c):
        dims = (a, b, c)
        if not any(all(dims[k] >= p[k] for k in range(3)) for p in itertools.permutations(box)):
            return 0
        best = 1
        for axis in range(3):
            d = dims[axis]
            for t in all_pts:
                if t <= 0 or 2 * t > d:
                    continue
                left = list(dims)
                right = list(dims)
                left[axis] = t
                right[axis] = norm(d - t)
                best = max(best, g(*left) + g(*right))
        return best

    def g(a, b, c):
        return f(*sorted((norm(a), norm(b), norm(c))))

    return g(*rng)


def fill_case(htcli, rng, box, limit, space=0.0, scale=1):
    """Runs one BestFill (sizes divided by scale, as the calculators pass them) and checks it."""
    srng = [v / scale for v in rng]
    sbox = [v / scale for v in box]
    ans = run_pack(htcli, srng, sbox, space, limit)
    ans["items"] = [[v * scale for v in it] for it in ans["items"]]
    errs = check_answer(ans, rng, [(sorted(box), 0, ans["count"])])
    n = ans["count"]
    lower = min(grid_best(rng, box), limit)
    vol = rng[0] * rng[1] * rng[2]
    bvol = box[0] * box[1] * box[2]
    upper = min(int(vol / bvol + 1e-9), limit) if bvol > 0 else limit
    if n < lower:
        errs.append("count %d below the best pure grid %d" % (n, lower))
    if n > upper:
        errs.append("count %d above the volume bound %d" % (n, upper))
    return n, errs


NAMED = [
    # range, box, limit, brute force capped, scale
    ((60, 40, 40), (20, 20, 20), 128, 10),
    ((126, 86, 180), (60, 40, 40), 128, 10),
    ((126, 86, 180), (60, 40, 40), 10, 10),
    ((3, 2, 1), (1, 3, 2), 128, 1),
    ((10, 10, 10), (10, 10, 10), 128, 1),
    ((9, 10, 10), (10, 10, 10), 128, 1),
    ((6, 6, 6), (1, 2, 3), 1000, 1),
    ((3, 2, 1), (2, 1, 1), 128, 1),
    ((5, 5, 1), (2, 1, 1), 128, 1),
    ((7, 5, 3), (3, 2, 1), 1000, 1),
]


def named(htcli):
    fails = 0
    for rng, box, limit, scale in NAMED:
        n, errs = fill_case(htcli, rng, box, limit, 0.0, scale)
        want = min(brute_force(rng, box), limit)
        if n != want:
            errs.append("count %d, brute force %d" % (n, want))
        for e in errs:
            print("named %r %r %d: %s" % (rng, box, limit, e))
        fails += bool(errs)
        print("named %r in %r (limit %d): %d, brute force %d" % (box, rng, limit, n, want))
    return fails


def random_cases(htcli, count=500, seed=86):
    r = random.Random(seed)
    fails = 0
    ratios = []
    below = 0
    for _ in range(count):
        rng = tuple(r.randint(1, 12) for _ in range(3))
        box = tuple(r.randint(1, 6) for _ in range(3))
        limit = r.choice([1, 3, 10, 1000])
        n, errs = fill_case(htcli, rng, box, limit, r.choice([0.0, 0.05]))
        want = min(brute_force(rng, box), limit)
        if want:
            ratios.append(n / want)
            below += n < want
        for e in errs:
            print("random %r %r %d: %s" % (rng, box, limit, e))
        fails += bool(errs)
    if ratios:
        print("random: %d cases, mean ratio to the brute force %.4f, lowest %.4f, "
              "highest %.4f, %d below it" % (count, sum(ratios) / len(ratios), min(ratios),
                                            max(ratios), below))
    return fails


def split_cases(htcli, count=100, seed=87):
    r = random.Random(seed)
    fails = 0
    for _ in range(count):
        rng = tuple(r.randint(2, 12) for _ in range(3))
        b1 = tuple(r.randint(1, 6) for _ in range(3))
        b2 = tuple(r.randint(1, 6) for _ in range(3))
        m1, m2 = r.choice([2, 50]), r.choice([3, 50])
        ans = run_pack(htcli, rng, b1, 0.0, m1, b2, m2)
        left, right = ans["left"], ans["right"]
        errs = check_answer(ans, rng, [(sorted(b1), 0, left), (sorted(b2), left, left + right)])
        if left + right != ans["count"] or left > m1 or right > m2:
            errs.append("left %d right %d count %d" % (left, right, ans["count"]))
        for e in errs:
            print("split %r %r %r: %s" % (rng, b1, b2, e))
        fails += bool(errs)
    print("split: %d cases" % count)
    return fails


class ExactFill:
    """BestFill and FillGrid in exact rational arithmetic, as the records work
    them out: what a count is when no length is rounded (the records keep
    32-bit floats, in which tenths are not exact)."""

    @staticmethod
    def overlap(a1, a2, b1, b2):
        return b1 <= a2 <= b2 or a1 <= b2 <= a2

    @staticmethod
    def crossed(a, b):
        return all(ExactFill.overlap(a[k], a[k] + a[k + 3], b[k], b[k] + b[k + 3])
                   for k in range(3))

    @staticmethod
    def fits(box, rng):
        for o in ((3, 4, 5), (3, 5, 4), (4, 3, 5), (4, 5, 3), (5, 3, 4), (5, 4, 3)):
            if all(rng[o[k]] >= box[k] for k in range(3)):
                return True
        return False

    @staticmethod
    def exclude(s, b):
        if not ExactFill.crossed(s, b):
            return s
        s = list(s)
        dx, dy, dz = s[3], s[4], s[5]
        ax = 0 if dx > dy and dx > dz else (1 if dy > dz else 2)
        p, d, bp, bd = s[ax], s[ax + 3], b[ax], b[ax + 3]
        far = bp + bd
        if p + d / 2 > far:
            old_far = p + d
            p = max(p, far)
            d = old_far - p
        else:
            d = max(Fraction(0), bp - p)
        s[ax], s[ax + 3] = p, d
        return s

    @staticmethod
    def bounds(items):
        lo = [min(it[k] for it in items) for k in range(3)]
        hi = [max(it[k] + it[k + 3] for it in items) for k in range(3)]
        return lo + [hi[k] - lo[k] for k in range(3)]

    @staticmethod
    def grid(rng, b, limit):
        items = []
        x, y, z = rng[0], rng[1], rng[2]
        full = len(items) >= limit
        while not full and rng[2] + rng[5] >= z + b[2]:
            layer = len(items)
            y = rng[1]
            while not full and rng[1] + rng[4] >= y + b[1]:
                row = len(items)
                x = rng[0]
                while not full and rng[0] + rng[3] >= x + b[0]:
                    items.append([x, y, z, b[0], b[1], b[2]])
                    full = len(items) >= limit
                    if not full:
                        x += b[0]
                if len(items) == row:
                    break
                if not full:
                    y += b[1]
            if len(items) == layer:
                break
            if not full:
                z += b[2]
        if not items:
            return items
        s1 = [x, rng[1], rng[2], rng[0] + rng[3] - x, rng[4], rng[5]]
        s2 = [rng[0], y, rng[2], rng[3], rng[1] + rng[4] - y, rng[5]]
        s3 = [rng[0], rng[1], z, rng[3], rng[4], rng[2] + rng[5] - z]
        remaining = limit - len(items)
        if remaining <= 0:
            return items
        # Each slab in turn; the later ones leave the bounds of what the last filled.
        scratch = [Fraction(0)] * 6
        slabs = [s1, s2, s3]
        for k in range(3):
            got = ExactFill.best(slabs[k], b, remaining)
            if got:
                scratch = ExactFill.bounds(got)
            remaining -= len(got)
            items += got
            if remaining <= 0:
                break
            for later in range(k + 1, 3):
                slabs[later] = ExactFill.exclude(slabs[later], scratch)
        return items

    @staticmethod
    def best(rng, b, limit):
        if not ExactFill.fits([0, 0, 0] + list(b), rng):
            return []
        bx, by, bz = b
        best = None
        for o in ((bx, by, bz), (bx, bz, by), (by, bx, bz), (by, bz, bx), (bz, bx, by),
                  (bz, by, bx)):
            got = ExactFill.grid(rng, o, limit)
            if best is None or len(got) > len(best):
                best = got
            if len(best) >= limit:
                break
        return best


def tenths_cases(htcli, count=200, seed=88):
    """Sizes in whole centimetres given in tenths, as the calculators give them:
    the count must be the exact count, and an exact fit always fits."""
    r = random.Random(seed)
    cases = [((50, 30, 30), (24, 10, 6))]  # 30 standing in rows, one more in the rest
    while len(cases) < count:
        box = tuple(r.randint(1, 60) for _ in range(3))
        # Mostly sides the goods divide on one axis or more.
        rng = tuple(min(200, b * r.randint(1, 8)) if r.random() < 0.7 else r.randint(20, 200)
                    for b in box)
        cases.append((rng, box))
    fails = 0
    for rng, box in cases:
        n, errs = fill_case(htcli, rng, box, 128, 0.0, 10)
        want = len(ExactFill.best([Fraction(0)] * 3 + [Fraction(v, 10) for v in rng],
                                  [Fraction(v, 10) for v in box], 128))
        if n != want:
            errs.append("count %d, exactly %d" % (n, want))
        for e in errs:
            print("tenths %r %r: %s" % (rng, box, e))
        fails += bool(errs)
    print("tenths: %d cases" % len(cases))
    return fails


def main():
    htcli = sys.argv[1]
    what = sys.argv[2] if len(sys.argv) > 2 else "all"
    fails = 0
    if what in ("named", "all"):
        fails += named(htcli)
    if what in ("random", "all"):
        fails += random_cases(htcli)
    if what in ("split", "all"):
        fails += split_cases(htcli)
    if what in ("tenths", "all"):
        fails += tenths_cases(htcli)
    print("failures: %d" % fails)
    sys.exit(1 if fails else 0)


if __name__ == "__main__":
    main()
