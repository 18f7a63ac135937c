"""Editing in headless Chromium, for the editor's oracle test.

Each line of the case file is "HTML<TAB>ACTION": the HTML holds one "|" in a
text where the caret starts (a Range puts it there); ACTION is "type:TEXT"
(execCommand insertText, one call per character, a non-BMP character as one
call), "move:DIRECTION:GRANULARITY" (Selection.modify) or "exec:COMMAND" (one
execCommand without a value: insertParagraph, insertLineBreak, delete,
forwardDelete). The host is a
contenteditable div with "p" as its paragraph separator. One line is printed
per case: the host's inner HTML with "|" where the caret ends.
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
for (const [html, action] of cases) {
  const host = document.createElement('div');
  host.contentEditable = 'true';
  host.style.width = '700px';
  document.body.appendChild(host);
  host.innerHTML = html;
  host.focus();
  const walker = document.createTreeWalker(host, NodeFilter.SHOW_TEXT);
  let node, at = -1;
  while ((node = walker.nextNode())) {
    at = node.data.indexOf('|');
    if (at >= 0) break;
  }
  const sel = window.getSelection();
  if (node) {
    node.data = node.data.slice(0, at) + node.data.slice(at + 1);
    const r = document.createRange();
    if (node.data === '') {
      const p = node.parentNode;
      p.removeChild(node);
      p.appendChild(document.createElement('br'));
      r.setStart(p, 0);
    } else {
      r.setStart(node, at);
    }
    r.collapse(true);
    sel.removeAllRanges();
    sel.addRange(r);
  }
  const parts = action.split(':');
  if (parts[0] === 'type') {
    for (const ch of action.slice(5)) document.execCommand('insertText', false, ch);
  } else if (parts[0] === 'exec') {
    document.execCommand(parts[1], false, null);
  } else {
    sel.modify('move', parts[1], parts[2]);
  }
  const f = sel.focusNode, o = sel.focusOffset;
  if (f && f.nodeType === 3) {
    f.data = f.data.slice(0, o) + '|' + f.data.slice(o);
  } else if (f) {
    const mark = document.createTextNode('|');
    f.insertBefore(mark, f.childNodes[o] || null);
  }
  out.push(host.innerHTML);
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
                html, action = line.split('\t')
                cases.append([html, action])
    page = '<!DOCTYPE html><html><head><meta charset="utf-8"></head><body></body></html>'
    page = chromium.with_script(page, SCRIPT % json.dumps(cases))
    items = chromium.results(page, window_size='800,600')
    for item in '|'.join(items).split('\u0001'):
        sys.stdout.write(item.replace('\n', ' ') + '\n')


main()
