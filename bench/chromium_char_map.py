"""Chromium's in-page time to lay out the symbol picker's grid page (the file
given: the grid's style sheet in a style element, then the grid): five rounds of
putting the markup into the body with innerHTML and reading the body's height
(parse, style and layout); the first round is the page's first layout of the
font. Prints the first round and the mean of all five in milliseconds and the
document height, separated by "|".
"""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'oracle_py'))
import chromium  # noqa: E402

SCRIPT = r'''<script>
const markup = %MARKUP%;
const holder = document.getElementById("grid");
const times = [];
let height = 0;
for (let i = 0; i < 5; ++i) {
  holder.innerHTML = "";
  void holder.offsetHeight;
  const t0 = performance.now();
  holder.innerHTML = markup;
  height = document.documentElement.scrollHeight;
  times.push(performance.now() - t0);
}
const mean = times.reduce((a, b) => a + b, 0) / times.length;
document.body.setAttribute("data-result", times[0] + "|" + mean + "|" + height);
</script>'''


def main():
    markup = open(sys.argv[1], encoding='utf-8').read()
    page = '<html><body><div id="grid"></div></body></html>'
    print('|'.join(chromium.results(chromium.with_script(page, SCRIPT.replace('%MARKUP%', json.dumps(markup))),
                                    window_size='900,700')))


if __name__ == '__main__':
    main()
