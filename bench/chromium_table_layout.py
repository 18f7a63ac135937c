"""Chromium's in-page time to style and lay out a table: the page's table markup
is put into a div by innerHTML and the layout forced (offsetHeight), timed with
performance.now(); the median of seven rounds in milliseconds is printed.

Usage: chromium_table_layout.py PAGE WIDTH
  PAGE: an HTML file whose body holds the table.
"""
import json
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'oracle_py'))
import chromium  # noqa: E402

SCRIPT = r'''<script>
const markup = %MARKUP%;
const box = document.getElementById("box");
const times = [];
for (let i = 0; i < 7; ++i) {
  box.innerHTML = "";
  void box.offsetHeight;
  const t0 = performance.now();
  box.innerHTML = markup;
  void box.offsetHeight;
  times.push(performance.now() - t0);
}
times.sort((a, b) => a - b);
document.body.setAttribute("data-result", String(times[3]));
</script>'''


def main():
    path, width = sys.argv[1], sys.argv[2]
    with open(path, encoding='utf-8') as f:
        text = f.read()
    body = re.search(r'<body[^>]*>(.*)</body>', text, re.S).group(1)
    head = text[:text.index('<body')]
    page = head + '<body style="margin:0;width:' + width + 'px"><div id="box"></div></body></html>'
    script = SCRIPT.replace('%MARKUP%', json.dumps(body))
    print(chromium.results(chromium.with_script(page, script))[0])


if __name__ == '__main__':
    main()
