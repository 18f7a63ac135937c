"""Applies the edits of `htcli tree-edit` to a page in headless Chromium and
prints, after each edit, what the page's body became, as html5lib_tree.py
prints the page "<body>" + the body's inner HTML, and each element with an id
with its place in document.querySelectorAll('*').

Usage: chromium_tree_edit.py HTMLFILE OP...
Output per edit N (from 1): "=== tree N", the tree lines, "=== ids N", lines
"ID INDEX".
"""
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'oracle_py'))
import chromium  # noqa: E402

SCRIPT = """<script>
document.currentScript.remove();
const byId = id => document.getElementById(id);
const steps = [];
for (const op of %s) {
  const c1 = op.indexOf(':'), c2 = op.indexOf(':', c1 + 1);
  const name = op.slice(0, c1);
  const e = byId(c2 < 0 ? op.slice(c1 + 1) : op.slice(c1 + 1, c2));
  const arg = c2 < 0 ? '' : op.slice(c2 + 1);
  if (!e) { steps.push(document.body.innerHTML, ''); continue; }
  if (name == 'append') e.insertAdjacentHTML('beforeend', arg);
  else if (name == 'insert') e.insertAdjacentHTML('afterbegin', arg);
  else if (name == 'inner') e.innerHTML = arg;
  else if (name == 'outer') e.outerHTML = arg;
  else if (name == 'text') e.textContent = arg;
  else if (name == 'move') byId(arg).appendChild(e);
  else if (name == 'before') byId(arg).parentNode.insertBefore(e, byId(arg));
  else if (name == 'after') byId(arg).parentNode.insertBefore(e, byId(arg).nextSibling);
  else if (name == 'remove') e.remove();
  const all = [...document.querySelectorAll('*')];
  steps.push(document.body.innerHTML,
             all.filter(e => e.id).map(e => e.id + ' ' + all.indexOf(e)).join(','));
}
document.body.setAttribute('data-result', steps.join('|'));
</script>"""


def main():
    page = chromium.load(sys.argv[1], SCRIPT % json.dumps(sys.argv[2:]))
    items = chromium.results(page)
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, 'body.html')
        for step in range(len(items) // 2):
            with open(path, 'w', encoding='utf-8') as f:
                f.write('<body>' + items[2 * step])
            tree = subprocess.run([sys.executable, os.path.join(HERE, 'html5lib_tree.py'), path],
                                  capture_output=True, text=True, check=True).stdout
            sys.stdout.write('=== tree %d\n' % (step + 1) + tree + '=== ids %d\n' % (step + 1))
            chromium.write_lines([i for i in items[2 * step + 1].split(',') if i])


if __name__ == '__main__':
    main()
