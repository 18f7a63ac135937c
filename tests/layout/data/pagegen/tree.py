"""The element tree of a generated page body: what the generator builds, the
reducer cuts down, and both write back as HTML.

A node is an element (tag, attributes, inline style as an ordered list of
declarations, children) or a text; a <style> element keeps its rules as
(selector, declarations) pairs, so that the reducer can take out a rule or a
declaration of it like one of a style attribute.
"""
import html
import html.parser

VOID = {'img', 'br', 'wbr', 'hr', 'input'}


class Node:
    def __init__(self, tag, attrs=None, style=None, children=None, text=None):
        self.tag = tag            # None for a text
        self.attrs = dict(attrs or {})   # without "style"
        self.style = list(style or [])   # [(property, value)]
        self.children = list(children or [])
        self.text = text          # a text's characters
        self.rules = []           # a <style> element's [(selector, [(property, value)])]

    @staticmethod
    def t(text):
        return Node(None, text=text)

    def add(self, *kids):
        self.children.extend(kids)
        return self

    def walk(self):
        yield self
        for c in self.children:
            yield from c.walk()

    def clone(self):
        n = Node(self.tag, self.attrs, self.style, [c.clone() for c in self.children], self.text)
        n.rules = [(s, list(d)) for s, d in self.rules]
        return n


def style_text(decls):
    return ';'.join('%s:%s' % d for d in decls)


def parse_style(text):
    out = []
    for part in text.split(';'):
        if ':' in part:
            p, v = part.split(':', 1)
            if p.strip():
                out.append((p.strip().lower(), v.strip()))
    return out


def to_html(n):
    if n.tag is None:
        return html.escape(n.text, quote=False)
    if n.tag == '#root':
        return ''.join(to_html(c) for c in n.children)
    attrs = ''.join(' %s="%s"' % (k, html.escape(v)) if v != '' else ' ' + k
                    for k, v in n.attrs.items())
    if n.style:
        attrs += ' style="%s"' % html.escape(style_text(n.style))
    if n.tag == 'style':
        body = ''.join('%s{%s}' % (s, style_text(d)) for s, d in n.rules)
        return '<style>%s</style>' % body
    if n.tag in VOID:
        return '<%s%s>' % (n.tag, attrs)
    return '<%s%s>%s</%s>' % (n.tag, attrs, ''.join(to_html(c) for c in n.children), n.tag)


def parse_rules(text):
    rules = []
    for chunk in text.split('}'):
        if '{' in chunk:
            sel, body = chunk.split('{', 1)
            rules.append((sel.strip(), parse_style(body)))
    return rules


class _Builder(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.root = Node('#root')
        self.stack = [self.root]

    def handle_starttag(self, tag, attrs):
        a = {k: (v if v is not None else '') for k, v in attrs}
        style = parse_style(a.pop('style', ''))
        n = Node(tag, a, style)
        self.stack[-1].children.append(n)
        if tag not in VOID:
            self.stack.append(n)

    def handle_startendtag(self, tag, attrs):
        self.handle_starttag(tag, attrs)
        if tag not in VOID:
            self.stack.pop()

    def handle_endtag(self, tag):
        for i in range(len(self.stack) - 1, 0, -1):
            if self.stack[i].tag == tag:
                del self.stack[i:]
                return

    def handle_data(self, data):
        top = self.stack[-1]
        if top.tag == 'style':
            top.rules.extend(parse_rules(data))
        elif data:
            top.children.append(Node.t(data))


def from_html(text):
    """The tree of a body's HTML as this module writes it (a "#root" node)."""
    b = _Builder()
    b.feed(text)
    b.close()
    return b.root
