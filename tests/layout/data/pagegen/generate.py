"""Pages generated from a seed, the way ordinary pages are written: nested
blocks of text with margins, paddings and borders, paragraphs of mixed inline
runs, floated pictures beside text, flex rows of cards, tables of data, boxes
placed relative and absolute, pictures sized by their attributes or the style
sheet, and lists with generated content.

A page is made of sections, each from one family; every element of a section
has an id whose first letter names its family (FAMILIES), so that the runner
can give agreement per family. The same seed and families give the same page.

Only CSS the engine documents is used: keywords of its property table, lengths
in px, em, % and calc(), the flex shorthand in all its forms.
"""
import random

from tree import Node

FAMILIES = {
    'blocks': 'b',    # nested blocks, margins, paddings, borders, sizes
    'inline': 'i',    # inline runs, fonts, line heights, alignment, white space
    'floats': 'f',    # floats beside text and blocks, clear
    'flex': 'x',      # flex containers
    'tables': 't',    # tables and display: table
    'position': 'p',  # relative and absolute positioning
    'pictures': 'm',  # pictures sized by attributes and the style sheet
    'lists': 'l',     # lists, markers and generated content
}
FAMILY_OF_LETTER = {v: k for k, v in FAMILIES.items()}

# The test metrics font is given to Chromium under these names as well (page.ALIASES);
# a generic family alone would get Chromium one of the installed fonts.
FONT_FAMILIES = ['HtTestMetrics', 'HtSans', 'HtSerif, serif', '"Ht Mono", monospace',
                 'HtSans, sans-serif']

WORDS = ('the of and to in is you that it he was for on are as with his they at be this have '
         'from or one had by word but not what all were we when your can said there use an each '
         'which she do how their if will up other about out many then them these so some her '
         'would make like him into time has look two more write go see number no way could '
         'people my than first water been call who oil its now find long down day did get come '
         'made may part order delivery price stock shipped returned warehouse marketplace label '
         'barcode supplier quantity available discount seller').split()
CYRILLIC = ('товар цена заказ склад поставка коробка палета скидка продавец остаток доставка '
            'возврат артикул размер цвет').split()
LONG = ['https://example.com/catalog/item/123456789', 'supercalifragilisticexpialidocious',
        'ВБ-поставка-2024-03-15-склад-Коледино', 'SKU_0001234567890_RED_XXL']


class Ctx:
    def __init__(self, rng, families):
        self.r = rng
        self.families = families
        self.n = 0
        self.rules = []    # style sheet rules of the page
        self.images = set()

    def id(self, letter):
        self.n += 1
        return '%s%d' % (letter, self.n)

    def el(self, letter, tag, style=None, attrs=None, kids=None):
        a = {'id': self.id(letter)}
        a.update(attrs or {})
        return Node(tag, a, style or [], kids or [])

    # Random choices.

    def chance(self, p):
        return self.r.random() < p

    def pick(self, seq):
        return self.r.choice(seq)

    def words(self, lo, hi):
        n = self.r.randint(lo, hi)
        out = []
        for _ in range(n):
            if self.chance(0.02):
                out.append(self.pick(LONG))
            elif self.chance(0.1):
                out.append(self.pick(CYRILLIC))
            else:
                out.append(self.pick(WORDS))
        if out and self.chance(0.3):
            out[0] = out[0].capitalize()
        if out and self.chance(0.3):
            out[-1] += self.pick(['.', ',', '!', ':', '?'])
        return ' '.join(out)

    def px(self, lo, hi):
        return '%dpx' % self.r.randint(lo, hi)

    def length(self, lo, hi, pct=True, em=True, calc=True):
        k = self.r.random()
        if pct and k < 0.2:
            return '%d%%' % self.r.randint(10, 100)
        if em and k < 0.35:
            return '%gem' % (self.r.randint(2, 40) / 4)
        if calc and k < 0.43:
            return 'calc(%d%% - %dpx)' % (self.r.randint(30, 100), self.r.randint(0, 60))
        return self.px(lo, hi)

    def color(self):
        return self.pick(['#f0f0f0', '#fee', 'lightblue', '#ccc', 'rgb(200,230,200)', '#ffd',
                          'wheat', 'transparent'])

    def border(self):
        return '%dpx %s %s' % (self.r.randint(1, 6), self.pick(['solid', 'dashed', 'dotted',
                                                               'double', 'solid']),
                               self.pick(['#333', 'red', '#999', 'navy']))

    def box_decls(self, margins=True):
        """Margins, paddings, borders and a background, as a block gets them."""
        d = []
        if margins and self.chance(0.5):
            k = self.r.random()
            if k < 0.4:
                d.append(('margin', self.px(0, 30)))
            elif k < 0.6:
                d.append(('margin', '%s %s' % (self.px(-10, 25), self.pick(['auto', '0', '10px',
                                                                           '5%']))))
            elif k < 0.8:
                d.append((self.pick(['margin-top', 'margin-bottom']), self.length(-20, 40,
                                                                                  calc=False)))
            else:
                d.append(('margin', '%s %s %s %s' % tuple(self.px(-8, 20) for _ in range(4))))
        if self.chance(0.4):
            if self.chance(0.6):
                d.append(('padding', self.px(0, 20)))
            else:
                d.append(('padding', '%s %s' % (self.length(0, 20, calc=False),
                                                self.length(0, 30, calc=False))))
        if self.chance(0.35):
            if self.chance(0.7):
                d.append(('border', self.border()))
            else:
                d.append((self.pick(['border-top', 'border-bottom', 'border-left', 'border-right']),
                          self.border()))
        if self.chance(0.3):
            d.append(('background', self.color()))
        return d

    def size_decls(self, width=True, height=True):
        d = []
        if width and self.chance(0.4):
            d.append(('width', self.length(40, 400)))
            if self.chance(0.3):
                d.append(('box-sizing', self.pick(['border-box', 'content-box'])))
        if width and self.chance(0.12):
            d.append(('max-width', self.length(60, 500, calc=False)))
        if width and self.chance(0.08):
            d.append(('min-width', self.length(20, 200, calc=False, pct=False)))
        if height and self.chance(0.15):
            d.append(('height', self.length(10, 150, pct=False)))
        if height and self.chance(0.08):
            d.append(('min-height', self.px(10, 120)))
        if height and self.chance(0.05):
            d.append(('max-height', self.px(20, 200)))
        return d

    def image(self, w, h):
        self.images.add((w, h))
        return 'img/%d-%d.png' % (w, h)


# Inline content (shared by every family that has text).

# (Not code, kbd or tt: their monospace family would be one of the installed fonts.)
INLINE_TAGS = ['span', 'b', 'i', 'em', 'strong', 'a', 'small', 'u', 'mark']


def inline_decls(c):
    d = []
    k = c.r.random()
    if k < 0.15:
        d.append(('font-size', c.pick(['12px', '14px', '18px', '24px', '0.8em', '1.5em', '120%',
                                       '75%', 'larger', 'smaller'])))
    elif k < 0.25:
        d.append(('font-family', c.pick(FONT_FAMILIES)))
    elif k < 0.35:
        d.append(('vertical-align', c.pick(['super', 'sub', 'middle', 'top', 'bottom',
                                            'text-top', 'text-bottom', 'baseline'])))
    elif k < 0.42:
        d.append(('padding', '%s %s' % (c.px(0, 6), c.px(0, 10))))
        d.append(('background', c.color()))
    elif k < 0.47:
        d.append(('border', c.border()))
    elif k < 0.52:
        d.append(('line-height', c.pick(['1', '2', '30px', '150%', 'normal', '0.8'])))
    elif k < 0.57:
        d.append(('letter-spacing', c.pick(['1px', '2px', '0.1em', '-1px'])))
    elif k < 0.6:
        d.append(('font-weight', c.pick(['bold', 'normal', '600'])))
    elif k < 0.63:
        d.append(('margin', '0 %s' % c.px(0, 12)))
    return d


def inline_run(c, letter, depth=0, lo=3, hi=30):
    """Text with inline elements in it."""
    out = []
    for _ in range(c.r.randint(1, 4)):
        out.append(Node.t(c.words(1, max(1, hi // 3)) + ' '))
        k = c.r.random()
        if k < 0.45 and depth < 2:
            tag = c.pick(INLINE_TAGS)
            e = c.el(letter, tag, inline_decls(c), {'href': '#'} if tag == 'a' else None)
            e.add(*inline_run(c, letter, depth + 1, 1, 8))
            out.append(e)
        elif k < 0.55 and depth < 2:
            e = c.el(letter, 'span', [('display', 'inline-block')] + c.size_decls(height=False) +
                     inline_decls(c) + c.box_decls(margins=False))
            e.add(Node.t(c.words(1, 6)))
            out.append(e)
        elif k < 0.6:
            out.append(Node('br'))
        elif k < 0.65:
            w, h = c.pick([(16, 16), (20, 12), (40, 30)])
            out.append(c.el(letter, 'img', [('vertical-align', c.pick(['middle', 'baseline',
                                                                       'top', 'text-bottom']))]
                            if c.chance(0.5) else [],
                            {'src': c.image(w, h), 'width': str(w), 'height': str(h)}))
    out.append(Node.t(c.words(0, 8)))
    return out


def paragraph(c, letter, text_decls=True):
    e = c.el(letter, c.pick(['p', 'div', 'p', 'div', 'h2', 'h3', 'blockquote']))
    if text_decls:
        e.style += c.box_decls()
        e.style += c.size_decls()
        if c.chance(0.3):
            e.style.append(('text-align', c.pick(['left', 'right', 'center', 'justify'])))
        if c.chance(0.2):
            e.style.append(('line-height', c.pick(['1.2', '1.5', '20px', '2em', '140%', 'normal'])))
        if c.chance(0.1):
            e.style.append(('text-indent', c.length(5, 40, calc=False)))
    e.add(*inline_run(c, letter))
    return e


# The families.

def blocks(c, depth=0):
    L = 'b'
    e = c.el(L, c.pick(['div', 'section', 'article', 'div', 'main', 'header', 'footer']),
             c.box_decls() + c.size_decls())
    if c.chance(0.15):
        e.style.append(('overflow', c.pick(['hidden', 'auto'])))
    for _ in range(c.r.randint(1, 4)):
        k = c.r.random()
        if k < 0.35 and depth < 3:
            e.add(blocks(c, depth + 1))
        elif k < 0.5:
            # An empty block: its margins may collapse through it.
            empty = c.el(L, 'div', [(c.pick(['margin-top', 'margin-bottom', 'margin']),
                                     c.px(-10, 30))])
            if c.chance(0.3):
                empty.style.append(('height', c.pick(['0', '0px', c.px(1, 10)])))
            if c.chance(0.2):
                empty.style.append(('padding-top', c.px(0, 5)))
            e.add(empty)
        elif k < 0.6:
            e.add(c.el(L, 'hr', c.box_decls() if c.chance(0.3) else []))
        else:
            e.add(paragraph(c, L))
    return e


def inline(c):
    L = 'i'
    e = c.el(L, c.pick(['div', 'p']), c.box_decls() + c.size_decls(height=False))
    k = c.r.random()
    if k < 0.15:
        e.style.append(('white-space', c.pick(['nowrap', 'pre', 'pre-wrap', 'pre-line'])))
    elif k < 0.3:
        e.style.append((c.pick(['word-wrap', 'overflow-wrap', 'word-break']),
                        c.pick(['break-word', 'break-all', 'normal', 'keep-all'])))
        e.style.append(('width', c.px(80, 260)))
    if c.chance(0.4):
        e.style.append(('text-align', c.pick(['left', 'right', 'center', 'justify'])))
    if c.chance(0.3):
        e.style.append(('line-height', c.pick(['1', '1.2', '1.5', '2', '18px', '24px', '150%',
                                               '1.5em', 'normal'])))
    if c.chance(0.3):
        e.style.append(('font-size', c.pick(['12px', '14px', '18px', '20px', '1.2em', '90%'])))
    if c.chance(0.2):
        e.style.append(('font-family', c.pick(FONT_FAMILIES)))
    if c.chance(0.1):
        e.style.append(('word-spacing', c.pick(['2px', '5px', '0.5em'])))
    run = inline_run(c, L, 0, 5, 45)
    if 'pre' in str(e.style) and c.chance(0.6):
        # Preformatted text has its own line breaks and runs of spaces.
        run.insert(0, Node.t('  %s\n    %s\n' % (c.words(1, 5), c.words(1, 5))))
    e.add(*run)
    return e


def floats(c):
    L = 'f'
    e = c.el(L, 'div', c.box_decls() + c.size_decls(height=False))
    for _ in range(c.r.randint(1, 3)):
        side = c.pick(['left', 'right', 'left'])
        k = c.r.random()
        if k < 0.4:
            w, h = c.pick([(80, 60), (120, 90), (50, 50), (150, 100)])
            f = c.el(L, 'img', [('float', side)] +
                     ([('margin', '0 %s %s 0' % (c.px(0, 15), c.px(0, 10)))]
                      if c.chance(0.6) else []),
                     {'src': c.image(w, h), 'width': str(w), 'height': str(h)})
        else:
            f = c.el(L, c.pick(['div', 'aside', 'span']),
                     [('float', side), ('width', c.length(40, 220, calc=False))] +
                     c.box_decls(margins=False) +
                     ([('height', c.px(20, 120))] if c.chance(0.4) else []) +
                     ([('margin', c.px(0, 12))] if c.chance(0.4) else []))
            if c.chance(0.7):
                f.add(Node.t(c.words(1, 12)))
        e.add(f)
        k = c.r.random()
        if k < 0.5:
            e.add(paragraph(c, L, text_decls=c.chance(0.4)))
        elif k < 0.7:
            # A block that starts a formatting context sits beside the float.
            b = c.el(L, 'div', [('overflow', 'hidden')] + c.box_decls(margins=False))
            b.add(Node.t(c.words(3, 25)))
            e.add(b)
        elif k < 0.85:
            e.add(c.el(L, 'div', [('clear', c.pick(['left', 'right', 'both']))] +
                       ([('margin-top', c.px(0, 20))] if c.chance(0.4) else []),
                       kids=[Node.t(c.words(1, 10))]))
        else:
            e.add(c.el(L, 'div', [('display', 'inline-block'), ('width', c.px(40, 150))] +
                       c.box_decls(margins=False), kids=[Node.t(c.words(1, 8))]))
    if c.chance(0.3):
        e.add(c.el(L, 'div', [('clear', 'both')]))
    return e


def flex_value(c):
    return c.pick(['1', '2', '0', 'auto', 'none', '1 1 0', '1 0 auto', '0 0 100px', '1 1 50%',
                   '2 1 0%', '100px', '30%', '1 100px', 'calc(20% + 10px)', '0 1 auto',
                   '3 2 40px', 'initial'])


def flex(c, depth=0):
    L = 'x'
    e = c.el(L, 'div', [('display', c.pick(['flex', 'flex', 'inline-flex']))] +
             c.box_decls() + c.size_decls())
    column = c.chance(0.3)
    if column:
        e.style.append(('flex-direction', c.pick(['column', 'column-reverse', 'column'])))
        if c.chance(0.5):
            e.style.append(('height', c.px(80, 300)))
    elif c.chance(0.3):
        e.style.append(('flex-direction', c.pick(['row', 'row-reverse'])))
    if c.chance(0.4):
        e.style.append(('flex-wrap', c.pick(['wrap', 'nowrap'])))
    if c.chance(0.5):
        e.style.append(('justify-content', c.pick(['flex-start', 'flex-end', 'center',
                                                   'space-between', 'space-around'])))
    if c.chance(0.5):
        e.style.append(('align-items', c.pick(['flex-start', 'flex-end', 'center', 'stretch',
                                               'baseline'])))
    for _ in range(c.r.randint(1, 5)):
        if depth < 1 and c.chance(0.15):
            item = flex(c, depth + 1)
        else:
            item = c.el(L, c.pick(['div', 'div', 'span', 'section']),
                        c.box_decls() + c.size_decls())
            if c.chance(0.7):
                item.add(Node.t(c.words(1, 10)))
            if c.chance(0.2):
                item.add(c.el(L, 'div', c.box_decls(), kids=[Node.t(c.words(1, 6))]))
        k = c.r.random()
        if k < 0.4:
            item.style.append(('flex', flex_value(c)))
        elif k < 0.6:
            item.style.append((c.pick(['flex-grow', 'flex-shrink']), c.pick(['0', '1', '2',
                                                                             '0.5'])))
            if c.chance(0.5):
                item.style.append(('flex-basis', c.pick(['auto', '0', '50px', '25%',
                                                         'calc(10% + 20px)'])))
        if c.chance(0.2):
            item.style.append(('align-self', c.pick(['auto', 'flex-start', 'flex-end', 'center',
                                                     'stretch', 'baseline'])))
        if c.chance(0.15):
            item.style.append(('order', c.pick(['-1', '0', '1', '2', '3'])))
        e.add(item)
    return e


def cell(c, L, tag='td'):
    d = []
    if c.chance(0.3):
        d.append(('padding', c.px(0, 12)))
    if c.chance(0.2):
        d.append(('width', c.length(20, 200, em=False, calc=False)))
    if c.chance(0.15):
        d.append(('text-align', c.pick(['left', 'center', 'right'])))
    if c.chance(0.15):
        d.append(('vertical-align', c.pick(['top', 'middle', 'bottom', 'baseline'])))
    if c.chance(0.15):
        d.append(('border', c.border()))
    if c.chance(0.08):
        d.append(('height', c.px(20, 80)))
    e = c.el(L, tag, d)
    if c.chance(0.9):
        e.add(Node.t(c.words(0, 7) if c.chance(0.8) else str(c.r.randint(1, 99999))))
    if c.chance(0.1):
        e.add(c.el(L, 'div', [('width', c.px(20, 120)), ('height', c.px(5, 30))]))
    return e


def tables(c):
    L = 't'
    if c.chance(0.2):
        # Divs displayed as a table.
        t = c.el(L, 'div', [('display', 'table')] + c.box_decls(margins=False) +
                 ([('width', c.length(100, 600, em=False))] if c.chance(0.5) else []) +
                 ([('border-spacing', c.px(0, 6))] if c.chance(0.4) else []))
        for _ in range(c.r.randint(1, 4)):
            row = c.el(L, 'div', [('display', 'table-row')])
            for _ in range(c.r.randint(1, 4)):
                cl = cell(c, L, 'div')
                cl.style.insert(0, ('display', 'table-cell'))
                row.add(cl)
            t.add(row)
        return t
    d = []
    if c.chance(0.5):
        d.append(('border-collapse', c.pick(['collapse', 'separate'])))
    if c.chance(0.5):
        d.append(('width', c.length(100, 600, em=False)))
    if c.chance(0.25):
        d.append(('table-layout', c.pick(['fixed', 'auto'])))
    if c.chance(0.3):
        d.append(('border-spacing', c.px(0, 8)))
    if c.chance(0.4):
        d.append(('border', c.border()))
    d += [x for x in c.box_decls() if x[0].startswith('margin')]
    attrs = {}
    if c.chance(0.3):
        attrs['border'] = str(c.r.randint(0, 2))
    if c.chance(0.3):
        attrs['cellpadding'] = str(c.r.randint(0, 8))
    if c.chance(0.2):
        attrs['cellspacing'] = str(c.r.randint(0, 6))
    t = c.el(L, 'table', d, attrs)
    cols = c.r.randint(1, 5)

    def rows(n, tag='td'):
        out = []
        pending = [0] * cols   # rows a column is still spanned for
        for _ in range(n):
            tr = c.el(L, 'tr')
            col = 0
            while col < cols:
                if pending[col]:
                    pending[col] -= 1
                    col += 1
                    continue
                cl = cell(c, L, tag)
                span = 1
                if c.chance(0.12) and col + 1 < cols:
                    span = c.r.randint(2, cols - col)
                    cl.attrs['colspan'] = str(span)
                if c.chance(0.08) and n > 1:
                    rs = c.r.randint(2, 3)
                    cl.attrs['rowspan'] = str(rs)
                    for k in range(col, min(cols, col + span)):
                        pending[k] = rs - 1
                tr.add(cl)
                col += span
            out.append(tr)
        return out

    groups = []
    if c.chance(0.4):
        groups.append(c.el(L, 'thead').add(*rows(1, 'th')))
    groups.append(c.el(L, 'tbody').add(*rows(c.r.randint(1, 5))))
    if c.chance(0.25):
        groups.append(c.el(L, 'tfoot').add(*rows(1)))
    if c.chance(0.3):
        c.r.shuffle(groups)
    if len(groups) == 1 and c.chance(0.4):
        t.add(*groups[0].children)   # rows straight in the table
    else:
        t.add(*groups)
    return t


def position(c):
    L = 'p'
    wrap = c.el(L, 'div', [('position', 'relative')] + c.box_decls() +
                [('height', c.px(60, 260))] if c.chance(0.6) else
                [('position', c.pick(['relative', 'static']))] + c.box_decls())
    wrap.add(Node.t(c.words(2, 20)))
    for _ in range(c.r.randint(1, 3)):
        k = c.r.random()
        if k < 0.5:
            d = [('position', 'absolute')]
            for side in c.r.sample(['top', 'left', 'right', 'bottom'], c.r.randint(1, 3)):
                d.append((side, c.length(-10, 80, em=False)))
            if c.chance(0.6):
                d.append(('width', c.length(20, 200, em=False)))
            if c.chance(0.5):
                d.append(('height', c.px(10, 80)))
            d += c.box_decls(margins=c.chance(0.3))
            b = c.el(L, c.pick(['div', 'span']), d)
            if c.chance(0.6):
                b.add(Node.t(c.words(1, 8)))
        elif k < 0.8:
            d = [('position', 'relative')]
            for side in c.r.sample(['top', 'left', 'right', 'bottom'], c.r.randint(1, 2)):
                d.append((side, c.length(-20, 40, em=False, calc=False)))
            b = c.el(L, c.pick(['div', 'span', 'p']), d + c.box_decls(), kids=[
                Node.t(c.words(1, 12))])
        else:
            b = paragraph(c, L)
        wrap.add(b)
    return wrap


def pictures(c):
    L = 'm'
    e = c.el(L, c.pick(['div', 'p', 'div']), c.box_decls() + c.size_decls(height=False))
    for _ in range(c.r.randint(1, 4)):
        w, h = c.pick([(100, 50), (64, 64), (200, 120), (300, 200), (32, 16), (640, 480)])
        attrs = {'src': c.image(w, h), 'alt': ''}
        k = c.r.random()
        d = []
        if k < 0.25:
            attrs['width'] = str(c.r.randint(20, 300))
            if c.chance(0.6):
                attrs['height'] = str(c.r.randint(20, 200))
        elif k < 0.45:
            d.append(('width', c.length(20, 300, em=False)))
        elif k < 0.6:
            d.append(('height', c.px(16, 150)))
        elif k < 0.7:
            d.append(('max-width', '100%'))
            if c.chance(0.5):
                d.append(('height', 'auto'))
        if c.chance(0.2):
            d.append(('display', 'block'))
        if c.chance(0.15):
            d += c.box_decls()
        if c.chance(0.15):
            d.append(('vertical-align', c.pick(['middle', 'top', 'bottom', 'baseline'])))
        e.add(c.el(L, 'img', d, attrs))
        if c.chance(0.5):
            e.add(Node.t(' ' + c.words(0, 10) + ' '))
        if c.chance(0.15):
            e.add(c.el(L, 'div', [],
                       kids=[Node.t(c.words(1, 6))]))
    return e


def lists(c, depth=0):
    L = 'l'
    tag = c.pick(['ul', 'ol'])
    d = c.box_decls() if c.chance(0.4) else []
    if c.chance(0.3):
        d.append(('list-style-type', c.pick(['circle', 'square', 'decimal', 'lower-alpha',
                                             'upper-roman', 'none', 'lower-roman'])))
    if c.chance(0.2):
        d.append(('list-style-position', c.pick(['inside', 'outside'])))
    if c.chance(0.2):
        d.append(('padding-left', c.px(0, 40)))
    e = c.el(L, tag, d)
    cls = None
    if c.chance(0.35):
        # Generated content on the items.
        cls = 'g%d' % c.n
        pseudo = c.pick(['::before', '::after', ':before'])
        decl = [('content', c.pick(['"\\2022 "', '"- "', '"New"', '" (1)"', '"»"',
                                    'counter(item) ". "']))]
        if 'counter' in decl[0][1]:
            c.rules.append(('.%s' % cls, [('counter-reset', 'item')]))
            c.rules.append(('.%s > li' % cls, [('counter-increment', 'item')]))
        if c.chance(0.4):
            decl.append(('display', c.pick(['inline-block', 'block'])))
            if c.chance(0.5):
                decl.append(('width', c.px(10, 40)))
        if c.chance(0.3):
            decl.append(('margin-right', c.px(0, 10)))
        if c.chance(0.3):
            decl.append(('font-size', c.pick(['12px', '0.8em', '20px'])))
        c.rules.append(('.%s > li%s' % (cls, pseudo), decl))
        e.attrs['class'] = cls
    for _ in range(c.r.randint(1, 5)):
        li = c.el(L, 'li', [('margin-bottom', c.px(0, 8))] if c.chance(0.2) else [])
        li.add(*inline_run(c, L, 1, 1, 12))
        if depth < 1 and c.chance(0.15):
            li.add(*lists(c, depth + 1))
        e.add(li)
    if c.chance(0.2):
        # A paragraph with generated text before and after it.
        cls2 = 'q%d' % c.n
        c.rules.append(('.%s::before' % cls2, [('content', '"\\201C"')]))
        c.rules.append(('.%s::after' % cls2, [('content', '"\\201D"'),
                                              ('margin-left', c.px(0, 6))]))
        p = paragraph(c, L, text_decls=False)
        p.attrs['class'] = cls2
        return [e, p]
    return [e]


BUILDERS = {'blocks': blocks, 'inline': inline, 'floats': floats, 'flex': flex,
            'tables': tables, 'position': position, 'pictures': pictures, 'lists': lists}

WIDTHS = [240, 320, 360, 400, 480, 500, 600, 640, 768, 800, 1000]


def generate(seed, families=None):
    """The page of SEED: (width, body style, body tree, pictures used [(w, h)])."""
    families = list(families or FAMILIES)
    rng = random.Random('%d:%s' % (seed, ','.join(sorted(families))))
    c = Ctx(rng, families)
    width = rng.choice(WIDTHS)
    body_style = 'margin:%s;font-size:%s' % (rng.choice(['0', '8px', '8px', '16px']),
                                              rng.choice(['16px', '16px', '14px', '20px']))
    if rng.random() < 0.2:
        body_style += ';line-height:%s' % rng.choice(['1.4', '20px', 'normal', '1.5'])
    root = Node('#root')
    for _ in range(rng.randint(1, 4)):
        out = BUILDERS[rng.choice(families)](c)
        root.add(*(out if isinstance(out, list) else [out]))
    if c.rules:
        s = Node('style')
        s.rules = c.rules
        root.children.insert(0, s)
    return width, body_style, root, sorted(c.images)
