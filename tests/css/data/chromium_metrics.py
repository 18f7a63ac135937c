"""Content boxes as headless Chromium lays them out, on random nested blocks.

Makes COUNT cases (seeded), each a page of nested blocks with random margins
(px), paddings (px, em, %), borders (px or thin/medium/thick, drawn or not) and
font sizes, chosen so that every length is a whole number of pixels. Chromium
lays out each page; for body and every element below it gives the margin box and
the content box (left, top, width, height). Writes CASEDIR/caseNN.html and
CASEDIR/caseNN.rects (the margin boxes, one line per element, for
`htcli css-metrics`) and prints the content boxes in the spelling of
`htcli css-metrics`, a line "caseNN" before each case.

Usage: chromium_metrics.py CASEDIR COUNT [SEED]
"""
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'oracle_py'))
import chromium  # noqa: E402

SCRIPT = '''<script>
document.body.setAttribute("data-result", [document.body, ...document.body.querySelectorAll("*")]
  .filter(e => e.tagName !== "SCRIPT").map(e => {
    const s = getComputedStyle(e), r = e.getBoundingClientRect();
    const px = n => parseFloat(s[n]);
    const outer = [r.left - px("marginLeft"), r.top - px("marginTop"),
                   r.width + px("marginLeft") + px("marginRight"),
                   r.height + px("marginTop") + px("marginBottom")];
    const l = r.left + px("borderLeftWidth") + px("paddingLeft");
    const t = r.top + px("borderTopWidth") + px("paddingTop");
    const inner = [l, t, r.right - px("borderRightWidth") - px("paddingRight") - l,
                   r.bottom - px("borderBottomWidth") - px("paddingBottom") - t];
    return outer.join(" ") + "," + inner.join(" ");
  }).join("|"));
</script>'''


def length(rnd, font):
    kind = rnd.choice(['px', 'px', 'em', '%', 'zero'])
    if kind == 'px':
        return '%dpx' % rnd.randint(1, 15)
    if kind == 'em':
        return '%gem' % rnd.choice([0.5, 1, 2]) if font % 2 == 0 else '1em'
    if kind == '%':
        return '%d%%' % rnd.choice([1, 2, 5, 10])
    return '0'


def border(rnd):
    width = rnd.choice(['1px', '2px', '4px', 'thin', 'medium', 'thick', ''])
    style = rnd.choice(['solid', 'dotted', 'double', 'none', 'hidden'])
    return ('%s %s' % (width, style)).strip()


def block(rnd, depth, width):
    font = rnd.choice([10, 16, 20])
    decls = ['font-size:%dpx' % font, 'height:%dpx' % rnd.choice([0, 10, 40])]
    if rnd.random() < 0.5:
        decls.append('width:%dpx' % (width - rnd.choice([0, 100])))
    for side in ('left', 'right', 'top', 'bottom'):
        if rnd.random() < 0.5:
            decls.append('margin-%s:%dpx' % (side, rnd.randint(0, 20)))
        if rnd.random() < 0.6:
            decls.append('padding-%s:%s' % (side, length(rnd, font)))
        if rnd.random() < 0.5:
            decls.append('border-%s:%s' % (side, border(rnd)))
    rnd.shuffle(decls)
    inner = ''
    if depth < 3:
        inner = ''.join(block(rnd, depth + 1, 400) for _ in range(rnd.randint(0, 2)))
    return '<div style="%s">%s</div>' % (';'.join(decls), inner)


def main():
    case_dir, count = sys.argv[1], int(sys.argv[2])
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    rnd = random.Random(seed)
    os.makedirs(case_dir, exist_ok=True)
    out = []
    for i in range(count):
        body = ''.join(block(rnd, 1, 800) for _ in range(rnd.randint(1, 3)))
        page = ('<!DOCTYPE html><html><head><style>body{margin:0;width:1000px}</style></head>'
                '<body>' + body + '</body></html>')
        name = os.path.join(case_dir, 'case%02d' % i)
        with open(name + '.html', 'w', encoding='ascii') as f:
            f.write(page)
        rects, inners = [], []
        for item in chromium.results(chromium.with_script(page, SCRIPT), '1200,800'):
            outer, inner = item.split(',')
            rects.append(outer)
            inners.append(' '.join('%g' % float(v) for v in inner.split()))
        with open(name + '.rects', 'w', encoding='ascii') as f:
            f.write(''.join(r + '\n' for r in rects))
        out.append('case%02d' % i)
        out.extend(inners)
    chromium.write_lines(out)


if __name__ == '__main__':
    main()
