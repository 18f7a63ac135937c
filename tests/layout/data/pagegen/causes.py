"""Sorts reduced pages (check.py run --reduce-all FILE) into their likely
causes by what the few lines left hold, and counts them, most frequent first.

  causes.py FILE [--show CAUSE]

The rules are tried in order; the first that matches names the cause. Each
cause says who owns it: "part" for a difference the engine's documented
behaviour decides (kept), "open" for the rest.
"""
import re
import sys

# (cause, owner, test on (body html, target id, target element's html, ours, chromium))
RULES = [
    ('hr borders: 1px solid top and 0.5px bottom, not 1px inset all round', 'part',
     lambda b, t, e, o, c: '<hr' in b),
    ('heading margins: h2 .75em and h3 .83em, not .83em and 1em', 'part',
     lambda b, t, e, o, c: re.search(r'<h[23]', b) and not re.search(r'<h[23][^>]*margin', b)),
    ('an empty inline element: its box is 0 high on the baseline, or it makes no line', 'open',
     lambda b, t, e, o, c: re.search(r'<(span|b|i|em|strong|a|small|u|mark) id="%s"[^>]*></' % re.escape(t), b)),
    ('an element closed directly inside a table goes after it (Chromium: before)', 'part',
     lambda b, t, e, o, c: re.search(r'<(table|tr|tbody|thead|tfoot)\b[^>]*>(?:(?!</table>).)*?</t[dhr]>\s*<(div|p|section|span|img)\b', b)
     or re.search(r'<table\b[^>]*>\s*<(div|p|section|span)\b', b)),
    ('a stray end tag changes nothing: a </p> whose paragraph a block closed makes none', 'part',
     lambda b, t, e, o, c: re.search(r'<p\b[^>]*>(?:(?!</p>).)*?<(div|section|article|header|footer|main|ul|ol|table|h[1-6]|aside)\b'
                                     r'(?:(?!<p\b).)*?</p>', b, re.S)),
    ("a table's bottom margin does not collapse with the top margin of the box after it", 'part',
     lambda b, t, e, o, c: o and c and re.search(r'<table\b[^>]*margin', b) and '</table>' in b
     and b.find('id="%s"' % t) > b.find('</table>') and abs(o[1] - c[1]) > 3),
    ('an img without a source is 16 x 16, its placeholder', 'part',
     lambda b, t, e, o, c: unsized_placeholder(b)),
    ('blockquote: 40px left padding and right margin, not 40px side margins', 'part',
     lambda b, t, e, o, c: '<blockquote' in b),
    ('table-layout: fixed with an automatic width fills its container', 'part',
     lambda b, t, e, o, c: 'table-layout:fixed' in b and not re.search(r'table-layout:fixed[^"]*width|width[^"]*table-layout:fixed', b)),
    ('table border attribute: the cells take its width (Chromium 1px)', 'part',
     lambda b, t, e, o, c: re.search(r'<table[^>]* border="([2-9]|[1-9][0-9])"', b)),
    ('rows spanned by a cell share the height it needs evenly', 'part',
     lambda b, t, e, o, c: 'rowspan=' in b),
    ('a table cell aligns its content on the baseline as in the middle', 'part',
     lambda b, t, e, o, c: 'display:table-cell' in b and 'vertical-align' not in b and o and c
     and o[1] > c[1] + 3 and abs(o[0] - c[0]) <= 3),
    ('a line holds text up to half a pixel past its width, in whole pixels', 'part',
     lambda b, t, e, o, c: o and c and re.search(r'font-size:(14px|18px|0\.9em|0\.7em|90%|70%|1\.4em|140%)', b)
     and o[3] < c[3] - 3),
    ('line break after , ! % ? - and before /, as the text runs are cut', 'part',
     lambda b, t, e, o, c: re.search(r'\w[,/!%?]\w|https?:|\w-\w', b) and o and c and o[3] > c[3] + 3),
    ('font ascent and descent of a fractional pixel (Chromium rounds each)', 'open',
     lambda b, t, e, o, c: o and c and (re.search(r'font-size:(14px|18px|0\.8em|1\.5em|120%|75%|90%|1\.2em|smaller|larger)', b))
     and abs(o[2] - c[2]) <= 3),
    ('an empty list item takes no line height', 'open',
     lambda b, t, e, o, c: re.search(r'<li[^>]*></li>', b) and o and c and o[3] < c[3]),
    ('text directly in a flex container makes no flex item', 'part',
     lambda b, t, e, o, c: re.search(r'display:(inline-)?flex[^>]*>[^<\s]', b) or
     re.search(r'display:(inline-)?flex.*</(div|section|span)>[^<\s]', b)),
    ('justify-content: center never starts a line before its start edge, space-around leaves '
     'the same room at the ends as between the items', 'part',
     lambda b, t, e, o, c: o and c and (
         ('justify-content:center' in b and ((c[0] < o[0] - 3 and c[0] < 0) or
                                             (c[1] < o[1] - 3 and c[1] < 0))) or
         ('justify-content:space-around' in b and (abs(c[0] - o[0]) > 3 or abs(c[1] - o[1]) > 3)))),
    ('inline box height leaves out the vertical borders', 'part',
     lambda b, t, e, o, c: o and c and re.search(r'border', e) and not re.search(
         r'display:(inline-)?(block|flex|table)', e) and re.match(r'<(span|b|i|em|strong|a|small|u|mark)\b', e)
     and abs((c[3] - o[3])) > 3),
    ('a unitless line-height below 1.2 on an inline element is 1.2', 'part',
     lambda b, t, e, o, c: re.search(r'<(span|b|i|em|strong|a|small|u|mark) [^>]*line-height:(0?\.\d+|1(\.[01]\d*)?)[;"]', b)),
    ('an empty inline element: its box is 0 high on the baseline, or it makes no line', 'open',
     lambda b, t, e, o, c: re.search(r'<(span|b|i|em|strong|a|small|u|mark) id="%s"[^>]*></' % re.escape(t), b)
     and 'border' not in e),
    ('an inline element without a box of its own: Chromium gives the union of what it holds', 'part',
     lambda b, t, e, o, c: culled(b, t, e)),
    ('blockquote: 40px left padding and right margin, not 40px side margins', 'part',
     lambda b, t, e, o, c: '<blockquote' in b),
    ('table-layout: fixed with an automatic width fills its container', 'part',
     lambda b, t, e, o, c: 'table-layout:fixed' in b and not re.search(r'table-layout:fixed[^"]*width|width[^"]*table-layout:fixed', b)),
    ('font-size: smaller is 80%, not a sixth less', 'part',
     lambda b, t, e, o, c: 'font-size:smaller' in b),
    ('font ascent and descent of a fractional pixel (Chromium rounds each)', 'open',
     lambda b, t, e, o, c: o and c and (re.search(r'font-size:(14px|18px|0\.8em|1\.5em|120%|75%|90%|1\.2em|smaller|larger)', b))
     and abs(o[2] - c[2]) <= 3),
    ('an empty list item is 1em high (li min-height: 1em), not a line of its marker', 'part',
     lambda b, t, e, o, c: re.search(r'<li[^>]*></li>', b) and o and c and o[3] != c[3]),
    ('a marker inside the content box takes 20px of the first line, no line of its own', 'part',
     lambda b, t, e, o, c: 'list-style-position:inside' in b),
    ('text directly in a flex container makes no flex item', 'part',
     lambda b, t, e, o, c: re.search(r'display:(inline-)?flex[^>]*>[^<\s]', b) or
     re.search(r'display:(inline-)?flex.*</(div|section|span)>[^<\s]', b)),
    ('margins collapsing through empty blocks', 'open',
     lambda b, t, e, o, c: re.search(r'<(div|section|p|aside|header|footer|main|article)[^>]*(margin[^>]*)?></\1>', b)),
    ('clearance and floats', 'open', lambda b, t, e, o, c: 'clear:' in b),
    ('sup/sub and the line box strut', 'open',
     lambda b, t, e, o, c: re.search(r'vertical-align:(super|sub)|<small', b)),
    ('inline-block baselines', 'open', lambda b, t, e, o, c: 'inline-block' in b),
    ('flex order, baseline, align-items', 'open',
     lambda b, t, e, o, c: re.search(r'(?<![-\w])order:|align-(items|self):baseline', b)),
    ('row group order and boxes (tfoot, thead)', 'open',
     lambda b, t, e, o, c: re.search(r'<t(foot|head|body)', b)),
    ('collapsed table borders', 'open', lambda b, t, e, o, c: 'border-collapse:collapse' in b),
    ('picture attributes against the style sheet', 'open',
     lambda b, t, e, o, c: re.search(r'<img[^>]*(width|height)="', b) and 'style=' in b),
    ('automatic table width distribution', 'open',
     lambda b, t, e, o, c: '<table' in b or 'display:table' in b),
    ('flex layout', 'open', lambda b, t, e, o, c: 'flex' in b),
    ('floats', 'open', lambda b, t, e, o, c: 'float:' in b),
    ('positioning', 'open', lambda b, t, e, o, c: 'position:' in b),
    ('lists and generated content', 'open', lambda b, t, e, o, c: re.search(r'<(ol|ul|li)|content:', b)),
    ('white-space and alignment', 'open', lambda b, t, e, o, c: re.search(r'white-space|text-align', b)),
    ('other', 'open', lambda b, t, e, o, c: True),
]

def unsized_placeholder(b):
    """Whether the page holds a picture without a source that neither its
    attributes nor its style size on both sides."""
    for tag in re.findall(r'<img\b[^>]*>', b):
        if 'src=' in tag:
            continue
        wide = re.search(r'width="|[;"]width:', tag)
        high = re.search(r'height="|[;"]height:', tag)
        if not (wide and high):
            return True
    return False


def culled(b, t, e):
    """Whether the target is an inline element with no paddings, borders, margins
    or background of its own that holds a box reaching past its text: a padded
    inline, an atomic box, a picture or a box aligned off the baseline."""
    if not re.match(r'<(span|b|i|em|strong|a|small|u|mark)\b', e) or \
            re.search(r'padding|border|margin|background|display', e):
        return False
    inner = b[b.find(e) + len(e):]
    return bool(re.match(r'[^<]*(<[^>]*>[^<]*)*?<[a-z]+ [^>]*(padding|border|inline-block|vertical-align:(top|bottom|middle|text-top))'
                         r'|[^<]*(<[^>]*>[^<]*)*?<img', inner))


NOTE = re.compile(r'<!-- (\S+): ours \((\w+)\) ([^,]*), chromium ([^>]*) -->')


def cases(path):
    text = open(path, encoding='utf-8').read()
    for chunk in text.split('=== ')[1:]:
        head, _, body = chunk.partition('\n')
        m = NOTE.search(body)
        if not m:
            continue
        nums = lambda s: [float(v) for v in s.split()] if s.strip() != '-' else None  # noqa: E731
        target = m.group(1)
        el = re.search(r'<[a-z0-9]+ id="%s"[^>]*>' % re.escape(target), body)
        yield head, body[m.end():], target, el.group(0) if el else '', nums(m.group(3)), nums(m.group(4))


def classify(path):
    out = {}
    for head, body, target, el, ours, theirs in cases(path):
        for name, owner, test in RULES:
            if test(head + '\n' + body, target, el, ours, theirs):
                out.setdefault((name, owner), []).append((head, body))
                break
    return out


def main():
    path = sys.argv[1]
    show = sys.argv[3] if len(sys.argv) > 3 and sys.argv[2] == '--show' else None
    out = classify(path)
    total = sum(len(v) for v in out.values())
    for (name, owner), v in sorted(out.items(), key=lambda kv: -len(kv[1])):
        print('%5d %5.1f%%  %-6s %s' % (len(v), 100.0 * len(v) / total, owner, name))
        if show and show in name:
            for head, body in v:
                print('    === ' + head + '\n' + body)
    print('%5d reduced pages' % total)


if __name__ == '__main__':
    main()
