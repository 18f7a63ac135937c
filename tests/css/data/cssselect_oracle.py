"""For each selector line: the selector, then the document-order numbers (from 0) of
the elements cssselect matches in the fixture (read as XML with lxml), in the
spelling of `htcli css-match`.

Usage: cssselect_oracle.py HTMLFILE SELECTORFILE
"""
import sys

from cssselect import GenericTranslator
from lxml import etree


def main():
    root = etree.parse(sys.argv[1]).getroot()
    elements = [e for e in root.iter() if isinstance(e.tag, str)]
    number = {id(e): i for i, e in enumerate(elements)}
    translator = GenericTranslator()
    with open(sys.argv[2], encoding='utf-8') as f:
        for line in f.read().splitlines():
            if not line:
                continue
            found = root.xpath(translator.css_to_xpath(line, prefix='descendant-or-self::'))
            nums = sorted(number[id(e)] for e in found)
            sys.stdout.write(line + ''.join(' %d' % n for n in nums) + '\n')


if __name__ == '__main__':
    main()
