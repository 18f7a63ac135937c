"""Outside judges of formulas, for the oracle tests.

Usage:
  mathml_peers.py latex NPMDIR < LINES     each line of MathML to LaTeX with the
                                            npm package "mathml-to-latex" (installed
                                            into NPMDIR when missing), one line each;
                                            "ERROR message" where it fails
  mathml_peers.py widths < LINES           each line "KEY MATHML" laid out by headless
                                            Chromium in an HTML page as the formula editor
                                            shows it; prints "KEY WIDTH" (the math
                                            element's box width in CSS pixels)

The formula editor draws every empty slot (an "mrow" or "menclose" without
content) as a square; Chromium draws MathML Core, which has neither "mfenced"
nor "menclose". So before Chromium sees a formula its empty slots get a square
and each "mfenced" becomes the row it stands for: its open fence, its children
with the separators between them, its close fence.
"""
import fcntl
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

NODE = r"""
const { MathMLToLaTeX } = require('mathml-to-latex');
const lines = require('fs').readFileSync(0, 'utf8').split('\n');
if (lines.length && lines[lines.length - 1] === '') lines.pop();
for (const l of lines) {
  try {
    console.log(MathMLToLaTeX.convert(l).replace(/\n/g, ' '));
  } catch (e) {
    console.log('ERROR ' + String(e.message || e).replace(/\n/g, ' '));
  }
}
"""


def ensure_npm(npm, package, version):
    os.makedirs(npm, exist_ok=True)
    with open(os.path.join(npm, '.lock'), 'w') as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not os.path.isdir(os.path.join(npm, 'node_modules', package)):
            subprocess.run(['npm', 'install', '--silent', '--prefix', npm,
                            package + '@' + version], check=True, stdout=subprocess.DEVNULL)


def latex(npm):
    ensure_npm(npm, 'mathml-to-latex', '1')
    script = os.path.join(npm, 'mathml_to_latex.js')
    with open(script, 'w') as f:
        f.write(NODE)
    env = dict(os.environ, NODE_PATH=os.path.join(npm, 'node_modules'))
    out = subprocess.run(['node', script], input=sys.stdin.read(), capture_output=True,
                         text=True, check=True, env=env).stdout
    sys.stdout.write(out)


SLOT = '\u25a1'


def as_shown(mathml):
    import xml.etree.ElementTree as ET
    root = ET.fromstring(mathml)

    def mo(text):
        e = ET.Element('mo')
        e.text = text
        return e

    for e in list(root.iter()):
        if e.tag in ('mrow', 'menclose') and len(e) == 0 and not (e.text or '').strip():
            mi = ET.SubElement(e, 'mi')
            mi.text = SLOT
        if e.tag == 'mfenced':
            kids = list(e)
            seps = (e.get('separators', ',') or '').replace(' ', '')
            for k in kids:
                e.remove(k)
            e.append(mo(e.get('open', '(')))
            for i, k in enumerate(kids):
                if i and seps:
                    e.append(mo(seps[min(i - 1, len(seps) - 1)]))
                e.append(k)
            e.append(mo(e.get('close', ')')))
            e.tag = 'mrow'
            e.attrib.clear()
    return ET.tostring(root, encoding='unicode')


def widths():
    import chromium
    rows = [line.rstrip('\n').split(' ', 1) for line in sys.stdin if line.strip()]
    body = ''.join('<div><span id="f%d">%s</span></div>' % (i, as_shown(r[1]))
                   for i, r in enumerate(rows))
    page = ('<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>' + body +
            '<script>const r = [];'
            'for (let i = 0; i < %d; ++i) {'
            ' const m = document.getElementById("f" + i).querySelector("math");'
            ' r.push(m ? m.getBoundingClientRect().width.toFixed(1) : "none"); }'
            'document.body.setAttribute("data-result", r.join("|"));</script></body></html>'
            % len(rows))
    got = chromium.results(page)
    chromium.write_lines('%s %s' % (r[0], w) for r, w in zip(rows, got))


def main():
    if len(sys.argv) == 3 and sys.argv[1] == 'latex':
        latex(sys.argv[2])
    elif len(sys.argv) == 2 and sys.argv[1] == 'widths':
        widths()
    else:
        sys.exit(__doc__)


if __name__ == '__main__':
    main()
