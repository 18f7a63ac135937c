#!/usr/bin/python3
"""The JSON walk of `htcli json-tokens FILE`, printed from Python's json module.

  json_tokens.py FILE...           print the walk of each JSON document (a line "# FILE"
                                   before each when there are several)
  json_tokens.py gen SEED N DIR    write N random JSON documents into DIR
"""
import json
import random
import sys
from oracle_text import quote


class Pairs(list):
    pass


class Num(str):
    pass


def emit(v, name, lines):
    pre = quote(name) + ': ' if name is not None else ''
    if isinstance(v, Pairs):
        lines.append(pre + '{')
        for k, x in v:
            emit(x, k, lines)
        lines.append('}')
    elif isinstance(v, list):
        lines.append(pre + '[')
        for x in v:
            emit(x, None, lines)
        lines.append(']')
    elif isinstance(v, Num):
        lines.append(pre + 'number %s %.17g' % (v, float(v)))
    elif isinstance(v, str):
        lines.append(pre + 'string ' + quote(v))
    elif v is True:
        lines.append(pre + 'true')
    elif v is False:
        lines.append(pre + 'false')
    elif v is None:
        lines.append(pre + 'null')
    else:
        raise ValueError(repr(v))


def walk(path):
    with open(path, encoding='utf-8-sig') as f:
        text = f.read()
    v = json.loads(text, object_pairs_hook=Pairs, parse_int=Num, parse_float=Num,
                   parse_constant=lambda c: (_ for _ in ()).throw(ValueError(c)))
    lines = []
    emit(v, None, lines)
    sys.stdout.write('\n'.join(lines) + '\n')
    sys.stdout.flush()


# ---- random documents -----------------------------------------------------------

CHARS = (['a', 'b', 'z', 'A', 'Z', '0', '9', ' ', '/', "'", '"', '\\', '-', '.', ':', ',', '{', ']'] +
         [chr(c) for c in range(0, 32)] +
         ['\u007f', '\u00e9', '\u00a0', '\u0416', '\u044f', '\u20ac', '\u4e2d', '\ufeff', '\uffff',
          '\U0001F600', '\U00010000', '\U0010FFFF'])


def rnd_string(r):
    return ''.join(r.choice(CHARS) for _ in range(r.randrange(0, 12)))


def enc_string(r, s):
    out = ['"']
    for ch in s:
        c = ord(ch)
        short = {'"': '\\"', '\\': '\\\\', '\b': '\\b', '\f': '\\f', '\n': '\\n', '\r': '\\r',
                 '\t': '\\t', '/': '\\/'}
        if ch in short and (ch != '/' or r.random() < 0.5) and (c >= 32 or r.random() < 0.7 or ch == '"' or ch == '\\'):
            out.append(short[ch])
        elif c < 32 or ch in '"\\' or r.random() < 0.2:
            if c > 0xFFFF:
                c -= 0x10000
                hi, lo = 0xD800 + (c >> 10), 0xDC00 + (c & 0x3FF)
                out.append(('\\u%04x\\u%04X' if r.random() < 0.5 else '\\u%04X\\u%04x') % (hi, lo))
            else:
                out.append(('\\u%04x' if r.random() < 0.5 else '\\u%04X') % c)
        else:
            out.append(ch)
    out.append('"')
    return ''.join(out)


def rnd_number(r):
    s = '-' if r.random() < 0.3 else ''
    k = r.random()
    if k < 0.15:
        s += '0'
    elif k < 0.3:
        s += str(r.randrange(1, 10 ** r.randrange(1, 25)))
    else:
        s += str(r.randrange(1, 100000))
    if r.random() < 0.5:
        s += '.' + ''.join(r.choice('0123456789') for _ in range(r.randrange(1, 20)))
    if r.random() < 0.3:
        s += r.choice('eE') + r.choice(['', '+', '-']) + str(r.randrange(0, 340))
    return s


def ws(r):
    return r.choice(['', '', '', ' ', '\n', '\r\n  ', '\t'])


def rnd_value(r, depth, container=False):
    k = r.random() * (0.5 if container else 1)
    if depth < 6 and k < 0.25:
        items = [rnd_value(r, depth + 1) for _ in range(r.randrange(0, 6))]
        return '[' + ws(r) + (',' + ws(r)).join(items) + ws(r) + ']'
    if depth < 6 and k < 0.5:
        members = []
        for _ in range(r.randrange(0, 6)):
            name = rnd_string(r) or 'n'
            members.append(enc_string(r, name) + ws(r) + ':' + ws(r) + rnd_value(r, depth + 1))
        return '{' + ws(r) + (',' + ws(r)).join(members) + ws(r) + '}'
    if k < 0.7:
        return enc_string(r, rnd_string(r))
    if k < 0.9:
        return rnd_number(r)
    return r.choice(['true', 'false', 'null'])


def gen(seed, n, folder):
    r = random.Random(seed)
    for i in range(n):
        doc = ws(r) + rnd_value(r, 0, i % 10 != 0) + ws(r)
        with open('%s/random%03d.json' % (folder, i), 'w', encoding='utf-8', newline='') as f:
            f.write(doc)


if __name__ == '__main__':
    if sys.argv[1] == 'gen':
        gen(int(sys.argv[2]), int(sys.argv[3]), sys.argv[4])
    else:
        for path in sys.argv[1:]:
            if len(sys.argv) > 2:
                print('# ' + path)
            try:
                walk(path)
            except ValueError as e:
                print('error: %s' % e)
