"""Formatting commands in headless Chromium, for the editor's oracle test.

Each line of the case file is "HTML<TAB>COMMAND<TAB>VALUE": the HTML holds one
"|" in a text where the caret starts; COMMAND runs as one execCommand with
VALUE (empty for none) in a contenteditable div with "p" as its paragraph
separator, or, for the COMMAND "measure", the HTML (without "|") is only
measured. One line is printed per case: the host's innerText (line ends as
"\\n"), a tab, the deepest nesting of lists, a tab, the tags of the headings
in order (joined with ","), a tab and the computed text-align of the first
block.
"""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', '..', 'oracle_py'))
import chromium  # noqa: E402

SCRIPT = r'''
<script>
const cases = %s;
const out = [];
document.execCommand('defaultParagraphSeparator', false, 'p');
function depth(e) {
  let d = 0;
  for (const c of e.children) d = Math.max(d, depth(c));
  return d + (e.tagName === 'UL' || e.tagName === 'OL' ? 1 : 0);
}
for (const [html, command, value] of cases) {
  const host = document.createElement('div');
  host.contentEditable = 'true';
  host.style.width = '700px';
  document.body.appendChild(host);
  host.innerHTML = html;
  host.focus();
  if (command !== 'measure') {
    const walker = document.createTreeWalker(host, NodeFilter.SHOW_TEXT);
    let node, at = -1;
    while ((node = walker.nextNode())) {
      at = node.data.indexOf('|');
      if (at >= 0) break;
    }
    if (node) {
      node.data = node.data.slice(0, at) + node.data.slice(at + 1);
      const r = document.createRange();
      r.setStart(node, at);
      r.collapse(true);
      const sel = window.getSelection();
      sel.removeAllRanges();
      sel.addRange(r);
    }
    document.execCommand(command, false, value || null);
  }
  const heads = [...host.querySelectorAll('h1,h2,h3,h4,h5,h6')].map(h => h.tagName);
  const first = host.querySelector('p,li,h1,h2,h3,h4,h5,h6,div') || host;
  out.push([host.innerText.replace(/\n/g, '\\n'), depth(host), heads.join(','),
            getComputedStyle(first).textAlign].join('\t'));
  host.remove();
}
document.body.setAttribute('data-result', out.join('\u0001'));
</script>
'''


def main():
    cases = []
    with open(sys.argv[1], encoding='utf-8') as f:
        for line in f:
            line = line.rstrip('\n')
            if line:
                cases.append(line.split('\t'))
    page = '<!DOCTYPE html><html><head><meta charset="utf-8"></head><body></body></html>'
    page = chromium.with_script(page, SCRIPT % json.dumps(cases))
    items = chromium.results(page, window_size='800,600')
    for item in '|'.join(items).split('\u0001'):
        sys.stdout.write(item.replace('\n', ' ') + '\n')


main()
