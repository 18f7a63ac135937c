"""The OOXML converters on files outside producers make at test time.

Usage: producers_oracle.py CASE HTCLI DIR

CASE is one of:
- chart: LibreOffice writes a DOCX holding a column chart of two named series; our
  HTML's chart legend names both, in order, as the chart part's series texts read
  with ElementTree give them.
- sheet: LibreOffice writes an XLSX whose sheet drawing holds a rounded rectangle
  with text and an ellipse with an axial (three-stop) gradient; each shape is in the
  table cell its anchor names (xdr:from read with ElementTree), the text in its
  cell, and the ellipse's SVG (drawn by rsvg-convert) has the gradient's stops: the
  outer stop's colour near its ends, the middle stop's at its centre.
- writer: pandoc writes an HTML page (headings, emphasis, floated and inline
  pictures, lists, a table); htcli html-docx writes it as DOCX. python-docx opens it
  (headings, texts, the table, the pictures in order with their floats and wrap
  sides, the numbering); pandoc's plain text of the DOCX has the words and pictures
  of pandoc's plain text of the HTML, and LibreOffice's text export of the DOCX the
  words of its text export of the HTML, in order.

Prints one line per difference and "OK" when there is none.
"""
import os
import re
import subprocess
import sys
import zipfile
import xml.etree.ElementTree as ET
from html.parser import HTMLParser

C = '{http://schemas.openxmlformats.org/drawingml/2006/chart}'
A = '{http://schemas.openxmlformats.org/drawingml/2006/main}'
XDR = '{http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing}'
W = '{http://schemas.openxmlformats.org/wordprocessingml/2006/main}'
WP = '{http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing}'
R = '{http://schemas.openxmlformats.org/officeDocument/2006/relationships}'

problems = []


def run(args, **kw):
    return subprocess.run(args, capture_output=True, timeout=300, **kw)


def soffice(folder, target, files, infilter=None):
    """LibreOffice converts FILES (in FOLDER) to TARGET there."""
    args = ['soffice', '-env:UserInstallation=file://' + os.path.join(folder, 'lo'),
            '--headless', '--norestore']
    if infilter:
        args.append('--infilter=' + infilter)
    run(args + ['--convert-to', target, '--outdir', folder] + files, cwd=folder,
        env=dict(os.environ, HOME=folder))


def produced_part(d, name, text, target, folder):
    """LibreOffice converts NAME (TEXT written in D) to TARGET; the root of its first
    XML part under FOLDER, read with ElementTree, and the file (None when none was
    written)."""
    with open(os.path.join(d, name), 'w') as f:
        f.write(text)
    soffice(d, target, [name])
    out = os.path.join(d, os.path.splitext(name)[0] + '.' + target)
    if not os.path.exists(out):
        problems.append('LibreOffice wrote no %s' % target.upper())
        return None, None
    with zipfile.ZipFile(out) as z:
        part = [n for n in z.namelist() if n.startswith(folder) and n.endswith('.xml')]
        return out, ET.fromstring(z.read(part[0]))


ODF = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
       'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
       'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
       'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" '
       'xmlns:chart="urn:oasis:names:tc:opendocument:xmlns:chart:1.0" '
       'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
       'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
       'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
       'office:version="1.3"')


def cell(text):
    return ('<table:table-cell office:value-type="string"><text:p>%s</text:p>'
            '</table:table-cell>' % text)


def number(value):
    return ('<table:table-cell office:value-type="float" office:value="%d"><text:p>%d</text:p>'
            '</table:table-cell>' % (value, value))


class Legend(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.names = []

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == 'g' and a.get('class') == 'chart-legend-item':
            self.names.append(a.get('value'))


def chart(htcli, d):
    rows = [('Jan', 3, 5), ('Feb', 4, 2), ('Mar', 6, 1)]
    body = ''.join('<table:table-row>%s%s%s</table:table-row>' % (cell(m), number(a), number(b))
                   for m, a, b in rows)
    fodt = ('<?xml version="1.0" encoding="UTF-8"?><office:document %s '
            'office:mimetype="application/vnd.oasis.opendocument.text"><office:body><office:text>'
            '<text:p>Fruit sold</text:p><text:p><draw:frame draw:name="Chart1" svg:width="12cm" '
            'svg:height="8cm" text:anchor-type="as-char"><draw:object><office:document '
            'office:mimetype="application/vnd.oasis.opendocument.chart" office:version="1.3">'
            '<office:body><office:chart><chart:chart svg:width="12cm" svg:height="8cm" '
            'chart:class="chart:bar"><chart:legend chart:legend-position="end"/>'
            '<chart:plot-area table:cell-range-address="local-table.$A$1:.$C$4" '
            'chart:data-source-has-labels="both"><chart:axis chart:dimension="x" '
            'chart:name="primary-x"><chart:categories '
            'table:cell-range-address="local-table.$A$2:.$A$4"/></chart:axis>'
            '<chart:axis chart:dimension="y" chart:name="primary-y"/>'
            '<chart:series chart:values-cell-range-address="local-table.$B$2:.$B$4" '
            'chart:label-cell-address="local-table.$B$1" chart:class="chart:bar"/>'
            '<chart:series chart:values-cell-range-address="local-table.$C$2:.$C$4" '
            'chart:label-cell-address="local-table.$C$1" chart:class="chart:bar"/>'
            '</chart:plot-area><table:table table:name="local-table"><table:table-header-columns>'
            '<table:table-column/></table:table-header-columns><table:table-columns>'
            '<table:table-column table:number-columns-repeated="2"/></table:table-columns>'
            '<table:table-header-rows><table:table-row><table:table-cell><text:p/></table:table-cell>'
            '%s%s</table:table-row></table:table-header-rows><table:table-rows>%s</table:table-rows>'
            '</table:table></chart:chart></office:chart></office:body></office:document>'
            '</draw:object></draw:frame></text:p></office:text></office:body></office:document>'
            % (ODF, cell('Apples'), cell('Pears'), body))
    docx, root = produced_part(d, 'chart.fodt', fodt, 'docx', 'word/charts/')
    if docx is None:
        return
    theirs = [''.join(t.text or '' for t in ser.find(C + 'tx').iter() if t.tag in (C + 'v', A + 't'))
              for ser in root.iter(C + 'ser')]
    if theirs != ['Apples', 'Pears']:
        problems.append('LibreOffice named the series %r' % theirs)
    out = run([htcli, 'docx-html', docx])
    if out.returncode != 0:
        problems.append('docx-html failed: %d %s' % (out.returncode, out.stderr.decode(errors='replace')[:300]))
        return
    p = Legend()
    p.feed(out.stdout.decode())
    if p.names != theirs:
        problems.append('legend %r, series %r' % (p.names, theirs))


class Table(HTMLParser):
    """The cells of the first table: rows of each cell's source text."""

    def __init__(self, text):
        super().__init__(convert_charrefs=False)
        self.text = text
        self.lines = [0]
        for m in re.finditer('\n', text):
            self.lines.append(m.end())
        self.rows, self.start, self.depth = [], None, 0
        self.feed(text)

    def position(self):
        line, col = self.getpos()
        return self.lines[line - 1] + col

    def handle_starttag(self, tag, attrs):
        if tag == 'table':
            self.depth += 1
        if self.depth != 1:
            return
        if tag == 'tr':
            self.rows.append([])
        elif tag == 'td':
            self.start = self.position() + len(self.get_starttag_text())

    def handle_endtag(self, tag):
        if self.depth == 1 and tag == 'td' and self.start is not None:
            self.rows[-1].append(self.text[self.start:self.position()])
            self.start = None
        if tag == 'table':
            self.depth -= 1


def sheet(htcli, d):
    from PIL import Image
    fods = ('<?xml version="1.0" encoding="UTF-8"?><office:document %s '
            'office:mimetype="application/vnd.oasis.opendocument.spreadsheet">'
            '<office:styles><draw:gradient draw:name="g1" draw:style="axial" '
            'draw:start-color="#0000ff" draw:end-color="#ffff00" draw:angle="900" draw:border="0%%"/>'
            '</office:styles><office:automatic-styles>'
            '<style:style style:name="gr1" style:family="graphic"><style:graphic-properties '
            'draw:fill="solid" draw:fill-color="#ff0000" draw:stroke="solid" svg:stroke-color="#000000"/>'
            '</style:style><style:style style:name="gr2" style:family="graphic"><style:graphic-properties '
            'draw:fill="gradient" draw:fill-gradient-name="g1" draw:stroke="none"/></style:style>'
            '</office:automatic-styles><office:body><office:spreadsheet><table:table table:name="Sheet1">'
            '<table:table-column table:number-columns-repeated="5"/>'
            '<table:table-row>%s</table:table-row><table:table-row><table:table-cell/></table:table-row>'
            '<table:table-row><table:table-cell/><table:table-cell/><table:table-cell>'
            '<draw:custom-shape draw:style-name="gr1" svg:width="3cm" svg:height="2cm" svg:x="0.1cm" '
            'svg:y="0.1cm"><text:p>Shape text</text:p><draw:enhanced-geometry '
            'svg:viewBox="0 0 21600 21600" draw:type="round-rectangle"/></draw:custom-shape>'
            '</table:table-cell>%s</table:table-row>'
            '<table:table-row><table:table-cell/></table:table-row>'
            '<table:table-row><table:table-cell/></table:table-row>'
            '<table:table-row><table:table-cell/></table:table-row>'
            '<table:table-row><table:table-cell/></table:table-row>'
            '<table:table-row><table:table-cell/><table:table-cell><draw:custom-shape '
            'draw:style-name="gr2" svg:width="4cm" svg:height="2cm" svg:x="0cm" svg:y="0cm">'
            '<draw:enhanced-geometry svg:viewBox="0 0 21600 21600" draw:type="ellipse"/>'
            '</draw:custom-shape></table:table-cell></table:table-row>'
            '</table:table></office:spreadsheet></office:body></office:document>')
    fods = fods % (ODF, cell('Top'), cell('D3'))
    xlsx, root = produced_part(d, 'shapes.fods', fods, 'xlsx', 'xl/drawings/')
    if xlsx is None:
        return
    shapes = []
    for anchor in root:
        sp = anchor.find(XDR + 'sp')
        if sp is None:
            continue
        frm = anchor.find(XDR + 'from')
        stops = [g.find(A + 'srgbClr').get('val').lower() for g in sp.iter(A + 'gs')]
        text = ''.join(t.text or '' for t in sp.iter(A + 't'))
        shapes.append((int(frm.find(XDR + 'row').text), int(frm.find(XDR + 'col').text), text, stops))
    if len(shapes) != 2 or len(shapes[1][3]) != 3:
        problems.append('LibreOffice wrote the shapes %r' % shapes)
        return
    out = run([htcli, 'convert', xlsx])
    t = Table(out.stdout.decode())
    for row, col, text, stops in shapes:
        html = t.rows[row][col] if row < len(t.rows) and col < len(t.rows[row]) else ''
        if '<svg' not in html:
            problems.append('no shape in the cell of row %d, column %d: %r' % (row, col, html[:200]))
            continue
        if text and text not in html:
            problems.append('the cell of row %d, column %d lacks %r' % (row, col, text))
        if not stops:
            continue
        ours = re.findall(r'stop-color="#([0-9a-f]{6})"', html)
        if ours != stops:
            problems.append('gradient stops %r, LibreOffice %r' % (ours, stops))
        svg = html[html.find('<svg'):html.find('</svg>') + 6]
        path = os.path.join(d, 'ellipse.svg')
        with open(path, 'w') as f:
            f.write(svg)
        run(['rsvg-convert', '-b', 'white', path, '-o', path + '.png'])
        im = Image.open(path + '.png').convert('RGB')
        w, h = im.size
        # The gradient runs along one axis: the centre has the middle stop's colour,
        # the ends on that axis the outer stops'.
        centre = im.getpixel((w // 2, h // 2))
        ends = [im.getpixel((w // 2, 2)), im.getpixel((w // 2, h - 3)), im.getpixel((2, h // 2)),
                im.getpixel((w - 3, h // 2))]

        def near(p, hexa, tol=60):
            q = tuple(int(hexa[i:i + 2], 16) for i in (0, 2, 4))
            return all(abs(a - b) <= tol for a, b in zip(p, q))

        if not near(centre, stops[1]):
            problems.append('centre %r, middle stop #%s' % (centre, stops[1]))
        if not any(near(e, stops[0], 90) for e in ends):
            problems.append('no end near the outer stop #%s: %r' % (stops[0], ends))


def words(text):
    """The words and picture marks of a text, in order."""
    text = re.sub(r'!?\[[^\]]*\]', ' \x00 ', text)
    return ['[picture]' if w == '\x00' else w for w in re.findall(r'\w+|\x00', text)]


def diff(a, b):
    import difflib
    return ' '.join(difflib.unified_diff(a, b, lineterm='', n=2))


def writer(htcli, d):
    import docx
    from PIL import Image
    for name, size, colour in (('left.png', (96, 64), (200, 30, 30)), ('right.png', (64, 48), (30, 30, 200)),
                               ('dot.png', (16, 16), (30, 160, 30))):
        Image.new('RGB', size, colour).save(os.path.join(d, name))
    md = ('# Goods report\n\n'
          'Intro paragraph with **bold**, *italic* and `code` words.\n\n'
          '![left photo](left.png){style="float:left;width:96px"} Text that floats beside the '
          'left photo.\n\n'
          '![right photo](right.png){style="float:right"} Text beside the right photo.\n\n'
          '## Items\n\n- First item\n- Second item\n    - Nested item\n- Third item\n\n'
          '3. Third step\n4. Fourth step\n\n'
          '| Name | Count |\n|------|------:|\n| Apples | 12 |\n| Pears | 7 |\n\n'
          'Closing words with an inline ![dot](dot.png){width=16} picture.\n')
    with open(os.path.join(d, 'page.md'), 'w') as f:
        f.write(md)
    run(['pandoc', '-s', '--metadata', 'pagetitle=Goods', 'page.md', '-o', 'page.html'], cwd=d)
    page = os.path.join(d, 'page.html')
    out = os.path.join(d, 'ours.docx')
    r = run([htcli, 'html-docx', page, out])
    if r.returncode != 0 or not os.path.exists(out):
        problems.append('html-docx failed: %d %s' % (r.returncode, r.stderr.decode(errors='replace')[:300]))
        return
    doc = docx.Document(out)
    heads = [(p.style.name, p.text) for p in doc.paragraphs if p.style.name.startswith('Heading')]
    if heads != [('Heading 1', 'Goods report'), ('Heading 2', 'Items')]:
        problems.append('headings %r' % heads)
    texts = [p.text for p in doc.paragraphs if p.text]
    for want in ('Intro paragraph with bold, italic and code words.', 'Nested item', 'Fourth step',
                 'Closing words with an inline  picture.'):
        if want not in texts:
            problems.append('no paragraph %r in %r' % (want, texts))
    if len(doc.tables) != 1 or [[c.text for c in row.cells] for row in doc.tables[0].rows] != [
            ['Name', 'Count'], ['Apples', '12'], ['Pears', '7']]:
        problems.append('tables %r' % [[[c.text for c in row.cells] for row in t.rows] for t in doc.tables])
    # The pictures in order: their bytes, how they stand and which side text takes.
    body = doc.element.body
    rels = doc.part.rels
    pictures = []
    for drawing in body.iter(W + 'drawing'):
        box = drawing[0]
        blip = next(drawing.iter(A + 'blip'))
        data = rels[blip.get(R + 'embed')].target_part.blob
        wrap = box.find(WP + 'wrapSquare')
        align = box.find(WP + 'positionH/' + WP + 'align')
        pictures.append((data, box.tag == WP + 'anchor', wrap.get('wrapText') if wrap is not None else None,
                         align.text if align is not None else None,
                         box.get('relativeHeight'), box.get('allowOverlap')))
    want = [(open(os.path.join(d, 'left.png'), 'rb').read(), True, 'right', 'left', '2', '1'),
            (open(os.path.join(d, 'right.png'), 'rb').read(), True, 'left', 'right', '2', '1'),
            (open(os.path.join(d, 'dot.png'), 'rb').read(), False, None, None, None, None)]
    if pictures != want:
        problems.append('pictures %r' % [p[1:] for p in pictures])
    ext = [body.find('.//' + WP + 'extent')]
    if ext[0] is None or ext[0].get('cx') != str(96 * 9525) or ext[0].get('cy') != str(64 * 9525):
        problems.append('the left photo is %r EMU' % (ext[0].attrib if ext[0] is not None else None))
    numbered = [p.text for p in doc.paragraphs if p._p.pPr is not None and p._p.pPr.numPr is not None]
    if numbered != ['First item', 'Second item', 'Nested item', 'Third item', 'Third step', 'Fourth step']:
        problems.append('numbered paragraphs %r' % numbered)
    numbering = doc.part.numbering_part.element
    if not any(o.get(W + 'val') == '3' for o in numbering.iter(W + 'startOverride')):
        problems.append('the ordered list does not start at 3')
    # pandoc reads both back to the same words and pictures.
    a = run(['pandoc', '-f', 'html', '-t', 'plain', page]).stdout.decode()
    b = run(['pandoc', '-f', 'docx', '-t', 'plain', out]).stdout.decode()
    if words(a) != words(b) or not words(a):
        problems.append('pandoc: ' + diff(words(a), words(b)))
    # LibreOffice's text export of both.
    soffice(d, 'txt:Text', ['ours.docx'])
    soffice(d, 'txt:Text', ['page.html'], infilter='HTML (StarWriter)')
    la = open(os.path.join(d, 'page.txt'), encoding='utf-8-sig').read()
    lb = open(os.path.join(d, 'ours.txt'), encoding='utf-8-sig').read()
    if words(la) != words(lb) or not words(la):
        problems.append('LibreOffice: ' + diff(words(la), words(lb)))


def main():
    case, htcli, d = sys.argv[1:4]
    os.makedirs(d, exist_ok=True)
    {'chart': chart, 'sheet': sheet, 'writer': writer}[case](htcli, d)
    print('\n'.join(problems) if problems else 'OK')


if __name__ == '__main__':
    main()
