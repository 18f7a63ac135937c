"""Prints headless Chromium's document.body.innerText of a page.

Usage: chromium_inner_text.py HTMLFILE
"""
import os
import sys
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'oracle_py'))
import chromium  # noqa: E402

SCRIPT = """<script>
document.currentScript.remove();
document.body.setAttribute('data-result', encodeURIComponent(document.body.innerText));
</script>"""


def main():
    page = chromium.load(sys.argv[1], SCRIPT)
    sys.stdout.write(urllib.parse.unquote(chromium.results(page)[0]))


if __name__ == '__main__':
    main()
