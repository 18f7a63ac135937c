"""The MathML corpus laid out by headless Chromium.

Usage: mathml_corpus.py OUT_DIR

Writes the corpus page (every case a paragraph of its own; each part of a
formula carries an id "CASE-PART"; identifiers are upright, since Chromium
shows a one-letter identifier as a mathematical italic letter, which Liberation
Sans lacks, in another face) to OUT_DIR/corpus.html, each case's
formula alone to OUT_DIR/CASE.xml, and prints, per element with an id, the
border box Chromium gives it: "ID LEFT TOP WIDTH HEIGHT".
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', '..', 'oracle_py'))
import chromium  # noqa: E402

CASES = [
    ('frac', '<mfrac id="frac-f"><mi mathvariant="normal" id="frac-n">a</mi><mi mathvariant="normal" id="frac-d">b</mi></mfrac>'),
    ('fracwide', '<mfrac><mrow id="fracwide-n"><mi mathvariant="normal">x</mi><mo>+</mo><mn>1</mn></mrow>'
                 '<mn id="fracwide-d">2</mn></mfrac><mo id="fracwide-after">=</mo>'),
    ('bevel', '<mfrac bevelled="true"><mi mathvariant="normal" id="bevel-n">a</mi><mi mathvariant="normal" id="bevel-d">b</mi></mfrac>'),
    ('sup', '<msup><mi mathvariant="normal" id="sup-b">x</mi><mn id="sup-s">2</mn></msup><mo id="sup-o">+</mo>'),
    ('sub', '<msub><mi mathvariant="normal" id="sub-b">x</mi><mi mathvariant="normal" id="sub-s">i</mi></msub>'),
    ('subsup', '<msubsup><mi mathvariant="normal" id="subsup-b">x</mi><mn id="subsup-sub">1</mn>'
               '<mn id="subsup-sup">2</mn></msubsup>'),
    ('multi', '<mmultiscripts><mi mathvariant="normal" id="multi-b">F</mi><mn id="multi-s1">1</mn><mn id="multi-p1">2</mn>'
              '<mprescripts/><mn id="multi-s0">3</mn><mn id="multi-p0">4</mn></mmultiscripts>'),
    ('sqrt', '<mi mathvariant="normal" id="sqrt-a">a</mi><msqrt><mi mathvariant="normal" id="sqrt-b">x</mi></msqrt>'),
    ('root', '<mroot><mi mathvariant="normal" id="root-b">x</mi><mn id="root-i">3</mn></mroot><mi mathvariant="normal" id="root-c">c</mi>'),
    ('fence', '<mfenced><mi mathvariant="normal" id="fence-a">a</mi><mi mathvariant="normal" id="fence-b">b</mi></mfenced>'),
    ('table', '<mtable><mtr><mtd><mn id="table-11">1</mn></mtd><mtd><mn id="table-12">0</mn></mtd></mtr>'
              '<mtr><mtd><mn id="table-21">0</mn></mtd><mtd><mn id="table-22">1</mn></mtd></mtr></mtable>'),
    ('over', '<mover><mi mathvariant="normal" id="over-b">x</mi><mi mathvariant="normal" id="over-s">a</mi></mover>'),
    ('under', '<munder><mi mathvariant="normal" id="under-b">x</mi><mi mathvariant="normal" id="under-s">a</mi></munder>'),
    ('underover', '<munderover><mo id="underover-b">&#x2211;</mo><mi mathvariant="normal" id="underover-u">i</mi>'
                  '<mi mathvariant="normal" id="underover-o">n</mi></munderover>'),
    ('enclose', '<menclose notation="box"><mi mathvariant="normal" id="enclose-a">a</mi></menclose><mi mathvariant="normal" id="enclose-b">b</mi>'),
]

STYLE = ('body { margin: 0; font-family: "Liberation Sans"; } '
         'p { margin: 0 0 20px 0; font-size: 26px; } '
         'math { font-family: "Liberation Sans"; font-size: 26px; math-style: normal; }')

SCRIPT = '''<script>
var out = [];
document.querySelectorAll('[id]').forEach(function (e) {
  var r = e.getBoundingClientRect();
  out.push(e.id + ' ' + r.left.toFixed(2) + ' ' + r.top.toFixed(2) + ' ' +
           r.width.toFixed(2) + ' ' + r.height.toFixed(2));
});
document.body.setAttribute('data-result', out.join('|'));
</script>'''


def main():
    out_dir = sys.argv[1]
    body = ''.join('<p><math>%s</math></p>' % m for _, m in CASES)
    page = '<!DOCTYPE html><html><head><style>%s</style></head><body>%s</body></html>' % (
        STYLE, body)
    with open(os.path.join(out_dir, 'corpus.html'), 'w', encoding='utf-8') as f:
        f.write(page)
    for name, m in CASES:
        with open(os.path.join(out_dir, name + '.xml'), 'w', encoding='utf-8') as f:
            f.write('<math>%s</math>' % m)
    chromium.write_lines(chromium.results(chromium.with_script(page, SCRIPT), '800,2000'))


main()
