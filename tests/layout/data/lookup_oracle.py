"""lxml's answers on the html5lib tree of a page for the lookups of
document_lookup_oracle_test: the tags of the page's elements in document
order ("tag K TAG"), the number of the first element of each id ("id ID K")
and how many elements have an attribute value ("attr NAME VALUE COUNT", a
missing attribute counting as empty). The html element is number 0 (the
layout document stands for it); no element is -1.

Usage: lookup_oracle.py HTMLFILE QUERY...   (QUERY: id:ID or attr:NAME:VALUE)
"""
import sys

import html5lib


def main():
    with open(sys.argv[1], 'rb') as f:
        root = html5lib.parse(f.read(), treebuilder='lxml', namespaceHTMLElements=False)
    top = root.getroot() if hasattr(root, 'getroot') else root
    elements = [e for e in top.iter() if isinstance(e.tag, str)]
    # The document stands for the html element: number 0.
    for k, e in enumerate(elements):
        if k:
            print('tag %d %s' % (k, e.tag))
    for q in sys.argv[2:]:
        parts = q.split(':')
        if parts[0] == 'id':
            k = next((i for i, e in enumerate(elements) if e.get('id') == parts[1]), -1)
            print('id %s %d' % (parts[1], k))
        else:
            n = sum(1 for e in elements if (e.get(parts[1]) or '') == parts[2])
            print('attr %s %s %d' % (parts[1], parts[2], n))


main()
