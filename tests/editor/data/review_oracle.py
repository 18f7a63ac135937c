"""Track changes and template variables against outside judges.

Usage: review_oracle.py HTCLI TMPDIR. For each tracked document, `htcli edit`
prints the change report and the body after accepting every change:
- html5lib parses each report cleanly, with one entry per mark of the
  document, each holding an author and a content span and nothing that runs;
- headless Chromium gives the accepted body the innerText the original has
  once its '._deleted' elements are removed in the page.
For each path of a variable store, `htcli edit ... var:PATH` prints the node
`xmllint --xpath` finds in the store's XML. Prints one line per failure and
exits 1 on any.
"""
import os
import re
import subprocess
import sys

import html5lib

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', '..', 'oracle_py'))
import chromium  # noqa: E402

TITLE = '&lt;b&gt;Ann&lt;/b&gt; 1/2/2026 10:00:00'
DOCS = [
    '<p>ab<span class="_added" title="%s">X</span><span class="_deleted" title="%s">c</span>d</p>'
    % (TITLE, TITLE),
    '<p>plain text</p>',
    '<p>a<span class="_deleted" title="%s">&lt;script&gt;alert(1)&lt;/script&gt;</span>b</p>'
    '<div class="_deleted" title="%s"><p>gone</p><p>too</p></div><p>kept</p>' % (TITLE, TITLE),
    '<p><span class="_added" title="&lt;img src=x onerror=alert(1)&gt;">%s</span></p>' % ('y' * 300),
    '<table><tbody><tr><td><span class="_deleted" title="%s">cell</span></td><td>two</td></tr>'
    '</tbody></table><ul><li>one <span class="_added" title="%s">more</span></li></ul>'
    % (TITLE, TITLE),
    '<p>x<span class="_deleted _added" title="&lt;i&gt;">both</span> y</p>',
]
VARS = ('<varibles><order caption="Order"><number caption="Number" sample="12345"/>'
        '<lines caption="Lines"><sku caption="SKU"/></lines></order><client caption="Client"/>'
        '</varibles>')
PATHS = ['order', 'order.number', 'order.lines.sku', 'client', 'missing', 'order.sku']


def unescape(s):
    out, i = [], 0
    while i < len(s):
        c = s[i]
        if c == '\\' and i + 1 < len(s):
            n = s[i + 1]
            if n == 'x':
                out.append(chr(int(s[i + 2:i + 4], 16)))
                i += 4
                continue
            out.append({'n': '\n', 't': '\t', 'r': '\r'}.get(n, n))
            i += 2
            continue
        out.append(c)
        i += 1
    # The escapes stand for bytes of UTF-8.
    return ''.join(out).encode('latin-1', 'surrogateescape').decode('utf-8')


def htcli(htcli_path, *args):
    r = subprocess.run([htcli_path] + list(args), capture_output=True)
    if r.returncode != 0:
        raise SystemExit('htcli failed: %r' % (r.stderr,))
    return r.stdout.decode('latin-1').splitlines()


def marks(html):
    tree = html5lib.parse(html, namespaceHTMLElements=False)
    return [e for e in tree.iter()
            if isinstance(e.tag, str) and set(e.get('class', '').split()) & {'_added', '_deleted'}]


def main():
    htcli_path, tmp = sys.argv[1], sys.argv[2]
    failures = []
    originals, accepted = [], []
    for n, doc in enumerate(DOCS):
        path = os.path.join(tmp, 'review_%d.html' % n)
        with open(path, 'w', encoding='utf-8') as f:
            f.write(doc)
        lines = htcli(htcli_path, 'edit', path, 'changes', 'accept-all')
        report = [unescape(l[8:]) for l in lines if l.startswith('report: ')][0]
        bodies = [unescape(l[6:]) for l in lines if l.startswith('body: ')]
        parser = html5lib.HTMLParser(strict=True, namespaceHTMLElements=False)
        try:
            tree = parser.parse('<!DOCTYPE html><html><head></head>' + report + '</html>')
        except Exception as e:  # noqa: BLE001
            failures.append('doc %d: the report does not parse cleanly: %s' % (n, e))
            continue
        entries = [a for a in tree.iter('a') if a.get('class') in ('added', 'deleted')]
        if len(entries) != len(marks(doc)):
            failures.append('doc %d: %d entries for %d marks' % (n, len(entries), len(marks(doc))))
        for a in entries:
            spans = [s.get('class') for s in a.iter('span')]
            if spans != ['author', 'content']:
                failures.append('doc %d: entry spans %r' % (n, spans))
        if any(e.tag in ('script', 'img', 'iframe') for e in tree.iter()):
            failures.append('doc %d: the report holds markup of the document: %s' % (n, report))
        originals.append(doc)
        accepted.append(bodies[-1])
    cases = ''.join('<div class="case" id="o%d">%s</div><div class="case" id="a%d">%s</div>'
                    % (i, o, i, a) for i, (o, a) in enumerate(zip(originals, accepted)))
    script = ('<script>for (const d of document.querySelectorAll("[id^=o] ._deleted")) d.remove();'
              'const r = []; for (let i = 0; i < %d; ++i) {'
              ' r.push(document.getElementById("o" + i).innerText === '
              'document.getElementById("a" + i).innerText ? "same" : "differs:" + i); }'
              'document.body.setAttribute("data-result", r.join("|"));</script>' % len(originals))
    # The documents' own scripts must not run: they are all text or removed.
    for item in chromium.results('<html><body>' + cases + script + '</body></html>'):
        if item != 'same':
            failures.append('innerText ' + item)
    store = os.path.join(tmp, 'review_vars.xml')
    with open(store, 'w', encoding='utf-8') as f:
        f.write(VARS)
    page = os.path.join(tmp, 'review_empty.html')
    with open(page, 'w', encoding='utf-8') as f:
        f.write('<p>x</p>')
    lines = htcli(htcli_path, 'edit', page, 'vars:' + store, *['var:' + p for p in PATHS])
    ours = [unescape(l[5:]) for l in lines if l.startswith('var: ')]
    for p, got in zip(PATHS, ours):
        r = subprocess.run(['xmllint', '--xpath', '/varibles/' + p.replace('.', '/'), store],
                           capture_output=True, text=True)
        theirs = r.stdout.strip() if r.returncode == 0 else 'none'
        if re.sub(r'\s+', ' ', got) != re.sub(r'\s+', ' ', theirs):
            failures.append('var %s: ours %r, xmllint %r' % (p, got, theirs))
    if len(ours) != len(PATHS):
        failures.append('var lines: %r' % ours)
    for f in failures:
        print(f)
    sys.exit(1 if failures else 0)


main()
