"""Peers of the paste oracle test.

innertext FILE: FILE holds a JSON list of HTML fragments. Each is inserted
  with execCommand('insertHTML') at the caret in the empty paragraph of an
  editing host in headless Chromium; one line is printed per fragment: the
  host's innerText as JSON.
purify NPMDIR FILE: FILE holds a JSON list of HTML texts. npm dompurify and
  jsdom are installed into NPMDIR once; one line is printed per text: "same"
  when DOMPurify.sanitize leaves the text as jsdom serialises it, else
  "changed" and both serialisations as JSON.
"""
import fcntl
import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', '..', 'oracle_py'))
import chromium  # noqa: E402

SCRIPT = r'''
<script>
window.alert = window.confirm = window.prompt = () => {};
const cases = %s;
const out = [];
for (const html of cases) {
  const host = document.createElement('div');
  host.contentEditable = 'true';
  host.style.width = '700px';
  document.body.appendChild(host);
  host.innerHTML = '<p><br></p>';
  host.focus();
  const r = document.createRange();
  r.setStart(host.firstChild, 0);
  r.collapse(true);
  const sel = window.getSelection();
  sel.removeAllRanges();
  sel.addRange(r);
  document.execCommand('insertHTML', false, html);
  out.push(JSON.stringify(host.innerText));
  host.remove();
}
document.body.setAttribute('data-result', out.join('\u0001'));
</script>
'''

PURIFY = r'''
const { JSDOM } = require('jsdom');
const createDOMPurify = require('dompurify');
const window = new JSDOM('').window;
const DOMPurify = createDOMPurify(window);
const cases = JSON.parse(require('fs').readFileSync(process.argv[2], 'utf8'));
for (const html of cases) {
  const t = window.document.createElement('body');
  t.innerHTML = html;
  const parsed = t.innerHTML;
  const clean = DOMPurify.sanitize(html);
  console.log(clean === parsed ? 'same' : 'changed ' + JSON.stringify(parsed) + ' ' +
              JSON.stringify(clean));
}
'''


def innertext(path):
    with open(path, encoding='utf-8') as f:
        cases = json.load(f)
    page = '<!DOCTYPE html><html><head><meta charset="utf-8"></head><body></body></html>'
    page = chromium.with_script(page, SCRIPT % json.dumps(cases))
    items = chromium.results(page, window_size='800,600')
    for item in '|'.join(items).split('\u0001'):
        sys.stdout.write(item + '\n')


def purify(npm, path):
    os.makedirs(npm, exist_ok=True)
    with open(os.path.join(npm, '.lock'), 'w') as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not os.path.isdir(os.path.join(npm, 'node_modules', 'dompurify')) or \
                not os.path.isdir(os.path.join(npm, 'node_modules', 'jsdom')):
            subprocess.run(['npm', 'install', '--silent', '--no-audit', '--no-fund', '--prefix',
                            npm, 'dompurify@3', 'jsdom@24'], check=True,
                           stdout=subprocess.DEVNULL)
    script = os.path.join(npm, 'paste_purify.js')
    with open(script, 'w') as f:
        f.write(PURIFY)
    env = dict(os.environ, NODE_PATH=os.path.join(npm, 'node_modules'))
    out = subprocess.run(['node', script, path], capture_output=True, text=True, check=True,
                         env=env).stdout
    sys.stdout.write(out)


if sys.argv[1] == 'innertext':
    innertext(sys.argv[2])
else:
    purify(sys.argv[2], sys.argv[3])
