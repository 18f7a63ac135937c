"""Prints the structure of an HTML page as headless Chromium lays it out: one line
per visible paragraph outside tables ("P depth text": the number of lists around
it and its own text, nested lists left out), then per table its grid ("T" and per
row the colspan.rowspan of its cells) and the texts of its cells ("C text").
Whitespace runs count as one blank; empty paragraphs are left out.

Usage: chromium_rtf_structure.py HTMLFILE
"""
import os
import sys
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'oracle_py'))
import chromium  # noqa: E402

SCRIPT = """<script>
document.currentScript.remove();
const norm = s => s.replace(/[\\s\\u00a0]+/g, ' ').trim();
const own = e => {
  const c = e.cloneNode(true);
  c.querySelectorAll('ul, ol').forEach(l => l.remove());
  return norm(c.textContent);
};
const depth = e => {
  let d = 0;
  for (let a = e.parentElement; a; a = a.parentElement)
    if (a.tagName === 'UL' || a.tagName === 'OL') d++;
  return d;
};
const out = [];
document.querySelectorAll('p, li').forEach(e => {
  if (e.closest('td, th')) return;
  if (e.tagName === 'LI' && e.querySelector(':scope > p')) return;
  if (e.getBoundingClientRect().height <= 0) return;
  const t = own(e);
  if (t) out.push('P ' + depth(e) + ' ' + t);
});
document.querySelectorAll('table').forEach(t => {
  const rows = [];
  t.querySelectorAll('tr').forEach(r => {
    const cells = [];
    r.querySelectorAll('td, th').forEach(c => cells.push(c.colSpan + '.' + c.rowSpan));
    rows.push(cells.join(','));
  });
  out.push('T ' + rows.join(';'));
  t.querySelectorAll('td, th').forEach(c => out.push('C ' + norm(c.textContent)));
});
document.body.setAttribute('data-result', encodeURIComponent(out.join('\\n')));
</script>"""


def main():
    page = chromium.load(sys.argv[1], SCRIPT)
    sys.stdout.write(urllib.parse.unquote(chromium.results(page)[0]) + '\n')


if __name__ == '__main__':
    main()
