"""Checks htcli matrix-ops output against numpy.

Usage: matrix_check.py INPUT OUTPUT. Each input line holds two matrices A and B
(m11 m12 m21 m22 dx dy each); the output line holds A.Multiply(B) (B acts first)
and the inverse of A (the identity when |det A| < 0.0001). Points are row vectors.
Prints one line per mismatch; exit status 1 when there is any.
"""
import sys

import numpy as np


def mat(v):
    return np.array([[v[0], v[1], 0], [v[2], v[3], 0], [v[4], v[5], 1]], dtype=np.float64)


def flat(m):
    return [m[0, 0], m[0, 1], m[1, 0], m[1, 1], m[2, 0], m[2, 1]]


def main():
    inputs = [list(map(float, l.split())) for l in open(sys.argv[1]) if l.strip()]
    outputs = [list(map(float, l.split())) for l in open(sys.argv[2]) if l.strip()]
    bad = 0
    if len(inputs) != len(outputs):
        print("line count", len(inputs), len(outputs))
        return 1
    for n, (i, o) in enumerate(zip(inputs, outputs)):
        a = np.float32(i[:6]).astype(np.float64)
        b = np.float32(i[6:]).astype(np.float64)
        product = flat(mat(b) @ mat(a))
        det = a[0] * a[3] - a[1] * a[2]
        inverse = flat(np.linalg.inv(mat(a))) if abs(det) >= 1e-4 else [1, 0, 0, 1, 0, 0]
        for want, got, what in ((product, o[:6], "product"), (inverse, o[6:], "inverse")):
            scale = max(1.0, max(abs(x) for x in want))
            if any(abs(w - g) > 2e-4 * scale for w, g in zip(want, got)):
                print(n, what, want, got)
                bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
