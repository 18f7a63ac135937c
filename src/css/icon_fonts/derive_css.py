"""Derives the icon style sheet the library carries from Font Awesome Free's
css/fontawesome.css: the classes name the installed families directly (no
@font-face rules, no family variables), the solid face is a family of its own
("Font Awesome 6 Free Solid", weight 900), and the text is ASCII with CR LF
line ends. The output is left alone when it already holds that text.

Usage: derive_css.py FONTAWESOME_CSS OUTPUT
"""
import re
import sys

FA = ".fa {\n  font-family: var(--fa-style-family, \"Font Awesome 6 Free\");\n" \
     "  font-weight: var(--fa-style, 900); }\n"
FA_NEW = ".fa {\n  font-family: 'Font Awesome 6 Free'; }\n"
SMOOTHING = "  -moz-osx-font-smoothing: grayscale;\n  -webkit-font-smoothing: antialiased;\n"
DISPLAY = "  display: var(--fa-display, inline-block);\n"
FREE = ".fas,\n.fa-classic,\n.fa-solid,\n.far,\n.fa-regular {\n  font-family: 'Font Awesome 6 Free'; }\n"
FREE_NEW = (".fas,\n.fa-classic,\n.far,\n.fa-regular {\n  font-family: 'Font Awesome 6 Free'; }\n\n"
            ".fa-solid {\n  font-family: 'Font Awesome 6 Free Solid';\n  font-weight: 900; }\n")


def replace_once(text, old, new):
    if text.count(old) != 1:
        sys.exit('derive_css.py: unexpected package style sheet (%r)' % old[:40])
    return text.replace(old, new)


def main():
    with open(sys.argv[1], encoding='ascii') as f:
        text = f.read().replace('\r\n', '\n')
    text = replace_once(text, FA, FA_NEW)
    text = replace_once(text, SMOOTHING, '')
    text = replace_once(text, DISPLAY, '  display: inline-block;\n')
    text = replace_once(text, FREE, FREE_NEW)
    text = re.sub(r'@font-face\s*\{[^}]*\}\s*', '', text)
    icons = len(re.findall(r'^\.fa-[a-z0-9-]+::before \{\n  content: "\\[0-9a-f]+"; \}$', text, re.M))
    if icons != 1951:
        sys.exit('derive_css.py: %d icon rules, expected 1951' % icons)
    data = text.replace('\n', '\r\n').encode('ascii')
    # Written only when it changed: configuring runs this every time, and a new
    # file date would rebuild the library and relink everything above it.
    try:
        with open(sys.argv[2], 'rb') as f:
            if f.read() == data:
                return
    except FileNotFoundError:
        pass
    with open(sys.argv[2], 'wb') as f:
        f.write(data)


if __name__ == '__main__':
    main()
