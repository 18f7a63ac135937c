"""The computed display of every element with an id, as headless Chromium's
getComputedStyle answers it, in the spelling of `htcli style-display`.

Usage: chromium_display.py HTMLFILE
"""
import html
import os
import re
import subprocess
import sys
import tempfile

SCRIPT = ('<script>document.body.setAttribute("data-result", [...document.querySelectorAll("[id]")]'
          '.map(e => e.id + " " + getComputedStyle(e).display).join("|"));</script>')


def main():
    with open(sys.argv[1], encoding='utf-8') as f:
        text = f.read()
    text = text.replace('</body>', SCRIPT + '</body>')
    with tempfile.TemporaryDirectory() as d:
        page = os.path.join(d, 'page.html')
        with open(page, 'w', encoding='utf-8') as f:
            f.write(text)
        out = subprocess.run(['chromium', '--headless', '--no-sandbox', '--disable-gpu',
                              '--disable-background-networking', '--user-data-dir=' + os.path.join(d, 'profile'),
                              '--dump-dom', 'file://' + page],
                             capture_output=True, text=True, timeout=120).stdout
    m = re.search(r'data-result="([^"]*)"', out)
    if not m:
        sys.exit('no result from chromium')
    sys.stdout.write(''.join(line + '\n' for line in html.unescape(m.group(1)).split('|')))


if __name__ == '__main__':
    main()
