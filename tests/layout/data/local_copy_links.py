"""Reads a saved local copy with html5lib and prints, for every link element, its
href and the text of the file it names (relative to the page), one per line:
HREF<TAB>TEXT. A file that does not exist prints "<missing>"."""
import os
import sys

import html5lib


def main():
    page = sys.argv[1]
    with open(page, "rb") as f:
        tree = html5lib.parse(f.read(), namespaceHTMLElements=False)
    folder = os.path.dirname(page)
    for link in tree.iter("link"):
        href = link.get("href", "")
        path = os.path.join(folder, href)
        if os.path.isfile(path):
            with open(path, encoding="utf-8-sig") as f:
                text = f.read()
        else:
            text = "<missing>"
        print(href + "\t" + text)


if __name__ == "__main__":
    main()
