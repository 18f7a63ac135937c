"""Python's answer for `htcli doc-text FILE --find TEXT [--back] [--case]`.

Reads the command's output on stdin (its "text N \"...\"" lines), and prints
the "match N POS" lines that str.find (forward) or str.rfind (backward) give
on the texts, each character lower-cased alone unless case-sensitive; every
occurrence, overlapping ones too.

Usage: find_oracle.py TEXT BACK CASE   (BACK and CASE are 0 or 1)
"""
import json
import sys


def lower(s):
    return ''.join(c.lower() if len(c.lower()) == 1 else c for c in s)


def main():
    pattern, back, cased = sys.argv[1], sys.argv[2] == '1', sys.argv[3] == '1'
    texts = []
    for line in sys.stdin:
        if line.startswith('text '):
            n, quoted = line.rstrip('\n').split(' ', 2)[1:]
            texts.append((int(n), json.loads(quoted)))
    if not cased:
        pattern = lower(pattern)
    out = []
    order = reversed(texts) if back else texts
    for n, s in order:
        if not cased:
            s = lower(s)
        if back:
            end = len(s)
            i = s.rfind(pattern, 0, end)
            while i >= 0:
                out.append('match %d %d' % (n, i + 1))
                end = i + len(pattern) - 1
                i = s.rfind(pattern, 0, end) if end > 0 else -1
        else:
            i = s.find(pattern)
            while i >= 0:
                out.append('match %d %d' % (n, i + 1))
                i = s.find(pattern, i + 1)
    for line in out:
        print(line)


main()
