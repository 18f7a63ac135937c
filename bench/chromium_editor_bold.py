"""Chromium's in-page time to bold and unbold a whole editable document with
execCommand('bold'), the same 1,000 paragraphs of five runs the editor's
benchmark formats: all selected, bold on then off, timed with
performance.now(); the median of five rounds in milliseconds is printed.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'oracle_py'))
import chromium  # noqa: E402

SCRIPT = r'''<script>
const box = document.getElementById("box");
const times = [];
for (let i = 0; i < 5; ++i) {
  const range = document.createRange();
  range.selectNodeContents(box);
  const sel = window.getSelection();
  sel.removeAllRanges();
  sel.addRange(range);
  const t0 = performance.now();
  document.execCommand("bold");
  document.execCommand("bold");
  void box.offsetHeight;
  times.push(performance.now() - t0);
}
times.sort((a, b) => a - b);
document.body.setAttribute("data-result", String(times[2]));
</script>'''


def main():
    paras = ''.join('<p>one <i>two</i> three <u>four</u> five %d</p>' % i for i in range(1000))
    page = ('<html><body><div id="box" contenteditable="true" style="width:800px">' + paras +
            '</div></body></html>')
    print(chromium.results(chromium.with_script(page, SCRIPT))[0])


if __name__ == '__main__':
    main()
