"""The icon set as Font Awesome's own metadata and fonts describe it.

Reads the package's metadata/icon-families.json (names, aliases, code points and
the free styles of every icon) and, with fontTools, the two TrueType fonts the
library embeds. Writes CLASSES (one line of class names per icon name or alias:
"fa-solid fa-NAME" or "fa-regular fa-NAME", and "fa-brands fa-NAME" for the
brand icons) and prints what `htcli css-icons CLASSES` must answer: the code
point and the family ("-" for brand icons, whose rules the sheet leaves out).
Fails when a code point has no glyph in the font its family installs, or when
a font's names are not Font Awesome 6 Free's.

Usage: icon_oracle.py METADATA_JSON SOLID_TTF REGULAR_TTF CLASSES
"""
import json
import sys

from fontTools.ttLib import TTFont

FAMILY = {'solid': 'Font Awesome 6 Free Solid', 'regular': 'Font Awesome 6 Free',
          'brands': 'Font Awesome 6 Brands'}


def font(path, subfamily):
    """The code points of a face of Font Awesome 6 Free 6.4.0 (typographic family
    "Font Awesome 6 Free", legacy family that name plus the style)."""
    f = TTFont(path)
    names = {r.nameID: r.toUnicode() for r in f['name'].names}
    if (names.get(16) != 'Font Awesome 6 Free' or names.get(17) != subfamily
            or names.get(1) != 'Font Awesome 6 Free ' + subfamily):
        sys.exit('%s: unexpected names %r' % (path, names))
    if 'Font Awesome version: 6.4.0' not in names.get(5, ''):
        sys.exit('%s: unexpected version %r' % (path, names.get(5)))
    return f.getBestCmap()


def main():
    meta_path, solid_path, regular_path, classes_path = sys.argv[1:5]
    with open(meta_path, encoding='utf-8') as f:
        meta = json.load(f)
    cmaps = {'solid': font(solid_path, 'Solid'), 'regular': font(regular_path, 'Regular')}
    lines, expected = [], []
    for name in sorted(meta):
        icon = meta[name]
        styles = [s['style'] for s in icon['familyStylesByLicense']['free']]
        code = int(icon['unicode'], 16)
        for style in ('solid', 'regular'):
            if style in styles and code not in cmaps[style]:
                sys.exit('no glyph for %s (%X) in the %s font' % (name, code, style))
        for alias in [name] + icon.get('aliases', {}).get('names', []):
            if 'brands' in styles:
                lines.append('fa-brands fa-' + alias)
                expected.append('- ' + FAMILY['brands'])
                continue
            style = 'solid' if 'solid' in styles else 'regular'
            lines.append('fa-%s fa-%s' % (style, alias))
            expected.append('%04X %s' % (code, FAMILY[style]))
    with open(classes_path, 'w', encoding='ascii') as f:
        f.write(''.join(l + '\n' for l in lines))
    sys.stdout.write(''.join(e + '\n' for e in expected))


if __name__ == '__main__':
    main()
