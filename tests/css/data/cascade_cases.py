"""Writes a deterministic corpus of standard-CSS cascade cases (specificity,
importance, source order, inline styles, inheritance, media conditions) as HTML
files into a folder, one case per file.

Usage: cascade_cases.py FOLDER [COUNT]
"""
import os
import random
import sys

COLORS = ['rgb(%d, %d, %d)' % (r, g, b) for r, g, b in
          [(255, 0, 0), (0, 128, 0), (0, 0, 255), (128, 0, 128), (255, 165, 0), (0, 128, 128),
           (10, 20, 30), (200, 100, 50), (1, 2, 3), (90, 90, 90)]]
SPELLINGS = {'rgb(255, 0, 0)': ['red', '#f00', '#ff0000', 'rgb(255,0,0)'],
             'rgb(0, 128, 0)': ['green', '#008000'], 'rgb(0, 0, 255)': ['blue', '#00f'],
             'rgb(128, 0, 128)': ['purple', '#800080'], 'rgb(255, 165, 0)': ['orange', '#ffa500'],
             'rgb(0, 128, 128)': ['teal', '#008080']}

BODY = '''<div id="main" class="page">
  <p class="a">one <span class="x">inner</span></p>
  <p class="a b" id="second">two</p>
  <ul class="list"><li class="item">i1</li><li class="item odd" id="li2">i2 <em>e</em></li><li>i3</li></ul>
  <section><div class="b"><p>deep <span id="s2" class="x y">s</span></p></div></section>
</div>
<p class="tail">tail</p>
'''

SELECTORS = ['p', 'span', 'li', 'em', 'div', 'section', 'ul', '.a', '.b', '.x', '.y', '.item', '.odd',
             '#second', '#s2', '#li2', '#main', 'div p', 'div > p', 'ul li', 'ul > li.item', 'p.a',
             'p.a.b', '.page p', 'section p span', 'div.b p', 'li + li', 'li ~ li', 'p span.x',
             '#main .a', 'body p', '*', 'div *', '.list .odd em', 'p.tail', 'li:nth-child(odd)',
             'li:nth-child(2)', '[id]', 'p[class~=b]', 'span:not(.y)']


def spell(color, rnd):
    return rnd.choice(SPELLINGS.get(color, [color]))


def case(rnd):
    rules = []
    for _ in range(rnd.randint(4, 10)):
        sel = rnd.choice(SELECTORS)
        if rnd.random() < 0.2:
            sel += ', ' + rnd.choice(SELECTORS)
        decl = 'color: %s%s' % (spell(rnd.choice(COLORS), rnd), ' !important' if rnd.random() < 0.15 else '')
        rule = '%s { %s }' % (sel, decl)
        r = rnd.random()
        if r < 0.12:
            rule = '@media (max-width: %dpx) { %s }' % (rnd.choice([500, 1200]), rule)
        elif r < 0.24:
            rule = '@media (min-width: %dpx) { %s }' % (rnd.choice([500, 1200]), rule)
        elif r < 0.32:
            rule = '@media %s { %s }' % (rnd.choice(['print', 'screen', 'all']), rule)
        rules.append(rule)
    body = BODY
    if rnd.random() < 0.5:
        body = body.replace('id="second"', 'id="second" style="color: %s"' % spell(rnd.choice(COLORS), rnd))
    if rnd.random() < 0.3:
        body = body.replace('class="x">', 'class="x" style="color: inherit">')
    return ('<html><head><style>\n%s\n</style></head><body>\n%s</body></html>\n'
            % ('\n'.join(rules), body))


def main():
    folder = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 40
    rnd = random.Random(20261217)
    os.makedirs(folder, exist_ok=True)
    for i in range(count):
        with open(os.path.join(folder, 'case%02d.html' % i), 'w') as f:
            f.write(case(rnd))


if __name__ == '__main__':
    main()
