"""The boxes of the page blocks of converted PDF HTML as Chromium lays them out.

  chromium_pdfpages.py FILE   FILE holds the styled HTML of a document; prints one
                              line per .pdfpage element: its id, the width and
                              height of its border box in CSS px
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'oracle_py'))
import chromium  # noqa: E402

SCRIPT = '''<script>
var items = [];
document.querySelectorAll('.pdfpage').forEach(function (e) {
  var r = e.getBoundingClientRect();
  items.push(e.id + ' ' + r.width.toFixed(2) + ' ' + r.height.toFixed(2));
});
document.body.setAttribute('data-result', items.join('|'));
</script>'''

with open(sys.argv[1], encoding='utf-8') as f:
    body = f.read()
chromium.write_lines(chromium.results('<html><head></head><body>' + body + SCRIPT + '</body></html>'))
