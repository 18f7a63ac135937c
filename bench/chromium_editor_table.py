"""Chromium's in-page time to insert a table's markup (the file given) at the
end of a paragraph of a contenteditable with execCommand('insertHTML') and lay
the page out again: the median of five rounds in milliseconds is printed.
"""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'oracle_py'))
import chromium  # noqa: E402

SCRIPT = r'''<script>
const box = document.getElementById("box");
const markup = %MARKUP%;
const times = [];
for (let i = 0; i < 5; ++i) {
  box.innerHTML = "<p>before</p><p>after</p>";
  void box.offsetHeight;
  const range = document.createRange();
  range.selectNodeContents(box.firstChild);
  range.collapse(false);
  const sel = window.getSelection();
  sel.removeAllRanges();
  sel.addRange(range);
  const t0 = performance.now();
  document.execCommand("insertHTML", false, markup);
  void box.offsetHeight;
  times.push(performance.now() - t0);
}
times.sort((a, b) => a - b);
document.body.setAttribute("data-result", String(times[2]));
</script>'''


def main():
    markup = open(sys.argv[1], encoding='utf-8').read()
    page = ('<html><body><div id="box" contenteditable="true" style="width:800px"></div></body></html>')
    print(chromium.results(chromium.with_script(page, SCRIPT.replace('%MARKUP%', json.dumps(markup))))[0])


if __name__ == '__main__':
    main()
