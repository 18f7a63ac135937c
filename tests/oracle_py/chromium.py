"""Headless Chromium for the oracle scripts.

A page carries a script that leaves its answer in body's data-result attribute,
one item per element or case, the items joined by "|". Chromium loads the page,
runs the script and dumps the DOM; the answer is read back from the dump.
"""
import html
import os
import re
import subprocess
import sys
import tempfile


def with_script(text, script):
    """The page TEXT with SCRIPT put just before its closing body tag."""
    return text.replace('</body>', script + '</body>')


def load(path, script):
    """The page in the file PATH with SCRIPT put just before its closing body tag."""
    with open(path, encoding='utf-8') as f:
        return with_script(f.read(), script)


def results(page, window_size=None, extra_args=None):
    """Lays out the HTML text PAGE in headless Chromium, with a window of
    WINDOW_SIZE ("W,H") or Chromium's default, and returns the items its script
    left in body's data-result attribute. Exits when there are none. EXTRA_ARGS
    are passed on to Chromium (e.g. a virtual time budget that lets web fonts
    load before the DOM is dumped)."""
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, 'page.html')
        with open(path, 'w', encoding='utf-8') as f:
            f.write(page)
        args = ['chromium', '--headless', '--no-sandbox', '--disable-gpu',
                '--disable-background-networking', '--user-data-dir=' + os.path.join(d, 'profile')]
        if window_size:
            args.append('--window-size=' + window_size)
        args += extra_args or []
        out = subprocess.run(args + ['--dump-dom', 'file://' + path],
                             capture_output=True, text=True, timeout=120).stdout
    m = re.search(r'data-result="([^"]*)"', out)
    if not m:
        sys.exit('no result from chromium')
    return html.unescape(m.group(1)).split('|')


def write_lines(lines):
    """Prints each of LINES on a line of its own."""
    sys.stdout.write(''.join(line + '\n' for line in lines))


def screenshot(page, png_path, window_size, extra_args=None, scale=1, scroll=None):
    """Renders the HTML text PAGE in headless Chromium in a window of
    WINDOW_SIZE ("W,H") without scroll bars and writes the view as the PNG file
    PNG_PATH, at the device SCALE (the picture is SCALE times the window) and,
    with SCROLL ((X, Y) in CSS pixels), as scrolled there: the body is moved
    up and left by that much (headless screenshots are taken of the top of the
    page whatever a script scrolled). Exits when Chromium writes none."""
    if scroll:
        page = with_script(page, '<style>html{overflow:hidden}body{transform:translate('
                           '-%spx,-%spx)}</style>' % scroll)
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, 'page.html')
        with open(path, 'w', encoding='utf-8') as f:
            f.write(page)
        args = ['chromium', '--headless', '--no-sandbox', '--disable-gpu', '--hide-scrollbars',
                '--disable-background-networking', '--force-device-scale-factor=%s' % scale,
                '--user-data-dir=' + os.path.join(d, 'profile'), '--window-size=' + window_size,
                '--screenshot=' + png_path]
        args += extra_args or []
        subprocess.run(args + ['file://' + path], capture_output=True, text=True, timeout=120)
    if not os.path.exists(png_path):
        sys.exit('no screenshot from chromium')
