"""The outline of a PDF as pypdf reads it, and outline fixtures written with pypdf.

  pypdf_outline.py list FILE   one line per item, depth first: level, page index
                               (-1 when pypdf finds none) and title, tab-separated
  pypdf_outline.py make OUT    a five-page file whose outline has three levels,
                               named destinations in the Names tree and a GoTo item
"""
import sys

import pypdf
from pypdf.generic import ArrayObject, DictionaryObject, NameObject, NumberObject, TextStringObject


def walk(reader, items, level, out):
    for item in items:
        if isinstance(item, list):
            walk(reader, item, level + 1, out)
            continue
        try:
            page = reader.get_destination_page_number(item)
        except Exception:
            page = -1
        if page is None:
            page = -1
        title = item.title.replace('\\', '\\\\').replace('\t', '\\t').replace('\r', '\\r').replace('\n', '\\n')
        out.append('%d\t%d\t%s' % (level, page, title))


def make(path):
    writer = pypdf.PdfWriter()
    for _ in range(5):
        writer.add_blank_page(width=612, height=792)
    top = writer.add_outline_item('Глава 1 & <введение>', 0)
    sub = writer.add_outline_item('Section 1.1', 1, parent=top)
    writer.add_outline_item('Deep 1.1.1', 2, parent=sub)
    writer.add_outline_item('Section 1.2', 3, parent=top)
    writer.add_outline_item('Chapter 2', 4)
    # A named destination, and an item that goes there through a GoTo action.
    writer.add_named_destination('target', 2)
    goto = DictionaryObject({NameObject('/S'): NameObject('/GoTo'), NameObject('/D'): TextStringObject('target')})
    item = writer.add_outline_item('Named', 0)
    item_obj = item.get_object()
    if '/Dest' in item_obj:
        del item_obj['/Dest']
    item_obj[NameObject('/A')] = goto
    with open(path, 'wb') as f:
        writer.write(f)


def main():
    if sys.argv[1] == 'make':
        make(sys.argv[2])
        return
    reader = pypdf.PdfReader(sys.argv[2])
    out = []
    walk(reader, reader.outline, 0, out)
    sys.stdout.write(''.join(line + '\n' for line in out))


main()
