#!/usr/bin/env python3
"""Prints the math elements of an HTML file in a canonical form, one per line.

The form drops attributes, semantics wrappers and annotations, reads mn and mo as
mi, and unwraps mrow elements with a single child (and an mrow that is the only
child of math), so the MathML of two
converters compares by its structure and texts.
"""
import re
import sys
import xml.etree.ElementTree as ET


def local(tag):
    return tag.split('}')[-1]


def canon(e):
    tag = local(e.tag)
    kids = [k for k in e if local(k.tag) != 'annotation' and local(k.tag) != 'annotation-xml']
    if tag == 'semantics':
        return canon(kids[0]) if kids else ''
    if tag in ('mn', 'mo'):
        tag = 'mi'
    if tag == 'mrow' and len(kids) == 1:
        return canon(kids[0])
    # math is an inferred mrow: an mrow as its only child adds nothing.
    if tag == 'math' and len(kids) == 1 and local(kids[0].tag) == 'semantics':
        kids = [k for k in kids[0] if not local(k.tag).startswith('annotation')]
    if tag == 'math' and len(kids) == 1 and local(kids[0].tag) == 'mrow':
        kids = [k for k in kids[0]]
    if tag == 'mi':
        return 'mi:' + (e.text or '').strip()
    return tag + '(' + ','.join(canon(k) for k in kids) + ')'


def main():
    html = open(sys.argv[1], encoding='utf-8').read()
    for m in re.finditer(r'<math[ >].*?</math>', html, re.S):
        print(canon(ET.fromstring(m.group(0))))


if __name__ == '__main__':
    main()
