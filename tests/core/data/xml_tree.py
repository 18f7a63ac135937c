#!/usr/bin/python3
"""The element tree of `htcli xml-dump FILE`, printed from Python's xml.etree.

  xml_tree.py dump FILE...          print the tree of each document (a line "# FILE"
                                    before each when there are several)
  xml_tree.py gen SEED N DIR        write N random well-formed XML documents into DIR
  xml_tree.py json FILE...          print the compact XML of the node tree each JSON
                                    document maps to (as `htcli json FILE...` does),
                                    built from Python's json module

One line per element, in document order, indented by two blanks per level: the tag,
then one line per attribute (sorted by name) and one line with the element's text:
its own text and the text after each child (comments and processing instructions
left out). Whitespace is dropped from that text unless the element carries
xml:space="preserve".
"""
import json
import os
import random
import sys
import xml.etree.ElementTree as ET
from oracle_text import quote

WS = ' \t\r\n'
SPACE = '{http://www.w3.org/XML/1998/namespace}space'


def name(n, prefixes):
    # ElementTree expands prefixes to {uri}; the documents here bind each prefix to
    # a URI that names it, so the written prefix can be restored.
    if n.startswith('{'):
        uri, local = n[1:].split('}', 1)
        if uri == 'http://www.w3.org/XML/1998/namespace':
            return 'xml:' + local
        return prefixes[uri] + ':' + local
    return n


def dump(e, depth, prefixes, decls, out):
    pad = '  ' * depth
    out.append(pad + name(e.tag, prefixes))
    attrs = {name(k, prefixes): v for k, v in e.attrib.items()}
    for prefix, uri in decls.get(e, []):
        attrs['xmlns:' + prefix if prefix else 'xmlns'] = uri
    for k in sorted(attrs, key=lambda k: k.encode('utf-16-be')):
        out.append(pad + '  @' + k + '=' + quote(attrs[k]))
    text = (e.text or '') + ''.join(c.tail or '' for c in e)
    if e.attrib.get(SPACE) != 'preserve':
        text = ''.join(ch for ch in text if ch not in WS)
    out.append(pad + '  text=' + quote(text))
    for c in e:
        dump(c, depth + 1, prefixes, decls, out)


def dump_file(path, out):
    # ElementTree leaves namespace declarations out of the attributes; they are put
    # back on the element that carries them.
    prefixes, decls, pending, root = {}, {}, [], None
    for ev, x in ET.iterparse(path, events=['start-ns', 'start']):
        if ev == 'start-ns':
            prefixes[x[1]] = x[0]
            pending.append(x)
        else:
            root = x if root is None else root
            if pending:
                decls[x] = pending
                pending = []
    dump(root, 0, prefixes, decls, out)


# ---- random documents ----------------------------------------------------------

CHARS = ('abcxyz019 ,.;:-_!?()[]{}=+*/#%@$^~|`\'"'
         'абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВЯ' 'éèçñüßÆØÅ' '中文字' '\u00a0\u2013\u2014\u20ac'
         '\U0001F600\U0001F69A')
NAMES = ['a', 'b', 'label', 'goods', 'config', 'item', 'x1', 'A', 'data-row', 'n.v', '_u',
         'товар', 'имя', 'Élément']
PREFIXES = ['wb', 'ozon', 'p']


def rtext(rng, n):
    s = ''.join(rng.choice(CHARS) for _ in range(rng.randint(0, n)))
    return s


def esc(s, attr=False):
    out = []
    for ch in s:
        r = rng_global.random()
        if ch == '&':
            out.append('&amp;')
        elif ch == '<':
            out.append('&lt;')
        elif ch == '>':
            out.append('&gt;')
        elif ch == '"' and attr:
            out.append('&quot;')
        elif r < 0.05:
            out.append('&#%d;' % ord(ch))
        elif r < 0.08:
            out.append('&#x%X;' % ord(ch))
        else:
            out.append(ch)
    return ''.join(out)


def rname(rng, used_prefixes):
    n = rng.choice(NAMES)
    if rng.random() < 0.2:
        p = rng.choice(PREFIXES)
        used_prefixes.add(p)
        n = p + ':' + n
    return n


def element(rng, depth, used, out, ws):
    tag = rname(rng, used)
    attrs = {}
    for _ in range(rng.randint(0, 4)):
        attrs[rname(rng, used)] = rtext(rng, 12)
    preserve = rng.random() < 0.1
    if preserve:
        attrs['xml:space'] = 'preserve'
    a = ''.join(' %s%s"%s"' % (k, rng.choice(['=', ' = ']), esc(v, True)) for k, v in attrs.items())
    if depth > 0 and (depth > 5 or rng.random() < 0.3):
        out.append('<%s%s%s/>' % (tag, a, rng.choice(['', ' '])))
        return
    out.append('<%s%s>' % (tag, a))
    for _ in range(rng.randint(3 if depth == 0 else 0, 6)):
        r = rng.random()
        if r < 0.3:
            out.append(esc(rtext(rng, 20)))
        elif r < 0.4:
            out.append(rng.choice(ws))
        elif r < 0.47:
            out.append('<![CDATA[%s]]>' % rtext(rng, 10).replace(']]>', ''))
        elif r < 0.52:
            out.append('<!--%s-->' % rtext(rng, 10).replace('--', '').rstrip('-'))
        elif r < 0.55:
            out.append('<?pi%d %s?>' % (rng.randint(0, 9), rtext(rng, 8).replace('?>', '')))
        else:
            element(rng, depth + 1, used, out, ws)
    out.append('</%s>' % tag)


def document(rng):
    used = set()
    body = []
    element(rng, 0, used, body, ['\n', '\n  ', '  ', '\t', ' \n\t '])
    # The namespace declarations go on the root, one URI per prefix.
    root = body[0]
    decl = ''.join(' xmlns:%s="urn:%s"' % (p, p) for p in sorted(used))
    cut = root.index('/>') if root.endswith('/>') and body[1:] == [] else root.rindex('>')
    body[0] = root[:cut] + decl + root[cut:]
    head = ''
    if rng.random() < 0.5:
        head += '<?xml version="1.0" encoding="UTF-8"?>\n'
    if rng.random() < 0.3:
        head += '<!-- head -->\n'
    if rng.random() < 0.3:
        head += '<?xml-stylesheet href="s.xsl" type="text/xsl"?>\n'
    return head + ''.join(body) + rng.choice(['', '\n', '\n<!-- tail -->\n'])


rng_global = random.Random(0)


# ---- JSON mapped to a node tree, written as compact XML ---------------------------

class Pairs(list):
    pass


class Num(str):
    pass


class Node:
    def __init__(self, tag):
        self.tag = tag
        self.attrs = {}
        self.kids = None  # created with the first child
        self.content = ''

    def add(self, tag):
        n = Node(tag)
        if self.kids is None:
            self.kids = []
        self.kids.append(n)
        return n


def units(s):
    """UTF-16 code units of s (lone surrogates kept)."""
    b = s.encode('utf-16-le', 'surrogatepass')
    return [b[i] | (b[i + 1] << 8) for i in range(0, len(b), 2)]


def raw(s):
    """s as the writer leaves it: lone surrogates become U+FFFD on the way to UTF-8."""
    out, u, i = [], units(s), 0
    while i < len(u):
        c = u[i]
        if 0xD800 <= c <= 0xDBFF and i + 1 < len(u) and 0xDC00 <= u[i + 1] <= 0xDFFF:
            out.append(chr(0x10000 + ((c - 0xD800) << 10) + (u[i + 1] - 0xDC00)))
            i += 2
            continue
        out.append('\ufffd' if 0xD800 <= c <= 0xDFFF else chr(c))
        i += 1
    return ''.join(out)


def escape(s, attr):
    out = []
    for ch in s:
        c = ord(ch)
        if c <= 8:
            out.append('&#%d;' % c)
        elif ch == '&':
            out.append('&amp;')
        elif ch == '<':
            out.append('&lt;')
        elif ch == '>':
            out.append('&gt;')
        elif c == 0xA0:
            out.append('&#160;')
        elif attr and ch == '\t':
            out.append('&#9;')
        elif attr and ch == '\n':
            out.append('&#10;')
        elif ch == '\r':  # a reader reads a raw CR (or CR LF) as LF, in text too
            out.append('&#13;')
        elif attr and ch == '"':
            out.append('&quot;')
        elif c > 0xFFFF and not attr:
            out.append('&#x%06X;' % c)
        else:
            out.append(ch)
    return ''.join(out)


def lone_to_entity(s, attr):
    # An unpaired surrogate in a text or attribute value is written "&#xFFFD;".
    out, pieces, u, i = [], [], units(s), 0
    while i < len(u):
        c = u[i]
        if 0xD800 <= c <= 0xDBFF and i + 1 < len(u) and 0xDC00 <= u[i + 1] <= 0xDFFF:
            pieces.append(chr(0x10000 + ((c - 0xD800) << 10) + (u[i + 1] - 0xDC00)))
            i += 2
        elif 0xD800 <= c <= 0xDFFF:
            pieces.append(None)
            i += 1
        else:
            pieces.append(chr(c))
            i += 1
    for p in pieces:
        out.append('&#xFFFD;' if p is None else escape(p, attr))
    return ''.join(out)


def scalar_text(v):
    if v is True:
        return 'true'
    if v is False:
        return 'false'
    if v is None:
        return 'null'
    return str(v)


def is_container(v):
    return isinstance(v, (Pairs, list))


def fill(node, v):
    if node.tag == '':
        node.tag = 'object' if isinstance(v, Pairs) else 'array'
    if isinstance(v, Pairs):
        for k, x in v:
            if is_container(x):
                parts = k.split('/')
                n = node
                for part in parts:
                    n = n.add(part)
                fill(n, x)
            else:
                if k == '':
                    raise ValueError('Incorrect JSON, token expected.')
                node.attrs[k] = scalar_text(x)
    else:
        for x in v:
            if is_container(x):
                fill(node.add('object' if isinstance(x, Pairs) else 'array'), x)
            else:
                node.add('value').content = scalar_text(x)


def code(n, out):
    if n.tag == '':
        out.append(lone_to_entity(n.content, False))
        for k in n.kids or []:
            code(k, out)
        return
    out.append('<' + raw(n.tag))
    for k in sorted(n.attrs, key=lambda k: k.encode('utf-16-be', 'surrogatepass')):
        out.append(' %s="%s"' % (raw(k), lone_to_entity(n.attrs[k], True)))
    if n.kids is None and n.content == '':
        out.append('/>')
        return
    out.append('>')
    if n.content and not (n.kids is not None and n.content.strip(' \t\r\n') == ''):
        out.append(lone_to_entity(n.content, False))
    for k in n.kids or []:
        code(k, out)
    out.append('</%s>' % raw(n.tag))


def json_code(path):
    with open(path, encoding='utf-8-sig', errors='surrogatepass') as f:
        text = f.read()
    v = json.loads(text, object_pairs_hook=Pairs, parse_int=Num, parse_float=Num)
    if is_container(v):
        root = Node('')
        fill(root, v)
    else:
        root = Node('')
        root.content = scalar_text(v)
    out = []
    code(root, out)
    return ''.join(out)


def main():
    if sys.argv[1] == 'gen':
        global rng_global
        seed, n, d = int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
        rng = random.Random(seed)
        rng_global = random.Random(seed + 1)
        for i in range(n):
            text = document(rng)
            ET.fromstring(text.encode('utf-8'))  # must be well-formed
            with open(os.path.join(d, 'doc%03d.xml' % i), 'wb') as f:
                f.write(text.encode('utf-8'))
        return
    files = sys.argv[2:]
    out = []
    for f in files:
        if len(files) > 1:
            out.append('# ' + f)
        if sys.argv[1] == 'json':
            try:
                out.append(json_code(f))
            except ValueError as e:
                out.append('error: %s' % e)
        else:
            dump_file(f, out)
    sys.stdout.buffer.write(('\n'.join(out) + '\n').encode('utf-8'))


main()
