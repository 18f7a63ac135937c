"""Checks `htcli css-dark` against python's colorsys HLS conversion on a fixed
sample of colours. Prints the mismatches; exits 1 when there are any.

Usage: dark_oracle.py HTCLI WORKDIR
"""
import colorsys
import os
import random
import re
import subprocess
import sys


def expected(rgb, background):
    r, g, b = [((rgb >> s) & 255) / 255 for s in (16, 8, 0)]
    h, l, s = colorsys.rgb_to_hls(r, g, b)
    if background:
        if l > 0.9:
            return 'transparent'
        l = max(1 - l, 0.15)
    else:
        l = min(max(1.1 - l, 0.6), 0.95)
        s = min(s, 0.7)
    return tuple(round(v * 255) for v in colorsys.hls_to_rgb(h, l, s))


def main():
    htcli, work = sys.argv[1], sys.argv[2]
    rnd = random.Random(20261217)
    colours = [0x000000, 0xffffff, 0x808080, 0xff0000, 0x00ff00, 0x0000ff, 0xf0f0f0] + \
        [rnd.randrange(0x1000000) for _ in range(200)]
    rules = []
    for i, c in enumerate(colours):
        rules.append('.f%d{color:#%06x}' % (i, c))
        rules.append('.b%d{background-color:#%06x}' % (i, c))
    os.makedirs(work, exist_ok=True)
    path = os.path.join(work, 'dark.css')
    with open(path, 'w') as f:
        f.write('\n'.join(rules))
    out = subprocess.run([htcli, 'css-dark', path], capture_output=True, text=True, check=True).stdout
    got = dict(re.findall(r'\.([fb]\d+)\s*\{\s*[a-z-]+:\s*([^;}\s]+)', out))
    bad = 0
    for i, c in enumerate(colours):
        for kind in 'fb':
            want = expected(c, kind == 'b')
            have = got.get('%s%d' % (kind, i))
            if want == 'transparent' or have is None or not have.startswith('#'):
                ok = have == want
            else:
                hv = tuple(int(have[k:k + 2], 16) for k in (1, 3, 5))
                ok = all(abs(a - b) <= 1 for a, b in zip(hv, want))
            if not ok:
                bad += 1
                print('%s #%06x: got %s, want %s' % (kind, c, have, want))
    print('%d colours, %d mismatches' % (2 * len(colours), bad))
    sys.exit(1 if bad else 0)


if __name__ == '__main__':
    main()
