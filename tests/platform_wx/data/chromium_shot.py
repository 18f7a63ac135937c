"""Headless Chromium's screenshot of a page scrolled down.

Usage: chromium_shot.py PAGE OUT.png WIDTH,HEIGHT SCROLL_Y
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'oracle_py'))
import chromium  # noqa: E402

page, out, size, scroll = sys.argv[1:5]
with open(page, encoding='utf-8') as f:
    text = f.read()
chromium.screenshot(text, out, size, scroll=(0, int(scroll)))
