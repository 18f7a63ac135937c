"""Writes a deterministic corpus of standard-CSS box cases (padding and border
shorthands and longhands, start/end alignment under both directions) as HTML
files into a folder, one case per file.

Usage: box_cases.py FOLDER [COUNT]
"""
import os
import random
import sys

LENGTHS = ['0', '1px', '2px', '5px', '12px', '0.5px', '7px']
STYLES = ['none', 'solid', 'dashed', 'dotted', 'double', 'groove', 'ridge', 'inset', 'outset', 'hidden']
WIDTHS = ['thin', 'medium', 'thick', '1px', '4px', '0']
SIDES = ['top', 'right', 'bottom', 'left']
ALIGNS = ['start', 'end', 'left', 'right', 'center', 'justify']


def values(rnd, pool):
    return ' '.join(rnd.choice(pool) for _ in range(rnd.randint(1, 4)))


def decls(rnd):
    out = []
    for _ in range(rnd.randint(1, 4)):
        r = rnd.random()
        if r < 0.15:
            out.append('padding: ' + values(rnd, LENGTHS))
        elif r < 0.3:
            out.append('padding-%s: %s' % (rnd.choice(SIDES), rnd.choice(LENGTHS)))
        elif r < 0.42:
            out.append('border: %s %s red' % (rnd.choice(WIDTHS), rnd.choice(STYLES)))
        elif r < 0.52:
            out.append('border-%s: %s %s' % (rnd.choice(SIDES), rnd.choice(WIDTHS), rnd.choice(STYLES)))
        elif r < 0.62:
            out.append('border-style: ' + values(rnd, STYLES))
        elif r < 0.7:
            out.append('border-width: ' + values(rnd, WIDTHS))
        elif r < 0.78:
            out.append('border-%s-style: %s' % (rnd.choice(SIDES), rnd.choice(STYLES)))
        elif r < 0.86:
            out.append('border-%s-width: %s' % (rnd.choice(SIDES), rnd.choice(WIDTHS)))
        elif r < 0.94:
            out.append('text-align: ' + rnd.choice(ALIGNS))
        else:
            out.append('direction: ' + rnd.choice(['ltr', 'rtl']))
    return '; '.join(out)


def case(rnd):
    rules = ['%s { %s }' % (sel, decls(rnd)) for sel in rnd.sample(['div', 'p', 'span', '.a', '#b', '.c'], 4)]
    body = ('<div class="a" style="%s"><p id="b">one <span class="c">two</span></p>'
            '<p class="c" style="%s">three</p></div><span class="a">four</span>\n'
            % (decls(rnd), decls(rnd)))
    return '<html><head><style>\n%s\n</style></head><body>\n%s</body></html>\n' % ('\n'.join(rules), body)


def main():
    folder = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 30
    rnd = random.Random(20261217)
    os.makedirs(folder, exist_ok=True)
    for i in range(count):
        with open(os.path.join(folder, 'case%02d.html' % i), 'w') as f:
            f.write(case(rnd))


if __name__ == '__main__':
    main()
