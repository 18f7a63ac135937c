"""Float placement as headless Chromium does it, on random cases.

Makes COUNT cases (seeded): a container of a random width that starts a block
formatting context (overflow hidden), holding left and right floats of random
sizes (multiples of 10 px, some wider than the container, some cleared). One
page holds every case; Chromium lays it out. Writes CASEFILE in the input form
of `htcli css-floats` (each float with the place Chromium gave it) and prints
Chromium's top and left of every float, in the spelling of `htcli css-floats`.

Usage: chromium_floats.py CASEFILE COUNT [SEED]
"""
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'oracle_py'))
import chromium  # noqa: E402

SCRIPT = '''<script>
document.body.setAttribute("data-result", [...document.querySelectorAll(".c")].map(c => {
  const r = c.getBoundingClientRect();
  return [...c.children].map(f => {
    const q = f.getBoundingClientRect();
    return (q.top - r.top) + " " + (q.left - r.left);
  }).join(";");
}).join("|"));
</script>'''


def make_cases(count, seed):
    rnd = random.Random(seed)
    cases = []
    for _ in range(count):
        width = rnd.choice([200, 300, 400, 500])
        floats = []
        for _ in range(rnd.randint(2, 9)):
            side = rnd.choice(['left', 'right'])
            w = rnd.choice([10, 20, 50, 80, 100, 150, 200, 250, 300, 600])
            h = rnd.choice([10, 20, 30, 50, 80, 100])
            clear = rnd.choice(['none'] * 6 + ['left', 'right', 'both'])
            floats.append((side, w, h, clear))
        cases.append((width, floats))
    return cases


def main():
    case_path, count = sys.argv[1], int(sys.argv[2])
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    cases = make_cases(count, seed)
    body = []
    for width, floats in cases:
        body.append('<div class="c" style="width:%dpx;overflow:hidden;margin-bottom:20px">' % width)
        for side, w, h, clear in floats:
            body.append('<div style="float:%s;clear:%s;width:%dpx;height:%dpx"></div>'
                        % (side, clear, w, h))
        body.append('</div>')
    page = ('<!DOCTYPE html><html><head><style>*{margin:0;padding:0;border:0}</style></head>'
            '<body>' + ''.join(body) + SCRIPT + '</body></html>')
    results = chromium.results(page, '1200,800')
    if len(results) != len(cases):
        sys.exit('chromium laid out %d cases of %d' % (len(results), len(cases)))
    lines, expected = [], []
    for (width, floats), result in zip(cases, results):
        lines.append('case %d' % width)
        for (side, w, h, clear), place in zip(floats, result.split(';')):
            top, left = (float(v) for v in place.split())
            lines.append('%s %d %d %s %g %g' % (side, w, h, clear, left, top))
            expected.append('%gpx %gpx' % (top, left))
    with open(case_path, 'w', encoding='ascii') as f:
        f.write(''.join(l + '\n' for l in lines))
    chromium.write_lines(expected)


if __name__ == '__main__':
    main()
